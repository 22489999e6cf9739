#include "views/message/screen/message.h"

Message::Message(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Messages"), std::move(changeRoute), {}, parent)
{
}
