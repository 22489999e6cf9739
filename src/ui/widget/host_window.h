#pragma once

class QWidget;

// The real window that shows a widget, also when the widget lives in a
// scaled scene (a proxy widget of a graphics view).
QWidget *hostWindow(QWidget *widget);

// The parent of a dialog opened from `context`: the context itself, or,
// where it lies in a scaled scene, the real window that shows it. Parented
// in the scene, a dialog would become a widget of the scene, in a frame of
// Qt's own, painted over the page and without the keys until a click; over
// the real window it stands as at full size.
QWidget *dialogParent(QWidget *context);
// A dialog whose parent is not `context` (see dialogParent) still goes with
// it, as it goes with a parent: it is hidden and deleted once `context` is
// destroyed.
void closeWithContext(QWidget *dialog, QWidget *context);

// Keeps `dialog` whole over `window` for as long as it is shown: at most as
// large as the window and, whenever it grows (Qt's print dialog showing its
// options) or shows, moved back inside it.
void keepWithin(QWidget *dialog, QWidget *window);
// The control that has the keys now, also inside a scaled scene: the one to
// give them back to once a dialog opened over it ends. Where the keys are in
// no shown window (the window that had them has just closed), the control
// `window` gives them to once it is active again.
QWidget *keyHolder(QWidget *window);
// Gives the keys back to `opener` once a dialog opened over it has ended,
// however it ended: the platform may leave no window active, or make the
// window active while a popup of the dialog is still open (Qt then ignores
// it, and the window would stay without keys for the rest of the run).
// Where `opener` is gone or hidden by then, `window` (the one the dialog
// stood over; none where the dialog went without the user) takes them.
void giveFocusBack(QWidget *opener, QWidget *window = nullptr);
