#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Store" until the screen itself is built.
class StoreScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    StoreScreen(Providers &providers, QWidget *parent = nullptr);
};
