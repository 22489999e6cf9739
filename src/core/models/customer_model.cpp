/*
 * Stores, reads and sends the store's customers. Two free functions turn a CustomerSchema into the
 * column map of an add or of a change, and the writes and the sync replays share them, so a
 * replayed write sends the same fields as the first attempt. Each write puts its local steps in
 * one DbBatch and hands that batch to a StoredWrite before running it. After the transaction it
 * gives the StoredWrite the results, posts to the service, and settles the StoredWrite with the
 * answer. The reads only pick a service path, a local query and their arguments for the
 * record_access helpers.
 */
#include "models/customer_model.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/uuid.h"
#include "models/record_access.h"
#include "schema/record_map.h"

using record_access::containsPattern;
using record_access::dataList;
using record_access::DeleteOutcome;
using record_access::nowText;
using record_access::numberOrZero;
using record_access::Pictures;
using record_access::putPresent;
using record_access::rowsOrNone;
using record_access::serviceOrLocal;
using record_access::splitIds;
using record_access::StoredWrite;

namespace {

// The table of every local write and the table name the StoredWrite of each write is recorded
// under.
const QString kTable = QStringLiteral("customers");
const QString kAddFailed = QStringLiteral("An error occured while adding customer");
const QString kUpdateFailed = QStringLiteral("An error occured while updating customer");
// Returned by updateDB when its update matched no row and the insert of storeIfMissing stored
// none.
const QString kDeletedHere = QStringLiteral("This customer was deleted on this device");

using Rows = CustomerModel::Rows;

// The fields of an added customer; the same names are the columns.
QVariantMap insertForm(const CustomerSchema &c)
{
    // The two totals are inserted whether or not the record holds them, unlike the fields that go
    // through putPresent.
    QVariantMap form;
    putPresent(form, QStringLiteral("customerID"), c.customerID);
    putPresent(form, QStringLiteral("name"), c.name);
    putPresent(form, QStringLiteral("storeID"), c.storeID);
    putPresent(form, QStringLiteral("employeeID"), c.employeeID);
    putPresent(form, QStringLiteral("mobile"), c.mobile);
    putPresent(form, QStringLiteral("address"), c.address);
    putPresent(form, QStringLiteral("gender"), c.gender);
    putPresent(form, QStringLiteral("email"), c.email);
    form.insert(QStringLiteral("totalSpent"), numberOrZero(c.totalSpent));
    form.insert(QStringLiteral("debt"), numberOrZero(c.debt));
    putPresent(form, QStringLiteral("createdAt"), c.createdAt);
    return form;
}

// The fields of a changed customer; the identifiers travel as extra arguments.
QVariantMap updateForm(const CustomerSchema &c)
{
    // Leaves out customerID, storeID and createdAt: the service takes the identifiers as separate
    // arguments, and updateDB adds them to the local columns itself.
    QVariantMap form;
    putPresent(form, QStringLiteral("name"), c.name);
    putPresent(form, QStringLiteral("mobile"), c.mobile);
    putPresent(form, QStringLiteral("address"), c.address);
    putPresent(form, QStringLiteral("gender"), c.gender);
    putPresent(form, QStringLiteral("email"), c.email);
    form.insert(QStringLiteral("totalSpent"), numberOrZero(c.totalSpent));
    form.insert(QStringLiteral("debt"), numberOrZero(c.debt));
    putPresent(form, QStringLiteral("employeeID"), c.employeeID);
    putPresent(form, QStringLiteral("updatedAt"), c.updatedAt);
    return form;
}

// An absent identifier becomes an empty string, which updateDB reads as a record without a key.
QVariantMap identifiers(const CustomerSchema &c)
{
    return {{QStringLiteral("customerID"), c.customerID.value_or(QString())},
            {QStringLiteral("storeID"), c.storeID.value_or(QString())}};
}

} // namespace

QCoro::Task<std::optional<Rows>> CustomerModel::selectDB(QString storeID)
{
    // Offset 0 gives the first kPageSize rows.
    co_return co_await selectByLimit(storeID, 0);
}

