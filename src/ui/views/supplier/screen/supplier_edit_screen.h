#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Supplier" until the screen itself is built.
class SupplierEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    SupplierEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);
};
