#include "helper/accessibility.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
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
constexpr const char *kPressableProperty = "vantroPressable";
constexpr const char *kCardViewProperty = "vantroCardView";

// A widget that announce() marked: its role, and its accessible name as the name.
class AnnouncedWidget : public QAccessibleWidget
{
public:
    AnnouncedWidget(QWidget *w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {
    }
};

// The scaling views (the window's scale layer, the form block) draw their
// content in a graphics scene, where it has no parent widget: a screen reader
// walking down from the window would stop at the view. The view's children
// are the widgets of its scene.
class ScalingViewAccessible : public QAccessibleWidget
{
public:
    explicit ScalingViewAccessible(QGraphicsView *view)
        : QAccessibleWidget(view, QAccessible::Grouping)
    {
    }

    int childCount() const override { return int(content().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> widgets = content();
        if (index < 0 || index >= widgets.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(widgets.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(content().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    QList<QWidget *> content() const
    {
        QList<QWidget *> widgets;
        const auto *view = static_cast<QGraphicsView *>(widget());
        if (!view->scene())
            return widgets;
        for (QGraphicsItem *item : view->scene()->items(Qt::AscendingOrder)) {
            if (item->isWidget()) {
                if (auto *proxy =
                        qobject_cast<QGraphicsProxyWidget *>(static_cast<QGraphicsWidget *>(item));
                    proxy && proxy->widget())
                    widgets << proxy->widget();
            }
        }
        return widgets;
    }
};

// A card that opens something: a button whose press is the card's Enter key.
class PressableCard : public QAccessibleWidget
{
public:
    explicit PressableCard(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Button)
    {
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Posted: opening the record may replace the screen that holds the card.
        if (widget()->isEnabled()) {
            QCoreApplication::postEvent(
                widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        }
    }
};

// A card grid: the cards its viewport shows, top to bottom and left to right,
// instead of the model's cells (the cards are what the user reads and presses).
class CardViewAccessible : public QAccessibleWidget
{
public:
    explicit CardViewAccessible(QAbstractScrollArea *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    int childCount() const override { return int(cards().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> shown = cards();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(cards().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    QList<QWidget *> cards() const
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

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    const QVariant role = w->property(kRoleProperty);
    if (role.isValid())
        return new AnnouncedWidget(w, QAccessible::Role(role.toInt()));
    if (auto *view = qobject_cast<QGraphicsView *>(w);
        view && view->property("vantroScalingView").toBool())
        return new ScalingViewAccessible(view);
    if (w->property(kPressableProperty).toBool())
        return new PressableCard(w);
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
    install();
    reshape(card, kPressableProperty);
}

void exposeCards(QWidget *view)
{
    install();
    reshape(view, kCardViewProperty);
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

} // namespace accessibility
