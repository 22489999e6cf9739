#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Employees" until the screen itself is built.
class EmployeeScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    EmployeeScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
