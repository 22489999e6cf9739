/*
 * Wraps the message reads and the send of MessageModel in coroutines and caches what they return:
 * the conversation list in `conversations`, and each conversation's entries in `chats`, keyed by
 * `uniqueID`. Each call that touches a cache takes a session guard before its await and drops the
 * reply when the guard reports that the session ended meanwhile. Rows become MessageSchema records
 * through setMessages, or ChatEntry values through entryOf, which setChat appends to the
 * conversation's shared ChatList. clearSession empties both caches.
 */
#include "controllers/message_provider.h"

#include "controllers/session_guard.h"
#include "models/message_model.h"

#include <QTimeZone>

namespace {
// A missing key and a null value both read as an empty QString, so later equality checks see ""
// and not a text form of null.
QString text(const QVariantMap &row, const char *key)
{
    const QVariant value = row.value(QString::fromLatin1(key));
    return value.isNull() ? QString() : value.toString();
}
} // namespace

QCoro::Task<std::optional<qint64>> MessageProvider::fetchUnreadCount(MessageSchema request)
{
    // Passes the model's answer through unchanged, with no cache and no session check.
    auto reading = MessageModel::fetchUnreadCount(request);
    co_return co_await reading;
}

QCoro::Task<std::optional<QList<MessagePtr>>>
MessageProvider::fetchAllMessages(MessageSchema request)
{
    // Cleared before the await, so the list is empty while the read runs and stays empty when it
    // fails.
    conversations.clear();
    // Taken before the await; it tests false once a sign-out happened while the reply was pending.
    const session_guard::Guard session = session_guard::take(this);
    auto reading = MessageModel::fetchAllMessages(request);
    const MessageModel::Rows rows = co_await reading;
    if (!session || !rows)
        co_return std::nullopt;
    // Replaces whatever an overlapping call left: one reply's rows only.
    co_return setMessages(*rows);
}

void MessageProvider::clearSession()
{
    conversations.clear();
    chats.clear();
}

QList<MessagePtr> MessageProvider::setMessages(const QList<QVariantMap> &rows)
{
    QList<MessagePtr> records;
    records.reserve(rows.size());
    for (const QVariantMap &row : rows)
        records.append(std::make_shared<MessageSchema>(MessageSchema::fromMap(row)));
    // The whole list is replaced, not extended, so only this reply's rows remain.
    conversations = records;
    return conversations;
}

QCoro::Task<ChatList> MessageProvider::fetchMessage(MessageSchema request)
{
    // A request without `uniqueID` uses the empty string as its cache key.
    const QString uniqueID = request.uniqueID.value_or(QString());
    // QHash::value gives a null ChatList for an absent key, so only a cached list, even an empty
    // one, returns here.
    if (const ChatList cached = chats.value(uniqueID))
        co_return cached;
    const session_guard::Guard session = session_guard::take(this);
    auto reading = MessageModel::fetchMessage(request);
    const MessageModel::Rows rows = co_await reading;
    if (!session || !rows)
        co_return ChatList();
    // A tick and a reopening may both have asked: the first reply fills the cache.
    if (const ChatList cached = chats.value(uniqueID))
        co_return cached;
    // setChat appends, so without the second lookup above a duplicate reply would add the same
    // rows twice.
    setChat(*rows, request);
    co_return chats.value(uniqueID);
}

QCoro::Task<ChatList> MessageProvider::fetchByUniqueID(MessageSchema request)
{
    const session_guard::Guard session = session_guard::take(this);
    auto reading = MessageModel::fetchByUniqueID(request);
    const MessageModel::Rows rows = co_await reading;
    if (!session || !rows)
        co_return ChatList();
    // An empty reply gives a new empty list that is not put in the cache.
    co_return appendReply(*rows, request);
}

QCoro::Task<ChatList> MessageProvider::sendMessage(MessageSchema request)
{
    const session_guard::Guard session = session_guard::take(this);
    auto sending = MessageModel::insertDB(request);
    // The rows are used whatever the insert reported; only an ended session is turned away.
    const QList<QVariantMap> rows = co_await sending;
    if (!session)
        co_return std::make_shared<ChatConversation>();
    co_return appendReply(rows, request);
}

ChatList MessageProvider::appendReply(const QList<QVariantMap> &rows, const MessageSchema &request)
{
    // This fresh list is returned without being stored in `chats`.
    if (rows.isEmpty())
        return std::make_shared<ChatConversation>();
    setChat(rows, request);
    return chats.value(request.uniqueID.value_or(QString()));
}

void MessageProvider::setChat(const QList<QVariantMap> &rows, const MessageSchema &request)
{
    const QString uniqueID = request.uniqueID.value_or(QString());
    // operator[] inserts a null entry for a new key, which is replaced by an empty conversation
    // just below.
    ChatList &list = chats[uniqueID];
    if (!list)
        list = std::make_shared<ChatConversation>();
    QList<ChatEntry> entries;
    entries.reserve(rows.size());
    for (const QVariantMap &row : rows)
        entries.append(entryOf(row));
    // All of the reply's entries are added in a single append, in row order.
    list->append(entries);
}

QDateTime MessageProvider::chatTime(const QString &stamp)
{
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // With no zone given the text is read as local time, and a time the local clock skips gives an
    // invalid result.
    const QDateTime local = QDateTime::fromString(stamp, pattern);
    if (local.isValid())
        return local;
    // A stamp the local clocks skip (the hour a daylight-saving change jumps
    // over) is read in the service's zone, as "x ago" reads every stamp: the
    // same date and time, so the bubble says what the conversation tile says.
    if (stamp.size() != pattern.size() || stamp.at(10) != QLatin1Char(' '))
        return {};
    // The stamp is 19 characters with a space at index 10, so left(10) is the date and mid(11) is
    // the time.
    const QDate day = QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(stamp.mid(11), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return {};
    // For example, "…-… 02:30:00" on a night the clocks jump from 02:00 to 03:00 keeps 02:30, read
    // as UTC.
    return QDateTime(day, time, QTimeZone::utc());
}

ChatEntry MessageProvider::entryOf(const QVariantMap &row)
{
    ChatEntry entry;
    entry.id = text(row, "messageID");
    entry.text = text(row, "message");
    entry.createdAt = chatTime(text(row, "createdAt"));
    // Only the exact value "customer" picks the customer's name and ID; any other value, the empty
    // one included, is the store.
    if (text(row, "senderType") == QLatin1String("customer"))
        entry.user = {text(row, "customerName"), text(row, "customerID")};
    else
        entry.user = {text(row, "storeName"), text(row, "storeID")};
    return entry;
}