QCoro::Task<std::optional<Rows>> CustomerModel::selectByLimit(QString storeID, int offset)
{
    const QString path = QStringLiteral("select_store_customers");
    // SQLite reads "LIMIT a, b" as skip a rows, then take b. With offset 200 and kPageSize 100
    // this is rows 201 to 300.
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE storeID = ? LIMIT ?, ?");
    // The service is told only the offset. The local query also needs the store and the page size.
    const QVariantList params{offset};
    const QVariantList arguments{storeID, offset, kPageSize};
    co_return co_await serviceOrLocal(path, params, sql, arguments);
}

namespace {
// Shared by selectAll and selectAllSource, so both read the same path and the same local query.
const QString kAllPath = QStringLiteral("select_all_store_customers");
const QString kAllSql = QStringLiteral("SELECT * FROM customers WHERE storeID = ?");
} // namespace

QCoro::Task<std::optional<Rows>> CustomerModel::selectAll(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await serviceOrLocal(kAllPath, {}, kAllSql, arguments);
}

QCoro::Task<record_access::TableSource> CustomerModel::selectAllSource(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await record_access::serviceOrLocalSource(kAllPath, {}, kAllSql, arguments);
}

QCoro::Task<std::optional<Rows>> CustomerModel::selectCustomer(QString storeID, QString customerID)
{
    const QString path = QStringLiteral("select_store_customer");
    const QString sql =
        QStringLiteral("SELECT * FROM customers WHERE storeID = ? AND customerID = ?");
    // The service names the customer by customerID alone, while the local query also requires the
    // store.
    const QVariantList params{customerID};
    const QVariantList arguments{storeID, customerID};
    co_return co_await record_access::serviceOrLocalRecord(path, params, sql, arguments);
}

QCoro::Task<std::optional<Rows>> CustomerModel::searchCustomer(QString storeID, QString text)
{
    const QString path = QStringLiteral("search_store_customers");
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE storeID = ? AND name LIKE ?");
    const QVariantList params{text};
    // Typed "%" and "_" stay wildcards; a text no name can hold (a NUL, or
    // longer than any name) finds nothing.
    if (!containsPattern(text))
        co_return std::nullopt;
    // Wrapped in "%" on both sides so the name only has to contain the text. For example, "an"
    // becomes "%an%" and matches "Daniel".
    const QVariantList arguments{storeID, QLatin1Char('%') + text + QLatin1Char('%')};
    co_return co_await serviceOrLocal(path, params, sql, arguments);
}

QCoro::Task<Rows> CustomerModel::getByCustomerIDs(QString storeID, QString ids)
{
    // An empty list returns before any SQL is built, so the query never gets an empty "()"
    // condition.
    const QStringList pieces = splitIds(ids);
    if (pieces.isEmpty())
        co_return Rows{};
    // One "customerID = ?" per identifier keeps the identifiers out of the SQL text. For "a, b"
    // the query reads "(customerID = ? OR customerID = ?) AND storeID = ?" with arguments a, b,
    // storeID.
    QStringList tests;
    QVariantList arguments;
    for (const QString &id : pieces) {
        tests.append(QStringLiteral("customerID = ?"));
        arguments.append(id);
    }
    // The store comes last because its placeholder is the last one in the query.
    arguments.append(storeID);
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE (%1) AND storeID = ?")
                            .arg(tests.join(QStringLiteral(" OR ")));
    co_return co_await DBHelper::rawQuery(sql, arguments);
}

QCoro::Task<qint64> CustomerModel::countCustomers(QString storeID)
{
    const QString path = QStringLiteral("select_all_store_customers");
    // The service path is read without a store argument, unlike the local count below.
    const QVariantMap result = co_await KHTTP::getData(path);
    // A refused answer, or one without a list, falls through to the local count.
    if (const std::optional<Rows> rows = KHTTP::isSuccess(result) ? dataList(result) : std::nullopt)
        co_return rows->size();
    const QVariantList arguments{storeID};
    const Rows rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM customers WHERE storeID = ?"), arguments);
    // An empty result counts as 0.
    co_return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toLongLong();
}

