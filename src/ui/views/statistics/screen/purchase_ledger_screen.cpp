#include "views/statistics/screen/purchase_ledger_screen.h"

PurchaseLedgerScreen::PurchaseLedgerScreen(Providers &providers, ChangeRoute changeRoute,
                                           QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Purchase Ledger"), std::move(changeRoute), {},
                        parent)
{
}
