/*
 * Decides, from the signed-in user and the cached employees, whether a change to an employee is
 * allowed, and performs the saves for both employee screens. Ownership is found by matching the
 * setting kId against the cached store's storeID. A signed-in employee's own rights come from
 * their cached record, looked up by the same setting. The flag table ties each check box to a
 * member pointer of EmployeeSchema, so the checks, the ticks and the flag-keeping step of
 * applySaved all walk the same list.
 */
#include "views/employees/screen/employee_rights.h"

#include "controllers/employee_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/settings.h"

namespace employee_rights {

const QList<FlagRow> &flags()
{
    // The table is built once, on first use, and shared afterwards; reordering it reorders the
    // permission screen's rows.
    static const QList<FlagRow> rows{
        {QStringLiteral("Allow Edit/Update of store details"), &EmployeeSchema::storePerm,
         QStringLiteral("storePermBox")},
        {QStringLiteral("Allow add, delete and update of suppliers"), &EmployeeSchema::supplierPerm,
         QStringLiteral("supplierPermBox")},
        {QStringLiteral("Allow delete of invoice"), &EmployeeSchema::invoicePerm,
         QStringLiteral("invoicePermBox")},
        {QStringLiteral("Allow add, delete and update of purchase"), &EmployeeSchema::purchasePerm,
         QStringLiteral("purchasePermBox")},
        {QStringLiteral("Allow add, delete and update of product"), &EmployeeSchema::productPerm,
         QStringLiteral("productPermBox")},
        {QStringLiteral("Allow add, delete and update of customer"), &EmployeeSchema::customerPerm,
         QStringLiteral("customerPermBox")},
        {QStringLiteral("Allow add, delete and update of category"), &EmployeeSchema::categoryPerm,
         QStringLiteral("categoryPermBox")},
        {QStringLiteral("Allow add, delete and update of employee"), &EmployeeSchema::employeePerm,
         QStringLiteral("employeePermBox")},
        {QStringLiteral("Allow backup and restore of data"), &EmployeeSchema::backupPerm,
         QStringLiteral("backupPermBox")},
    };
    return rows;
}

bool holds(const EmployeeSchema &employee, Flag flag)
{
    // An absent flag counts as 0: for example, a value of 1 or 2 is held, while 0 or unset is not.
    return (employee.*flag).value_or(0) >= 1;
}

QString signedInID(Providers &providers)
{
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().store;
    // The store's own employeeID wins when it is set and non-empty; otherwise the setting kId is
    // used.
    if (store && store->employeeID && !store->employeeID->isEmpty())
        return *store->employeeID;
    return settings::value(settings::kId);
}

bool isOwner(Providers &providers)
{
    const std::shared_ptr<StoreSchema> store = providers.storeProvider().store;
    const QString id = settings::value(settings::kId);
    // Returns false when there is no cached store, no storeID or an empty setting.
    return store && store->storeID && !id.isEmpty() && *store->storeID == id;
}

std::shared_ptr<EmployeeSchema> signedInEmployee(Providers &providers)
{
    if (isOwner(providers))
        return nullptr;
    // A signed-in employee missing from the sellers cache gives null, and the checks below then
    // refuse.
    return providers.employeeProvider().getSeller(settings::value(settings::kId));
}

bool mayManage(Providers &providers, const EmployeeSchema &target)
{
    if (isOwner(providers))
        return true;
    const std::shared_ptr<EmployeeSchema> self = signedInEmployee(providers);
    if (!self)
        return false;
    // Anyone may manage their own record.
    if (target.employeeID && self->employeeID && *target.employeeID == *self->employeeID)
        return true;
    // For example, a target holding backupPerm cannot be managed by someone without it, while a
    // target holding no flags can be managed by any cached employee.
    for (const FlagRow &row : flags()) {
        if (holds(target, row.flag) && !holds(*self, row.flag))
            return false;
    }
    return true;
}

bool mayChangeFlag(Providers &providers, const EmployeeSchema &target, Flag flag)
{
    if (isOwner(providers))
        return true;
    const std::shared_ptr<EmployeeSchema> self = signedInEmployee(providers);
    // Refused when the signed-in employee is not cached or is the target; nobody changes their own
    // flags.
    if (!self || (target.employeeID && self->employeeID && *target.employeeID == *self->employeeID))
        return false;
    return holds(*self, flag);
}

QCoro::Task<std::shared_ptr<EmployeeSchema>> findEmployee(Providers &providers, QString employeeID)
{
    EmployeeProvider &employees = providers.employeeProvider();
    // The cache is loaded only when empty, so an identifier missing from a filled cache gives null
    // without a fetch.
    if (employees.sellers.isEmpty()) {
        const std::shared_ptr<StoreSchema> store = providers.storeProvider().fetchCacheStore();
        const QString storeID = store->storeID.value_or(QString());
        auto pending = employees.fetchSellers(storeID);
        co_await pending;
    }
    co_return employees.getSeller(employeeID);
}

QCoro::Task<QVariantMap> save(EmployeeSchema record, Save kind)
{
    // saver lives in the coroutine frame, so it stays alive until the awaited save finishes.
    EmployeeProvider saver;
    auto saving = kind == Save::Add       ? saver.insert(record)
                  : kind == Save::Profile ? saver.updateProfile(record)
                                          : saver.update(record);
    co_return co_await saving;
}

void applySaved(Providers &providers, EmployeeSchema &cached, const EmployeeSchema &saved,
                Save kind)
{
    const EmployeeSchema before = cached;
    cached = saved;
    if (kind == Save::Profile) {
        // A profile save copies each flag back from before, so the flags it sent do not overwrite
        // the cached ones.
        for (const FlagRow &row : flags())
            cached.*row.flag = before.*row.flag;
    }
    // The password and the picked file are never kept in the cache.
    cached.password = QString();
    cached.profileImageFile.reset();
    providers.employeeProvider().notifyListeners();
}

std::optional<QString> noticeOf(const QVariantMap &result)
{
    // Without a true "notice" there is nothing to show; a plain success brings no message.
    if (!result.value(QStringLiteral("notice")).toBool())
        return std::nullopt;
    return result.value(QStringLiteral("response")).toString();
}

} // namespace employee_rights
