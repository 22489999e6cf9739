#include "service_fixture.h"

#include "await.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "models/login_model.h"

namespace vantro_test {

ServiceDouble *startService(QObject *parent, const QString &storeID)
{
    resetData();
    KHTTP::setTimeoutMs(5000);
    auto *service = new ServiceDouble(parent);
    service->install();
    if (!storeID.isEmpty())
        await(LoginModel::insertDB(QStringLiteral("store"), storeID, service->issueToken(storeID)));
    return service;
}

QStringList queuedEntries()
{
    QStringList entries;
    const auto rows = await(DBHelper::rawQuery(
        QStringLiteral("SELECT tableName, dataID, action FROM sync_history ORDER BY syncID")));
    for (const auto &row : rows)
        entries.append(row.value(QStringLiteral("tableName")).toString() + QLatin1Char('/') +
                       row.value(QStringLiteral("dataID")).toString() + QLatin1Char('/') +
                       row.value(QStringLiteral("action")).toString());
    return entries;
}

} // namespace vantro_test
