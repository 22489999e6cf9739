#include "helper/func_helper.h"

#include "helper/db_helper.h"
#include "helper/db_schema.h"
#include "helper/khttp.h"
#include "helper/restore_marks.h"
#include "helper/stock_writes.h"
#include "helper/sync_registry.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>

namespace func_helper {
namespace {

struct PassState
{
    bool running = false;
    bool again = false;
    // The store whose pass was asked for last: the signed-in one.
    QString storeID;
    // Changes at every sign-in and sign-out: a pass belongs to the session it
    // started in and ends once that session has.
    quint64 session = 0;
    // From the start of a sign-out until the next sign-in: no pass starts,
    // whatever store is still shown.
    bool signedOut = false;
    // The pass under way: its store and its session.
    QString passStore;
    quint64 passSession = 0;
    // The store of the queued change being replayed now, and whether the
    // change named it (false: kept from before changes knew their store).
    QString entryStore;
    bool entryStoreKnown = true;
    QVariant entrySyncID;
};

PassState &passState()
{
    static PassState state;
    return state;
}

// A queue entry as it was sent. A pass's entry (its table named) ends only
// while it is still what the pass read: a restore may hand it over in place
// meanwhile (to a payment kept for the service, say), and what it became was
// not sent. A live write's entry ends by its syncID alone.
struct SentEntry
{
    QVariant syncID;
    QString tableName;
    QString action;
};

// Changes the service accepted whose arrival is not recorded yet (the write
// failed), by record, with their entry: no pass sends them again until that
// is recorded.
QHash<QString, SentEntry> &delivered()
{
    static QHash<QString, SentEntry> entries;
    return entries;
}

// Adds to the batch the end of the record's entry (gone already when a
// newer change replaced it, or, for a pass's, changed in place): entries
// that waited for it wait no longer, since a later change of the same record
// must not hold them again.
// While a newer change of it is queued (a sale deleted while its add was on
// its way) they wait for that one: it may be the one that moves the
// service's stock.
// `unlessWaiting`: an entry that still waits for another record's change
// stays (a live write's count taken before a queued move of its product
// arrived: it goes again once the move has). An entry with a table ends only
// while it is still that change of that record; one with just an action, only
// while it is still that action.
void addArrival(DbBatch &batch, const QString &dataID, const SentEntry &entry,
                bool unlessWaiting = false)
{
    QString ends = QStringLiteral("syncID = ?");
    QVariantList args{entry.syncID};
    if (!entry.tableName.isEmpty()) {
        ends += QStringLiteral(" AND tableName = ? AND action = ? AND dataID = ?");
        args += QVariantList{entry.tableName, entry.action, dataID};
    } else if (!entry.action.isEmpty()) {
        ends += QStringLiteral(" AND action = ?");
        args.append(entry.action);
    }
    if (unlessWaiting)
        ends += QStringLiteral(" AND (waitsFor IS NULL OR waitsFor = '')");
    batch.delete_(QStringLiteral("sync_history"), ends, args);
    batch.raw(QStringLiteral("UPDATE sync_history SET waitsFor = NULLIF(SUBSTR(REPLACE(', ' || "
                             "waitsFor || ', ', ', ' || ? || ', ', ', '), 3, MAX(LENGTH(waitsFor) "
                             "- LENGTH(?) - 2, 0)), '') WHERE INSTR(', ' || waitsFor || ', ', "
                             "', ' || ? || ', ') > 0 AND NOT EXISTS (SELECT 1 FROM sync_history "
                             "AS newer WHERE newer.dataID = ?)"),
              {dataID, dataID, dataID, dataID});
}

// Records that the record's queued change arrived: its entry goes. A change
// queued while it was in flight replaced that entry and stays, to be sent.
// True when the entry stays as another change (handed over in place).
QCoro::Task<bool> recordArrival(QString dataID)
{
    const SentEntry entry = delivered().value(dataID);
    DbBatch batch;
    addArrival(batch, dataID, entry);
    batch.raw(QStringLiteral("SELECT COUNT(*) FROM sync_history WHERE syncID = ?"), {entry.syncID});
    const QVariantList results = co_await DBHelper::transaction(batch);
    delivered().remove(dataID);
    co_return results.constLast().toInt() > 0;
}

// The sends of the session under way: a sign-in starts afresh, so that a
// write of an earlier session (its request still out) holds back none of the
// new session's entries.
struct Sends
{
    quint64 session = 0;
    QHash<QString, int> underWay;       // by record
    QHash<QString, quint64> generation; // sends begun, by record
    QSet<qlonglong> liveEntries;        // syncIDs live writes are sending
};

Sends &sends()
{
    static Sends state;
    if (state.session != passState().session)
        state = Sends{passState().session, {}, {}, {}};
    return state;
}

// The syncID of the record's queued change; null when none is.
QCoro::Task<QVariant> newestEntry(QString dataID)
{
    const QVariantList record{dataID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT MAX(syncID) AS syncID FROM sync_history WHERE dataID = ?"), record);
    co_return rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("syncID"));
}

// Records the arrival; should that fail, the next pass tries again. An entry
// handed over in place while it was out goes as what it is now, with one
// more pass.
QCoro::Task<> tryRecordArrival(QString dataID)
{
    try {
        if (co_await recordArrival(dataID))
            passState().again = true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "the delivered change of" << dataID
                             << "stays to be recorded:" << e.what();
    }
}

// Records that the add of a record whose entry waits arrived: the entry
// stays, as an update (a change queued meanwhile too). Should that fail, the
// next pass sends the add again, which the service answers as held.
QCoro::Task<> recordAddArrival(QString dataID)
{
    DbBatch batch;
    batch.raw(QStringLiteral("UPDATE sync_history SET action = 'update' WHERE dataID = ? AND "
                             "action = 'insert'"),
              {dataID});
    try {
        co_await DBHelper::transaction(batch);
    } catch (const std::exception &e) {
        qWarning().noquote() << "the add of" << dataID << "stays queued as an add:" << e.what();
    }
}

// Whether the pass under way may go on: its session is still the signed-in
// one. Once it ended (sign-out, another sign-in), requests carry another
// session's token, so the rest waits for the pass of its own session.
bool passCurrent()
{
    const PassState &state = passState();
    return state.running && !state.signedOut && state.session == state.passSession &&
           state.storeID == state.passStore;
}

// The records whose queued changes the entry waits for, kept in its
// `waitsFor` as "id, id".
const QString kWaitSeparator = QStringLiteral(", ");

// One pass for one store: its own queued changes, and those kept from before
// the queue knew its stores, in the order queued. Other stores' changes wait
// for their own passes.
QCoro::Task<> replayQueue(QString storeID)
{
    // What the service took is recorded first: that needs no service.
    for (const QString &dataID : delivered().keys())
        co_await tryRecordArrival(dataID);
    // So is a product's stock that overlapping writes could not queue again.
    co_await stock_writes::queueLeftOver();
    if (!(co_await KHTTP::checkStatus()))
        co_return;
    const QVariantList store{storeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM sync_history WHERE storeID = ? OR storeID IS NULL "
                       "ORDER BY syncID"),
        store);
    // The records whose queued changes this pass has not delivered. An entry
    // that waits for one of them (a product's stock queued behind a stock
    // move: sent before the move arrives, the service would move it twice)
    // waits for a later pass, wherever the move stands in the queue. Other
    // entries go: one move the service refuses holds back only its own.
    QSet<QString> undelivered;
    for (const QVariantMap &row : rows)
        undelivered.insert(row.value(QStringLiteral("dataID")).toString());
    const auto waitsFor = [&undelivered](const QStringList &awaited) {
        return std::any_of(awaited.cbegin(), awaited.cend(),
                           [&undelivered](const QString &id) { return undelivered.contains(id); });
    };
    // What the entries skipped for a wait waited for: once it all arrives
    // later in this pass, one more pass sends them.
    QList<QStringList> skipped;
    for (const QVariantMap &row : rows) {
        if (!passCurrent())
            co_return;
        const QString tableName = row.value(QStringLiteral("tableName")).toString();
        const auto replay = sync_registry::find(tableName);
        const QString action = row.value(QStringLiteral("action")).toString();
        const QString dataID = row.value(QStringLiteral("dataID")).toString();
        if (!replay)
            continue; // nobody replays this kind yet: it waits
        if (delivered().contains(dataID))
            continue; // sent already; waits until that is recorded
        // A live write is sending this very entry: it ends it, or leaves it
        // for the next pass.
        if (sends().liveEntries.contains(row.value(QStringLiteral("syncID")).toLongLong()))
            continue;
        // A product's stock queued again since the pass began (behind a
        // move made meanwhile) goes with its newer entry, in one more pass:
        // what this pass read may no longer name the move it waits for.
        if (tableName == QLatin1String("products") &&
            (co_await newestEntry(dataID)) != row.value(QStringLiteral("syncID"))) {
            passState().again = true;
            continue;
        }
        const QStringList awaited = row.value(QStringLiteral("waitsFor"))
                                        .toString()
                                        .split(kWaitSeparator, Qt::SkipEmptyParts);
        // An add that waits goes all the same: the record reaches the
        // service, and its entry stays as the update that sends its stock.
        const bool waiting = waitsFor(awaited);
        if (waiting) {
            skipped.append(awaited);
            if (action != QLatin1String("insert"))
                continue;
        }
        const QVariant entryStore = row.value(QStringLiteral("storeID"));
        const bool storeKnown = !entryStore.isNull() && !entryStore.toString().isEmpty();
        passState().entryStore = storeKnown ? entryStore.toString() : storeID;
        passState().entryStoreKnown = storeKnown;
        passState().entrySyncID = row.value(QStringLiteral("syncID"));
        // A product's replay sends the count it reads: a live write of its
        // stock meanwhile may be taken before it.
        std::optional<stock_writes::StockWrite> stock;
        if (tableName == QLatin1String("products"))
            stock.emplace(QStringList{dataID}, passState().entryStore);
        const quint64 restoredAt = restore_marks::of(tableName);
        bool done = false;
        {
            const SendUnderWay send(dataID);
            try {
                done = co_await replay(action, dataID);
            } catch (const std::exception &e) {
                qWarning().noquote() << "replay of" << tableName << "failed:" << e.what();
            }
        }
        // A session that ended while the replay ran may have lent its
        // successor's token to one of its requests: the change counts as not
        // sent, stays queued, and nothing more goes out in this pass.
        if (!passCurrent())
            co_return;
        if (!done)
            continue;
        // A restore of the table that stored its rows while the change was
        // out put the file's row in place of the one sent: the entry stays,
        // and one more pass sends the device's row (a product's with the
        // count it then holds).
        if (DBHelper::restoreRunning())
            co_await DBHelper::restoreEnded();
        if (restore_marks::of(tableName) != restoredAt) {
            passState().again = true;
            continue;
        }
        if (waiting) {
            co_await recordAddArrival(dataID);
            continue;
        }
        undelivered.remove(dataID);
        delivered().insert(dataID, {row.value(QStringLiteral("syncID")), tableName, action});
        co_await tryRecordArrival(dataID);
        if (stock)
            co_await stock->end();
    }
    if (std::any_of(skipped.cbegin(), skipped.cend(),
                    [&waitsFor](const QStringList &awaited) { return !waitsFor(awaited); }))
        passState().again = true;
}

} // namespace

