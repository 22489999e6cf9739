#pragma once

#include "controllers/change_notifier.h"
#include "schema/customer_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

using CustomerPtr = std::shared_ptr<CustomerSchema>;
using CustomerList = QList<CustomerPtr>;

// The store's customers loaded so far, page by page (100 at a time), as
// shared records: the list screen, its tiles and the customer form hold the
// same objects. An empty list means the next fetchCacheCustomers reads the
// first page again.
class CustomerProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    const CustomerList &customers() const { return m_customers; }
    // Forces a reload of the first page on the next fetchCacheCustomers (no notification).
    void clearCustomers() { m_customers.clear(); }
    // The list screen's deletion: the record leaves the loaded list; notifies.
    void removeCustomer(const QString &customerID);
    void clearSession() override { m_customers.clear(); }
    void forgetRestored() override { m_customers.clear(); }

    // Column maps as records. A number where text is expected becomes its
    // text, a missing isRegistered is 0, and an entry that is not a customer
    // object is left out: one odd row never fails a page.
    static CustomerList setCustomer(const QList<QVariantMap> &rows);

    // The first page; it replaces the loaded list and notifies unless nothing
    // was found (then an empty list and no change).
    QCoro::Task<CustomerList> fetchCustomers(QString storeID);
    // The loaded list, or the first page when none is loaded.
    QCoro::Task<CustomerList> fetchCacheCustomers(QString storeID);
    // The store's number of customers (not the number loaded); the loaded list
    // stays as it is.
    QCoro::Task<qint64> getCustomerCount(QString storeID);
    // Appends the page that starts at `offset` (notifying when one was found)
    // and yields the whole loaded list.
    QCoro::Task<CustomerList> fetchByLimit(QString storeID, int offset);
    // New records; the loaded list is not touched.
    QCoro::Task<CustomerList> search(QString storeID, QString text);

    // {"id", "cd", "status", "response"}; the loaded list is not touched.
    QCoro::Task<QVariantMap> insert(CustomerSchema customer);
    // {"status", "response"}; then the first page is read again and listeners notified.
    QCoro::Task<QVariantMap> update(CustomerSchema customer);
    // Puts the stored totals (the local row, else the service's record) into
    // the record, so that a save of its contact fields does not write back
    // totals that sales and payments have changed since the record was read.
    QCoro::Task<> takeStoredTotals(CustomerPtr customer);
    // Empties the loaded list and yields true once the customer is deleted;
    // false (the list kept) when the local database failed.
    QCoro::Task<bool> delete_(QString storeID, QString customerID);

private:
    // A copy for co_return: GCC 12 moves a member named in co_return, which
    // would empty the list.
    CustomerList loaded() const { return m_customers; }

    CustomerList m_customers;
};
