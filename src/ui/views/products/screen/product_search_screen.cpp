#include "views/products/screen/product_search_screen.h"

ProductSearchScreen::ProductSearchScreen(Providers &providers, ChangeRoute changeRoute,
                                         QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Search Products"), std::move(changeRoute), {},
                        parent)
{
}
