#include "views/invoice/screen/order_detail_screen.h"

OrderDetailScreen::OrderDetailScreen(Providers &providers, ChangeRoute changeRoute,
                                     QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Order Details"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
