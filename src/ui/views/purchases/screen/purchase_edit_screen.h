#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Add Stock" until the screen itself is built.
class PurchaseEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    PurchaseEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);
};
