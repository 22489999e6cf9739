#include "widget/focus_into_view.h"

#include "widget/scaling_view.h"

#include <QApplication>
#include <QScrollArea>

namespace focus_into_view {

void follow(QScrollArea *area, int xMargin, int yMargin)
{
    // In a scaled page too, where the application's focus widget stays the view.
    QObject::connect(scaling_view::FocusMoves::instance(), &scaling_view::FocusMoves::moved, area,
                     [area, xMargin, yMargin](QWidget *, QWidget *now) {
                         QWidget *page = area->widget();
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
