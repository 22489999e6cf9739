#include "helper/func_helper.h"

#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "helper/sync_registry.h"

#include <QDebug>
#include <QHash>

#include <exception>

namespace func_helper {
namespace {

struct PassState
{
    bool running = false;
    bool again = false;
    QString storeID;
};

PassState &passState()
{
    static PassState state;
    return state;
}

// Records whose queued change is being sent right now, and whether another
// change was queued for them meanwhile. That change is merged as if the one in
// flight never arrived; once the arrival is recorded, the entry is put right.
QHash<QString, bool> &inFlight()
{
    static QHash<QString, bool> ids;
    return ids;
}

// Changes the service accepted whose arrival is not recorded yet (the write
// failed): they count as in flight until it is, and no pass sends them again.
struct Delivery
{
    QString tableName;
    QString action;
    QVariant syncID;
};
QHash<QString, Delivery> &delivered()
{
    static QHash<QString, Delivery> byDataID;
    return byDataID;
}

// Records, in one transaction, that the record's queued change arrived: its
// entry goes, and a change queued while it was in flight is put right. After
// an insert or update the service has the record: a newer insert becomes an
// update, and an insert merged away by a delete leaves the delete to send.
QCoro::Task<> recordArrival(QString dataID)
{
    const Delivery delivery = delivered().value(dataID);
    DbBatch batch;
    if (inFlight().value(dataID) && delivery.action != QLatin1String("delete")) {
        batch.raw(QStringLiteral("UPDATE sync_history SET action = 'update' "
                                 "WHERE dataID = ? AND action = 'insert'"),
                  {dataID});
        batch.raw(QStringLiteral("INSERT INTO sync_history (tableName, dataID, action, createdAt) "
                                 "SELECT ?, ?, 'delete', ? "
                                 "WHERE NOT EXISTS (SELECT 1 FROM sync_history WHERE dataID = ?)"),
                  {delivery.tableName, dataID, nowText(), dataID});
    }
    // Only this entry: a change queued while the replay waited stays.
    batch.delete_(QStringLiteral("sync_history"), QStringLiteral("syncID = ?"), {delivery.syncID});
    co_await DBHelper::transaction(batch);
    delivered().remove(dataID);
    inFlight().remove(dataID);
}

// Whether the arrival is recorded now; if not, the next pass tries again.
QCoro::Task<bool> tryRecordArrival(QString dataID)
{
    try {
        co_await recordArrival(dataID);
        co_return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "the delivered change of" << dataID
                             << "stays to be recorded:" << e.what();
    }
    co_return false;
}

QCoro::Task<> replayQueue()
{
    // What the service took is recorded first: that needs no service.
    for (const QString &dataID : delivered().keys())
        co_await tryRecordArrival(dataID);
    if (!(co_await KHTTP::checkStatus()))
        co_return;
    const QList<QVariantMap> rows =
        co_await DBHelper::rawQuery(QStringLiteral("SELECT * FROM sync_history ORDER BY syncID"));
    for (const QVariantMap &row : rows) {
        const QString tableName = row.value(QStringLiteral("tableName")).toString();
        const auto replay = sync_registry::find(tableName);
        if (!replay)
            continue; // nobody replays this kind yet: it waits
        const QString action = row.value(QStringLiteral("action")).toString();
        const QString dataID = row.value(QStringLiteral("dataID")).toString();
        if (delivered().contains(dataID))
            continue; // sent already; waits until that is recorded
        bool done = false;
        inFlight().insert(dataID, false);
        try {
            done = co_await replay(action, dataID);
        } catch (const std::exception &e) {
            qWarning().noquote() << "replay of" << tableName << "failed:" << e.what();
        }
        if (!done) {
            inFlight().remove(dataID);
            continue;
        }
        delivered().insert(dataID, {tableName, action, row.value(QStringLiteral("syncID"))});
        co_await tryRecordArrival(dataID);
    }
}

} // namespace

void setSync(DbBatch &batch, const QString &tableName, const QString &dataID, const QString &action)
{
    if (inFlight().contains(dataID))
        inFlight()[dataID] = true;
    // The merge with the entry already queued runs inside the transaction, so
    // it sees the queue as the batch commits, whatever ran in between.
    // A queued insert stays an insert under an update (the service never had
    // the record: the replay sends it whole), and an insert then a delete need
    // nothing at all. Any other pair leaves the newer action.
    batch.raw(QStringLiteral("INSERT INTO sync_history (tableName, dataID, action, createdAt) "
                             "SELECT ?, ?, CASE WHEN queued.action = 'insert' AND ? = 'update' "
                             "THEN 'insert' ELSE ? END, ? "
                             "FROM (SELECT (SELECT action FROM sync_history WHERE dataID = ? "
                             "ORDER BY syncID DESC LIMIT 1) AS action) AS queued "
                             "WHERE NOT (queued.action IS 'insert' AND ? = 'delete')"),
              {tableName, dataID, action, action, nowText(), dataID, action});
    // One entry per record: the newest.
    batch.raw(QStringLiteral("DELETE FROM sync_history WHERE dataID = ? AND syncID < "
                             "(SELECT MAX(syncID) FROM sync_history WHERE dataID = ?)"),
              {dataID, dataID});
    // An insert merged away by this delete: the insert's entry goes too.
    batch.raw(QStringLiteral("DELETE FROM sync_history WHERE dataID = ? AND action = 'insert' "
                             "AND ? = 'delete'"),
              {dataID, action});
}

QCoro::Task<bool> setSync(QString tableName, QString dataID, QString action)
{
    DbBatch batch;
    setSync(batch, tableName, dataID, action);
    co_await DBHelper::transaction(batch);
    co_return true;
}

QString syncStoreID()
{
    return passState().storeID;
}

QCoro::Task<> syncData(QString storeID)
{
    if (storeID.isEmpty())
        co_return;
    PassState &state = passState();
    state.storeID = storeID;
    if (state.running) {
        state.again = true; // one more pass once this one ends
        co_return;
    }
    state.running = true;
    do {
        state.again = false;
        std::exception_ptr failure;
        try {
            // A pass does not start while a restore holds the file; it
            // starts once the restore has ended. One under way goes on.
            if (DBHelper::restoreRunning())
                co_await DBHelper::restoreEnded();
            co_await replayQueue();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            state.running = false;
            std::rethrow_exception(failure);
        }
    } while (state.again);
    state.running = false;
}

} // namespace func_helper
