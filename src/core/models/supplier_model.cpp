/*
 * Reads and writes a store's suppliers, keeping the local suppliers table and the web service in
 * step. Each write first commits the local change together with a record_access::StoredWrite queue
 * entry in one transaction. It then posts the same form to the service and settles the entry with
 * the service's answer. Reads try the service path before a local SQL fallback. The sync* methods
 * replay queued writes by rebuilding the same forms from the row stored under the supplier's ID.
 */
#include "models/supplier_model.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/uuid.h"
#include "models/record_access.h"

using record_access::orNull;
using record_access::Pictures;
using record_access::putPresent;

namespace {

// Every where list built below binds supplierID first and storeID second, matching this clause.
const QString kTable = QStringLiteral("suppliers");
const QString kWhere = QStringLiteral("supplierID = ? AND storeID = ?");

// The reply of insertDB and updateDB: the response text is empty on success and holds the given
// failure text otherwise.
QVariantMap statusMap(bool ok, const QString &failure)
{
    return {{QStringLiteral("status"), ok}, {QStringLiteral("response"), ok ? QString() : failure}};
}

// The form of "add_supplier", in the service's order.
QVariantMap addForm(const SupplierSchema &s)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("supplierID"), s.supplierID);
    putPresent(form, QStringLiteral("supplier"), s.supplier);
    putPresent(form, QStringLiteral("employeeID"), s.employeeID);
    putPresent(form, QStringLiteral("storeID"), s.storeID);
    putPresent(form, QStringLiteral("mobile"), s.mobile);
    putPresent(form, QStringLiteral("address"), s.address);
    putPresent(form, QStringLiteral("email"), s.email);
    putPresent(form, QStringLiteral("createdAt"), s.createdAt);
    return form;
}

// Carries neither supplierID nor storeID. Those travel apart in idArgs, and the local update finds
// the row by them through kWhere.
QVariantMap updateForm(const SupplierSchema &s)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("supplier"), s.supplier);
    putPresent(form, QStringLiteral("mobile"), s.mobile);
    putPresent(form, QStringLiteral("address"), s.address);
    putPresent(form, QStringLiteral("employeeID"), s.employeeID);
    putPresent(form, QStringLiteral("email"), s.email);
    putPresent(form, QStringLiteral("updatedAt"), s.updatedAt);
    return form;
}

QVariantMap idArgs(const SupplierSchema &s)
{
    QVariantMap args;
    putPresent(args, QStringLiteral("supplierID"), s.supplierID);
    putPresent(args, QStringLiteral("storeID"), s.storeID);
    return args;
}

} // namespace

QCoro::Task<QVariantMap> SupplierModel::insertDB(SupplierSchema supplier)
{
    // A fresh ID and creation time replace whatever the caller passed, and updatedAt is cleared,
    // so a new supplier never carries an update time.
    supplier.supplierID = UUID::getID();
    supplier.createdAt = record_access::nowText();
    supplier.updatedAt.reset();
    // One map serves as both the inserted row and the add_supplier body, so the local row and the
    // service get the same fields and values.
    const QVariantMap row = addForm(supplier);
    DbBatch batch;
    batch.insert(kTable, row);
    record_access::StoredWrite entry(batch, kTable, *supplier.supplierID, QStringLiteral("insert"));
    // The row and its queue entry are committed before the post, so the supplier is stored locally
    // whatever the service answers.
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    const QVariantMap answer = co_await KHTTP::post(QStringLiteral("add_supplier"), row);
    co_await entry.settle(answer, Pictures::No);
    // Status follows the local insert only: results.first() is that insert's result, so the
    // service's answer plays no part in it.
    co_return statusMap(results.first().toLongLong() > 0,
                        QStringLiteral("An error occured while adding supplier"));
}

