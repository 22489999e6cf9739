#include "views/store/screen/store_screen.h"

StoreScreen::StoreScreen(Providers &providers, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Store"), {}, {}, parent)
{
}