namespace {

// `whenQueued`: the entry is added only while one for that record is queued;
// when that is another record, the entry waits for its change to arrive.
void queueChange(DbBatch &batch, const QString &tableName, const QString &dataID,
                 const QString &action, const QString &storeID,
                 const std::optional<QString> &whenQueued)
{
    // The store the change was made in: the one given (a store's own entry
    // names its store), else that of the record's row as this batch leaves it
    // (a write stores its row before its entry), else that of the entry it
    // replaces.
    const QString givenStore =
        storeID.isEmpty() && tableName == QLatin1String("stores") ? dataID : storeID;
    QString store = QStringLiteral("queued.storeID");
    QVariantList storeArgs;
    if (!givenStore.isEmpty()) {
        store = QStringLiteral("?");
        storeArgs.append(givenStore);
    } else if (const std::optional<db_schema::QueuedRecord> record =
                   db_schema::queuedRecord(tableName)) {
        store = QStringLiteral("COALESCE((SELECT r.storeID FROM %1 AS r WHERE r.%2 = ? "
                               "AND r.storeID != '' LIMIT 1), queued.storeID)")
                    .arg(record->table, record->keyColumn);
        storeArgs.append(dataID);
    }
    // The changes it waits for: those the entry it replaces waited for (a
    // product edited while its stock waits behind a move still waits), and
    // the one it is queued behind. A delete carries no stock: it keeps none
    // of the waits and goes at the next pass.
    QString waitsFor = action == QLatin1String("delete") ? QStringLiteral("NULL")
                                                         : QStringLiteral("queued.waitsFor");
    QVariantList waitArgs;
    if (whenQueued && *whenQueued != dataID) {
        waitsFor =
            QStringLiteral("CASE WHEN queued.waitsFor IS NULL OR queued.waitsFor = '' THEN ? "
                           "WHEN INSTR(', ' || queued.waitsFor || ', ', ', ' || ? || ', ') > 0 "
                           "THEN queued.waitsFor ELSE queued.waitsFor || ', ' || ? END");
        waitArgs = {*whenQueued, *whenQueued, *whenQueued};
    }
    // The newest change replaces the one queued before (an insert then an
    // update leaves the update, anything then a delete the delete): a replay
    // sends what the device holds now, and sends it again safely. The entry
    // replaced is read inside the transaction, for its store.
    // An employee's account stays an add until the add has arrived: a
    // replayed update of an account the service does not hold is never sent
    // as an add (that account was deleted on another device).
    QString actionValue = QStringLiteral("?");
    if (tableName == QLatin1String("employees") && action == QLatin1String("update"))
        actionValue = QStringLiteral("CASE WHEN queued.action = 'insert' THEN 'insert' ELSE ? END");
    // An add not sent yet stays an add while the entry waits (a product added
    // offline, then bought): the pass sends the add without waiting, and only
    // the stock waits, as an update (see replayQueue).
    if (tableName != QLatin1String("employees") && action == QLatin1String("update"))
        actionValue =
            QStringLiteral("CASE WHEN queued.action = 'insert' AND %1 THEN 'insert' ELSE ? END")
                .arg(whenQueued && *whenQueued != dataID ? QStringLiteral("1")
                                                         : QStringLiteral("queued.waitsFor > ''"));
    QVariantList args = QVariantList{tableName, dataID, action, nowText()} + storeArgs + waitArgs +
                        QVariantList{dataID};
    QStringList conditions;
    if (whenQueued) {
        conditions.append(QStringLiteral("EXISTS (SELECT 1 FROM sync_history WHERE dataID = ?)"));
        args.append(*whenQueued);
    }
    // An update never replaces a queued delete (an edit under way when the
    // record was deleted, refused or taken after it; stock queued behind a
    // move): the user's delete stands and must still go, and no edit stores
    // the deleted row again (see notDeletedHere). Nor does a change queued
    // behind another record's replace a delete.
    if (action == QLatin1String("update") || (whenQueued && *whenQueued != dataID)) {
        conditions.append(notDeletedHere());
        args.append(dataID);
    }
    // A WHERE of its own: in the LEFT JOIN's ON clause a condition would
    // only leave `queued` empty, never keep the entry out.
    const QString condition =
        conditions.isEmpty() ? QString()
                             : QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    batch.raw(QStringLiteral("INSERT INTO sync_history (tableName, dataID, action, createdAt, "
                             "storeID, waitsFor) "
                             "SELECT ?, ?, %4, ?, %1, %2 "
                             "FROM (SELECT 1) LEFT JOIN (SELECT storeID, waitsFor, action FROM "
                             "sync_history WHERE dataID = ? ORDER BY syncID DESC LIMIT 1) AS "
                             "queued ON 1%3")
                  .arg(store, waitsFor, condition, actionValue),
              args);
    // The record stays deleted here once its delete has gone (notDeletedHere).
    if (action == QLatin1String("delete") && !whenQueued)
        batch.raw(QStringLiteral("INSERT OR IGNORE INTO deleted_records (dataID) VALUES (?)"),
                  {dataID});
    // One entry per record: the newest.
    batch.raw(QStringLiteral("DELETE FROM sync_history WHERE dataID = ? AND syncID < "
                             "(SELECT MAX(syncID) FROM sync_history WHERE dataID = ?)"),
              {dataID, dataID});
}

} // namespace

