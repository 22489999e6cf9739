#pragma once

#include "controllers/change_notifier.h"
#include "schema/purchase_product_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

using PurchasePtr = std::shared_ptr<PurchaseProductSchema>;
using PurchaseList = QList<PurchasePtr>;

// Stock purchases: the headers the stock history shows, loaded page by page,
// and the operations on one purchase. The application-wide instance keeps the
// list; the purchase form saves through an instance of its own.
class PurchaseProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    // The loaded headers in load order. Screens remove a deleted purchase from
    // it and empty it before reloading after a save.
    PurchaseList &purchases() { return m_purchases; }
    void clearSession() override;

    // --- reads ---
    // The first page replaces the list (and notifies); when the service cannot
    // answer and nothing is stored, the list stays and an empty list is answered.
    QCoro::Task<PurchaseList> fetchPurchases(QString storeID);
    // The list when it holds headers, else fetchPurchases.
    QCoro::Task<PurchaseList> fetchCachePurchases(QString storeID);
    // The page from `offset` appended; no notification.
    QCoro::Task<PurchaseList> fetchByLimit(QString storeID, int offset);
    // Headers whose invoice number contains the text; the list is untouched.
    QCoro::Task<PurchaseList> search(QString storeID, QString text);
    QCoro::Task<QList<PurchaseProductSchema>> fetchPurchaseProducts(QString storeID, QString genID);
    // Headers recorded on a day in [from, to] ("yyyy-MM-dd").
    QCoro::Task<QList<QVariantMap>> selectPurchaseInterval(QString storeID, QString from,
                                                           QString to);
    // {"total", "due"} over those headers, summed exactly, as exact text ("12.5").
    // A value that is not decimal text fails with FormatError.
    QCoro::Task<QVariantMap> selectPurchaseSummaryInterval(QString storeID, QString from,
                                                           QString to);

    // --- writes ---
    // A restore of a backup file replaced the store's purchases: empties the list.
    void forgetRestored() override { m_purchases.clear(); }
    // Records a purchase; 1 once it is stored. Bad number text fails with
    // FormatError before anything is sent or stored.
    QCoro::Task<int> insert(QString storeID, QString employeeID, QString supplierID,
                            QString invoiceID, QString date, QList<PurchaseProductSchema> lines,
                            QString fileText, std::optional<QString> imageFile, QString note);
    // Changes a purchase's header; `total` is its stored total.
    QCoro::Task<QVariantMap> update(QString storeID, QString employeeID, QString purchaseID,
                                    QString genID, QString invoiceID, std::optional<QString> total,
                                    QString due, QString note, QString supplierID, QString date,
                                    std::optional<QString> fileText,
                                    std::optional<QString> imageFile);
    // Whether every product still holds what the purchase brought in (lines of
    // one product summed; a product no longer in the catalogue passes).
    QCoro::Task<bool> checkBeforeDelete(QString storeID, QString genID);
    // True (and listeners told) once the purchase is gone; false when its
    // stock has been sold meanwhile (as counted here, then as the service
    // counts it: checkBeforeDelete), with nothing sent or changed.
    QCoro::Task<bool> delete_(QString storeID, QString genID);

private:
    PurchaseList m_purchases;
};
