#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Chat" until the screen itself is built.
class ChatBox : public PlaceholderScreen
{
    Q_OBJECT
public:
    ChatBox(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
            QWidget *parent = nullptr);
};
