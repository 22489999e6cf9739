#include "views/purchases/screen/purchase_detail_screen.h"

PurchaseDetailScreen::PurchaseDetailScreen(Providers &providers, ChangeRoute changeRoute,
                                           QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Purchase Details"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
