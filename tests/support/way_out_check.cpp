#include "way_out_check.h"

#include "paint_record.h"

#include "app/page_stack.h"
#include "app/route.h"
#include "views/components/sidebar_menu.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>

#include <algorithm>

namespace vantro_test {
namespace {

qint64 area(const QRect &r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

bool shown(const QWidget *w, const QWidget *root)
{
    return w->isVisible() && w->window() == root->window() && !visibleRectIn(w, root).isEmpty();
}

// Shown, with at least half of it in view of the root.
bool inView(const QWidget *w, const QWidget *root)
{
    return shown(w, root) && 2 * area(visibleRectIn(w, root)) >= area(w->rect());
}

bool inScrollArea(const QWidget *w)
{
    for (const QWidget *up = w->parentWidget(); up && up->parentWidget(); up = up->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up)
            return true;
    }
    return false;
}

// Something the button drew where it can be seen: its icon or its caption.
bool drewItself(const QWidget *button, const QWidget *root, const PaintRecord &record)
{
    const QRectF seen = visibleRectIn(button, root);
    for (const PaintedImage &image : record.images) {
        if (image.widget == button && image.opacity > 0 && image.target.intersects(seen))
            return true;
    }
    for (const PaintedText &text : record.texts) {
        if (text.widget == button && !text.text.trimmed().isEmpty() && text.box.intersects(seen))
            return true;
    }
    return false;
}

// Why the button does not lead out; empty when it does.
QString fault(const QAbstractButton *button, const QWidget *root, const PaintRecord &record)
{
    if (!button->isVisible())
        return QStringLiteral("hidden");
    if (!button->isEnabled())
        return QStringLiteral("disabled");
    // Scrolled away is still there: scrolling back shows it.
    if (!inView(button, root))
        return inScrollArea(button) ? QString() : QStringLiteral("out of view");
    if (!drewItself(button, root, record))
        return QStringLiteral("draws nothing");
    return {};
}

// True when `holder` has one of the named buttons that leads out; otherwise
// `why` lists each named button with its fault.
bool offersButton(const QWidget *holder, const QStringList &names, QWidget *root,
                  const PaintRecord &record, QStringList &why)
{
    const auto buttons = holder->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons) {
        if (button->window() != root->window() || !names.contains(button->accessibleName()))
            continue;
        const QString wrong = fault(button, root, record);
        if (wrong.isEmpty())
            return true;
        why << describeWidget(button, root) + QLatin1Char(' ') + wrong;
    }
    return false;
}

bool sideBarInView(QWidget *root)
{
    const auto bars = root->findChildren<SideBarMenu *>();
    return std::any_of(bars.cbegin(), bars.cend(),
                       [root](const SideBarMenu *bar) { return inView(bar, root); });
}

QString finding(QWidget *screen, QWidget *root, const QString &wanted, const QStringList &why)
{
    QString line = describeWidget(screen, root) + QStringLiteral(": no way out (%1)").arg(wanted);
    if (!why.isEmpty())
        line += QStringLiteral("; ") + why.join(QStringLiteral(", "));
    return line;
}

void checkContentScreens(QWidget *root, const PaintRecord &record, QStringList &found)
{
    const bool sideBar = sideBarInView(root);
    const auto scopes = root->findChildren<RouteScope *>();
    for (RouteScope *scope : scopes) {
        if (sideBar || !shown(scope, root))
            continue;
        QStringList why;
        if (!offersButton(scope, {QStringLiteral("Back"), QStringLiteral("Menu")}, root, record,
                          why))
            found << finding(scope->screen(), root,
                             QStringLiteral("no Back or Menu button in view, no side bar"), why);
    }
}

void checkPages(QWidget *root, const PaintRecord &record, QStringList &found)
{
    QList<PageStack *> stacks = root->findChildren<PageStack *>();
    if (auto *own = qobject_cast<PageStack *>(root))
        stacks.prepend(own);
    for (PageStack *stack : std::as_const(stacks)) {
        QWidget *page = stack->top();
        if (stack->depth() < 2 || !page || !shown(page, root))
            continue;
        QStringList why;
        if (!offersButton(page, {QStringLiteral("Back")}, root, record, why))
            found << finding(page, root, QStringLiteral("no Back button in view"), why);
    }
}

} // namespace

QStringList wayOutFindings(QWidget *root, const PaintRecord &record)
{
    QStringList found;
    checkContentScreens(root, record, found);
    checkPages(root, record, found);
    return found;
}

} // namespace vantro_test
