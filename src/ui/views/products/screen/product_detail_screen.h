#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Product Details" until the screen itself is built.
class ProductDetailScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    ProductDetailScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                        QWidget *parent = nullptr);
};
