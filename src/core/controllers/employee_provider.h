#pragma once

#include "controllers/change_notifier.h"
#include "models/record_access.h"
#include "schema/employee_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class StoreProvider;

// The store's employees and the employee sign-in. The list is the employee
// cache that the staff screens and the permission check read; it belongs to
// the store it was loaded for and goes at sign-out.
class EmployeeProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
    using Sellers = QList<std::shared_ptr<EmployeeSchema>>;

    // The cached employees, in load order; empty means not loaded. Screens
    // edit the cached records in place and trim the list after a delete.
    Sellers sellers;

    // The store whose employees the cache holds; empty while nothing is loaded.
    QString sellersStoreID() const { return m_sellersStoreID; }

    // The cached list of that store, or a freshly loaded one.
    QCoro::Task<Sellers> fetchSellers(QString storeID);
    QCoro::Task<Sellers> fetchCacheSellers(QString storeID);
    QCoro::Task<int> getSellerCount(QString storeID);
    // The cached record with that identifier, or null.
    std::shared_ptr<EmployeeSchema> getSeller(const QString &employeeID) const;

    QCoro::Task<QVariantMap> insert(EmployeeSchema employee);
    // Saves the record with its nine flags (the permission screen).
    QCoro::Task<QVariantMap> update(EmployeeSchema employee);
    // Saves the profile; the flags written are read at that moment
    // (EmployeeModel::updateProfileDB), never the record's. The cached list
    // is left as it is: the caller puts the saved fields into its record.
    QCoro::Task<QVariantMap> updateProfile(EmployeeSchema employee);
    // Reads the store's employees again and gives every cached record of
    // that store the flags read, so that a right revoked since the load
    // stops working; the rest of each record stays as it is. Notifies when
    // a flag changed.
    QCoro::Task<> refreshRights(QString storeID);
    // Deletes on the service (queued when it did not take it) and locally;
    // says whether the service took it and how many local rows went.
    QCoro::Task<record_access::DeleteOutcome> delete_(QString storeID, QString employeeID);
    // Rows for the export: the service's, else the local ones.
    QCoro::Task<std::optional<QList<QVariantMap>>> selectAllSellers(QString storeID);

    // Employee sign-in. employeeProvider receives the employee list (the
    // application-wide holder), storeProvider the employee's store.
    QCoro::Task<bool> login(QString email, QString password, EmployeeProvider *employeeProvider,
                            StoreProvider *storeProvider);

    void clearSession() override;
    // The cache goes as at sign-out.
    void forgetRestored() override { clearSession(); }

private:
    void setSellers(const Sellers &list, const QString &storeID);

    QString m_sellersStoreID;
};
