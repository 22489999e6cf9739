#include "models/record_access.h"

#include "helper/credentials.h"
#include "helper/db_helper.h"
#include "helper/db_schema.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/passwords.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <coroutine>
#include <exception>

namespace record_access {

namespace {
// SQLite refuses LIKE patterns longer than this many bytes
// (SQLITE_MAX_LIKE_PATTERN_LENGTH) with "LIKE or GLOB pattern too complex".
constexpr qsizetype kMaxPatternBytes = 50'000;
} // namespace

QVariant orNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}

QVariant orNull(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qlonglong>());
}

void putPresent(QVariantMap &map, const QString &key, const std::optional<QString> &value)
{
    if (value)
        map.insert(key, *value);
}

QString numberOrZero(const std::optional<QString> &value)
{
    return value && !value->trimmed().isEmpty() ? *value : QStringLiteral("0");
}

Rows rowsOrNone(QList<QVariantMap> rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

Rows dataList(const QVariantMap &result)
{
    const QVariant data = result.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = data.toList();
    QList<QVariantMap> rows;
    rows.reserve(list.size());
    for (const QVariant &item : list) {
        if (item.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        rows.append(item.toMap());
    }
    return rows;
}

Rows dataRecord(const QVariantMap &result)
{
    const QVariant data = result.value(QStringLiteral("data"));
    if (data.typeId() == QMetaType::QVariantMap)
        return QList<QVariantMap>{data.toMap()};
    return dataList(result);
}

std::optional<QString> containsPattern(const QString &text)
{
    // SQLite's LIKE ends a pattern at a NUL, so "\0" would find every name.
    if (text.contains(QChar(u'\0')))
        return std::nullopt;
    QString escaped;
    escaped.reserve(text.size() + 8);
    escaped.append(QLatin1Char('%'));
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    escaped.append(QLatin1Char('%'));
    // Cheap bound first: UTF-8 takes at most three bytes per UTF-16 unit.
    if (escaped.size() > kMaxPatternBytes && escaped.toUtf8().size() > kMaxPatternBytes)
        return std::nullopt;
    return escaped;
}

QStringList splitIds(const QString &ids)
{
    if (ids.contains(QLatin1Char(',')))
        return ids.split(QStringLiteral(", "));
    if (ids.isEmpty())
        return {};
    return {ids};
}

bool isOffline(const QVariantMap &result)
{
    static const QVariantMap offline = KHTTP::offlineResult();
    const QVariant status = result.value(QStringLiteral("status"));
    const QVariant message = result.value(QStringLiteral("message"));
    return status.typeId() == QMetaType::Bool && !status.toBool() &&
           message.typeId() == QMetaType::QString &&
           message == offline.value(QStringLiteral("message"));
}

bool messageMentionsImage(const QVariantMap &result)
{
    const QVariant message = result.value(QStringLiteral("message"));
    return message.typeId() == QMetaType::QString &&
           message.toString().contains(QLatin1String("image"));
}

namespace {

QCoro::Task<Rows> serviceOrLocalAs(Rows (*parse)(const QVariantMap &), QString path,
                                   QVariantList params, QString sql, QVariantList arguments,
                                   RowFilter filter)
{
    const QVariantMap result = co_await KHTTP::getData(path, params);
    Rows rows = KHTTP::isSuccess(result) ? parse(result) : std::nullopt;
    if (rows) {
        if (filter) {
            for (QVariantMap &row : *rows)
                row = filter(std::move(row));
        }
        co_return rows;
    }
    co_return rowsOrNone(co_await DBHelper::rawQuery(sql, arguments));
}

} // namespace

QCoro::Task<Rows> serviceOrLocal(QString path, QVariantList params, QString sql,
                                 QVariantList arguments, RowFilter filter)
{
    co_return co_await serviceOrLocalAs(&dataList, path, params, sql, arguments, filter);
}

QCoro::Task<Rows> serviceOrLocalRecord(QString path, QVariantList params, QString sql,
                                       QVariantList arguments)
{
    co_return co_await serviceOrLocalAs(&dataRecord, path, params, sql, arguments, nullptr);
}

QCoro::Task<TableSource> serviceOrLocalSource(QString path, QVariantList params, QString sql,
                                              QVariantList arguments)
{
    const QVariantMap result = co_await KHTTP::getData(path, params);
    if (Rows rows = KHTTP::isSuccess(result) ? dataList(result) : std::nullopt)
        co_return TableSource{std::move(rows), {}, {}};
    co_return TableSource{std::nullopt, sql, arguments};
}

namespace {
const QString kNewestEntry =
    QStringLiteral("SELECT MAX(syncID) FROM sync_history WHERE dataID = ?");
// The store of the record's newest entry while that waits for another
// record's change; no row when it waits for none.
const QString kWaitingEntryStore = QStringLiteral(
    "SELECT COALESCE(storeID, '') FROM sync_history WHERE syncID = (SELECT MAX(syncID) FROM "
    "sync_history WHERE dataID = ?) AND waitsFor > ''");
} // namespace

StoredWrite::Entry StoredWrite::addEntry(DbBatch &batch, const QString &dataID,
                                         const std::function<void()> &queue)
{
    Entry entry;
    entry.dataID = dataID;
    entry.beforeAt = int(batch.statements().size());
    batch.raw(kNewestEntry, {dataID});
    queue();
    entry.afterAt = int(batch.statements().size());
    batch.raw(kNewestEntry, {dataID});
    return entry;
}

StoredWrite::StoredWrite(DbBatch &batch, const QString &table, const QString &id,
                         const QString &action, const QString &storeID)
{
    m_entry = addEntry(batch, id, [&] { func_helper::setSync(batch, table, id, action, storeID); });
    m_waitingAt = int(batch.statements().size());
    batch.raw(kWaitingEntryStore, {id});
    m_session = func_helper::syncSession();
    m_isDelete = action == QLatin1String("delete");
    // Begun before the store: a replay of the record under way by then, or
    // begun while this write is out, may land after it.
    m_mark = func_helper::sendBegun(id);
}

StoredWrite::~StoredWrite()
{
    if (m_live)
        func_helper::liveEntrySending(m_entry.after, false);
    func_helper::sendEnded(m_entry.dataID);
}

void StoredWrite::queueStockAfter(DbBatch &batch, const QStringList &productIDs,
                                  const QString &storeID)
{
    for (const QString &productID : productIDs) {
        // Lines of one product: one entry.
        if (std::any_of(m_stock.cbegin(), m_stock.cend(),
                        [&productID](const Entry &entry) { return entry.dataID == productID; }))
            continue;
        m_stock.append(addEntry(batch, productID, [&] {
            func_helper::setSyncIfQueued(batch, QStringLiteral("products"), productID,
                                         QStringLiteral("update"), storeID, m_entry.dataID);
        }));
    }
}

void StoredWrite::stored(const QVariantList &results)
{
    const auto read = [&results](Entry &entry) {
        entry.before = results.value(entry.beforeAt);
        entry.after = results.value(entry.afterAt);
        // Nothing queued: no entry of this write to end.
        if (entry.after == entry.before)
            entry.after = QVariant();
    };
    read(m_entry);
    for (Entry &entry : m_stock)
        read(entry);
    m_live = !m_entry.after.isNull();
    if (m_live)
        func_helper::liveEntrySending(m_entry.after, true);
    const QVariant waitingIn = results.value(m_waitingAt);
    if (m_live && !waitingIn.isNull())
        m_waitingIn = waitingIn.toString();
}

void StoredWrite::endWith(const DbBatch &batch)
{
    m_endWith = std::make_unique<DbBatch>(batch);
}

bool StoredWrite::queued() const
{
    return !m_entry.after.isNull();
}

QCoro::Task<bool> StoredWrite::settle(QVariantMap result, Pictures pictures)
{
    const bool taken = KHTTP::isSuccess(result);
    const bool refusedForGood = !taken && pictures == Pictures::Yes && messageMentionsImage(result);
    if (!taken && !refusedForGood)
        co_return false;
    // The entry also holds a change queued before this write: that change has
    // not been refused, and its replay still has to go.
    if (refusedForGood && !m_entry.before.isNull())
        co_return false;
    // An entry that waited for another record's change when the write was
    // stored (a product's count queued behind a sale's deletion) stays: the
    // service may have taken the count before that change, which then moved
    // it again. It goes once the change has arrived, in a pass asked for now:
    // the pass that sent the change may have passed it by while this write
    // was sending it.
    if (taken && m_waitingIn) {
        func_helper::liveEntrySending(m_entry.after, false);
        m_live = false;
        fireAndForget(func_helper::syncData(*m_waitingIn, m_session),
                      "queue pass after a write that waited");
        co_return true;
    }
    // A delete taken while a change of the record was queued goes again: that
    // change's replay (an add taken whose answer was lost) may yet bring the
    // record back; the service answers "not found" at worst.
    if (taken && (m_keep || func_helper::sendOverlapped(m_entry.dataID, m_mark) ||
                  (m_isDelete && !m_entry.before.isNull())))
        co_return true;
    // The move's products queued by this write alone: the service moved its
    // count as the device did. Those queued before still have to go.
    QList<QPair<QString, QVariant>> ended{{m_entry.dataID, m_entry.after}};
    for (const Entry &entry : std::as_const(m_stock)) {
        if (entry.before.isNull())
            ended.append({entry.dataID, entry.after});
    }
    try {
        DbBatch also;
        if (taken && m_endWith)
            also = *m_endWith;
        // A delete's entry a restore turned into the change that sends the
        // record brought back stays for the pass.
        const QVariantList results = co_await func_helper::endEntries(
            ended, also, m_isDelete ? QStringLiteral("delete") : QString());
        m_ended = m_entry.after.isNull() || results.value(0).toInt() > 0;
    } catch (const std::exception &e) {
        // The entry stays: the next pass sends it again, and the service
        // takes it once.
        qWarning().noquote() << "the entry of" << m_entry.dataID << "stays queued:" << e.what();
    }
    co_return taken;
}

QCoro::Task<DeleteOutcome> deleteRecord(QString table, QString path, QString idColumn,
                                        QString storeID, QString id)
{
    DbBatch batch;
    batch.delete_(table, idColumn + QStringLiteral(" = ? AND storeID = ?"), {id, storeID});
    StoredWrite entry(batch, table, id, QStringLiteral("delete"), storeID);
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    const QVariantMap form{{QStringLiteral("storeID"), storeID}, {idColumn, id}};
    const QVariantMap answer = co_await KHTTP::post(path, form);
    const bool accepted = co_await entry.settle(answer, Pictures::No);
    co_return DeleteOutcome{results.first().toInt(), accepted};
}

QVariantMap restoredRow(const QString &table, const QVariantMap &given)
{
    const db_schema::Table *declared = db_schema::table(table);
    if (!declared)
        throw DbError(QStringLiteral("unknown table: %1").arg(table));
    QVariantMap row;
    for (const db_schema::Column &column : declared->columns) {
        // An absent autoincrement key is left to SQLite.
        if (column.autoIncrement && !given.contains(column.name))
            continue;
        row.insert(column.name, given.value(column.name));
    }
    // Keys that are not columns stay in, so that DBHelper refuses them.
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (!row.contains(it.key()))
            row.insert(it.key(), it.value());
    }
    return row;
}

bool isImageAddress(const QString &text)
{
    // Only the start counts: base64 text may hold "http" anywhere by chance.
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

namespace {

QCoro::Task<std::optional<QString>> pictureFile(std::optional<QString> text)
{
    if (!text || text->isEmpty() || isImageAddress(*text))
        co_return std::nullopt;
    std::optional<QString> file;
    try {
        file = co_await func_helper::base64ToImage(text);
    } catch (const FormatError &) {
        qWarning() << "replay: a stored picture that is not base64 is left out";
    }
    co_return file;
}

} // namespace

QCoro::Task<QVariantMap>
postWithStoredPictures(QString path, QVariantMap fields, QVariantMap args,
                       QList<QPair<QString, std::optional<QString>>> pictures, Files webFiles)
{
    Files files;
    std::exception_ptr failure;
    QVariantMap result;
    try {
        for (const auto &[part, text] : pictures) {
            const std::optional<QString> file = co_await pictureFile(text);
            if (file)
                files.append({part, *file});
        }
        QString refusal;
        result = co_await KHTTP::postWithFiles(path, fields, args, files, webFiles, &refusal);
        if (!refusal.isEmpty())
            result.insert(QStringLiteral("refusal"), refusal);
    } catch (...) {
        failure = std::current_exception();
    }
    for (const auto &file : std::as_const(files))
        QFile::remove(file.second);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

Sent sentOf(const QVariantMap &result, QStringView kind)
{
    if (KHTTP::isSuccess(result))
        return Sent{true, Sent::Refusal::Other};
    // A form post carries the service's words as its message; a multipart
    // one keeps them apart (its message is false), see postWithStoredPictures.
    QVariant words = result.value(QStringLiteral("message"));
    if (words.typeId() != QMetaType::QString)
        words = result.value(QStringLiteral("refusal"));
    if (result.value(QStringLiteral("status")) != QVariant(false) ||
        words.typeId() != QMetaType::QString || isOffline(result))
        return {};
    const QString said = words.toString().trimmed();
    const auto is = [&](QLatin1StringView what) {
        return said.size() == kind.size() + 1 + what.size() &&
               said.startsWith(kind, Qt::CaseInsensitive) && said.at(kind.size()) == u' ' &&
               said.endsWith(what, Qt::CaseInsensitive);
    };
    if (is(QLatin1StringView("already exists")))
        return Sent{false, Sent::Refusal::Held};
    if (is(QLatin1StringView("not found")))
        return Sent{false, Sent::Refusal::NotHeld};
    return {};
}

QCoro::Task<bool> replayDelete(QString path, QVariantMap form, QString kind)
{
    const Sent sent = sentOf(co_await KHTTP::post(path, form), kind);
    if (sent.taken)
        co_return true;
    if (sent.refusal != Sent::Refusal::NotHeld)
        co_return false;
    if (func_helper::syncEntryStoreKnown())
        co_return true;
    co_return co_await func_helper::syncNotHeldHere();
}

QVariantMap withoutPassword(QVariantMap map)
{
    map.remove(QStringLiteral("password"));
    return map;
}

std::optional<QString> storedFormOf(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return value;
    // Without the password library no text can be told a stored form nor be
    // hashed: the export or restore fails rather than writing an empty form.
    if (!passwords::available())
        throw VantroError(QStringLiteral("Passwords cannot be handled: the password library "
                                         "could not be loaded"));
    if (passwords::isStoredForm(*value))
        return value;
    // A hash that is not a stored form this program takes (another kind, a
    // damaged one, or limits that would make a sign-in ask for gigabytes)
    // is no password: nothing is stored for it, and a restore keeps the
    // stored form of the row it replaces.
    if (value->startsWith(QLatin1String("$argon2")))
        return std::nullopt;
    const QString form = passwords::hash(*value);
    if (form.isEmpty())
        throw VantroError(QStringLiteral("A password could not be hashed"));
    return form;
}

QCoro::Task<> keepPendingPassword(QString table, QString id, QString password)
{
    co_await Credentials::write(Credentials::pendingPasswordKey(table, id), password);
}

QCoro::Task<std::optional<QString>> pendingPassword(QString table, QString id)
{
    co_return co_await Credentials::read(Credentials::pendingPasswordKey(table, id));
}

QCoro::Task<> dropPendingPassword(QString table, QString id)
{
    co_await Credentials::remove(Credentials::pendingPasswordKey(table, id));
}

namespace {

// The pending password of a record is read and then changed by one write at
// a time (a keyring call lets other work run while it is out): the next
// write of that record waits for its turn.
struct PasswordTurns
{
    QSet<QString> taken;
    QHash<QString, QList<std::coroutine_handle<>>> waiting;
    QHash<QString, quint64> keeps; // passwords kept in this run, per record
};

PasswordTurns &passwordTurns()
{
    static PasswordTurns turns;
    return turns;
}

// Awaited as a named value: GCC 12 may destroy a temporary awaited twice.
struct PasswordTurn
{
    QString key;
    bool await_ready() const
    {
        PasswordTurns &turns = passwordTurns();
        if (turns.taken.contains(key))
            return false;
        turns.taken.insert(key);
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        passwordTurns().waiting[key].append(waiter);
    }
    void await_resume() const {}
};

// The turn goes to the write that waited longest, resumed from the event
// loop rather than from within the frame of the one that ends.
void endPasswordTurn(const QString &key)
{
    PasswordTurns &turns = passwordTurns();
    const auto it = turns.waiting.find(key);
    if (it == turns.waiting.end()) {
        turns.taken.remove(key);
        return;
    }
    const std::coroutine_handle<> next = it->takeFirst();
    if (it->isEmpty())
        turns.waiting.erase(it);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace

QCoro::Task<StoredWithPassword> storeWithPassword(DbBatch batch, QString table, QString id,
                                                  std::optional<QString> password)
{
    StoredWithPassword stored;
    if (password) {
        const QString key = Credentials::pendingPasswordKey(table, id);
        PasswordTurn turn{key};
        co_await turn;
        std::exception_ptr failure;
        try {
            stored.previous = co_await pendingPassword(table, id);
            co_await keepPendingPassword(table, id, *password);
            stored.keptAs = ++passwordTurns().keeps[key];
        } catch (...) {
            failure = std::current_exception();
        }
        endPasswordTurn(key);
        if (failure)
            std::rethrow_exception(failure);
        stored.kept = true;
        stored.password = password;
    }
    std::exception_ptr failure;
    try {
        stored.results = co_await DBHelper::transaction(batch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await putBackPendingPassword(table, id, stored);
        std::rethrow_exception(failure);
    }
    co_return stored;
}

QCoro::Task<> putBackPendingPassword(QString table, QString id, StoredWithPassword stored)
{
    if (!stored.kept)
        co_return;
    const QString key = Credentials::pendingPasswordKey(table, id);
    PasswordTurn turn{key};
    co_await turn;
    std::exception_ptr failure;
    try {
        // Another write kept a password after this one, or it went with a
        // write that arrived: what is there now stays (its write may wait
        // for a replay).
        const std::optional<QString> pending = co_await pendingPassword(table, id);
        if (pending == stored.password && passwordTurns().keeps.value(key) == stored.keptAs) {
            if (stored.previous)
                co_await keepPendingPassword(table, id, *stored.previous);
            else
                co_await dropPendingPassword(table, id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    endPasswordTurn(key);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace record_access
