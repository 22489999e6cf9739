#include "views/customers/screen/customers_screen.h"

CustomersScreen::CustomersScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Customers"), std::move(changeRoute), {}, parent)
{
}
