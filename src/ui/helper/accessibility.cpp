#include "helper/accessibility.h"

#include "widget/scaling_view.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>

namespace accessibility {
namespace {
constexpr const char *kRoleProperty = "vantroAccessibleRole";
constexpr const char *kAutoProperty = "vantroAccessibleAuto";
constexpr const char *kCardViewProperty = "vantroCardView";
constexpr const char *kElementProperty = "vantroAccessibleElement";
constexpr const char *kBindingProperty = "vantroCardBinding";

// Holds the press action of an element; a child of the widget it acts for.
class PressHandler : public QObject
{
public:
    PressHandler(QWidget *widget, std::function<void()> press)
        : QObject(widget)
        , m_press(std::move(press))
    {
        setObjectName(QStringLiteral("vantroPressHandler"));
    }
    void press() const
    {
        if (m_press)
            m_press();
    }
    void setPress(std::function<void()> press) { m_press = std::move(press); }

private:
    std::function<void()> m_press;
};

// A caption without its shortcut marks: "&Delete" is "Delete", "&&" an ampersand.
QString plainText(QString text)
{
    text.replace(QStringLiteral("&&"), QString(QChar(1)));
    text.remove(QLatin1Char('&'));
    text.replace(QString(QChar(1)), QStringLiteral("&"));
    return text;
}

PressHandler *pressHandler(const QWidget *w)
{
    return w->findChild<PressHandler *>(QStringLiteral("vantroPressHandler"),
                                        Qt::FindDirectChildrenOnly);
}

// A widget that announce() marked: its role, and its accessible name as the name.
class AnnouncedWidget : public QAccessibleWidget
{
public:
    AnnouncedWidget(QWidget *w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {
    }
};

// A group or card of one record, with the press action when it has one.
class ElementWidget : public QAccessibleWidget
{
public:
    ElementWidget(QWidget *w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {
    }

    // The press action when the element has one, then its own actions by
    // their text (a swipe card's "Delete").
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        for (const QAction *action : widget()->actions()) {
            if (action->isEnabled() && !action->text().isEmpty())
                names.prepend(plainText(action->text()));
        }
        if (pressHandler(widget()))
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction()) {
            if (const PressHandler *handler = pressHandler(widget()))
                handler->press();
            return;
        }
        for (QAction *action : widget()->actions()) {
            if (action->isEnabled() && plainText(action->text()) == name) {
                action->trigger();
                return;
            }
        }
        QAccessibleWidget::doAction(name);
    }
};

// A drop-down named by its purpose (its label), its choice as the value. Qt's
// own interface names a drop-down by its current text on Linux, so a gender
// picker would be heard as "Female" and nothing else.
class DropDownAccessible : public QAccessibleWidget
{
public:
    explicit DropDownAccessible(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *box = static_cast<const QComboBox *>(widget());
        switch (t) {
        case QAccessible::Name: {
            const QString purpose = purposeOf(box);
            return purpose.isEmpty() ? box->currentText() : purpose;
        }
        case QAccessible::Value:
            return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            static_cast<QComboBox *>(widget())->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A widget whose accessible children are widgets it lists itself rather than
// its own child widgets.
class ListedChildrenAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(listed().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> widgets = listed();
        if (index < 0 || index >= widgets.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(widgets.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(listed().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

protected:
    virtual QList<QWidget *> listed() const = 0;
};

// A scaled page (the window's scale layer, the form block) draws its page in
// a graphics scene, where it has no parent widget: a screen reader walking
// down from the window would stop at the view. The view's children are the
// page and the dialogs over it.
class ScaledPageAccessible : public ListedChildrenAccessible
{
public:
    explicit ScaledPageAccessible(scaling_view::ScaledPage *page)
        : ListedChildrenAccessible(page, QAccessible::Grouping)
    {
    }

private:
    QList<QWidget *> listed() const override
    {
        return static_cast<scaling_view::ScaledPage *>(widget())->windows();
    }
};

// A card grid: the cards its viewport shows, top to bottom and left to right,
// instead of the model's cells (the cards are what the user reads and presses).
class CardViewAccessible : public ListedChildrenAccessible
{
public:
    explicit CardViewAccessible(QAbstractScrollArea *view)
        : ListedChildrenAccessible(view, QAccessible::List)
    {
    }

private:
    QList<QWidget *> listed() const override
    {
        const auto *view = static_cast<QAbstractScrollArea *>(widget());
        QList<QWidget *> shown;
        for (QWidget *card :
             view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (card->isVisible())
                shown << card;
        }
        std::sort(shown.begin(), shown.end(), [](const QWidget *a, const QWidget *b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        return shown;
    }
};

bool inScene(const QWidget *w)
{
    return w->window()->graphicsProxyWidget() != nullptr;
}

bool isScalingView(const QObject *o)
{
    return qobject_cast<const scaling_view::ScaledPage *>(o) != nullptr;
}

// The view that draws `o` when it is a window of a scaled page's scene (the
// page, a dialog over it), else none.
const QWidget *viewDrawing(const QObject *o)
{
    return o && o->isWidgetType()
               ? scaling_view::ScaledPage::drawing(static_cast<const QWidget *>(o))
               : nullptr;
}

// The application: its windows, but not those of a scaling scene (the
// scaled page, a dialog over it), which Qt lists beside the real window:
// a screen reader found every control twice, once under a nameless window.
class OneWindowApplication : public QAccessibleApplication
{
public:
    int childCount() const override { return int(windows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> shown = windows();
        return index >= 0 && index < shown.size() ? shown.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(windows().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> windows() const
    {
        QList<QAccessibleInterface *> list;
        for (int i = 0; i < QAccessibleApplication::childCount(); ++i) {
            QAccessibleInterface *window = QAccessibleApplication::child(i);
            if (window && !viewDrawing(window->object()))
                list << window;
        }
        return list;
    }
};

// Every widget's interface: Qt's (or our own) in all but its rectangle. In a
// page drawn by a scaling view Qt reports a widget at its laid-out size (a
// button of 375x90 painted 468x111): a screen reader's highlight and a click
// on the reported place would miss. This one reports the painted rectangle.
// A widget may be moved into a scene after its interface was made (a page
// built, then shown in the scaled layer; the window narrowed), so every
// widget has one and it looks where the widget is when asked. The inner
// interface stays in Qt's cache under an id of its own and goes with this one.
class ScaledAccessible : public QAccessibleInterface
{
public:
    explicit ScaledAccessible(QAccessibleInterface *inner)
        : m_inner(inner)
        , m_innerId(QAccessible::uniqueId(inner))
    {
    }
    ~ScaledAccessible() override
    {
        if (live())
            QAccessible::deleteAccessibleInterface(m_innerId);
    }

    bool isValid() const override { return live() && m_inner->isValid(); }
    QObject *object() const override { return live() ? m_inner->object() : nullptr; }
    QWindow *window() const override { return live() ? m_inner->window() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return live() ? m_inner->relations(match)
                      : QList<QPair<QAccessibleInterface *, QAccessible::Relation>>();
    }
    // The control focused inside a scaling view, not the view: the window's
    // focus stays on the view while a control of its scene has the keys.
    QAccessibleInterface *focusChild() const override
    {
        QAccessibleInterface *child = live() ? m_inner->focusChild() : nullptr;
        if (child && isScalingView(child->object()) &&
            scaling_view::focusedControl() != child->object())
            return QAccessible::queryAccessibleInterface(scaling_view::focusedControl());
        return child;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return live() ? m_inner->childAt(x, y) : nullptr;
    }
    // A page or dialog of a scene hangs under the view that draws it, not
    // under the application as the window of its own it is for Qt.
    QAccessibleInterface *parent() const override
    {
        if (!live())
            return nullptr;
        if (const QWidget *view = viewDrawing(m_inner->object()))
            return QAccessible::queryAccessibleInterface(const_cast<QWidget *>(view));
        return m_inner->parent();
    }
    QAccessibleInterface *child(int index) const override
    {
        return live() ? m_inner->child(index) : nullptr;
    }
    int childCount() const override { return live() ? m_inner->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return live() ? m_inner->indexOfChild(child) : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return live() ? m_inner->text(t) : QString();
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (live())
            m_inner->setText(t, text);
    }
    QAccessible::Role role() const override
    {
        return live() ? m_inner->role() : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        if (!live())
            return {};
        QAccessible::State state = m_inner->state();
        // The focused state is the control's, not the view's round it; with
        // no control of its scene focused, the nameless view holds the keys
        // for the window and is no stop to be heard.
        if (state.focused && isScalingView(m_inner->object()) &&
            (scaling_view::focusedControl() != m_inner->object() ||
             m_inner->text(QAccessible::Name).isEmpty()))
            state.focused = false;
        return state;
    }
    QColor foregroundColor() const override
    {
        return live() ? m_inner->foregroundColor() : QColor();
    }
    QColor backgroundColor() const override
    {
        return live() ? m_inner->backgroundColor() : QColor();
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return live() ? m_inner->interface_cast(type) : nullptr;
    }
    void virtual_hook(int id, void *data) override
    {
        if (live())
            m_inner->virtual_hook(id, data);
    }

    // Qt's rectangle in the widget's own place, painted where the views draw it.
    QRect rect() const override
    {
        if (!live())
            return {};
        const QRect laidOut = m_inner->rect();
        const auto *w = qobject_cast<const QWidget *>(m_inner->object());
        if (!w || laidOut.isNull() || !inScene(w))
            return laidOut;
        // Qt placed its rectangle at the widget's origin rounded to a whole
        // pixel: taken off the same rounded origin, a rectangle of the whole
        // widget is its own to the pixel. Taken off the exact one, half a
        // pixel of rounding was drawn scaled too, and a card flush with the
        // bottom of its list was told a pixel past it.
        const QPointF origin(w->mapToGlobal(QPoint(0, 0)));
        const QRectF own(QPointF(laidOut.topLeft()) - origin, QSizeF(laidOut.size()));
        return scaling_view::painted(w, own).value_or(QRectF(laidOut)).toAlignedRect();
    }

private:
    // The inner interface is Qt's to delete when its widget goes.
    bool live() const { return QAccessible::accessibleInterface(m_innerId) == m_inner; }

    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
};

// The widget whose interface is being made inside a ScaledAccessible: asked
// for again, it gets the interface it would get outside a scene.
QObject *&unwrapped()
{
    static QObject *object = nullptr;
    return object;
}

QAccessibleInterface *ownInterface(QWidget *w);

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (object && object == qApp)
        return new OneWindowApplication;
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (object == unwrapped())
        return ownInterface(w);
    // The interface the widget would get (ours or Qt's), asked for anew.
    QObject *const outer = unwrapped();
    unwrapped() = object;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    unwrapped() = outer;
    return inner ? new ScaledAccessible(inner) : nullptr;
}

QAccessibleInterface *ownInterface(QWidget *w)
{
    const QVariant role = w->property(kRoleProperty);
    if (role.isValid())
        return new AnnouncedWidget(w, QAccessible::Role(role.toInt()));
    if (const QVariant element = w->property(kElementProperty); element.isValid())
        return new ElementWidget(w, QAccessible::Role(element.toInt()));
    if (auto *box = qobject_cast<QComboBox *>(w); box && !box->isEditable())
        return new DropDownAccessible(box);
    if (auto *page = qobject_cast<scaling_view::ScaledPage *>(w))
        return new ScaledPageAccessible(page);
    if (auto *view = qobject_cast<QAbstractScrollArea *>(w);
        view && view->property(kCardViewProperty).toBool())
        return new CardViewAccessible(view);
    return nullptr;
}

Observer &observer()
{
    static Observer o;
    return o;
}

void send(QAccessibleEvent *event)
{
    QAccessible::updateAccessibility(event);
    if (observer())
        observer()(event);
}

void sendAnnouncement(QWidget *w)
{
    if (!w->isVisible())
        return;
    const auto role = QAccessible::Role(w->property(kRoleProperty).toInt());
    QAccessibleEvent shown(w, QAccessible::ObjectShow);
    send(&shown);
    QAccessibleEvent said(w, role == QAccessible::AlertMessage ? QAccessible::Alert
                                                               : QAccessible::NameChanged);
    send(&said);
}

bool takesInput(const QDialog *dialog)
{
    return !dialog->findChildren<QLineEdit *>().isEmpty() ||
           !dialog->findChildren<QTextEdit *>().isEmpty() ||
           !dialog->findChildren<QPlainTextEdit *>().isEmpty() ||
           !dialog->findChildren<QAbstractSpinBox *>().isEmpty() ||
           !dialog->findChildren<QComboBox *>().isEmpty();
}

// The words a dialog shows: its title, then its labels in reading order.
QString dialogText(const QDialog *dialog)
{
    QStringList parts;
    if (!dialog->windowTitle().isEmpty())
        parts << dialog->windowTitle();
    if (!dialog->accessibleName().isEmpty() && !dialog->property(kAutoProperty).toBool())
        return dialog->accessibleName();
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(dialog))
            continue;
        const QString text = label->textFormat() == Qt::PlainText
                                 ? label->text()
                                 : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        const QString trimmed = text.simplified();
        if (!trimmed.isEmpty() && !parts.contains(trimmed))
            parts << trimmed;
    }
    return parts.join(QStringLiteral(". "));
}

// Announces every dialog as it shows: a dialog that only speaks (a question,
// a progress dialog, a message) becomes an alert or status element with its
// words as its name; a form dialog keeps its role and is named by its title.
class DialogWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (auto *dialog = qobject_cast<QDialog *>(watched))
                onDialogShown(dialog);
            break;
        case QEvent::FocusIn:
            if (isScalingView(watched))
                tellFocusInScene(static_cast<QWidget *>(watched));
            break;
        case QEvent::Polish:
        case QEvent::ToolTipChange:
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                nameByToolTip(button);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A scaling view that takes the window's focus (the window active again
    // after a dialog) is told focused by Qt, while a control of its scene
    // has the keys: that control is told focused once the view's turn is over.
    static void tellFocusInScene(QWidget *view)
    {
        QMetaObject::invokeMethod(
            view,
            [view] {
                QWidget *control = scaling_view::focusedControl();
                if (QApplication::focusWidget() != view || !control || control == view)
                    return;
                QAccessibleEvent focus(control, QAccessible::Focus);
                send(&focus);
            },
            Qt::QueuedConnection);
    }

    // An icon-only button is named by what it does, as its tool tip says.
    static void nameByToolTip(QAbstractButton *button)
    {
        const bool ours = button->property(kAutoProperty).toBool();
        if (!button->text().isEmpty() || (!ours && !button->accessibleName().isEmpty()))
            return;
        if (button->toolTip().isEmpty())
            return;
        button->setProperty(kAutoProperty, true);
        button->setAccessibleName(button->toolTip());
    }

    void onDialogShown(QDialog *dialog)
    {
        if (dialog->property(kRoleProperty).isValid() &&
            !dialog->property(kAutoProperty).toBool()) {
            sendAnnouncement(dialog);
            return;
        }
        const QString text = dialogText(dialog);
        if (takesInput(dialog)) {
            if (dialog->accessibleName().isEmpty())
                dialog->setAccessibleName(text);
            QAccessibleEvent shown(dialog, QAccessible::DialogStart);
            send(&shown);
            return;
        }
        const bool busy = !dialog->findChildren<QProgressBar *>().isEmpty();
        dialog->setProperty(kAutoProperty, true);
        announce(dialog, text, busy ? Kind::Status : Kind::Alert);
    }
};
} // namespace

void install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(factory);
    qApp->installEventFilter(new DialogWatcher(qApp));
}

void announce(QWidget *widget, const QString &text, Kind kind)
{
    install();
    const QAccessible::Role role =
        kind == Kind::Alert ? QAccessible::AlertMessage : QAccessible::StatusBar;
    const bool hadRole = widget->property(kRoleProperty).isValid();
    widget->setProperty(kRoleProperty, int(role));
    widget->setAccessibleName(text);
    if (!hadRole) {
        // An interface made before the role was known would keep the old role.
        QAccessible::deleteAccessibleInterface(
            QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
    }
    sendAnnouncement(widget);
}

namespace {
// Marks the widget; an interface made before the mark would keep its old shape.
void reshape(QWidget *widget, const char *property)
{
    if (widget->property(property).toBool())
        return;
    widget->setProperty(property, true);
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
}
} // namespace

void makePressable(QWidget *card)
{
    setElement(card, QAccessible::Button, card->accessibleName(), [card] {
        if (!card->isEnabled())
            return;
        // Queued: opening the record may replace the screen that holds the
        // card. The list may give the card another record meanwhile; the
        // press is for the one it showed.
        const int binding = card->property(kBindingProperty).toInt();
        QMetaObject::invokeMethod(
            card,
            [card, binding] {
                if (!card->isEnabled() || card->property(kBindingProperty).toInt() != binding)
                    return;
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(card, &enter);
            },
            Qt::QueuedConnection);
    });
}

void cardRebound(QWidget *card)
{
    card->setProperty(kBindingProperty, card->property(kBindingProperty).toInt() + 1);
}

void exposeCards(QWidget *view)
{
    install();
    reshape(view, kCardViewProperty);
}

void focusHandedOn(QWidget *child, const std::function<bool()> &stillFocused)
{
    QMetaObject::invokeMethod(
        child,
        [child, stillFocused] {
            if (!stillFocused())
                return;
            QAccessibleEvent focus(child, QAccessible::Focus);
            send(&focus);
        },
        Qt::QueuedConnection);
}

void setObserver(Observer o)
{
    observer() = std::move(o);
}

QAccessible::Role announcedRole(const QWidget *widget)
{
    const QVariant role = widget->property(kRoleProperty);
    return role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::NoRole;
}

void setElement(QWidget *widget, QAccessible::Role role, const QString &name,
                std::function<void()> press)
{
    install();
    const QVariant had = widget->property(kElementProperty);
    widget->setProperty(kElementProperty, int(role));
    if (press) {
        if (PressHandler *handler = pressHandler(widget))
            handler->setPress(std::move(press));
        else
            new PressHandler(widget, std::move(press));
    }
    if (!had.isValid() || had.toInt() != int(role)) {
        // An interface made before would keep its old role and actions.
        QAccessible::deleteAccessibleInterface(
            QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
    }
    widget->setAccessibleName(name);
}

QString forRecord(const QString &action, const QString &record)
{
    const QString name = record.simplified();
    return name.isEmpty() ? action : action + QLatin1Char(' ') + name;
}

QString purposeOf(const QWidget *dropDown)
{
    // The label stands near the drop-down: in its parent or a few levels up.
    const QWidget *scope = dropDown->parentWidget();
    for (int level = 0; scope && level < 4; ++level, scope = scope->parentWidget()) {
        for (const QLabel *label : scope->findChildren<QLabel *>()) {
            if (label->buddy() != dropDown)
                continue;
            const QString text = label->textFormat() == Qt::RichText
                                     ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                     : label->text();
            return plainText(text).simplified();
        }
    }
    return dropDown->accessibleName();
}

} // namespace accessibility
