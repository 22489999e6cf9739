#include "views/products/screen/product_detail_screen.h"

ProductDetailScreen::ProductDetailScreen(Providers &providers, ChangeRoute changeRoute,
                                         QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Product Details"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
