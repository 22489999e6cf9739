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
// flight never arrived; once it has arrived, the entry is put right.
QHash<QString, bool> &inFlight()
{
    static QHash<QString, bool> ids;
    return ids;
}

// A replay of "insert" or "update" was accepted while a newer change was
// queued for the same record: the service has the record now.
QCoro::Task<> settleAfterDelivery(QString tableName, QString dataID)
{
    const QVariantList args{dataID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT action FROM sync_history WHERE dataID = ?"), args);
    if (rows.isEmpty()) {
        // An insert merged away by a delete: the delete must still go.
        co_await setSync(tableName, dataID, QStringLiteral("delete"));
    } else if (rows.first().value(QStringLiteral("action")).toString() == QLatin1String("insert")) {
        const QVariantMap row{{QStringLiteral("action"), QStringLiteral("update")}};
        co_await DBHelper::update(QStringLiteral("sync_history"), row, QStringLiteral("dataID = ?"),
                                  args);
    }
}

QCoro::Task<> replayQueue()
{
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
        bool done = false;
        inFlight().insert(dataID, false);
        try {
            done = co_await replay(action, dataID);
        } catch (const std::exception &e) {
            qWarning().noquote() << "replay of" << tableName << "failed:" << e.what();
        }
        const bool changedMeanwhile = inFlight().take(dataID);
        if (done && changedMeanwhile && action != QLatin1String("delete"))
            co_await settleAfterDelivery(tableName, dataID);
        if (done) {
            // Only this entry: a change queued while the replay waited stays.
            const QVariantList syncID{row.value(QStringLiteral("syncID"))};
            co_await DBHelper::delete_(QStringLiteral("sync_history"), QStringLiteral("syncID = ?"),
                                       syncID);
        }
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
