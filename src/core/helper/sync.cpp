#include "helper/func_helper.h"

#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "helper/sync_registry.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QHash>

#include <exception>

namespace func_helper {
namespace {

QString queueTime()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = QDateTime::currentDateTime();
    return us.toString(now, QStringLiteral("MMMM d, yyyy h:mm AP"));
}

// What one pending action per record becomes when another is queued on top.
// Empty: nothing needs sending any more.
QString mergedAction(const QString &queued, const QString &next)
{
    if (queued == QLatin1String("insert") && next == QLatin1String("update"))
        return queued; // the service never had the record: the replay sends it whole
    if (queued == QLatin1String("insert") && next == QLatin1String("delete"))
        return {}; // the service never had it and never will
    return next;
}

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
        co_await DBHelper::update(QStringLiteral("sync_history"), row, QStringLiteral("dataID = ?"), args);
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

namespace {
// The statements that put one queue entry in place: the record's pending
// entry goes, the merged one (if any) takes its place.
QCoro::Task<QString> addQueueStatements(DbBatch &batch, QString tableName, QString dataID,
                                        QString action)
{
    const QVariantList args{dataID};
    const QList<QVariantMap> queued = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT action FROM sync_history WHERE dataID = ? ORDER BY syncID DESC LIMIT 1"),
        args);
    if (inFlight().contains(dataID))
        inFlight()[dataID] = true;
    const QString merged = queued.isEmpty()
                               ? action
                               : mergedAction(queued.first().value(QStringLiteral("action")).toString(),
                                              action);
    batch.delete_(QStringLiteral("sync_history"), QStringLiteral("dataID = ?"), {dataID});
    if (!merged.isEmpty()) {
        batch.insert(QStringLiteral("sync_history"), {{QStringLiteral("tableName"), tableName},
                                                      {QStringLiteral("dataID"), dataID},
                                                      {QStringLiteral("action"), merged},
                                                      {QStringLiteral("createdAt"), queueTime()}});
    }
    co_return merged;
}
} // namespace

QCoro::Task<bool> setSync(QString tableName, QString dataID, QString action)
{
    DbBatch batch;
    const QString merged = co_await addQueueStatements(batch, tableName, dataID, action);
    const QVariantList results = co_await DBHelper::transaction(batch);
    co_return merged.isEmpty() || results.last().toLongLong() >= 0;
}

QCoro::Task<> setSync(DbBatch *batch, QString tableName, QString dataID, QString action)
{
    co_await addQueueStatements(*batch, tableName, dataID, action);
}

QString syncStoreID() { return passState().storeID; }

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
