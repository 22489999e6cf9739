#pragma once

#include "models/record_access.h"
#include "schema/customer_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Data access of the store's customers: reads ask the service first and fall
// back to the local `customers` table; writes go to the service and then,
// whatever it said, to the local table, and every write the service did not
// take waits in the sync queue. Keeps nothing between calls.
//
// Reads yield column maps; none means the service did not answer with
// success and the local table had no row, while an empty list is a service
// that answered with no customer.
class CustomerModel
{
public:
    using Rows = QList<QVariantMap>;

    static constexpr int kPageSize = 100;

    // The first page of 100.
    static QCoro::Task<std::optional<Rows>> selectDB(QString storeID);
    // The page of 100 that starts at `offset`.
    static QCoro::Task<std::optional<Rows>> selectByLimit(QString storeID, int offset);
    static QCoro::Task<std::optional<Rows>> selectAll(QString storeID);
    // Where selectAll's rows come from, for reading them one at a time.
    static QCoro::Task<record_access::TableSource> selectAllSource(QString storeID);
    // The one customer, as a one-row list.
    static QCoro::Task<std::optional<Rows>> selectCustomer(QString storeID, QString customerID);
    // Customers whose name contains the text; "%" and "_" typed by the user are
    // wildcards of the local search.
    static QCoro::Task<std::optional<Rows>> searchCustomer(QString storeID, QString text);
    // Local rows of the identifiers joined by ", "; an empty text reads nothing.
    static QCoro::Task<Rows> getByCustomerIDs(QString storeID, QString ids);
    // The number of the store's customers: the service's whole list when it
    // answers, else the local rows.
    static QCoro::Task<qint64> countCustomers(QString storeID);
    // The totals as stored: the local row, else the service's record; none
    // when neither can be read.
    struct Totals
    {
        QString totalSpent;
        QString debt;
    };
    static QCoro::Task<std::optional<Totals>> storedTotals(QString storeID, QString customerID);

    // Gives the customer a new identifier (the record is left as it is).
    // {"id", "cd" (createdAt), "status", "response"}.
    static QCoro::Task<QVariantMap> insertDB(CustomerSchema customer);
    // Sends and stores the record's fields and totals as it holds them; a
    // customer without a local row is stored whole. {"status", "response"}.
    static QCoro::Task<QVariantMap> updateDB(CustomerSchema customer);
    // The number of local rows deleted.
    static QCoro::Task<int> deleteDB(QString storeID, QString customerID);
    // Adds to the batch the storing of a customer row the device does not
    // hold (`columns`, our own column names); a held row is left as it is,
    // and one deleted on this device (its delete queued or gone) is not
    // stored again: the user's delete stands, whatever write comes after.
    static void storeIfMissing(DbBatch &batch, const QVariantMap &columns,
                               const QString &customerID);
    // The row a restored record becomes (a restore of a backup file writes it
    // on its own connection, see DBHelper::replaceStoreRows).
    static QVariantMap restoreRow(const CustomerSchema &record);

    // Replay of a queued write; true when nothing more needs sending.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    static QCoro::Task<std::optional<Rows>> syncSelectCustomer(QString customerID);
    static QCoro::Task<record_access::Sent> syncInsert(CustomerSchema customer);
    static QCoro::Task<record_access::Sent> syncUpdate(CustomerSchema customer);
    static QCoro::Task<bool> syncDelete(QString storeID, QString customerID);
};
