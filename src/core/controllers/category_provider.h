#pragma once

#include "controllers/change_notifier.h"

// Categories of the store. Filled by the catalogue screens.
class CategoryProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