SendMark sendBegun(const QString &dataID)
{
    Sends &state = sends();
    SendMark mark;
    mark.busy = state.underWay.value(dataID) > 0;
    mark.generation = ++state.generation[dataID];
    ++state.underWay[dataID];
    return mark;
}

void sendEnded(const QString &dataID)
{
    Sends &state = sends();
    const auto it = state.underWay.find(dataID);
    if (it == state.underWay.end())
        return; // begun in an earlier session
    if (--*it > 0)
        return;
    // Nothing under way any more: a send begun later starts the count again.
    state.underWay.remove(dataID);
    state.generation.remove(dataID);
}

bool sendOverlapped(const QString &dataID, const SendMark &mark)
{
    return mark.busy || sends().generation.value(dataID) != mark.generation;
}

void liveEntrySending(const QVariant &syncID, bool sending)
{
    if (syncID.isNull())
        return;
    if (sending)
        sends().liveEntries.insert(syncID.toLongLong());
    else
        sends().liveEntries.remove(syncID.toLongLong());
}

QCoro::Task<QVariantList> endEntries(QList<QPair<QString, QVariant>> entries)
{
    return endEntries(std::move(entries), DbBatch());
}

QCoro::Task<QVariantList> endEntries(QList<QPair<QString, QVariant>> entries, DbBatch also,
                                     QString firstAction)
{
    DbBatch batch;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto &[dataID, syncID] = entries.at(i);
        if (!syncID.isNull())
            addArrival(batch, dataID, {syncID, {}, i == 0 ? firstAction : QString()}, true);
    }
    batch.append(also);
    if (batch.isEmpty())
        co_return QVariantList{};
    co_return co_await DBHelper::transaction(batch);
}

