#include "widget/focus_into_view.h"

#include "helper/accessibility.h"
#include "widget/focus_ring.h"
#include "widget/scaling_view.h"

#include <QApplication>
#include <QChildEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace focus_into_view {
namespace {

// Where `control` stands in the scroll area's page, when the page holds it.
std::optional<QRect> placeInArea(const QScrollArea *area, QWidget *control)
{
    QWidget *page = area->widget();
    if (!page || !control)
        return std::nullopt;
    const std::optional<QRectF> place =
        scaling_view::painted(control, QRectF(QPointF(0, 0), QSizeF(control->size())), page);
    if (!place)
        return std::nullopt;
    return place->toAlignedRect();
}

// Scrolls `area` to show the focused `control` with its margins. A control
// already shown with them stays where it is (a click on it must land there).
void showWhole(QScrollArea *area, QWidget *control, int xMargin, int yMargin)
{
    const std::optional<QRect> place = placeInArea(area, control);
    if (!place)
        return;
    const QRect box = *place;
    const int viewHeight = area->viewport()->height();
    // Across: as the scroll area does it, the view's middle row held.
    const auto scrollTo = [area, xMargin, viewHeight](int value, const QRect &shown) {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(value);
        area->ensureVisible(shown.center().x(), bar->value() + viewHeight / 2,
                            shown.width() / 2 + xMargin, 0);
    };
    // A click leaves what it pressed under the pointer unless it is cut.
    const bool clicked = scaling_view::FocusMoves::instance()->reason() == Qt::MouseFocusReason;
    if (box.height() + 2 * yMargin > viewHeight) {
        // Taller than the view with its margins: from its top (its title),
        // whichever way the keyboard came; once Tab has done, since a scroll
        // area centres such a control after the move, and only if the focus
        // is still there (Tab pressed again meanwhile goes on).
        if (clicked)
            return;
        const QPointer<QWidget> focused = control;
        QMetaObject::invokeMethod(
            area,
            [area, focused, viewHeight, scrollTo] {
                if (!focused || scaling_view::focusedControl() != focused)
                    return;
                if (const std::optional<QRect> now = placeInArea(area, focused))
                    scrollTo(now->top() - std::max(0, (viewHeight - now->height()) / 2), *now);
            },
            Qt::QueuedConnection);
        return;
    }
    const int value = area->verticalScrollBar()->value();
    if (clicked) {
        // Shown whole, it stays under the pointer; cut, it is scrolled in.
        const QRect view(-area->widget()->x(), value, area->viewport()->width(), viewHeight);
        if (view.contains(box))
            return;
    }
    int from = box.top() - yMargin;
    int to = box.top() + box.height() + yMargin;
    if (from >= value && to <= value + viewHeight) {
        scrollTo(value, box);
        return;
    }
    // Near the page's head or foot, all of it up to there: a form's heading
    // above its first field, the foot below the last stop.
    if (!clicked && to <= viewHeight)
        from = 0;
    if (!clicked && area->widget()->height() - from <= viewHeight)
        to = area->widget()->height();
    scrollTo(from < value ? from : to - viewHeight, box);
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
                         // The whole control, not only a text's cursor (which
                         // is all that ensureWidgetVisible shows of a text box).
                         if (area)
                             showWhole(area, now, xMargin, yMargin);
                     });
}

// Marks an area that is read rather than worked.
constexpr const char *kReadProperty = "vantroReadingPane";

// Whether Tab stops at a control that the area shows.
bool holdsStop(const QAbstractScrollArea *area)
{
    const auto *pages = qobject_cast<const QScrollArea *>(area);
    const QWidget *page = pages && pages->widget() ? pages->widget() : area->viewport();
    const QList<QWidget *> held = page->findChildren<QWidget *>();
    return std::any_of(held.cbegin(), held.cend(),
                       [page](const QWidget *w) { return scaling_view::isStop(w, page); });
}

// The one rule for the scroll areas of the pages: an area is a stop of its
// own while there is something to scroll (the arrow and page keys scroll
// it), unless the stops it shows bring all of it into view (a page of
// controls: a form, a row of tiles), and then takes no stop, nor a click (a
// click on its ground would take the focus from a field). A page with
// nothing to scroll takes no focus either (a click on a row of counts
// leaves the focus where it was). An area that is read (a sheet, a report)
// has parts no stop of its shows: it is a stop while it scrolls, and with
// nothing to scroll takes a click only. Out of the Tab chain by policy
// only: the area keeps its place in the chain (Tab orders set round it
// hold).
void decideStop(QAbstractScrollArea *area)
{
    const QScrollBar *down = area->verticalScrollBar();
    const QScrollBar *across = area->horizontalScrollBar();
    const bool scrolls = down->maximum() > down->minimum() || across->maximum() > across->minimum();
    Qt::FocusPolicy policy = Qt::NoFocus;
    if (area->property(kReadProperty).toBool())
        policy = scrolls ? Qt::StrongFocus : Qt::ClickFocus;
    else if (scrolls && !holdsStop(area))
        policy = Qt::StrongFocus;
    if (area->focusPolicy() != policy)
        area->setFocusPolicy(policy);
}

// Decides anew for one area once what it shows has changed: a control
// added, removed, shown, hidden, enabled or disabled anywhere in it may have
// become a stop or stopped being one. Every widget in the area is watched
// (a change deep in a row of cards tells only that card); the decision waits
// for the events queued with the change, so a page built at once is decided
// once.
class StopWatch : public QObject
{
public:
    explicit StopWatch(QAbstractScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
        watch(area->viewport());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
                watch(static_cast<QWidget *>(child));
            decideSoon();
            break;
        case QEvent::ChildRemoved:
            decideSoon();
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::EnabledChange:
            // A widget that takes no focus and holds none changes nothing
            // (a ring shown round a card, a label).
            if (auto *w = static_cast<QWidget *>(watched);
                w->focusPolicy() != Qt::NoFocus || w->findChild<QWidget *>())
                decideSoon();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watch(QWidget *root)
    {
        root->installEventFilter(this);
        const QList<QWidget *> held = root->findChildren<QWidget *>();
        for (QWidget *w : held)
            w->installEventFilter(this);
    }

    void decideSoon()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                decideStop(m_area);
            },
            Qt::QueuedConnection);
    }

    QAbstractScrollArea *m_area;
    bool m_pending = false;
};

void govern(QAbstractScrollArea *area, const QString &name, bool read, int xMargin, int yMargin)
{
    area->setProperty(kReadProperty, read);
    if (!name.isEmpty())
        area->setAccessibleName(name);
    focus_ring::attach(area, area, 0);
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        QObject::connect(bar, &QScrollBar::rangeChanged, area, [area] { decideStop(area); });
    decideStop(area);
    new StopWatch(area);
    if (auto *pages = qobject_cast<QScrollArea *>(area))
        scrollToFocus(pages, xMargin, yMargin);
}

} // namespace

void follow(QScrollArea *area, int xMargin, int yMargin)
{
    govern(area, QString(), false, xMargin, yMargin);
}

void readingPane(QAbstractScrollArea *area, const QString &name)
{
    govern(area, name, true, 50, 50);
}

void readingPanel(QWidget *panel, const QString &name, int radius)
{
    panel->setFocusPolicy(Qt::TabFocus);
    accessibility::setElement(panel, QAccessible::Document, name);
    focus_ring::attach(panel, panel, radius);
}

} // namespace focus_into_view
