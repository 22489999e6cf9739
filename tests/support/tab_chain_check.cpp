#include "tab_chain_check.h"

#include "edge_check.h"
#include "held_view.h"
#include "paint_record.h"

#include "widget/scaling_view.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>

#include <QWidget>
#include <algorithm>

namespace vantro_test {
namespace {

// More presses than any screen has stops: a chain that does not come round
// (a table that walks its cells on Tab) ends here.
constexpr int kMostPresses = 600;

// Whether `w` is shown by `window`: in it, or in a page of one of its scenes.
bool shownBy(const QWidget *w, QWidget *window)
{
    const QWidget *top = w->window();
    return top == window || scenePages(window).contains(const_cast<QWidget *>(top));
}

// Presses Tab as the keyboard does: on the window's focus widget, which is
// the view of a scaled page (the view hands it to its scene's control).
void pressTab(QWidget *window)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(target, &release);
    // The focus settles, and what scrolls into view lays itself out anew.
    for (int i = 0; i < 2; ++i)
        QCoreApplication::processEvents();
}

// What is wrong with a stop: its centre outside its window, or another
// widget shown there.
QString stopFinding(QWidget *w)
{
    QWidget *top = w->window();
    const QPoint centre = w->mapTo(top, w->rect().center());
    if (!top->rect().contains(centre))
        return describeWidget(w, top, centre) +
               QStringLiteral(": Tab stop outside its window (centre %1,%2 in %3x%4)")
                   .arg(centre.x())
                   .arg(centre.y())
                   .arg(top->width())
                   .arg(top->height());
    QWidget *hit = top->childAt(centre);
    if (hit == w || w->isAncestorOf(hit))
        return {};
    return describeWidget(w, top, centre) + QStringLiteral(": Tab stop under %1 at %2,%3")
                                                .arg(describeWidget(hit ? hit : top, top, centre))
                                                .arg(centre.x())
                                                .arg(centre.y());
}

// The scroll area a stop is, or whose viewport it is; none for an input
// (a text box scrolls what it edits) and for a scaled scene's view.
QAbstractScrollArea *scrollAreaOf(QWidget *w)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(w);
    if (!area && w->parentWidget()) {
        area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        if (area && area->viewport() != w)
            area = nullptr;
    }
    if (!area || qobject_cast<QGraphicsView *>(area))
        return nullptr;
    if (auto *edit = qobject_cast<QPlainTextEdit *>(area); edit && !edit->isReadOnly())
        return nullptr;
    if (auto *edit = qobject_cast<QTextEdit *>(area); edit && !edit->isReadOnly())
        return nullptr;
    return area;
}

// What is wrong with what a stop says and does: no name for a screen
// reader to say, or a scroll area that is no action (nothing to scroll, no
// row to move to): a stop where the keyboard does nothing.
QString emptyStopFinding(QWidget *w)
{
    QStringList faults;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
        faults << QStringLiteral("nameless Tab stop");
    if (QAbstractScrollArea *area = scrollAreaOf(w)) {
        bool acts = false;
        if (auto *view = qobject_cast<QAbstractItemView *>(area))
            acts = view->model() && view->model()->rowCount(view->rootIndex()) > 0;
        for (const QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            acts = acts || bar->maximum() > bar->minimum();
        if (!acts)
            faults << QStringLiteral("empty Tab stop (a scroll area with nothing to scroll)");
    }
    if (faults.isEmpty())
        return {};
    return describeWidget(w, w->window()) + QStringLiteral(": ") +
           faults.join(QStringLiteral("; "));
}

// Whether the stop shows that it has the focus: the place where it stands
// must change, by 3:1 along its outline (see focusLook). The kinds the focus
// check looks at (buttons, fields, lists) are left to it; here the others:
// cards, scroll areas, controls painted by hand.
QString markFinding(QWidget *w)
{
    if (focusCheckedKind(w))
        return {};
    const FocusLook look = focusLook(w);
    if (!look.judged)
        return {};
    if (!look.changed)
        return describeWidget(w, w->window()) + QStringLiteral(": focus paints nothing");
    if (look.contrast < 3)
        return describeWidget(w, w->window()) +
               QStringLiteral(": focus mark contrast %1 < 3").arg(look.contrast, 0, 'f', 2);
    return {};
}

// Everything the walk finds at one stop of root: the stop hidden, else
// nameless, empty, or showing no focus.
QStringList stopFindings(QWidget *w)
{
    if (const QString hidden = stopFinding(w); !hidden.isEmpty())
        return {hidden};
    // A scaled scene's view hands the keys on to the page it shows.
    if (qobject_cast<QGraphicsView *>(w))
        return {};
    QStringList found;
    for (const QString &line : {emptyStopFinding(w), markFinding(w)}) {
        if (!line.isEmpty())
            found << line;
    }
    return found;
}

// Whether `root` shows a control, other than `but`, that takes Tab.
bool hasStops(QWidget *root, const QWidget *but = nullptr)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    return std::any_of(widgets.cbegin(), widgets.cend(), [root, but](const QWidget *w) {
        return w != but && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
               w->window() == root->window();
    });
}

