#include "views/supplier/screen/suppliers_screen.h"

SuppliersScreen::SuppliersScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Suppliers"), std::move(changeRoute), {}, parent)
{
}
