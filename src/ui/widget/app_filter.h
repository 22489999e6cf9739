#pragma once

#include <QCoreApplication>
#include <QPointer>

namespace app_filter {

// Installs an application-wide event filter of the kind once per application;
// later calls do nothing. It goes with the application: a later application
// gets its own.
template<typename Filter>
void installOnce()
{
    static QPointer<Filter> filter;
    if (!qApp || filter)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace app_filter
