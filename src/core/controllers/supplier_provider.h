#pragma once

#include "controllers/change_notifier.h"
#include "schema/supplier_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

using SupplierPtr = std::shared_ptr<SupplierSchema>;
using SupplierList = QList<SupplierPtr>;

// The store's suppliers. After a load that finds suppliers, `suppliers` and
// `cachedSuppliers` are one and the same list: emptying or trimming it
// through one is seen through the other.
class SupplierProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    explicit SupplierProvider(QObject *parent = nullptr);

    // The working list the screens show (and trim after a delete).
    SupplierList &suppliers() { return *m_suppliers; }
    // The load cache; a load happens only while it is empty.
    SupplierList &cachedSuppliers() { return *m_cachedSuppliers; }
    void clearSession() override;
    // Both lists go as at sign-out.
    void forgetRestored() override { clearSession(); }

    QCoro::Task<SupplierList> fetchSuppliers(QString storeID);
    QCoro::Task<SupplierList> fetchCacheSuppliers(QString storeID);
    // The cached record of that identifier; never loads.
    SupplierPtr getSupplier(const QString &supplierID) const;
    QCoro::Task<int> getSupplierCount(QString storeID);
    // Loaded suppliers whose name contains the text, letter case ignored,
    // matched literally.
    QCoro::Task<SupplierList> search(QString text);
    // Both store the supplier, reload the list and notify. {"status", "response"}
    QCoro::Task<QVariantMap> insert(SupplierSchema supplier);
    QCoro::Task<QVariantMap> update(SupplierSchema supplier);
    // -1 while a purchase (on the service, or only stored here) names the
    // supplier; else the number of local rows deleted.
    QCoro::Task<int> delete_(QString supplierID, QString storeID);

private:
    // Empties the shared list and loads it again.
    QCoro::Task<> reload(QString storeID);

    std::shared_ptr<SupplierList> m_suppliers;
    std::shared_ptr<SupplierList> m_cachedSuppliers;
};
