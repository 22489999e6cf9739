#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Profit and Loss" until the screen itself is built.
class ProfitAndLossScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    ProfitAndLossScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
