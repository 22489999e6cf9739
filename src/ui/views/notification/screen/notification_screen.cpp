#include "views/notification/screen/notification_screen.h"

NotificationScreen::NotificationScreen(Providers &providers, ChangeRoute changeRoute,
                                       QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Notifications"), std::move(changeRoute), {},
                        parent)
{
}
