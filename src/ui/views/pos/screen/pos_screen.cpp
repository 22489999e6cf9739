#include "views/pos/screen/pos_screen.h"

POSScreen::POSScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Point of Sale"), std::move(changeRoute), {},
                        parent)
{
}
