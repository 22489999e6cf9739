#include "views/employees/screen/employee_edit_screen.h"

EmployeeEditScreen::EmployeeEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Employee"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
