#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Employee Permissions" until the screen itself is built.
class EmployeePermissionScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    EmployeePermissionScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                             QWidget *parent = nullptr);
};
