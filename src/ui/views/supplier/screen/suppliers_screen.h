#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Suppliers" until the screen itself is built.
class SuppliersScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    SuppliersScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
