#pragma once

#include "controllers/change_notifier.h"

// Conversations with web-shop customers.
class MessageProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
