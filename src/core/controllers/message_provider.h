#pragma once

#include "controllers/change_notifier.h"
#include "controllers/chat_conversation.h"
#include "schema/message_schema.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

using MessagePtr = std::shared_ptr<MessageSchema>;

// The chat with web-shop customers: the list of conversations and, per
// conversation, the messages received so far. Everything comes from the
// service; nothing is stored locally. It never notifies: screens take the
// results of its operations directly.
class MessageProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    // The conversation list in the service's order, one record per conversation.
    QList<MessagePtr> conversations;
    // Conversation (`uniqueID`) -> its messages so far, in arrival order.
    QHash<QString, ChatList> chats;

    // The store's unread count; none when the service did not answer with success.
    QCoro::Task<std::optional<qint64>> fetchUnreadCount(MessageSchema request);
    // Empties `conversations` and fills it with the reply's rows; none (and an
    // empty list) without success. Of overlapping calls the last reply wins.
    QCoro::Task<std::optional<QList<MessagePtr>>> fetchAllMessages(MessageSchema request);
    QList<MessagePtr> setMessages(const QList<QVariantMap> &rows);

    // The conversation from the cache (an empty one too) or, once, from the
    // whole conversation on the service. Null when not cached and the read
    // did not succeed.
    QCoro::Task<ChatList> fetchMessage(MessageSchema request);
    // The messages not given yet, appended to the cache. With rows: the
    // cached conversation; an empty reply: a new empty list; no success: null.
    QCoro::Task<ChatList> fetchByUniqueID(MessageSchema request);
    // Sends the store's message. The cached conversation with the new row at
    // its end, or a new empty list when it did not go out.
    QCoro::Task<ChatList> sendMessage(MessageSchema request);
    // Appends the rows to the cache of the request's conversation (made empty
    // first when missing).
    void setChat(const QList<QVariantMap> &rows, const MessageSchema &request);

    // The entry of one message row.
    static ChatEntry entryOf(const QVariantMap &row);
    // A row's "yyyy-MM-dd HH:mm:ss" stamp as a local time; one that falls in
    // a daylight-saving gap keeps its date and time, read as UTC. Invalid
    // when the text does not follow the pattern.
    static QDateTime chatTime(const QString &stamp);

    // Sign-out: the conversations of the store that signed out go.
    void clearSession() override;

private:
    // The cached list after a reply of "one" or "add".
    ChatList appendReply(const QList<QVariantMap> &rows, const MessageSchema &request);
};
