#include "views/supplier/screen/supplier_edit_screen.h"

SupplierEditScreen::SupplierEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Supplier"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
