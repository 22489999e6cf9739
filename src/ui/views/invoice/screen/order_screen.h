#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Orders" until the screen itself is built.
class OrderScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    OrderScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
