#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Messages" until the screen itself is built.
class Message : public PlaceholderScreen
{
    Q_OBJECT
public:
    Message(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
