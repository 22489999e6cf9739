#include "widget/focus_into_view.h"

#include <QApplication>
#include <QScrollArea>

namespace focus_into_view {

void follow(QScrollArea *area, int xMargin, int yMargin)
{
    QObject::connect(qApp, &QApplication::focusChanged, area,
                     [area, xMargin, yMargin](QWidget *, QWidget *now) {
                         if (now && area->widget() && area->widget()->isAncestorOf(now))
                             area->ensureWidgetVisible(now, xMargin, yMargin);
                     });
}

} // namespace focus_into_view
