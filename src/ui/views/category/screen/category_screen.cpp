#include "views/category/screen/category_screen.h"

CategoryScreen::CategoryScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Categories"), std::move(changeRoute), {}, parent)
{
}
