#include "accessibility_check.h"

#include "helper/accessibility.h"
#include "views/components/record_grid_view.h"
#include "views/components/record_list_model.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QHash>
#include <QSet>
#include <QWidget>

namespace vantro_test {
namespace {
bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

template<typename Visit>
void walk(QAccessibleInterface *iface, QSet<QObject *> &seen, const Visit &visit, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 80)
        return;
    if (QObject *o = iface->object()) {
        if (seen.contains(o) && iface->role() != QAccessible::PageTab)
            return;
        seen.insert(o);
    }
    if (iface->state().invisible)
        return;
    visit(iface);
    const int n = iface->childCount();
    for (int i = 0; i < n; ++i)
        walk(iface->child(i), seen, visit, depth + 1);
}

template<typename Visit>
void walkWindows(const Visit &visit)
{
    QSet<QObject *> seen;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            walk(QAccessible::queryAccessibleInterface(top), seen, visit);
    }
}

QList<SeenEvent> &eventLog()
{
    static QList<SeenEvent> log;
    return log;
}

void recordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    eventLog().append({event->type(), iface ? iface->text(QAccessible::Name) : QString()});
}

// Without a platform bridge (offscreen) Qt drops accessibility events;
// the program hands its announcements to an observer as well.
const bool handlerInstalled = [] {
    accessibility::setObserver(recordEvent);
    return true;
}();
} // namespace

void dumpTree()
{
    walkWindows([&](QAccessibleInterface *iface) {
        QObject *o = iface->object();
        qDebug() << iface->role() << iface->text(QAccessible::Name) << (o ? o->objectName() : "")
                 << (o ? o->metaObject()->className() : "");
    });
    qDebug() << "active" << QAccessible::isActive();
}
namespace {
} // namespace

// A widget that takes the keyboard focus by Tab is a control too, whatever
// its role (cards that open a record, painted switches).
bool takesTabFocus(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    if (!o || !o->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(o);
    // One that hands the focus to another (a list item to its card) is
    // no stop itself: the other is judged.
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || w->focusProxy())
        return false;
    switch (iface->role()) {
    case QAccessible::ScrollBar:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::Document:
    case QAccessible::StaticText:
        return false;
    default:
        // Scroll areas take the focus to scroll; they hold the named controls.
        return !w->inherits("QAbstractScrollArea");
    }
}

namespace {
QString describe(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    return QStringLiteral("%1 (%2, role %3)")
        .arg(o ? o->objectName() : QStringLiteral("?"),
             o ? QString::fromLatin1(o->metaObject()->className()) : QString(),
             QString::number(int(iface->role())));
}

bool isControl(QAccessibleInterface *iface)
{
    return isInteractive(iface->role()) || takesTabFocus(iface);
}

// A list or grid that Tab stops at: it is heard by its name ("Customers
// list") before its rows or cards. A drop-down's open list is no stop of
// the page (Tab closes it); it is heard as the drop-down's.
bool isListStop(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    if (!o || !o->isWidgetType())
        return false;
    const auto *w = static_cast<QWidget *>(o);
    if (w->window()->windowType() == Qt::Popup)
        return false;
    const QAccessible::Role role = iface->role();
    return (role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree) &&
           (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy();
}

// The record a widget acts on: the row of the grid card it stands in (by the
// row's identifier, so a product's cell in a tab and in the cart are one
// record), else the nearest element named by its record. Empty for the
// screen's own controls.
QString recordOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        QWidget *viewport = p->parentWidget();
        auto *view = viewport ? qobject_cast<RecordGridView *>(viewport->parentWidget()) : nullptr;
        if (view && view->viewport() == viewport && view->cards().contains(p)) {
            const QModelIndex index = view->indexAt(p->geometry().center());
            const QString id = index.data(RecordListModelBase::IdRole).toString();
            return id.isEmpty()
                       ? QStringLiteral("row %1 of %2").arg(index.row()).arg(quintptr(view), 0, 16)
                       : id;
        }
        if (p->property("vantroAccessibleElement").isValid())
            return QStringLiteral("element %1").arg(quintptr(p), 0, 16);
    }
    return {};
}

// Shows the pointing hand: it says "click me".
bool looksClickable(QWidget *w)
{
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// Controls that take input rather than a press: their own actions serve.
bool takesInput(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTabList:
    case QAccessible::Document:
    case QAccessible::StaticText:
        return true;
    default:
        return false;
    }
}

// Any action of its own beyond taking the focus (a swipe card's "Delete").
bool offersAction(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *actions = iface->actionInterface();
    if (!actions)
        return false;
    QStringList names = actions->actionNames();
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    return !names.isEmpty();
}

bool offersPress(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *actions = iface->actionInterface();
    if (!actions)
        return false;
    const QStringList names = actions->actionNames();
    return names.contains(QAccessibleActionInterface::pressAction()) ||
           names.contains(QAccessibleActionInterface::toggleAction()) ||
           names.contains(QAccessibleActionInterface::showMenuAction());
}
} // namespace

QStringList unnamedControls()
{
    QStringList found;
    walkWindows([&](QAccessibleInterface *iface) {
        if ((isControl(iface) || isListStop(iface)) &&
            iface->text(QAccessible::Name).trimmed().isEmpty())
            found << describe(iface);
    });
    return found;
}

QStringList auditScreen()
{
    QStringList found;
    for (const QString &control : unnamedControls())
        found << QStringLiteral("nameless control: ") + control;
    // name -> record -> the control that first had it
    QHash<QString, QHash<QString, QString>> byName;
    walkWindows([&](QAccessibleInterface *iface) {
        QObject *o = iface->object();
        auto *w = o && o->isWidgetType() ? static_cast<QWidget *>(o) : nullptr;
        if (!w)
            return;
        // A card that reacts to a click presses; one that only takes the focus
        // offers at least what it does by keyboard.
        if (w->isEnabled() && looksClickable(w) && !offersPress(iface))
            found << QStringLiteral("no press action: ") + describe(iface);
        else if (w->isEnabled() && takesTabFocus(iface) && !w->focusProxy() &&
                 !takesInput(iface->role()) && !offersAction(iface))
            found << QStringLiteral("no action: ") + describe(iface);
        if (!isControl(iface))
            return;
        const QString name = iface->text(QAccessible::Name).simplified();
        const QString record = recordOf(w);
        if (name.isEmpty() || record.isEmpty())
            return;
        QHash<QString, QString> &records = byName[name.toCaseFolded()];
        if (records.contains(record))
            return;
        if (!records.isEmpty())
            found << QStringLiteral("\"%1\" acts on two records: %2 and %3")
                         .arg(name, records.constBegin().value(), describe(iface));
        records.insert(record, describe(iface));
    });
    return found;
}

bool announced(const QString &text)
{
    bool found = false;
    walkWindows([&](QAccessibleInterface *iface) {
        const auto role = iface->role();
        if ((role == QAccessible::AlertMessage || role == QAccessible::StatusBar) &&
            iface->text(QAccessible::Name).contains(text))
            found = true;
    });
    return found;
}

QList<SeenEvent> takeAccessibilityEvents()
{
    Q_UNUSED(handlerInstalled);
    QList<SeenEvent> events;
    events.swap(eventLog());
    return events;
}
} // namespace vantro_test
