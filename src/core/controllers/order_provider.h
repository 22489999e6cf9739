#pragma once

#include "controllers/change_notifier.h"

// Web-shop orders.
class OrderProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
