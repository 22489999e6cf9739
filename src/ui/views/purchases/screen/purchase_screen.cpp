#include "views/purchases/screen/purchase_screen.h"

PurchaseScreen::PurchaseScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Stock History"), std::move(changeRoute), {},
                        parent)
{
}
