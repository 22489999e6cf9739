#include "controllers/login_provider.h"

#include "controllers/providers.h"
#include "helper/settings.h"
#include "models/login_model.h"

QCoro::Task<> LoginProvider::insert(QString userType, QString userID, QString jwt)
{
    co_await LoginModel::insertDB(userType, userID, jwt);
}

QCoro::Task<> LoginProvider::delete_()
{
    settings::clear();
    co_await LoginModel::deleteDB();
}

QCoro::Task<bool> LoginProvider::isLoggedIn(Providers &providers)
{
    Q_UNUSED(providers);
    const auto rows = co_await LoginModel::selectDB();
    if (!rows)
        co_return false;
    const QString userType = rows->first().value(QStringLiteral("userType")).toString();
    // Employees sign in again at every start.
    if (userType == QLatin1String("employee"))
        co_return false;
    co_return true;
}
