#include "helper/func_helper.h"

namespace func_helper {

QCoro::Task<bool> setSync(QString tableName, QString dataID, QString action)
{
    Q_UNUSED(tableName);
    Q_UNUSED(dataID);
    Q_UNUSED(action);
    co_return false;
}

QCoro::Task<> syncData(QString storeID)
{
    Q_UNUSED(storeID);
    co_return;
}

} // namespace func_helper
