#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

class QWidget;

// Reads what a screen reader would read: the accessibility interfaces of the
// visible windows, walked from the top.
namespace vantro_test {

// Interactive elements (buttons, fields, boxes, tabs, links) and lists that
// Tab stops at without a name, as "objectName (class, role)", in every
// visible top-level window.
QStringList unnamedControls();

// What a screen-reader or keyboard user would stumble on in the visible
// windows, one line each:
// - a control without a name;
// - two controls of one name that act on different records (the cards of a
//   grid, or elements named by their record), which a listener can't tell apart;
// - a card or other element that acts on a click (it takes the focus or shows
//   the pointing hand) without offering the press action.
// Empty when the screen passes.
QStringList auditScreen();

// True when an alert or status element of a visible window is named by the text.
bool announced(const QString &text);

// Accessibility events seen since the last call (tests read the alerts).
struct SeenEvent
{
    QAccessible::Event type;
    QString name;
};
QList<SeenEvent> takeAccessibilityEvents();
void dumpTree();
} // namespace vantro_test
