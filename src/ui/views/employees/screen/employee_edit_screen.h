#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Employee" until the screen itself is built.
class EmployeeEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    EmployeeEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);
};
