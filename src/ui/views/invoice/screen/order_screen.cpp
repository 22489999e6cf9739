#include "views/invoice/screen/order_screen.h"

OrderScreen::OrderScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Orders"), std::move(changeRoute), {}, parent)
{
}
