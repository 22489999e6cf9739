#include "views/store/screen/store_edit_screen.h"

StoreEditScreen::StoreEditScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Edit Store"), std::move(changeRoute), {}, parent)
{
}
