#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Search Products" until the screen itself is built.
class ProductSearchScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    ProductSearchScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
