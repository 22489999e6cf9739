#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Categories" until the screen itself is built.
class CategoryScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    CategoryScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
