#pragma once

#include "controllers/change_notifier.h"

// Stock purchases.
class PurchaseProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
