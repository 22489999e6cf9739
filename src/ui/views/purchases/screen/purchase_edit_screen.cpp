#include "views/purchases/screen/purchase_edit_screen.h"

PurchaseEditScreen::PurchaseEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Add Stock"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