QString notDeletedHere()
{
    return QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM (SELECT ? AS id) AS r WHERE EXISTS (SELECT 1 FROM "
        "deleted_records WHERE dataID = r.id) OR EXISTS (SELECT 1 FROM sync_history WHERE "
        "dataID = r.id AND action = 'delete'))");
}

void setSync(DbBatch &batch, const QString &tableName, const QString &dataID, const QString &action,
             const QString &storeID)
{
    queueChange(batch, tableName, dataID, action, storeID, std::nullopt);
}

void setSyncIfQueued(DbBatch &batch, const QString &tableName, const QString &dataID,
                     const QString &action, const QString &storeID, const QString &queuedID)
{
    queueChange(batch, tableName, dataID, action, storeID, queuedID.isEmpty() ? dataID : queuedID);
}

QCoro::Task<bool> setSync(QString tableName, QString dataID, QString action, QString storeID)
{
    DbBatch batch;
    setSync(batch, tableName, dataID, action, storeID);
    co_await DBHelper::transaction(batch);
    co_return true;
}

namespace {
QCoro::Task<bool> anyQueued(QStringList dataIDs, QString condition)
{
    if (dataIDs.isEmpty())
        co_return false;
    QVariantList ids;
    for (const QString &id : dataIDs)
        ids.append(id);
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT 1 FROM sync_history WHERE dataID IN (%1)%2 LIMIT 1")
            .arg(QStringList(dataIDs.size(), QStringLiteral("?")).join(QLatin1Char(',')),
                 condition),
        ids);
    co_return !rows.isEmpty();
}
} // namespace

