#include "widget/focus_into_view.h"

#include <QApplication>
#include <QScrollArea>

namespace focus_into_view {

void follow(QScrollArea *area, int xMargin, int yMargin)
{
    // Held as the QObject it stays to the end: QWidget's destructor, which
    // runs once the scroll area's own part is gone, moves the focus off a
    // control on the page, and the move must find no scroll area then.
    QObject *watched = area;
    QObject::connect(qApp, &QApplication::focusChanged, area,
                     [watched, xMargin, yMargin](QWidget *, QWidget *now) {
                         auto *area = qobject_cast<QScrollArea *>(watched);
                         QWidget *page = area ? area->widget() : nullptr;
                         if (!now || !page || !page->isAncestorOf(now))
                             return;
                         // The whole control, not only a text's cursor (which
                         // is all that ensureWidgetVisible shows of a text box).
                         const QRect box(now->mapTo(page, QPoint(0, 0)), now->size());
                         area->ensureVisible(box.center().x(), box.center().y(),
                                             box.width() / 2 + xMargin, box.height() / 2 + yMargin);
                     });
}

} // namespace focus_into_view
