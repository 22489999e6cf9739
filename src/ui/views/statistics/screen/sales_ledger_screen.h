#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Sales Ledger" until the screen itself is built.
class SalesLedgerScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    SalesLedgerScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
