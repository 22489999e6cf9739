#include "models/login_model.h"

#include "helper/credentials.h"
#include "helper/db_helper.h"

#include <exception>

namespace {
// The token as last read from or written to the credential storage, so that
// a burst of requests does not ask the keyring each time. Memory only.
std::optional<QString> &cachedToken()
{
    static std::optional<QString> token;
    return token;
}
} // namespace

QCoro::Task<qint64> LoginModel::insertDB(QString userType, QString userID, QString jwt)
{
    const std::optional<QString> previousToken = co_await Credentials::read(Credentials::kTokenKey);
    cachedToken().reset();
    co_await Credentials::write(Credentials::kTokenKey, jwt);

    DbBatch batch;
    batch.delete_(QStringLiteral("login"));
    batch.insert(QStringLiteral("login"), {{QStringLiteral("userType"), userType},
                                           {QStringLiteral("userID"), userID},
                                           {QStringLiteral("jwt"), QString()}});
    QVariantList results;
    std::exception_ptr failure;
    try {
        results = co_await DBHelper::transaction(batch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The previous row is still there: give it its own token back.
        if (previousToken)
            co_await Credentials::write(Credentials::kTokenKey, *previousToken);
        else
            co_await Credentials::remove(Credentials::kTokenKey);
        std::rethrow_exception(failure);
    }
    cachedToken() = jwt;
    co_return results.last().toLongLong();
}

QCoro::Task<std::optional<QList<QVariantMap>>> LoginModel::selectDB()
{
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(QStringLiteral("SELECT * FROM login"));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<QString> LoginModel::selectToken()
{
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(QStringLiteral("SELECT jwt FROM login"));
    if (rows.isEmpty())
        co_return QString();
    if (!cachedToken())
        cachedToken() = (co_await Credentials::read(Credentials::kTokenKey)).value_or(QString());
    // A copy: QCoro 0.8 moves out of a non-const lvalue given to co_return,
    // which would empty the cache.
    const QString token = *cachedToken();
    co_return token;
}

QCoro::Task<int> LoginModel::deleteDB()
{
    const int count = co_await DBHelper::delete_(QStringLiteral("login"));
    cachedToken().reset();
    co_await Credentials::remove(Credentials::kTokenKey);
    co_return count;
}
