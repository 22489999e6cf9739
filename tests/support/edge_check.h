#pragma once

#include <QImage>
#include <QStringList>

class QWidget;

namespace vantro_test {

// Controls that are known by their edge and whose edge does not show in
// `picture`, the rendered look of `root` (unscaled), one line each:
// "widget: field edge contrast 1.06 < 3". Looked at: fields (the "control"
// property "field", and inputs and drop-downs outside such a field), outlined
// buttons (the "secondary" kind, unchecked), check boxes' boxes, and the
// track and the thumb of switches. Along the edge, the pixels just inside
// are set against the one 2.5 pixels outside; at least half of the edge must
// stand 3:1 apart. Disabled controls and read-only text boxes are left out.
// Where `root` is a drop-down's open list: its scroll bar's handle against
// the bar's track, and its current row against the other rows, 3:1 too.
QStringList edgeFindings(QWidget *root, const QImage &picture);

// Focusable controls of `root` (push and tool buttons, check boxes, switches,
// fields, drop-downs, tab bars, lists and grids, also those on the cards of a
// list) whose keyboard focus does not show: each is drawn without and with
// the focus, and the two looks must stand 3:1 apart along at least half the
// length of the control's outline (3 pixels either side of it), one line
// each: "widget: focus contrast 1.00 < 3". A control in a field is judged by
// the field's outline, a tab bar by its current tab, a list by its current
// row where it shows one (else by its own outline); one that hands the focus
// on (a grid to its card) where the focus lands. Controls partly out of view
// are left out. The focus is handed back to where it was.
QStringList focusFindings(QWidget *root);

// How the focus that `w` has shows, as focusFindings measures it: its look
// with the focus against its look once the focus is taken away (and then
// given back), along its outline or, for a list, its current row. `judged`
// is false where the control is not wholly in view; `changed` tells whether
// a single pixel of the place changed.
struct FocusLook
{
    bool judged = false;
    bool changed = false;
    double contrast = 0;
};
FocusLook focusLook(QWidget *w);
// Whether focusFindings looks at controls of w's kind (buttons, tab bars,
// lists and grids, inputs): the Tab walk judges the focus of the others.
bool focusCheckedKind(const QWidget *w);

} // namespace vantro_test