// The bands of a scrolling page (a scroll area that takes no stop and scrolls
// to what takes the focus) that the walk has shown, in the page's own
// coordinates: what lies outside all of them no keyboard user ever sees.
class ShownBands
{
public:
    explicit ShownBands(QWidget *window)
        : m_window(window)
    {
    }

    // Notes what every page of the window shows now, with the focus at `at`.
    void note(const QWidget *at)
    {
        QList<QWidget *> tops = scenePages(m_window);
        tops.prepend(m_window);
        for (QWidget *top : tops) {
            for (QScrollArea *area : top->findChildren<QScrollArea *>()) {
                QWidget *page = area->widget();
                if (!page || area->window() != top || !area->isVisible() ||
                    (area->focusPolicy() & Qt::TabFocus))
                    continue;
                const QRect shown = visibleRectIn(area->viewport(), top);
                if (shown.isEmpty())
                    continue;
                const int inView = shown.top() - area->viewport()->mapTo(top, QPoint(0, 0)).y();
                const int y = page->mapFrom(area->viewport(), QPoint(0, inView)).y();
                auto known = std::find_if(m_pages.begin(), m_pages.end(),
                                          [area](const Page &p) { return p.area == area; });
                if (known == m_pages.end())
                    known = m_pages.insert(m_pages.end(), Page{area, {}, false});
                known->bands.append({y, y + shown.height()});
                known->reached = known->reached || (at && page->isAncestorOf(at));
            }
        }
    }

    // A control or picture of a page that no stop brought into view whole
    // (or, if taller than the view, that the views shown do not cover). A
    // page the walk never entered (a drawer over it keeps Tab) is not judged.
    QStringList findings() const
    {
        QStringList found;
        for (const Page &shown : m_pages) {
            QScrollArea *area = shown.area;
            if (!area || !area->widget() || !shown.reached ||
                area->verticalScrollBar()->maximum() <= area->verticalScrollBar()->minimum())
                continue;
            QList<QPair<int, int>> bands = shown.bands;
            std::sort(bands.begin(), bands.end());
            QWidget *page = area->widget();
            for (QWidget *w : page->findChildren<QWidget *>()) {
                // A list that scrolls itself is judged whole.
                if (!w->isVisible() || w->size().isEmpty() || inInnerList(w, page) ||
                    (!qobject_cast<QAbstractScrollArea *>(w) && hasShownChild(w)))
                    continue;
                const int top = w->mapTo(page, QPoint(0, 0)).y();
                const int bottom = top + w->height();
                if (covered(bands, top, bottom))
                    continue;
                found << describeWidget(w, w->window()) +
                             QStringLiteral(": no Tab stop shows it (rows %1-%2 of the page %3)")
                                 .arg(top)
                                 .arg(bottom)
                                 .arg(describeWidget(area, area->window()));
                break; // one finding a page
            }
        }
        return found;
    }

private:
    static bool inInnerList(const QWidget *w, const QWidget *page)
    {
        for (const QWidget *up = w->parentWidget(); up && up != page; up = up->parentWidget()) {
            if (qobject_cast<const QAbstractScrollArea *>(up))
                return true;
        }
        return false;
    }

