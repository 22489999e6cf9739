#include "accessibility_check.h"

#include "helper/accessibility.h"

#include <QAccessibleInterface>
#include <QApplication>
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
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled())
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

QStringList unnamedControls()
{
    QStringList found;
    walkWindows([&](QAccessibleInterface *iface) {
        if (!isInteractive(iface->role()) && !takesTabFocus(iface))
            return;
        if (!iface->text(QAccessible::Name).trimmed().isEmpty())
            return;
        QObject *o = iface->object();
        found << QStringLiteral("%1 (%2, role %3)")
                     .arg(o ? o->objectName() : QStringLiteral("?"),
                          o ? QString::fromLatin1(o->metaObject()->className()) : QString(),
                          QString::number(int(iface->role())));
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