QCoro::Task<std::optional<CustomerModel::Totals>> CustomerModel::storedTotals(QString storeID,
                                                                              QString customerID)
{
    const QVariantList arguments{storeID, customerID};
    const Rows rows = co_await DBHelper::rawQuery(
        QStringLiteral(
            "SELECT totalSpent, debt FROM customers WHERE storeID = ? AND customerID = ?"),
        arguments);
    // With no local row this is an empty map, and it is replaced by the service's record below.
    QVariantMap row = rows.value(0);
    if (rows.isEmpty()) {
        const QString path = QStringLiteral("select_store_customer");
        const QVariantList params{customerID};
        const QVariantMap result = co_await KHTTP::getData(path, params);
        const std::optional<Rows> found = record_access::dataRecord(result);
        // A failed read, or any number of records other than one, yields none rather than zeros.
        if (!KHTTP::isSuccess(result) || !found || found->size() != 1)
            co_return std::nullopt;
        row = found->first();
    }
    co_return Totals{numberOrZero(record_map::readText(row, QStringLiteral("totalSpent"))),
                     numberOrZero(record_map::readText(row, QStringLiteral("debt")))};
}

QCoro::Task<QVariantMap> CustomerModel::insertDB(CustomerSchema customer)
{
    // The copy gets the new identifier and creation time, and the form is built from that copy, so
    // the local row and the service receive the same values.
    CustomerSchema stored = customer;
    stored.customerID = UUID::getID();
    stored.createdAt = nowText();
    const QVariantMap form = insertForm(stored);
    DbBatch batch;
    batch.insert(kTable, form);
    // Given the batch before the transaction runs, and its results afterwards through stored().
    StoredWrite entry(batch, kTable, *stored.customerID, QStringLiteral("insert"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    // Customers carry no picture: no refusal is final.
    const QVariantMap answer = co_await KHTTP::post(QStringLiteral("add_customer"), form);
    co_await entry.settle(answer, Pictures::No);
    // The first result is the outcome of the insert. A negative count is a failure with no
    // identifier returned. Zero still returns the new id and creation time, but with status false.
    const qint64 n = results.first().toLongLong();
    if (n < 0)
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"), kAddFailed}};
    co_return QVariantMap{{QStringLiteral("id"), *stored.customerID},
                          {QStringLiteral("cd"), *stored.createdAt},
                          {QStringLiteral("status"), n > 0},
                          {QStringLiteral("response"), n > 0 ? QString() : kAddFailed}};
}

// A changed customer that only the service had is stored, so that a queued
// change has something to send. Runs after the write in the same batch.
void CustomerModel::storeIfMissing(DbBatch &batch, const QVariantMap &columns,
                                   const QString &customerID)
{
    // QVariantMap iterates in key order, so names, marks and values line up. For example, {name,
    // storeID} gives "(name, storeID) SELECT ?, ?".
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(it.key()); // our own column names, never outside text
        marks.append(QStringLiteral("?"));
        values.append(it.value());
    }
    // Bound after all the column values, so it fills the first placeholder that follows the marks,
    // which sits in the condition from notDeletedHere.
    values.append(customerID);
    batch.raw(QStringLiteral("INSERT OR IGNORE INTO customers (%1) SELECT %2 WHERE %3")
                  .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                       func_helper::notDeletedHere()),
              values);
}

