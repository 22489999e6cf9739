#include "views/statistics/screen/sales_ledger_screen.h"

SalesLedgerScreen::SalesLedgerScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Sales Ledger"), std::move(changeRoute), {},
                        parent)
{
}
