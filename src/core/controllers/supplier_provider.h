#pragma once

#include "controllers/change_notifier.h"

// Suppliers of the store.
class SupplierProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
