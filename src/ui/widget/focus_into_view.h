#pragma once

class QScrollArea;

namespace focus_into_view {

// Whatever inside the scroll area's page takes the focus (by Tab from
// outside the page too, a click, a dialog's hand-back) is scrolled into view,
// with the margins given.
void follow(QScrollArea *area, int xMargin = 50, int yMargin = 50);

} // namespace focus_into_view
