#include "views/employees/screen/employee_permission_screen.h"

EmployeePermissionScreen::EmployeePermissionScreen(Providers &providers, ChangeRoute changeRoute,
                                                   QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Employee Permissions"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
