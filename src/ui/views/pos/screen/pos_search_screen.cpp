#include "views/pos/screen/pos_search_screen.h"

POSSearchScreen::POSSearchScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Search Products"), std::move(changeRoute), {},
                        parent)
{
}
