#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Product" until the screen itself is built.
class ProductEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    ProductEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                      QWidget *parent = nullptr);
};
