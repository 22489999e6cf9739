#include "views/statistics/screen/general_ledger_screen.h"

GeneralLedgerScreen::GeneralLedgerScreen(Providers &providers, ChangeRoute changeRoute,
                                         QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("General Ledger"), std::move(changeRoute), {},
                        parent)
{
}
