/*
 * Keeps the store's units as shared records. fetchUnits replaces the whole list with what
 * UnitModel reads; insert, update and delete_ write through UnitModel and then patch the kept list
 * in place, and each of them tells listeners. Rows become records only after every field in
 * kFields is checked to be text or null. fetchUnits and insert take a session guard before their
 * await and drop the result when the holders went in the meantime; update and delete_ take none.
 */
#include "controllers/unit_provider.h"

#include "controllers/session_guard.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/uuid.h"
#include "models/unit_model.h"

#include <QMetaType>

namespace {

// The fields requireText checks; keys outside this list pass whatever they hold.
const QStringList kFields{QStringLiteral("unitID"),      QStringLiteral("storeID"),
                          QStringLiteral("employeeID"),  QStringLiteral("unit"),
                          QStringLiteral("description"), QStringLiteral("status"),
                          QStringLiteral("createdAt")};

// A unit's fields are all text: a number or a list in their place is a fault
// of the data, not something to show.
void requireText(const QVariantMap &row)
{
    for (const QString &key : kFields) {
        const QVariant value = row.value(key);
        // A missing key gives a null QVariant and passes, just like a null value.
        if (value.isNull() || value.typeId() == QMetaType::QString)
            continue;
        throw FormatError(QStringLiteral("The unit field %1 is not text").arg(key));
    }
}

} // namespace

UnitRecords UnitProvider::setUnits(const QList<QVariantMap> &rows)
{
    UnitRecords records;
    records.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        // One bad row throws FormatError and the whole conversion fails, so fetchUnits leaves the
        // kept list as it was.
        requireText(row);
        records.append(std::make_shared<UnitSchema>(UnitSchema::fromMap(row)));
    }
    return records;
}

QCoro::Task<UnitRecords> UnitProvider::fetchUnits(QString storeID)
{
    // A screen's reload may still be reading when the holders go (sign-out, tests).
    const session_guard::Guard session = session_guard::take(this);
    const std::optional<QList<QVariantMap>> rows = co_await UnitModel::selectDB(storeID);
    // An ended session or a failed read answers an empty list, touches nothing and tells no one.
    if (!session || !rows)
        co_return UnitRecords{};
    // A successful read with no rows empties the kept list.
    m_units = setUnits(*rows);
    notifyListeners();
    co_return kept();
}

UnitPtr UnitProvider::getUnit(const QString &unitID) const
{
    for (const UnitPtr &unit : m_units) {
        if (unit->unitID == unitID)
            return unit;
    }
    return nullptr;
}

QCoro::Task<qint64> UnitProvider::insert(QString storeID, QString employeeID, QString unit,
                                         QString description, QString status)
{
    auto record = std::make_shared<UnitSchema>();
    record->unitID = UUID::getID();
    record->storeID = storeID;
    record->employeeID = employeeID;
    record->unit = unit;
    record->description = description;
    record->status = status;
    record->createdAt = func_helper::nowText();
    const UnitSchema copy = *record;
    const session_guard::Guard session = session_guard::take(this);
    const qint64 id = co_await UnitModel::insertDB(copy);
    if (!session)
        co_return id;
    // A negative id marks a failed insert: nothing is appended, yet listeners are still told.
    if (id >= 0)
        m_units.append(record);
    notifyListeners();
    co_return id;
}

QCoro::Task<int> UnitProvider::update(QString storeID, QString employeeID, QString unitID,
                                      QString unit, QString description, QString status)
{
    const int changed =
        co_await UnitModel::updateDB(storeID, employeeID, unitID, unit, description, status);
    // kDeletedHere means the unit is already gone here: the kept entries stay untouched and no one
    // is told.
    if (changed == UnitModel::kDeletedHere)
        co_return changed;
    // Every entry with that id takes the values, duplicates included; the records are shared, so
    // anyone holding one sees the change.
    for (const UnitPtr &entry : std::as_const(m_units)) {
        if (entry->unitID != unitID)
            continue;
        entry->unit = unit;
        entry->description = description;
        entry->status = status;
    }
    notifyListeners();
    co_return changed;
}

QCoro::Task<int> UnitProvider::delete_(QString storeID, QString unitID)
{
    const int removed = co_await UnitModel::deleteDB(storeID, unitID);
    // Every entry with that id leaves, even when deleteDB removed no rows.
    m_units.removeIf([&](const UnitPtr &entry) { return entry->unitID == unitID; });
    notifyListeners();
    co_return removed;
}

QCoro::Task<std::optional<QList<QVariantMap>>> UnitProvider::selectAllUnits(QString storeID)
{
    const std::optional<QList<QVariantMap>> rows = co_await UnitModel::selectDB(storeID);
    co_return rows;
}

void UnitProvider::clearSession()
{
    // Unlike the supplier list, emptying this one also notifies, so screens showing units redraw
    // empty.
    m_units.clear();
    notifyListeners();
}
