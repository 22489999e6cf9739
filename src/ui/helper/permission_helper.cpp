/*
 * Answers whether the signed-in user may act in a named area of a store, and words the refusal
 * when they may not. hasPermission reads the signed-in id from settings and compares it with the
 * store's id. A match is the owner, who always passes. Anyone else needs three things: the
 * employee provider's cached sellers loaded for this same store, a seller record under that id,
 * and the area's flag set on that record. flagOf turns an area name into a pointer to the matching
 * EmployeeSchema field, which hasPermission then reads.
 */
#include "helper/permission_helper.h"

#include "controllers/employee_provider.h"
#include "controllers/providers.h"
#include "helper/settings.h"

#include <optional>

namespace {

// Maps an area name to the EmployeeSchema member that holds its flag. The comparison is exact and
// case-sensitive, so "supplier" matches nothing.
std::optional<qint64> EmployeeSchema::*flagOf(const QString &area)
{
    if (area == PermissionHelper::kSupplier)
        return &EmployeeSchema::supplierPerm;
    if (area == PermissionHelper::kInvoice)
        return &EmployeeSchema::invoicePerm;
    if (area == PermissionHelper::kPurchase)
        return &EmployeeSchema::purchasePerm;
    if (area == PermissionHelper::kProduct)
        return &EmployeeSchema::productPerm;
    if (area == PermissionHelper::kCustomer)
        return &EmployeeSchema::customerPerm;
    if (area == PermissionHelper::kCategory)
        return &EmployeeSchema::categoryPerm;
    if (area == PermissionHelper::kEmployee)
        return &EmployeeSchema::employeePerm;
    if (area == PermissionHelper::kBackup)
        return &EmployeeSchema::backupPerm;
    if (area == PermissionHelper::kStore)
        return &EmployeeSchema::storePerm;
    // An unknown area yields a null member pointer, which hasPermission treats as a refusal.
    return nullptr;
}

} // namespace

QStringList PermissionHelper::areas()
{
    return {kSupplier, kInvoice,  kPurchase, kProduct, kCustomer,
            kCategory, kEmployee, kBackup,   kStore};
}

QCoro::Task<bool> PermissionHelper::hasPermission(Providers &providers,
                                                  std::shared_ptr<StoreSchema> store, QString area)
{
    const QString id = settings::value(settings::kId);
    // A missing store or store id gives an empty id, which is refused below just like a signed-out
    // user.
    const QString storeID = store && store->storeID ? *store->storeID : QString();
    if (id.isEmpty() || storeID.isEmpty())
        co_return false;
    if (id == storeID)
        co_return true; // the owner

    // Only a record loaded for this very store counts: a cache of another
    // store or of an earlier session grants nothing.
    const EmployeeProvider &employees = providers.employeeProvider();
    if (employees.sellersStoreID() != storeID)
        co_return false;
    const std::shared_ptr<EmployeeSchema> employee = employees.getSeller(id);
    // A record whose storeID is unset still passes; only a record set to another store is refused.
    if (!employee || (employee->storeID && *employee->storeID != storeID))
        co_return false;
    const auto flag = flagOf(area);
    if (!flag)
        co_return false;
    // An unset flag reads as 0 and refuses, while any value of 1 or more grants; for example, 2
    // grants and 0 refuses.
    co_return ((*employee).*flag).value_or(0) >= 1;
}

// The four record actions append the area in lower case, so Edit with "Product" ends in "edit
// product". The other three actions ignore the area.
QString PermissionHelper::refusalText(Action action, const QString &area)
{
    const QString prefix = QStringLiteral("You do not have permission to ");
    switch (action) {
    case Action::Add:
        return prefix + QStringLiteral("add ") + area.toLower();
    case Action::Edit:
        return prefix + QStringLiteral("edit ") + area.toLower();
    case Action::Delete:
        return prefix + QStringLiteral("delete ") + area.toLower();
    case Action::Cancel:
        return prefix + QStringLiteral("cancel ") + area.toLower();
    case Action::ChangePermission:
        return prefix + QStringLiteral("change permission");
    case Action::Backup:
        return prefix + QStringLiteral("backup");
    case Action::Restore:
        return prefix + QStringLiteral("restore");
    }
    // Reached only with a value outside the enum's named actions; the area is then appended on its
    // own.
    return prefix + area.toLower();
}
