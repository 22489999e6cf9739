#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Point of Sale" until the screen itself is built.
class POSScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    POSScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
