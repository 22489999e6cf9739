#pragma once

#include "schema/message_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <optional>

// The chat with web-shop customers lives on the service only: five form
// posts, nothing stored locally, nothing queued. Each call sends exactly the
// fields its endpoint takes from the request record (an absent one as empty
// text). "None" means the service did not answer with success; a request
// that fails outright counts the same.
class MessageModel
{
public:
    MessageModel() = delete;

    using Rows = std::optional<QList<QVariantMap>>;

    // "message/store/count" {storeID}: the store's unread count.
    static QCoro::Task<std::optional<qint64>> fetchUnreadCount(MessageSchema request);
    // "message/store/all" {storeID}: one row per conversation.
    static QCoro::Task<Rows> fetchAllMessages(MessageSchema request);
    // "message/store/one" {customerID, uniqueID}: the rows the store has not been given yet.
    static QCoro::Task<Rows> fetchByUniqueID(MessageSchema request);
    // "message/store/read" {customerID, uniqueID}: the whole conversation.
    static QCoro::Task<Rows> fetchMessage(MessageSchema request);
    // "message/store/add" {storeID, customerID, message}: the new row; an
    // empty list when it did not go out.
    static QCoro::Task<QList<QVariantMap>> insertDB(MessageSchema request);
};
