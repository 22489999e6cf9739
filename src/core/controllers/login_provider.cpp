#include "controllers/login_provider.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/settings.h"
#include "models/login_model.h"
#include "models/store_model.h"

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
    const auto rows = co_await LoginModel::selectDB();
    if (!rows)
        co_return false;
    const QString userType = rows->first().value(QStringLiteral("userType")).toString();
    // Employees sign in again at every start.
    if (userType == QLatin1String("employee"))
        co_return false;
    if (userType == QLatin1String("store")) {
        // Renewed with the service, else taken from the local row; whether a
        // store was found shows in StoreProvider::store, not in the answer.
        StoreProvider &storeProvider = providers.storeProvider();
        co_await storeProvider.login(StoreModel::kSavedSignIn, QString(), 1);
    }
    co_return true;
}
