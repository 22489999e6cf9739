#include "models/message_model.h"

#include "helper/khttp.h"
#include "models/record_access.h"

#include <QDebug>

#include <exception>

namespace {

enum Field { StoreID = 1, CustomerID = 2, UniqueID = 4, Text = 8 };

QVariantMap formOf(const MessageSchema &request, int fields)
{
    QVariantMap form;
    const auto put = [&form](const char *key, const std::optional<QString> &value) {
        form.insert(QString::fromLatin1(key), value.value_or(QString()));
    };
    if (fields & StoreID)
        put("storeID", request.storeID);
    if (fields & CustomerID)
        put("customerID", request.customerID);
    if (fields & UniqueID)
        put("uniqueID", request.uniqueID);
    if (fields & Text)
        put("message", request.message);
    return form;
}

// The envelope of the post, or none when it was not a success. A request that
// fails outright is logged (without its body) and counts as no success.
QCoro::Task<std::optional<QVariantMap>> post(QString path, QVariantMap form)
{
    QVariantMap result;
    try {
        auto sending = KHTTP::post(path, form);
        result = co_await sending;
    } catch (const std::exception &e) {
        qWarning().noquote() << path << "failed:" << e.what();
        co_return std::nullopt;
    }
    if (!KHTTP::isSuccess(result))
        co_return std::nullopt;
    co_return result;
}

QCoro::Task<MessageModel::Rows> postForRows(QString path, QVariantMap form)
{
    auto sending = post(path, form);
    const std::optional<QVariantMap> result = co_await sending;
    if (!result)
        co_return std::nullopt;
    co_return record_access::dataList(*result);
}

} // namespace

QCoro::Task<std::optional<qint64>> MessageModel::fetchUnreadCount(MessageSchema request)
{
    auto sending = post(QStringLiteral("message/store/count"), formOf(request, StoreID));
    const std::optional<QVariantMap> result = co_await sending;
    if (!result)
        co_return std::nullopt;
    bool ok = false;
    const qint64 count = result->value(QStringLiteral("data")).toLongLong(&ok);
    if (!ok)
        co_return std::nullopt;
    co_return count;
}

QCoro::Task<MessageModel::Rows> MessageModel::fetchAllMessages(MessageSchema request)
{
    auto sending = postForRows(QStringLiteral("message/store/all"), formOf(request, StoreID));
    co_return co_await sending;
}

QCoro::Task<MessageModel::Rows> MessageModel::fetchByUniqueID(MessageSchema request)
{
    auto sending =
        postForRows(QStringLiteral("message/store/one"), formOf(request, CustomerID | UniqueID));
    co_return co_await sending;
}

QCoro::Task<MessageModel::Rows> MessageModel::fetchMessage(MessageSchema request)
{
    auto sending =
        postForRows(QStringLiteral("message/store/read"), formOf(request, CustomerID | UniqueID));
    co_return co_await sending;
}

QCoro::Task<QList<QVariantMap>> MessageModel::insertDB(MessageSchema request)
{
    auto sending = postForRows(QStringLiteral("message/store/add"),
                               formOf(request, StoreID | CustomerID | Text));
    const Rows rows = co_await sending;
    co_return rows.value_or(QList<QVariantMap>());
}
