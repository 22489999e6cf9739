#pragma once

#include "controllers/change_notifier.h"

// Units of measure.
class UnitProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