QCoro::Task<QVariantMap> CustomerModel::updateDB(CustomerSchema customer)
{
    CustomerSchema stored = customer;
    stored.updatedAt = nowText();
    const QVariantMap ids = identifiers(stored);
    const QVariantMap form = updateForm(stored);
    // The local update also writes the identifiers, while the service receives the form and the
    // identifiers separately.
    QVariantMap columns = form;
    const QString customerID = ids.value(QStringLiteral("customerID")).toString();
    const QString storeID = ids.value(QStringLiteral("storeID")).toString();
    columns.insert(ids);
    DbBatch batch;
    batch.update(kTable, columns, QStringLiteral("customerID = ? AND storeID = ?"),
                 {customerID, storeID});
    // Without both keys, no fallback insert is added, and the deleted-here check below cannot
    // apply.
    const bool keyed = !customerID.isEmpty() && !storeID.isEmpty();
    if (keyed) {
        // createdAt matters only to the fallback insert, so it is added after the update has taken
        // its columns.
        putPresent(columns, QStringLiteral("createdAt"), stored.createdAt);
        storeIfMissing(batch, columns, customerID);
    }
    StoredWrite entry(batch, kTable, customerID, QStringLiteral("update"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    // The first result is the count from the update. When keyed, results.value(1) is the fallback
    // insert's count, because it was the second step added to the batch. Both at 0 means the row
    // is absent and was not stored.
    const int n = results.first().toInt();
    // Neither updated nor stored: the customer was deleted here (its delete
    // queued or gone); the edit is neither stored nor sent.
    if (keyed && n == 0 && results.value(1).toInt() == 0)
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"), kDeletedHere}};
    // Reached even when the local update failed, so the service still gets the change.
    const QVariantMap answer = co_await KHTTP::post(QStringLiteral("update_customer"), form, ids);
    co_await entry.settle(answer, Pictures::No);
    // A count of 0 is still a success here, since the fallback insert may have stored the row.
    co_return QVariantMap{{QStringLiteral("status"), n >= 0},
                          {QStringLiteral("response"), n >= 0 ? QString() : kUpdateFailed}};
}

QCoro::Task<int> CustomerModel::deleteDB(QString storeID, QString customerID)
{
    // Only the local count is returned; the rest of the outcome is dropped.
    const DeleteOutcome outcome =
        co_await record_access::deleteRecord(kTable, QStringLiteral("delete_customer"),
                                             QStringLiteral("customerID"), storeID, customerID);
    co_return outcome.removed;
}

// The totals from toMap are replaced by their numberOrZero form, as insertForm writes them.
QVariantMap CustomerModel::restoreRow(const CustomerSchema &c)
{
    QVariantMap row = c.toMap();
    row.insert(QStringLiteral("totalSpent"), numberOrZero(c.totalSpent));
    row.insert(QStringLiteral("debt"), numberOrZero(c.debt));
    return row;
}

QCoro::Task<bool> CustomerModel::syncData(QString action, QString dataID)
{
    // Read by customerID alone, from any store, because the queue entry carries only the
    // identifier.
    const std::optional<Rows> rows = co_await syncSelectCustomer(dataID);
    co_return co_await record_access::replayQueued<CustomerModel, CustomerSchema>(
        action, dataID, rows, &CustomerSchema::fromMap);
}

QCoro::Task<std::optional<Rows>> CustomerModel::syncSelectCustomer(QString customerID)
{
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE customerID = ?");
    const QVariantList arguments{customerID};
    co_return rowsOrNone(co_await DBHelper::rawQuery(sql, arguments));
}

QCoro::Task<record_access::Sent> CustomerModel::syncInsert(CustomerSchema customer)
{
    // Sends the add form built from the stored row, with its stored customerID and createdAt.
    const QVariantMap result =
        co_await KHTTP::post(QStringLiteral("add_customer"), insertForm(customer));
    co_return record_access::sentOf(result, u"Customer");
}

QCoro::Task<record_access::Sent> CustomerModel::syncUpdate(CustomerSchema customer)
{
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("update_customer"),
                                                    updateForm(customer), identifiers(customer));
    co_return record_access::sentOf(result, u"Customer");
}

QCoro::Task<bool> CustomerModel::syncDelete(QString storeID, QString customerID)
{
    // The delete sends both identifiers in its body, while the update replay sends them as
    // arguments.
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("customerID"), customerID}};
    co_return co_await record_access::replayDelete(QStringLiteral("delete_customer"), form,
                                                   QStringLiteral("Customer"));
}
