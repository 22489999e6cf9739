#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Purchase Ledger" until the screen itself is built.
class PurchaseLedgerScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    PurchaseLedgerScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
