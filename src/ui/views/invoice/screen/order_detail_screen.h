#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Order Details" until the screen itself is built.
class OrderDetailScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    OrderDetailScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                      QWidget *parent = nullptr);
};
