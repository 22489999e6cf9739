#pragma once

#include <QString>

// One bar of a bar chart.
struct SalesChartSchema
{
    QString label;
    double value = 0.0;
};

struct ProfitChartSchema
{
    QString label;
    double value = 0.0;
};
