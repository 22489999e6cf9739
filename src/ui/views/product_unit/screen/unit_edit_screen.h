#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Units" until the screen itself is built.
class UnitEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    UnitEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                   QWidget *parent = nullptr);
};
