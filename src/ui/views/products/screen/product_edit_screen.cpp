#include "views/products/screen/product_edit_screen.h"

ProductEditScreen::ProductEditScreen(Providers &providers, ChangeRoute changeRoute,
                                     QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Product"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
