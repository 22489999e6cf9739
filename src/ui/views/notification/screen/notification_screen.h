#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Notifications" until the screen itself is built.
class NotificationScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    NotificationScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
