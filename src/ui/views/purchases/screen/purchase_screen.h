#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Stock History" until the screen itself is built.
class PurchaseScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    PurchaseScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
