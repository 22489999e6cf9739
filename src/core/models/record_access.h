#pragma once

#include "helper/func_helper.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DbBatch;

// The record-access layer every data-access class (ProductModel, StoreModel,
// ...) is built on. A model is then mostly its SQL and its endpoints:
//
//   reads   serviceOrLocal(): the service's rows when it answers with
//           success, otherwise the local table's rows.
//   writes  decide locally first whatever may refuse the write; then store
//           its rows and its queue entry in ONE DbBatch; then send it; the
//           entry goes once the service takes it (StoredWrite):
//               DbBatch batch;
//               batch.insert(table, row);
//               StoredWrite entry(batch, table, id, "insert");
//               const QVariantList results = co_await DBHelper::transaction(batch);
//               entry.stored(results);
//               const QVariantMap reply = co_await KHTTP::post(...);
//               co_await entry.settle(reply, Pictures::Yes);
//           A kill at any moment leaves the row with its entry, or neither,
//           and the next pass sends what the service may lack (a replay the
//           service took already counts once).
//   deletes deleteRecord().
//   replays postWithStoredPictures() and replayQueued().
//   restore restoredRow(), written by DBHelper::replaceStoreRows.
namespace record_access {

// Rows of a read where "none" differs from an empty answer of the service.
using Rows = std::optional<QList<QVariantMap>>;
// (multipart part name, file path or picture text)
using Files = QList<QPair<QString, QString>>;

// ---- values and rows -------------------------------------------------------

// The current local date and time as records keep it: "July 5, 2023 3:04 PM".
using func_helper::nowText;

// A column value: the text or number, or a null of that type.
QVariant orNull(const std::optional<QString> &value);
QVariant orNull(const std::optional<qint64> &value);
// Puts the value into the map only when it is present.
void putPresent(QVariantMap &map, const QString &key, const std::optional<QString> &value);
// A money or stock value that must not be missing: "0" when absent or blank.
QString numberOrZero(const std::optional<QString> &value);
// None for no rows.
Rows rowsOrNone(QList<QVariantMap> rows);
// The service's "data" of a list read as column maps: a list of objects
// only. Anything else (an object, a number, a text, a list holding an entry
// that is not an object) gives none: the read then counts as refused and
// takes the local rows.
Rows dataList(const QVariantMap &result);
// The service's "data" of a read of one record: an object as one row, else
// as dataList.
Rows dataRecord(const QVariantMap &result);
// A LIKE pattern that finds the text anywhere, with "%", "_" and "\" taken
// literally; use it with ESCAPE '\'. None for a text no name can hold (a NUL,
// or longer than any name): such a search finds nothing and runs no SQL.
std::optional<QString> containsPattern(const QString &text);
// Identifiers joined by ", "; a text without a comma is one identifier, an
// empty text none.
QStringList splitIds(const QString &ids);

// ---- answers of the service ------------------------------------------------

// The service could not be reached at all (as opposed to a refusal).
bool isOffline(const QVariantMap &result);
// A refusal whose text message names an image: the write with its picture
// would be refused again as it stands. (A multipart failure carries `false`.)
bool messageMentionsImage(const QVariantMap &result);

// ---- reads -----------------------------------------------------------------

// Applied to each of the service's rows (e.g. withoutPassword).
using RowFilter = QVariantMap (*)(QVariantMap);
// A list read: the service's rows when it answers with success and a list
// of objects (present even when empty), otherwise the local rows of `sql`,
// none when there are none.
QCoro::Task<Rows> serviceOrLocal(QString path, QVariantList params, QString sql,
                                 QVariantList arguments, RowFilter filter = nullptr);
// The same for a read of one record, whose "data" may also be the object.
QCoro::Task<Rows> serviceOrLocalRecord(QString path, QVariantList params, QString sql,
                                       QVariantList arguments);

// Where the rows of a whole table come from (backups): the service's rows
// when it answers with success, otherwise the local statement, for the
// caller to read row by row (DBHelper::readEach) instead of all at once.
struct TableSource
{
    std::optional<QList<QVariantMap>> serviceRows;
    QString sql;
    QVariantList arguments;
};
QCoro::Task<TableSource> serviceOrLocalSource(QString path, QVariantList params, QString sql,
                                              QVariantList arguments);

// ---- writes ----------------------------------------------------------------

// With Pictures::Yes a refusal that names an image is final: the write as it
// stands would be refused again.
enum class Pictures { No, Yes };

// A live write's queue entry, stored with its rows before the write is sent
// and ended once the service has taken it. Replays are safe to repeat, so a
// write killed at any moment after its store is sent again by the next pass.
class StoredWrite
{
public:
    // Adds the record's entry to the batch (func_helper::setSync's merge
    // rules), with what it needs to know later which entry that is.
    StoredWrite(DbBatch &batch, const QString &table, const QString &id, const QString &action,
                const QString &storeID = {});
    StoredWrite(const StoredWrite &) = delete;
    StoredWrite &operator=(const StoredWrite &) = delete;
    ~StoredWrite();
    // A stock move's products (a purchase, its deletion, a sale's deletion:
    // the service moves its own count when it takes them): the device's count
    // of each, queued to go only once the move has arrived. Those this move
    // alone queued go with the move's entry once the service takes it.
    void queueStockAfter(DbBatch &batch, const QStringList &productIDs, const QString &storeID);
    // The entry stays queued even once the service takes the write (a delete
    // of a record another entry of which was queued: see settle).
    void keepWhenTaken() { m_keep = true; }
    // The answers of the batch, once it ran: the entry is now the record's.
    void stored(const QVariantList &results);
    // Whether the batch queued the entry (an edit of a record whose delete is
    // queued queues nothing: the delete stands).
    bool queued() const;
    // The service's answer. Taken, the entry goes, unless another send of the
    // record overlapped this one (the device's record then goes again with
    // the next pass), it waited for another record's change when it was
    // stored (it goes again in a pass asked for then, once that change has
    // arrived) or a later write replaced it. Refused for good (with
    // Pictures::Yes, a refusal naming an image) it goes too; any other answer
    // leaves it for the next pass. True when the service took the write.
    QCoro::Task<bool> settle(QVariantMap result, Pictures pictures);
    // Whether settle ended the entry: nothing of this write is queued now.
    bool ended() const { return m_ended; }
    // Statements that run in the transaction that ends the entry once the
    // service took the write; not when another send of the record overlapped
    // it (the entry then stays, and so does what they would change).
    void endWith(const DbBatch &batch);

private:
    struct Entry
    {
        QString dataID;
        int beforeAt = -1; // statement reading the record's entry before the batch queued it
        int afterAt = -1;  // and after
        QVariant before;
        QVariant after;
    };
    static Entry addEntry(DbBatch &batch, const QString &dataID,
                          const std::function<void()> &queue);
    Entry m_entry;
    // Statement reading the store of the entry, when it waits for another
    // record's change once the batch queued it; the store read.
    int m_waitingAt = -1;
    std::optional<QString> m_waitingIn;
    quint64 m_session = 0;
    QList<Entry> m_stock;
    std::unique_ptr<DbBatch> m_endWith;
    func_helper::SendMark m_mark;
    bool m_live = false;
    bool m_isDelete = false;
    bool m_keep = false;
    bool m_ended = false;
};

// A delete of a store's record: the local row removed and the delete queued
// in one transaction, then sent as the form {storeID, <idColumn>}; the entry
// goes once the service takes it.
struct DeleteOutcome
{
    int removed = 0;       // local rows removed
    bool accepted = false; // the service took the delete
};
QCoro::Task<DeleteOutcome> deleteRecord(QString table, QString path, QString idColumn,
                                        QString storeID, QString id);

// A restored row as a restore stores it: every declared column, absent ones
// as null; keys that are not columns stay in, for the insert to refuse.
QVariantMap restoredRow(const QString &table, const QVariantMap &given);

// ---- replays ---------------------------------------------------------------

// A web address (the service holds the picture) rather than base64 text.
bool isImageAddress(const QString &text);
// A multipart write of a replay: each (part, stored picture) holding base64
// becomes a temporary file part, removed once the request is over whatever
// its outcome. Addresses, empty texts and text that is not base64 add no part.
// A refusal's own words, which a multipart answer keeps out of its "message",
// are under "refusal" for sentOf.
QCoro::Task<QVariantMap>
postWithStoredPictures(QString path, QVariantMap fields, QVariantMap args,
                       QList<QPair<QString, std::optional<QString>>> pictures, Files webFiles = {});

// The answer to a replayed write.
struct Sent
{
    // What a refusal said of the record itself.
    enum class Refusal {
        Other,   // anything else: busy, unreachable, a field refused
        Held,    // "<Kind> already exists": an add it took whose answer was lost
        NotHeld, // "<Kind> not found": its add never arrived, or it was deleted
    };
    bool taken = false;
    Refusal refusal = Refusal::Other;
    explicit operator bool() const { return taken; }
};
// The answer of a write of one kind of record; `kind` is how the service
// names it in its refusals ("Category", "Purchase"). Only the service's own
// words for that kind count as Held or NotHeld: a refusal of another kind, of
// a field (an email in use) or a busy page says nothing of the record.
Sent sentOf(const QVariantMap &result, QStringView kind);

// The replay of a queued insert or update: the record as the device holds it
// now, sent whole. The service may hold it already (an add it took whose
// answer was lost) or not at all (an update of a record whose add never
// arrived): when it says so, the one write is followed by the other, so
// either way the service ends with the device's record, stored once. Any
// other refusal leaves the entry queued. An add that stands in for a refused
// update is followed by the update, for the fields an add does not carry.
// True when the service has the record as sent.
template<typename Model, typename Record>
QCoro::Task<bool> replayWrite(QString action, Record record)
{
    const bool insert = action == QLatin1String("insert");
    if (!insert && action != QLatin1String("update"))
        co_return false;
    Sent sent;
    if (insert)
        sent = co_await Model::syncInsert(record);
    else
        sent = co_await Model::syncUpdate(record);
    if (sent.taken)
        co_return true;
    // Each follow-up request goes only while the pass's session lasts: after
    // a sign-out it would carry the next session's token.
    if (!func_helper::syncPassStore())
        co_return false;
    if (insert) {
        if (sent.refusal != Sent::Refusal::Held)
            co_return false;
        sent = co_await Model::syncUpdate(record);
        co_return sent.taken;
    }
    if (sent.refusal != Sent::Refusal::NotHeld)
        co_return false;
    sent = co_await Model::syncInsert(record);
    if (!sent.taken || !func_helper::syncPassStore())
        co_return false;
    sent = co_await Model::syncUpdate(record);
    co_return sent.taken;
}

// The delete of a replay, posted as the form: true once the service holds
// the record no longer. It took the delete, or it answers that it does not
// hold the record ("<kind> not found": its add never arrived, or an earlier
// delete was taken whose answer was lost). A change kept from before changes
// knew their store is sent for the store of the pass, whose service may well
// not hold it while another store's does: that answer counts once every
// store the device holds rows of has given it.
QCoro::Task<bool> replayDelete(QString path, QVariantMap form, QString kind);

// The replay of one queued write of a store's record: the record is rebuilt
// from its local row (`rows`, none when the row is gone) and sent again. A
// queued delete has lost its row and goes for the store it was made in.
// True when nothing more needs sending.
template<typename Model, typename Record>
QCoro::Task<bool> replayQueued(QString action, QString dataID, Rows rows,
                               Record (*rebuild)(const QVariantMap &row))
{
    const bool isDelete = action == QLatin1String("delete");
    if (!rows) {
        if (!isDelete)
            co_return true; // nothing left to send
        co_return co_await Model::syncDelete(func_helper::syncStoreID(), dataID);
    }
    const Record record = rebuild(rows->first());
    if (isDelete)
        co_return co_await Model::syncDelete(record.storeID.value_or(QString()), dataID);
    co_return co_await replayWrite<Model, Record>(action, record);
}

// ---- accounts (stores, employees) -----------------------------------------

// Answers of the service may carry a `password`; none of it is kept.
QVariantMap withoutPassword(QVariantMap map);
// The stored form of a password column value from a backup file: a whole
// stored form (Argon2id within the limits a sign-in affords) stays as it is,
// another "$argon2" text (a damaged or foreign form, or one with larger
// limits) gives none, and any other non-empty text is taken as a password and
// hashed, so that no such text is stored as it is.
// Fails with VantroError when the password library cannot be loaded.
std::optional<QString> storedFormOf(const std::optional<QString> &value);
// Passwords that a queued write still has to send, one credential entry per record.
QCoro::Task<> keepPendingPassword(QString table, QString id, QString password);
QCoro::Task<std::optional<QString>> pendingPassword(QString table, QString id);
QCoro::Task<> dropPendingPassword(QString table, QString id);
// Stores a write's batch with the password its replay needs (none: just the
// batch). The password is kept first, so a kill between the two leaves a
// password without its write, never a write without its password; should the
// batch fail, the password kept before it is put back and the error goes on.
struct StoredWithPassword
{
    QVariantList results;
    bool kept = false;               // a password was kept for this write
    std::optional<QString> previous; // the one kept before it
    std::optional<QString> password; // the one this write kept
    quint64 keptAs = 0;              // which keep of the record's password it was
};
QCoro::Task<StoredWithPassword> storeWithPassword(DbBatch batch, QString table, QString id,
                                                  std::optional<QString> password);
// Puts back the password kept before a write that stored nothing to replay,
// unless a later write of the record has kept its own since: that one is
// what its queued write needs. Each write of a record reads and changes the
// pending password in turn, with no other write's change in between.
QCoro::Task<> putBackPendingPassword(QString table, QString id, StoredWithPassword stored);

} // namespace record_access
