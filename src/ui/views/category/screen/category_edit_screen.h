#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Category" until the screen itself is built.
class CategoryEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    CategoryEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);
};
