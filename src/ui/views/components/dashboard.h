#pragma once

#include "helper/change_route.h"
#include "schema/customer_schema.h"
#include "schema/store_schema.h"
#include "widget/app_icons.h"

#include <QDateTime>
#include <QFrame>
#include <QPushButton>

#include <memory>

class Providers;
class QLabel;

// One summary tile of the dashboard: an icon, the title and below it the
// figure in bold, on the shadowed panel. 200 wide from 801 logical pixels
// on, half the window below; 90 high. A tile with a route opens it when
// tapped; the others do nothing.
class DashboardTile : public QPushButton
{
    Q_OBJECT
public:
    DashboardTile(Providers &providers, const QString &objectName, const QString &title,
                  app_icons::Role icon, QString route, ChangeRoute changeRoute,
                  QWidget *parent = nullptr);

    QString valueText() const;
    QString route() const { return m_route; }
    static int tileWidth(int windowWidth);

protected:
    void setValueText(const QString &text);
    Providers &m_providers;
    std::shared_ptr<StoreSchema> m_store;

private:
    QLabel *m_title;
    QLabel *m_value;
    QString m_route;
    ChangeRoute m_changeRoute;
};

// "Sell To Customer": opens the point of sale.
class POSDashboard : public QPushButton
{
    Q_OBJECT
public:
    POSDashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};

// The money tiles read the summary of yesterday and today.
class TodayProfitDashboard : public DashboardTile
{
    Q_OBJECT
public:
    TodayProfitDashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
    // "yyyy-MM-dd" of the day before `now` and of `now`.
    static QPair<QString, QString> range(const QDateTime &now);
    // Tests fix the moment the tiles are made.
    static void setClock(std::function<QDateTime()> now);
    static QDateTime now();
};

class TotalSalesDashboard : public DashboardTile
{
    Q_OBJECT
public:
    TotalSalesDashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};

class ProductCountDashboard : public DashboardTile
{
    Q_OBJECT
public:
    ProductCountDashboard(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};

class ProductInCartDashboard : public DashboardTile
{
    Q_OBJECT
public:
    explicit ProductInCartDashboard(Providers &providers, QWidget *parent = nullptr);
};

class StoreVisitsDashboard : public DashboardTile
{
    Q_OBJECT
public:
    explicit StoreVisitsDashboard(Providers &providers, QWidget *parent = nullptr);
};

// A line of the top-customer list: the name and what the customer paid ("-"
// without a totalSpent: more than money holds).
class TopCustomer : public QFrame
{
    Q_OBJECT
public:
    TopCustomer(Providers &providers, const StoreSchema &store, const CustomerSchema &customer,
                QWidget *parent = nullptr);
};