    static bool hasShownChild(const QWidget *w)
    {
        const QList<QWidget *> children = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        return std::any_of(children.cbegin(), children.cend(),
                           [](const QWidget *c) { return c->isVisible() && !c->size().isEmpty(); });
    }

    // Whether [top, bottom) lies within one band (a part shown whole once),
    // or within bands that meet (a part taller than the view).
    static bool covered(const QList<QPair<int, int>> &sorted, int top, int bottom)
    {
        int reached = top;
        for (const auto &[from, to] : sorted) {
            if (from > reached)
                break;
            reached = std::max(reached, to);
            if (reached >= bottom)
                return true;
        }
        return false;
    }

    struct Page
    {
        QPointer<QScrollArea> area;
        QList<QPair<int, int>> bands;
        bool reached;
    };
    QWidget *m_window;
    QList<Page> m_pages;
};

// Presses Tab from the focus (`start`) until the chain comes round, judging
// every stop in root. A stop where Tab goes nowhere while other stops wait,
// and a chain that never comes back, are findings.
QStringList walkChain(QWidget *root, QWidget *window, QSet<QWidget *> &judged, QWidget *start,
                      bool judgeStart, ShownBands &bands)
{
    QStringList found;
    QWidget *origin = nullptr;
    int press = 0;
    for (; press < kMostPresses; ++press) {
        QWidget *from = scaling_view::focusedControl();
        pressTab(window);
        QWidget *at = scaling_view::focusedControl();
        bands.note(at);
        if (!at || !shownBy(at, window))
            return found;
        if (at == from) {
            // Tab went nowhere though other stops wait: the keyboard is held
            // there (a text box that types the Tab, a table's cells, the
            // last stop of a page that does not come round).
            if (hasStops(window, at))
                found << describeWidget(at, at->window()) + QStringLiteral(": keeps Tab");
            return found;
        }
        // Came round: to where it started, or to its first stop (a part that
        // keeps Tab to itself, a drawer or a form page over the shell, is
        // walked alone).
        if (at == start && judgeStart)
            found += stopFindings(at);
        if (at == origin || at == start || judged.contains(at))
            return found;
        if (!origin)
            origin = at;
        judged.insert(at);
        if (root != window && !root->isAncestorOf(at))
            continue;
        found += stopFindings(at);
    }
    found << describeWidget(origin ? origin : window, window) +
                 QStringLiteral(": Tab chain does not come round in %1 presses").arg(press);
    return found;
}

} // namespace

QStringList tabChainFindings(QWidget *root)
{
    QWidget *window = root->window();
    if (!window->isActiveWindow() || window->graphicsProxyWidget())
        return {};
    // The walk hands the focus, the keyboard mode (a Tab key draws focus
    // frames) and every scroll bar back as it found them.
    const HeldView held(window);

    // From the focus round to it again (from the window's first stop when
    // nothing has it): a drawer that keeps Tab to itself is walked alone.
    QStringList found;
    QSet<QWidget *> judged;
    QWidget *start = scaling_view::focusedControl();
    bool judgeStart = false;
    if (start && shownBy(start, window)) {
        judged.insert(start);
        // Judged as a stop where Tab would stop there too (a screen may
        // hold the focus itself to take the keys, showing no stop): once Tab
        // comes round to it, which scrolls it into view (a picture of the
        // page's foot scrolled it away meanwhile).
        judgeStart =
            (root == window || root->isAncestorOf(start)) && (start->focusPolicy() & Qt::TabFocus);
    }
    ShownBands bands(window);
    bands.note(start);
    found += walkChain(root, window, judged, start, judgeStart, bands);
    found += bands.findings();
    // A walk that reached no stop judged nothing (an open drop-down list
    // takes the keys meanwhile).
    if (judged.isEmpty() && !QApplication::activePopupWidget() && hasStops(root))
        found << describeWidget(root, root) +
                     QStringLiteral(": Tab chain not walked (Tab reached no stop)");
    return found;
}

} // namespace vantro_test
