#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QWidget;

// What assistive technology (screen readers, through AT-SPI on Linux) is told
// about widgets that paint their own text or appear for a moment: the snack
// bar, the progress dialog and every other dialog.
namespace accessibility {

enum class Kind {
    Alert,  // a message the user must hear now: errors, results, questions
    Status, // work in progress
};

// Installs the accessible interfaces of our own widgets and the watcher that
// announces dialogs as they show. Idempotent; the widgets call it themselves.
void install();

// Gives the widget the text as its accessible name and an alert or status
// role, and announces it when it is (or becomes) visible.
void announce(QWidget *widget, const QString &text, Kind kind);

// A card that opens what it shows: a push button for assistive technology,
// whose press action does what Enter on the card does.
void makePressable(QWidget *card);

// The list now shows another record on the card: a press made before opens
// nothing rather than the new record.
void cardRebound(QWidget *card);

// A list or grid whose cells are widgets (the card grids): its accessible
// children are the cards shown in its viewport, in reading order.
void exposeCards(QWidget *view);

// A view that hands the focus on to a child as it takes it (a grid to its
// card): Qt tells of the view's focus after the child's, and a screen reader
// would speak the list while the card has the focus. The child's focus is
// told again once that has gone out, if `stillFocused` says the child keeps
// the focus then (in a scaled page only the page knows where the focus is).
void focusHandedOn(QWidget *child, const std::function<bool()> &stillFocused);

// Every event sent through here also reaches the observer (tests set one:
// without a platform bridge Qt drops accessibility events).
using Observer = std::function<void(QAccessibleEvent *event)>;
void setObserver(Observer observer);

// The role a widget was given by announce(), or NoRole.
QAccessible::Role announcedRole(const QWidget *widget);

// A widget that stands for one record: a group (a point-of-sale cell) or a
// card, named by its record. When `press` is given the element offers the
// press action, which runs it (the card's own Enter and click do the same).
void setElement(QWidget *widget, QAccessible::Role role, const QString &name,
                std::function<void()> press = {});

// A control repeated on every card or cell names its record too:
// forRecord("Edit", "Bola Buyer") is "Edit Bola Buyer".
QString forRecord(const QString &action, const QString &record);

// What a drop-down is for: the text of the label whose buddy it is, else its
// accessible name. Drop-downs are named so, not by their current value (which
// screen readers hear as the value).
QString purposeOf(const QWidget *dropDown);

} // namespace accessibility
