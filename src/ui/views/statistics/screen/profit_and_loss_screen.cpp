#include "views/statistics/screen/profit_and_loss_screen.h"

ProfitAndLossScreen::ProfitAndLossScreen(Providers &providers, ChangeRoute changeRoute,
                                         QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Profit and Loss"), std::move(changeRoute), {},
                        parent)
{
}
