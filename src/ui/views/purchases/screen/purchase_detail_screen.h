#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Purchase Details" until the screen itself is built.
class PurchaseDetailScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    PurchaseDetailScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                         QWidget *parent = nullptr);
};
