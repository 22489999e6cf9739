#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "General Ledger" until the screen itself is built.
class GeneralLedgerScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    GeneralLedgerScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
