#pragma once

#include "helper/change_route.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class Providers;

// Where the system back action leads from a screen.
struct BackTarget
{
    QString route;
    QVariantMap data;
};

// Holds one screen of the content area and answers the system back action
// by switching to the screen's back target; the window never closes.
class RouteScope : public QWidget
{
    Q_OBJECT
public:
    RouteScope(QWidget *screen, BackTarget back, ChangeRoute changeRoute,
               QWidget *parent = nullptr);

    QWidget *screen() const { return m_screen; }
    const BackTarget &backTarget() const { return m_back; }
    void goBack();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_screen;
    BackTarget m_back;
    ChangeRoute m_changeRoute;
};

// The route table: turns a route name into its screen.
class MRoute
{
public:
    MRoute() = delete;

    // The screen of the route (the dashboard for a name the table does not
    // list), wrapped in its back-action handler.
    static RouteScope *setScreen(Providers &providers, const QString &route,
                                 const RouteCallbacks &callbacks, const QVariantMap &data,
                                 QWidget *parent = nullptr);
    static BackTarget backTarget(const QString &route, const QVariantMap &data);
    // The names of the table, in matching order.
    static QStringList routes();
    static bool receivesRouteData(const QString &route);
};
