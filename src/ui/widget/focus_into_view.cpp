#include "widget/focus_into_view.h"

#include "widget/focus_ring.h"
#include "widget/scaling_view.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace focus_into_view {
namespace {

// Where `w` stands in `page`, through the scaled scenes that lie between
// them (a form's block drawn smaller than it is laid out); none when `page`
// does not hold it.
std::optional<QRect> placeIn(QWidget *page, QWidget *w)
{
    QRectF rect(QPointF(0, 0), QSizeF(w->size()));
    while (w != page && !page->isAncestorOf(w)) {
        QWidget *top = w->window();
        const QGraphicsProxyWidget *proxy = top->graphicsProxyWidget();
        if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
            return std::nullopt;
        rect.translate(w->mapTo(top, QPointF(0, 0)));
        const QGraphicsView *view = proxy->scene()->views().constFirst();
        rect = view->mapFromScene(proxy->mapToScene(rect)).boundingRect();
        w = view->viewport();
    }
    return rect.translated(w->mapTo(page, QPointF(0, 0))).toAlignedRect();
}

// Scrolls `area` to show `box` (a place in its page) with its margins.
void showWhole(QScrollArea *area, const QWidget *page, const QRect &box, int xMargin, int yMargin)
{
    const int viewHeight = area->viewport()->height();
    // Across: as the scroll area does it, the view's middle row held.
    const auto across = [area, box, xMargin, viewHeight](int value) {
        area->verticalScrollBar()->setValue(value);
        area->ensureVisible(box.center().x(), area->verticalScrollBar()->value() + viewHeight / 2,
                            box.width() / 2 + xMargin, 0);
    };
    if (box.height() + 2 * yMargin > viewHeight) {
        // Taller than the view with its margins: from its top (its title),
        // whichever way the focus came; once Tab has done, since a scroll
        // area centres such a control after the move.
        const int top = box.top() - std::max(0, (viewHeight - box.height()) / 2);
        QMetaObject::invokeMethod(
            area, [across, top] { across(top); }, Qt::QueuedConnection);
        return;
    }
    // Near the page's head or foot, all of it up to there: a form's heading
    // above its first field, the foot below the last stop.
    int from = box.top() - yMargin;
    int to = box.top() + box.height() + yMargin;
    if (to <= viewHeight)
        from = 0;
    if (page->height() - from <= viewHeight)
        to = page->height();
    int value = area->verticalScrollBar()->value();
    if (from < value)
        value = from;
    else if (to > value + viewHeight)
        value = to - viewHeight;
    across(value);
}

void scrollToFocus(QScrollArea *area, int xMargin, int yMargin)
{
    // In a scaled page too, where the application's focus widget stays the
    // view. Held as the QObject it stays to the end: QWidget's destructor,
    // which runs once the scroll area's own part is gone, moves the focus off
    // a control on the page, and the move must find no scroll area then.
    QObject *watched = area;
    QObject::connect(scaling_view::FocusMoves::instance(), &scaling_view::FocusMoves::moved, area,
                     [watched, xMargin, yMargin](QWidget *, QWidget *now) {
                         auto *area = qobject_cast<QScrollArea *>(watched);
                         QWidget *page = area ? area->widget() : nullptr;
                         if (!now || !page)
                             return;
                         // The whole control, not only a text's cursor (which
                         // is all that ensureWidgetVisible shows of a text box).
                         const std::optional<QRect> place = placeIn(page, now);
                         if (!place)
                             return;
                         showWhole(area, page, *place, xMargin, yMargin);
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
