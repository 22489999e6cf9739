#pragma once

#include "controllers/change_notifier.h"

// The store's employees and the employee sign-in.
class EmployeeProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
