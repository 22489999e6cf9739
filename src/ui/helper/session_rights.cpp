/*
 * Refreshes the signed-in employee's rights for the cached store by awaiting the employee
 * provider's refreshRights with that store's id.
 */
#include "helper/session_rights.h"

#include "controllers/employee_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/settings.h"

namespace session_rights {

QCoro::Task<> readAgain(Providers &providers)
{
    const QString id = settings::value(settings::kId);
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().store;
    // There is nothing to read when signed out, when there is no store or store id, or when the
    // signed-in id equals the store id, which marks the owner.
    if (id.isEmpty() || !store || !store->storeID || *store->storeID == id)
        co_return;
    auto reading = providers.employeeProvider().refreshRights(*store->storeID);
    co_await reading;
}

} // namespace session_rights
