#pragma once

#include <QString>

class QAbstractScrollArea;
class QWidget;
class QScrollArea;

namespace focus_into_view {

// The scroll areas of the pages follow one rule. What takes the focus inside
// the area's page (by Tab from outside the page too, a click, a dialog's
// hand-back) is scrolled into view, with the margins given. An area is a
// stop of its own while there is something to scroll, so that the arrow and
// page keys scroll it (ringed while it has the focus), unless the stops it
// shows bring all of it into view; with nothing to scroll it takes a click
// only.
// A page of controls (a form, a row of tiles or counts): a stop only while
// it scrolls and shows no stop.
void follow(QScrollArea *area, int xMargin = 50, int yMargin = 50);

// An area that is read more than worked (a sheet, a report, a text shown):
// a stop whenever it scrolls, whatever it shows, named `name` (when given)
// for a screen reader.
void readingPane(QAbstractScrollArea *area, const QString &name = QString());

// A panel that is read and that no stop stands near (the dashboard's most
// sold products and top customers): a stop of its own, so that Tab brings
// it into view, heard by `name` as a pane that is read and ringed (with the
// panel's corner radius) while it has the focus.
void readingPanel(QWidget *panel, const QString &name, int radius);

} // namespace focus_into_view
