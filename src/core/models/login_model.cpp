#include "models/login_model.h"

#include "helper/credentials.h"
#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/session_token.h"

#include <exception>

QCoro::Task<qint64> LoginModel::insertDB(QString userType, QString userID, QString jwt)
{
    const std::optional<QString> previousToken = co_await Credentials::read(Credentials::kTokenKey);
    session_token::setCached(std::nullopt);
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
    session_token::setCached(jwt);
    // A pass under way belongs to the session just replaced; the next one
    // runs for this session.
    func_helper::syncSessionStarted();
    co_return results.last().toLongLong();
}

QCoro::Task<std::optional<QList<QVariantMap>>> LoginModel::selectDB()
{
    const QList<QVariantMap> rows =
        co_await DBHelper::rawQuery(QStringLiteral("SELECT * FROM login"));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<QString> LoginModel::selectToken()
{
    co_return co_await session_token::read();
}

QCoro::Task<int> LoginModel::deleteDB()
{
    // A replay pass under way must not go on with the next session's token,
    // nor one start for the store still shown until the sign-out is over.
    func_helper::syncSessionEnded();
    const int count = co_await DBHelper::delete_(QStringLiteral("login"));
    session_token::setCached(std::nullopt);
    co_await Credentials::remove(Credentials::kTokenKey);
    co_return count;
}
