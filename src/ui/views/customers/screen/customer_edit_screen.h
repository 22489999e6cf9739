#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Customer" until the screen itself is built.
class CustomerEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    CustomerEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);
};
