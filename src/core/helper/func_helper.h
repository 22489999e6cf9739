#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

class DbBatch;

// Small functions shared across Vantro.
namespace func_helper {

// Downloads an image from the image host (never from a host named in the text):
// the path is the image account segment and what follows it in the address; an
// empty address gives the sample image. Completes with the body whatever the
// HTTP status. An address without the account segment fails with FormatError
// (nothing is sent), a transport failure with NetworkError.
QCoro::Task<QByteArray> urlImageToByte(QString url);
// Largest picture a download takes; a longer body fails the download with
// NetworkError without being held.
inline constexpr qint64 kMaxImageBytes = qint64(16) << 20;
// Longest time a whole picture download may take (2 minutes): the silence
// time-out alone lets a host that trickles a byte now and then hold it for
// ever. Tests shorten it.
int imageDeadlineMs();
void setImageDeadlineMs(int ms);
// The same download for a picture that must be one: an answer that is not
// 2xx fails with NetworkError, one Qt cannot read as an image with FormatError.
QCoro::Task<QByteArray> downloadImage(QString url);
// The program's own folder for the picture files it writes to send them (the
// caller removes each file once sent), never one of the user's folders. Made
// at its first use and removed when the program ends; fails with FileError
// when it cannot be made.
QString imageFolder();
// Downloads an image and writes it to "<milliseconds>.jpg" in imageFolder();
// completes with the file's path. A failed write fails with FileError.
QCoro::Task<QString> urlToImage(QString url);
// Decodes base64 (standard or URL-safe alphabet, closing "=" required) into
// "<milliseconds>.jpg" in imageFolder(); nothing for an absent or empty text.
// Invalid text fails with FormatError. An existing file is never overwritten.
QCoro::Task<std::optional<QString>> base64ToImage(std::optional<QString> text);
// The folder "vantro_backup" under the downloads folder, made when missing.
// Fails with FileError when it cannot be made.
QCoro::Task<QString> createFolder();
// The same without waiting, for code that is not a coroutine.
QString backupFolder();
// The current local date and time as records keep it: "July 5, 2023 3:04 PM".
QString nowText();
// "Good Morning" before 12, "Good Afternoon" from 12 to 16, "Good Evening" from 17.
QString greeting();
QString greeting(QTime now);
// Relative time of a UTC "yyyy-MM-dd HH:mm..." text: "1 hour ago", "3 days ago";
// a time ahead of now is "0 minute ago". Fails with FormatError for a text
// shorter than 16 characters or one whose date and time cannot be read.
QString timeAgo(QString text);
QString timeAgo(QString text, QDateTime now);

// Sync queue: queue a write the service did not take, and replay the queue.
// Each entry keeps the store the change was made in: `storeID` when given,
// else the store of the record's row as the write leaves it (a store row's
// own storeID for "stores"). A delete, whose row is gone, names its store.
QCoro::Task<bool> setSync(QString tableName, QString dataID, QString action, QString storeID = {});
// The same queue entry, with the same merge rules, added to a batch so that a
// write and its entry commit in one transaction. The merge and the record's
// store are evaluated when the batch runs, after the statements added before.
void setSync(DbBatch &batch, const QString &tableName, const QString &dataID, const QString &action,
             const QString &storeID = {});
// The same, queued only while a change of `queuedID` (default: the record
// itself) is queued, as the batch runs. For a write the service took: the
// queued change's replay may be on its way with what the record held before
// and arrive after this write, so the newer change goes after it. Queued
// behind another record's change, the entry is not sent while that change is
// queued and not delivered (it keeps that link, and those of the entry it
// replaces, until they arrive).
void setSyncIfQueued(DbBatch &batch, const QString &tableName, const QString &dataID,
                     const QString &action, const QString &storeID = {},
                     const QString &queuedID = {});
// Sends of a record under way, live writes' and passes' replays alike: a
// live write whose send another overlapped (a replay of what the record held
// before, or a second write) leaves its entry for a pass, which sends the
// device's record last.
struct SendMark
{
    bool busy = false;      // another send of the record was under way at the start
    quint64 generation = 0; // sends of the record begun until this one
};
SendMark sendBegun(const QString &dataID);
void sendEnded(const QString &dataID);
bool sendOverlapped(const QString &dataID, const SendMark &mark);
// One send of a record, from its start to its end however it leaves (an
// exception of any kind included).
class SendUnderWay
{
public:
    explicit SendUnderWay(const QString &dataID)
        : m_dataID(dataID)
        , m_mark(sendBegun(dataID))
    {
    }
    ~SendUnderWay() { sendEnded(m_dataID); }
    SendUnderWay(const SendUnderWay &) = delete;
    SendUnderWay &operator=(const SendUnderWay &) = delete;
    const SendMark &mark() const { return m_mark; }

private:
    QString m_dataID;
    SendMark m_mark;
};
// A queue entry a live write is sending now: no pass sends it meanwhile.
void liveEntrySending(const QVariant &syncID, bool sending);
// Ends the queue entries (record, syncID) that arrived or can never go: each
// goes only while it is still the entry of its record (a later write of the
// record replaced it, and that one still has to go) and waits for no other
// record's change (a count sent before a queued move of its product arrived
// goes again after it). Entries that waited for them wait no longer. `also`
// runs in the same transaction, after them. `firstAction`, when given: the
// first entry goes only while it is still that change (a restore that brought
// a record back makes its queued delete the change that sends it). The
// answers of its statements: the first, how many entries of the first record
// went.
QCoro::Task<QVariantList> endEntries(QList<QPair<QString, QVariant>> entries);
QCoro::Task<QVariantList> endEntries(QList<QPair<QString, QVariant>> entries, DbBatch also,
                                     QString firstAction = {});
// Whether a change of any of the records is queued now.
QCoro::Task<bool> syncQueued(QStringList dataIDs);
// Whether any of the records was deleted on this device: its delete is
// queued, or has gone to the service (a restore that brings it back ends that).
QCoro::Task<bool> deletedHere(QStringList dataIDs);
// An SQL condition that holds while the record was not deleted on this device
// (see deletedHere); it takes one bound value, the record's id. A write that
// would store a missing row again checks it in its batch: the user's delete
// stands.
QString notDeletedHere();
// A pass for the signed-in store: replays that store's entries (and those
// kept from before entries knew their store); other stores' entries wait for
// their own passes. A pass belongs to the session it started in: once that
// session ends, the change being replayed stays queued and nothing more is
// sent. Asked for between a sign-out's start and the next sign-in, it does
// nothing.
QCoro::Task<> syncData(QString storeID);
// The session a piece of work starts in, for the pass it asks for when it
// ends: syncData(storeID, session) does nothing once that session has ended
// (its store is no longer the signed-in one).
quint64 syncSession();
QCoro::Task<> syncData(QString storeID, quint64 session);
// The store of the queued change being replayed now: a queued delete has
// lost its local row and is sent for this store.
QString syncStoreID();
// Whether that store is the change's own: false for a change kept from before
// changes knew their store, sent for the store of the pass. Outside a pass the
// caller names the store itself: true.
bool syncEntryStoreKnown();
// For a change kept without its store: the pass's store's service does not
// hold its record. Notes that store on the change; true once every store the
// device holds rows of has said so, when no service can hold it.
QCoro::Task<bool> syncNotHeldHere();
// The store of the pass under way while its session lasts; none once that
// session has ended (a replay that makes several requests asks between them).
std::optional<QString> syncPassStore();
// Whether a pass is under way (one a write asked for runs on its own).
bool syncPassRunning();
// Sign-out (at its start): a pass under way sends nothing more, and none
// starts until the next sign-in.
void syncSessionEnded();
// Sign-in: passes may run again, for the new session only.
void syncSessionStarted();
// The sign-out is over (the session's store is no longer shown), or it
// failed and the session goes on: passes may start again, each for the store
// asked for then. A pass of the session that ended stays ended.
void syncSignOutOver();

} // namespace func_helper
