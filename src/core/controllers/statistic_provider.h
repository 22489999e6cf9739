#pragma once

#include "controllers/change_notifier.h"

// Sales statistics for the dashboard and reports.
class StatisticProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
