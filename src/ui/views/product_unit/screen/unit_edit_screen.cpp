#include "views/product_unit/screen/unit_edit_screen.h"

UnitEditScreen::UnitEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                               QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Units"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
