#pragma once

#include <QFrame>

class Providers;

// The products sold most in the last 30 days: all when fewer than 5, else
// the first 3, with their prices, tax and items sold. "No sales record
// found" until (or unless) there is one. From 801 logical pixels on it adds
// the cost price.
class DashboardSoldProducts : public QFrame
{
    Q_OBJECT
public:
    DashboardSoldProducts(Providers &providers, bool wide, QWidget *parent = nullptr);
};
