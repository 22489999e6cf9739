#pragma once

#include <QString>

class QAbstractScrollArea;
class QScrollArea;

namespace focus_into_view {

// A scroll area whose page holds the controls: whatever inside the page
// takes the focus (by Tab from outside the page too, a click, a dialog's
// hand-back) is scrolled into view, with the margins given. The area itself
// takes no Tab stop: it is no action, and a stop on it showed nothing.
void follow(QScrollArea *area, int xMargin = 50, int yMargin = 50);

// A scroll area that is read more than worked (a sheet, a report, a text
// shown): while there is something to scroll it is a Tab stop of its own,
// named `name` (when given) and ringed while it has the focus, so that the
// arrow and page keys scroll it; with nothing to scroll it takes no Tab stop
// (a click still focuses it).
// What takes the focus inside a scroll area's page is followed into view as
// above.
void readingPane(QAbstractScrollArea *area, const QString &name = QString());

} // namespace focus_into_view
