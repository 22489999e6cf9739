#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// Switches the content area of the home page to the screen of a route name,
// handing it the route data (a map; Home keeps it as routeData).
using ChangeRoute = std::function<void(const QString &route, const QVariantMap &data)>;

// The callbacks a screen of the content area receives from the route table.
struct RouteCallbacks
{
    ChangeRoute changeRoute;
};