QCoro::Task<QVariantMap> SupplierModel::updateDB(SupplierSchema supplier)
{
    supplier.updatedAt = record_access::nowText();
    const QVariantMap row = updateForm(supplier);
    const QVariantMap ids = idArgs(supplier);
    // Absent IDs bind as empty strings rather than NULL.
    const QString supplierID = supplier.supplierID.value_or(QString());
    const QVariantList where{supplierID, supplier.storeID.value_or(QString())};
    // Stored with its queue entry first, then sent. The replay sends what
    // the local row holds, so a supplier listed only from the service gets
    // one; one deleted here, its delete queued or gone, does not: the delete stands,
    // and the edit is neither stored nor sent.
    DbBatch batch;
    batch.update(kTable, row, kWhere, where);
    // Adds the edit as a new row only when no row has this supplierID and storeID and
    // notDeletedHere() holds. Of the eleven arguments, eight fill the values, two the NOT EXISTS
    // check, and the last supplierID goes to that clause.
    batch.raw(QStringLiteral("INSERT INTO suppliers (supplierID, storeID, supplier, mobile, "
                             "address, employeeID, email, updatedAt) SELECT ?, ?, ?, ?, ?, ?, ?, ? "
                             "WHERE NOT EXISTS (SELECT 1 FROM suppliers WHERE supplierID = ? AND "
                             "storeID = ?) AND ") +
                  func_helper::notDeletedHere(),
              {where.at(0), where.at(1), orNull(supplier.supplier), orNull(supplier.mobile),
               orNull(supplier.address), orNull(supplier.employeeID), orNull(supplier.email),
               orNull(supplier.updatedAt), where.at(0), where.at(1), where.at(0)});
    record_access::StoredWrite entry(batch, kTable, supplierID, QStringLiteral("update"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    // results[0] counts rows updated and results[1] rows inserted. A supplier known only from the
    // service gives 0 + 1 = 1 and is sent; one deleted here gives 0 + 0 and returns before the
    // post.
    if (results.value(0).toInt() + results.value(1).toInt() == 0)
        co_return statusMap(false, QStringLiteral("This supplier was deleted on this device"));
    const QVariantMap answer = co_await KHTTP::post(QStringLiteral("update_supplier"), row, ids);
    // Success is reported whatever the service answered; the answer goes only to settle.
    co_await entry.settle(answer, Pictures::No);
    co_return statusMap(true, {});
}

QCoro::Task<int> SupplierModel::deleteDB(QString supplierID, QString storeID)
{
    // Removal goes through deleteRecord, keyed by supplierID within storeID; only the count of
    // local rows removed is returned.
    const record_access::DeleteOutcome outcome =
        co_await record_access::deleteRecord(kTable, QStringLiteral("delete_supplier"),
                                             QStringLiteral("supplierID"), storeID, supplierID);
    co_return outcome.removed;
}

namespace {
// Shared by selectDB and selectSource, so both draw on the same service path and local query.
const QString kAllPath = QStringLiteral("select_store_suppliers");
const QString kAllSql = QStringLiteral("SELECT * FROM suppliers WHERE storeID = ?");
} // namespace

QCoro::Task<std::optional<QList<QVariantMap>>> SupplierModel::selectDB(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await record_access::serviceOrLocal(kAllPath, {}, kAllSql, arguments);
}

QCoro::Task<record_access::TableSource> SupplierModel::selectSource(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await record_access::serviceOrLocalSource(kAllPath, {}, kAllSql, arguments);
}

QCoro::Task<bool> SupplierModel::syncData(QString action, QString dataID)
{
    // Looks the row up by supplierID alone, across every store in the file. replayQueued then
    // rebuilds the record with SupplierSchema::fromMap.
    const std::optional<QList<QVariantMap>> rows = co_await syncGetSupplier(dataID);
    co_return co_await record_access::replayQueued<SupplierModel, SupplierSchema>(
        action, dataID, rows, &SupplierSchema::fromMap);
}

QCoro::Task<std::optional<QList<QVariantMap>>> SupplierModel::syncGetSupplier(QString dataID)
{
    const QVariantList arguments{dataID};
    QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM suppliers WHERE supplierID = ?"), arguments);
    co_return record_access::rowsOrNone(std::move(rows));
}

QCoro::Task<record_access::Sent> SupplierModel::syncInsert(SupplierSchema supplier)
{
    // Sends the stored record's own createdAt, not a new one, since addForm copies it as held.
    const QVariantMap form = addForm(supplier);
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("add_supplier"), form);
    co_return record_access::sentOf(result, u"Supplier");
}

QCoro::Task<record_access::Sent> SupplierModel::syncUpdate(SupplierSchema supplier)
{
    // The updatedAt sent is the one saved with the row at edit time; updateForm stamps nothing.
    const QVariantMap form = updateForm(supplier);
    const QVariantMap ids = idArgs(supplier);
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("update_supplier"), form, ids);
    co_return record_access::sentOf(result, u"Supplier");
}

QCoro::Task<bool> SupplierModel::syncDelete(QString storeID, QString supplierID)
{
    // Only the two identifiers go to delete_supplier.
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("supplierID"), supplierID}};
    co_return co_await record_access::replayDelete(QStringLiteral("delete_supplier"), form,
                                                   QStringLiteral("Supplier"));
}
