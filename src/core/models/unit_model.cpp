#include "models/unit_model.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "models/catalogue_support.h"

using catalogue::putPresent;

namespace {

const QString kTable = QStringLiteral("units");

QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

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
    form.insert(QStringLiteral("createdAt"), catalogue::nowText());
    return form;
}

QVariantMap identifiers(const UnitSchema &u)
{
    QVariantMap ids;
    putPresent(ids, QStringLiteral("unitID"), u.unitID);
    putPresent(ids, QStringLiteral("storeID"), u.storeID);
    return ids;
}

QCoro::Task<> queueUnlessSent(QVariantMap result, QString unitID, QString action)
{
    if (!KHTTP::isSuccess(result))
        co_await func_helper::setSync(kTable, unitID, action);
}

} // namespace

QCoro::Task<std::optional<QList<QVariantMap>>> UnitModel::selectDB(QString storeID)
{
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("select_store_units"));
    if (KHTTP::isSuccess(result))
        co_return catalogue::dataRows(result);
    const QVariantList arguments{storeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM units WHERE storeID = ?"), arguments);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<qint64> UnitModel::insertDB(UnitSchema unit)
{
    const QVariantMap form = insertForm(unit);
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("add_unit"), form);
    co_await queueUnlessSent(result, unit.unitID.value_or(QString()), QStringLiteral("insert"));
    const qint64 rowId = co_await DBHelper::insert(kTable, form);
    co_return rowId;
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
    QVariantMap form = updateForm(record);
    const QVariantMap result =
        co_await KHTTP::post(QStringLiteral("update_unit"), form, identifiers(record));
    co_await queueUnlessSent(result, unitID, QStringLiteral("update"));
    form.insert(QStringLiteral("unitID"), unitID);
    const QVariantList where{unitID, storeID};
    const int changed = co_await DBHelper::update(
        kTable, form, QStringLiteral("unitID = ? AND storeID = ?"), where);
    co_return changed;
}

QCoro::Task<int> UnitModel::deleteDB(QString storeID, QString unitID)
{
    const catalogue::DeleteOutcome outcome = co_await catalogue::deleteRecord(
        kTable, QStringLiteral("delete_unit"), QStringLiteral("unitID"), storeID, unitID);
    co_return outcome.removed;
}

QCoro::Task<QVariantList> UnitModel::restoreDB(QList<UnitSchema> units)
{
    DbBatch batch;
    batch.delete_(kTable);
    for (const UnitSchema &u : units) {
        batch.insert(kTable, {{QStringLiteral("unitID"), orNull(u.unitID)},
                              {QStringLiteral("storeID"), orNull(u.storeID)},
                              {QStringLiteral("unit"), orNull(u.unit)},
                              {QStringLiteral("employeeID"), orNull(u.employeeID)},
                              {QStringLiteral("description"), orNull(u.description)},
                              {QStringLiteral("status"), orNull(u.status)},
                              {QStringLiteral("createdAt"), orNull(u.createdAt)}});
    }
    // One transaction: a row that fails leaves the table as it was.
    co_await DBHelper::transaction(batch);
    co_return QVariantList{};
}

QCoro::Task<bool> UnitModel::syncData(QString action, QString dataID)
{
    const std::optional<QList<QVariantMap>> rows = co_await syncGetUnit(dataID);
    const bool sent = co_await catalogue::replayQueued<UnitModel, UnitSchema>(action, dataID, rows,
                                                                       &UnitSchema::fromMap);
    co_return sent;
}

QCoro::Task<std::optional<QList<QVariantMap>>> UnitModel::syncGetUnit(QString unitID)
{
    const QVariantList arguments{unitID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM units WHERE unitID = ?"), arguments);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<bool> UnitModel::syncInsert(UnitSchema unit)
{
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("add_unit"), insertForm(unit));
    co_return KHTTP::isSuccess(result);
}

QCoro::Task<bool> UnitModel::syncUpdate(UnitSchema unit)
{
    const QVariantMap result =
        co_await KHTTP::post(QStringLiteral("update_unit"), updateForm(unit), identifiers(unit));
    co_return KHTTP::isSuccess(result);
}

QCoro::Task<bool> UnitModel::syncDelete(QString storeID, QString unitID)
{
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("unitID"), unitID}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("delete_unit"), form);
    co_return KHTTP::isSuccess(result);
}
