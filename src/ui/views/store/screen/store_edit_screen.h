#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Edit Store" until the screen itself is built.
class StoreEditScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    StoreEditScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
