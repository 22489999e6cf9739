#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Search Products" until the screen itself is built.
class POSSearchScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    POSSearchScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
