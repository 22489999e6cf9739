#include "views/message/screen/chat_box.h"

ChatBox::ChatBox(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                 QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Chat"), std::move(changeRoute),
                        std::move(routeData), parent)
{
}
