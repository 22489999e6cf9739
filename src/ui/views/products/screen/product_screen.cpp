#include "views/products/screen/product_screen.h"

ProductScreen::ProductScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Products"), std::move(changeRoute), {}, parent)
{
}
