#pragma once

#include <QStringList>

class QWidget;

namespace vantro_test {

// Stops of the keyboard's Tab chain that do not show, one line each:
// "QToolButton#addCountButton [Add one Cola]: Tab stop under
// pos::DesktopSlidingPanel#desktopSlidingPanel at 300,700". From the focus
// (the first stop of root's window when nothing has it), Tab is pressed (as a
// key, so that what scrolls a control into view on the way does so, and what
// keeps Tab to itself, a drawer, does so) until the chain comes round; at every
// stop in root, once the focus has settled, the widget that the window shows
// at the centre of the focused control must be that control or a part of
// it, and the centre must lie inside the window. Pages embedded in a scaled
// scene are judged in their own window. The focus and every scroll bar of the
// window are handed back as they were. Tab is pressed where the keyboard
// presses it, on the window's focus widget (the view of a scaled page, which
// hands it to its scene), and the focus is followed into scaled scenes. A
// stop where Tab goes nowhere while other stops wait (a text box that types
// the Tab, the last stop of a scaled page that keeps it) is a finding ("...:
// keeps Tab"); so is a chain that never comes round ("...: Tab chain does
// not come round in 600 presses"), and a root with stops of which the walk
// reached none ("...: Tab chain not walked (Tab reached no stop)"). Every
// stop that shows must also say what it is and show where the keyboard is: a
// stop without an accessible name ("...: nameless Tab stop"), a scroll area
// or its viewport that is no action, with nothing to scroll and no row to
// move to ("...: empty Tab stop ..."), a stop whose place does not change a
// pixel when the focus comes ("...: focus paints nothing") or changes by less
// than 3:1 along its outline ("...: focus mark contrast 1.20 < 3"; see
// focusLook in edge_check.h) are findings; the focus of buttons, fields and
// lists is left to focusFindings, which looks at them all. A part of a page
// that scrolls to its stops (a control or picture, or a list that scrolls
// itself) that no stop of the walk brought into view whole is a finding too
// ("QLabel#salesChart [Sales]: no Tab stop shows it (rows 333-393 of the
// page QScrollArea#pageScroll)"): a keyboard user never sees it. An inactive window
// is left out (it takes no keys), and so is a walk while a drop-down's list
// is open.
QStringList tabChainFindings(QWidget *root);

} // namespace vantro_test
