/*
 * Reads and writes a store's units, keeping the local units table and the web service in step
 * through the record_access helpers. Insert and update each commit the local row with a
 * StoredWrite queue entry in one transaction. Each then posts the same form to the service and
 * settles the entry with its answer. Reads try the service path before the local query. The sync*
 * methods replay queued writes by rebuilding the forms from the row stored under the unit's ID.
 */
#include "models/unit_model.h"

#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "models/record_access.h"

using namespace record_access;

namespace {

const QString kTable = QStringLiteral("units");

// The seven fields of an added unit, as the record holds them.
QVariantMap insertForm(const UnitSchema &u)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("unitID"), u.unitID);
    putPresent(form, QStringLiteral("unit"), u.unit);
    putPresent(form, QStringLiteral("storeID"), u.storeID);
    putPresent(form, QStringLiteral("employeeID"), u.employeeID);
    putPresent(form, QStringLiteral("description"), u.description);
    putPresent(form, QStringLiteral("status"), u.status);
    putPresent(form, QStringLiteral("createdAt"), u.createdAt);
    return form;
}

// An update: the unit has no updatedAt, so createdAt holds the time of the last save.
QVariantMap updateForm(const UnitSchema &u)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("unit"), u.unit);
    putPresent(form, QStringLiteral("storeID"), u.storeID);
    putPresent(form, QStringLiteral("description"), u.description);
    putPresent(form, QStringLiteral("employeeID"), u.employeeID);
    putPresent(form, QStringLiteral("status"), u.status);
    // Stamped on every call, so a replay through syncUpdate sends the time of the replay rather
    // than the time of the edit.
    form.insert(QStringLiteral("createdAt"), nowText());
    return form;
}

// The key of update_unit, sent apart from the form, which itself lacks unitID.
QVariantMap identifiers(const UnitSchema &u)
{
    QVariantMap ids;
    putPresent(ids, QStringLiteral("unitID"), u.unitID);
    putPresent(ids, QStringLiteral("storeID"), u.storeID);
    return ids;
}

} // namespace

namespace {
// Shared by selectDB and selectSource, so both draw on the same rows.
const QString kAllPath = QStringLiteral("select_store_units");
const QString kAllSql = QStringLiteral("SELECT * FROM units WHERE storeID = ?");
} // namespace

QCoro::Task<std::optional<QList<QVariantMap>>> UnitModel::selectDB(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await serviceOrLocal(kAllPath, QVariantList(), kAllSql, arguments);
}

QCoro::Task<TableSource> UnitModel::selectSource(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await serviceOrLocalSource(kAllPath, QVariantList(), kAllSql, arguments);
}

QCoro::Task<qint64> UnitModel::insertDB(UnitSchema unit)
{
    // Unlike suppliers, the caller's unitID and createdAt are used as given; nothing is generated
    // here.
    const QVariantMap form = insertForm(unit);
    DbBatch batch;
    batch.insert(kTable, form);
    StoredWrite entry(batch, kTable, unit.unitID.value_or(QString()), QStringLiteral("insert"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    const QVariantMap answer = co_await KHTTP::post(QStringLiteral("add_unit"), form);
    co_await entry.settle(answer, Pictures::No);
    // The local insert's result, returned whatever the service answered.
    co_return results.first().toLongLong();
}

QCoro::Task<int> UnitModel::updateDB(QString storeID, QString employeeID, QString unitID,
                                     QString unit, QString description, QString status)
{
    UnitSchema record;
    record.storeID = storeID;
    record.employeeID = employeeID;
    record.unitID = unitID;
    record.unit = unit;
    record.description = description;
    record.status = status;
    const QVariantMap form = updateForm(record);
    // The local row is the sent form plus unitID, so the createdAt stored here equals the one
    // posted.
    QVariantMap stored = form;
    stored.insert(QStringLiteral("unitID"), unitID);
    DbBatch batch;
    // Binds unitID then storeID, in the clause's order.
    batch.update(kTable, stored, QStringLiteral("unitID = ? AND storeID = ?"), {unitID, storeID});
    StoredWrite entry(batch, kTable, unitID, QStringLiteral("update"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    // Deleted here (its delete queued or gone): nothing is stored or sent.
    if (results.first().toInt() == 0 && !entry.queued())
        co_return kDeletedHere;
    // Reaching here with no row updated happens only when entry.queued() is true. The change is
    // then still posted, and the call returns 0.
    const QVariantMap ids = identifiers(record);
    const QVariantMap reply = co_await KHTTP::post(QStringLiteral("update_unit"), form, ids);
    co_await entry.settle(reply, Pictures::No);
    co_return results.first().toInt();
}

QCoro::Task<int> UnitModel::deleteDB(QString storeID, QString unitID)
{
    // deleteRecord is keyed by unitID within storeID; only the count of local rows removed is
    // returned.
    const DeleteOutcome outcome = co_await deleteRecord(kTable, QStringLiteral("delete_unit"),
                                                        QStringLiteral("unitID"), storeID, unitID);
    co_return outcome.removed;
}

QVariantMap UnitModel::restoreRow(const UnitSchema &u)
{
    // The full record map, unlike the partial forms used for writes.
    return u.toMap();
}

QCoro::Task<bool> UnitModel::syncData(QString action, QString dataID)
{
    // Looked up by unitID alone, across every store in the file, then rebuilt with
    // UnitSchema::fromMap.
    const Rows rows = co_await syncGetUnit(dataID);
    const bool sent =
        co_await replayQueued<UnitModel, UnitSchema>(action, dataID, rows, &UnitSchema::fromMap);
    co_return sent;
}

QCoro::Task<std::optional<QList<QVariantMap>>> UnitModel::syncGetUnit(QString unitID)
{
    const QVariantList arguments{unitID};
    co_return rowsOrNone(co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM units WHERE unitID = ?"), arguments));
}

QCoro::Task<record_access::Sent> UnitModel::syncInsert(UnitSchema unit)
{
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("add_unit"), insertForm(unit));
    co_return record_access::sentOf(result, u"Unit");
}

QCoro::Task<record_access::Sent> UnitModel::syncUpdate(UnitSchema unit)
{
    // Uses the same endpoint and the same form and key split as updateDB.
    const QVariantMap result =
        co_await KHTTP::post(QStringLiteral("update_unit"), updateForm(unit), identifiers(unit));
    co_return record_access::sentOf(result, u"Unit");
}

QCoro::Task<bool> UnitModel::syncDelete(QString storeID, QString unitID)
{
    // Only the two identifiers go to delete_unit.
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("unitID"), unitID}};
    co_return co_await record_access::replayDelete(QStringLiteral("delete_unit"), form,
                                                   QStringLiteral("Unit"));
}
