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
