#include "widget/focus_into_view.h"

#include "widget/focus_ring.h"
#include "widget/scaling_view.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

namespace focus_into_view {
namespace {

void scrollToFocus(QScrollArea *area, int xMargin, int yMargin)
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

} // namespace

void follow(QScrollArea *area, int xMargin, int yMargin)
{
    area->setFocusPolicy(Qt::NoFocus);
    scrollToFocus(area, xMargin, yMargin);
}

void readingPane(QAbstractScrollArea *area, const QString &name)
{
    if (!name.isEmpty())
        area->setAccessibleName(name);
    focus_ring::attach(area, area, 0);
    const auto takeStop = [area] {
        const QScrollBar *down = area->verticalScrollBar();
        const QScrollBar *across = area->horizontalScrollBar();
        const bool scrolls =
            down->maximum() > down->minimum() || across->maximum() > across->minimum();
        // Out of the Tab chain by policy only: the area keeps its place in
        // the chain (Tab orders set around it hold) and still takes a click.
        area->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        QObject::connect(bar, &QScrollBar::rangeChanged, area, takeStop);
    takeStop();
    if (auto *pages = qobject_cast<QScrollArea *>(area))
        scrollToFocus(pages, 50, 50);
}

} // namespace focus_into_view
