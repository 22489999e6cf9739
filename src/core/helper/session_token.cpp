#include "helper/session_token.h"

#include "helper/credentials.h"
#include "helper/db_helper.h"

namespace session_token {
namespace {
std::optional<QString> &cachedToken()
{
    static std::optional<QString> token;
    return token;
}
} // namespace

void setCached(std::optional<QString> token)
{
    cachedToken() = std::move(token);
}

QCoro::Task<QString> read()
{
    const QList<QVariantMap> rows =
        co_await DBHelper::rawQuery(QStringLiteral("SELECT jwt FROM login"));
    if (rows.isEmpty())
        co_return QString();
    if (!cachedToken())
        cachedToken() = (co_await Credentials::read(Credentials::kTokenKey)).value_or(QString());
    // A copy: QCoro 0.8 moves out of a non-const lvalue given to co_return,
    // which would empty the cache.
    const QString token = *cachedToken();
    co_return token;
}
} // namespace session_token
