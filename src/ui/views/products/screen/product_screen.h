#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Products" until the screen itself is built.
class ProductScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    ProductScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
