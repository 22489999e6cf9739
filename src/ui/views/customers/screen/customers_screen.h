#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Customers" until the screen itself is built.
class CustomersScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    CustomersScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
