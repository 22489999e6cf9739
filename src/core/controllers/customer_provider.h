#pragma once

#include "controllers/change_notifier.h"

// Customers of the store.
class CustomerProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