QCoro::Task<bool> syncQueued(QStringList dataIDs)
{
    co_return co_await anyQueued(dataIDs, QString());
}

QCoro::Task<bool> deletedHere(QStringList dataIDs)
{
    if (co_await anyQueued(dataIDs, QStringLiteral(" AND action = 'delete'")))
        co_return true;
    QVariantList ids(dataIDs.cbegin(), dataIDs.cend());
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT 1 FROM deleted_records WHERE dataID IN (%1) LIMIT 1")
            .arg(QStringList(dataIDs.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        ids);
    co_return !rows.isEmpty();
}

QString syncStoreID()
{
    return passState().entryStore;
}

QCoro::Task<bool> syncNotHeldHere()
{
    // An answer that came after the pass's session ended may be another
    // store's, read with its successor's token.
    const std::optional<QString> passStore = syncPassStore();
    if (!passStore)
        co_return false;
    const PassState &state = passState();
    const QString store = *passStore;
    const QVariant syncID = state.entrySyncID;
    DbBatch batch;
    batch.raw(QStringLiteral("UPDATE sync_history SET notHeldBy = CASE WHEN notHeldBy IS NULL OR "
                             "notHeldBy = '' THEN ? WHEN INSTR(', ' || notHeldBy || ', ', ', ' "
                             "|| ? || ', ') > 0 THEN notHeldBy ELSE notHeldBy || ', ' || ? END "
                             "WHERE syncID = ?"),
              {store, store, store, syncID});
    co_await DBHelper::transaction(batch);
    const QVariantList entry{syncID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT notHeldBy FROM sync_history WHERE syncID = ?"), entry);
    if (rows.isEmpty())
        co_return false; // a newer change replaced it meanwhile
    const QStringList said = rows.first()
                                 .value(QStringLiteral("notHeldBy"))
                                 .toString()
                                 .split(QStringLiteral(", "), Qt::SkipEmptyParts);
    const QList<QVariantMap> held = co_await DBHelper::rawQuery(db_schema::storesHeldQuery());
    for (const QVariantMap &row : held) {
        if (!said.contains(row.value(QStringLiteral("storeID")).toString()))
            co_return false;
    }
    co_return true;
}

bool syncPassRunning()
{
    return passState().running;
}

bool syncEntryStoreKnown()
{
    const PassState &state = passState();
    return !state.running || state.entryStoreKnown;
}

std::optional<QString> syncPassStore()
{
    if (!passCurrent())
        return std::nullopt;
    return passState().passStore;
}

void syncSessionEnded()
{
    PassState &state = passState();
    ++state.session;
    state.signedOut = true;
    state.storeID.clear();
}

void syncSessionStarted()
{
    PassState &state = passState();
    ++state.session;
    state.signedOut = false;
}

void syncSignOutOver()
{
    passState().signedOut = false;
}

quint64 syncSession()
{
    return passState().session;
}

QCoro::Task<> syncData(QString storeID, quint64 session)
{
    if (session == passState().session)
        co_await syncData(storeID);
}

QCoro::Task<> syncData(QString storeID)
{
    PassState &state = passState();
    // A screen rebuilt while a sign-out is under way still names the store
    // that is leaving: its pass would run with no session, then the next.
    if (storeID.isEmpty() || state.signedOut)
        co_return;
    state.storeID = storeID;
    if (state.running) {
        state.again = true; // one more pass once this one ends
        co_return;
    }
    state.running = true;
    do {
        state.again = false;
        // The store and session asked for last: a pass asked for by another
        // session while this one ran is for that session's store.
        if (state.signedOut || state.storeID.isEmpty())
            break; // its session ended meanwhile
        state.passStore = state.storeID;
        state.passSession = state.session;
        const QString passStore = state.passStore;
        std::exception_ptr failure;
        try {
            // A pass does not start while a restore holds the file; it
            // starts once the restore has ended. One under way goes on.
            if (DBHelper::restoreRunning())
                co_await DBHelper::restoreEnded();
            co_await replayQueue(passStore);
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
