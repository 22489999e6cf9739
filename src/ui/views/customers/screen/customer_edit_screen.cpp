#include "views/customers/screen/customer_edit_screen.h"

CustomerEditScreen::CustomerEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Customer"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
