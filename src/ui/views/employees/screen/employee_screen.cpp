#include "views/employees/screen/employee_screen.h"

EmployeeScreen::EmployeeScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Employees"), std::move(changeRoute), {}, parent)
{
}
