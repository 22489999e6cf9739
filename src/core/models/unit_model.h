#pragma once

#include "models/record_access.h"
#include "schema/unit_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Data access of units of measure: the service first, the local `units`
// table as fallback and always for writes; every write the service did not
// take waits in the sync queue. Keeps nothing between calls.
class UnitModel
{
public:
    // The service's units, or the store's local ones; none when the service
    // cannot answer and the store has no local unit.
    static QCoro::Task<std::optional<QList<QVariantMap>>> selectDB(QString storeID);
    // Where selectDB's rows come from, for reading them one at a time.
    static QCoro::Task<record_access::TableSource> selectSource(QString storeID);
    // `unit` carries its new `unitID` and `createdAt`. The local row id.
    static QCoro::Task<qint64> insertDB(UnitSchema unit);
    // The number of local rows changed; kDeletedHere when the unit was deleted
    // on this device (its delete queued or gone): nothing was stored or sent.
    static constexpr int kDeletedHere = -2;
    static QCoro::Task<int> updateDB(QString storeID, QString employeeID, QString unitID,
                                     QString unit, QString description, QString status);
    // The number of local rows deleted.
    static QCoro::Task<int> deleteDB(QString storeID, QString unitID);
    // The row a restored record becomes (a restore of a backup file writes it
    // on its own connection, see DBHelper::replaceStoreRows).
    static QVariantMap restoreRow(const UnitSchema &record);

    // Replay of a queued write; true when nothing more needs sending.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    static QCoro::Task<std::optional<QList<QVariantMap>>> syncGetUnit(QString unitID);
    static QCoro::Task<record_access::Sent> syncInsert(UnitSchema unit);
    static QCoro::Task<record_access::Sent> syncUpdate(UnitSchema unit);
    static QCoro::Task<bool> syncDelete(QString storeID, QString unitID);
};
