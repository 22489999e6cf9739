#include "views/category/screen/category_edit_screen.h"

CategoryEditScreen::CategoryEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Category"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
