#pragma once

class QWidget;

// The one mark of the keyboard focus on a card or another control that has
// no focus look of its own: a ring just inside its edge, black on a light
// ground and white on a dark one (theme_style::readableInk), so that it
// stands apart from the card and the page in either theme.
namespace focus_ring {

// Rings `control` while it has the keyboard focus. The ring is laid over
// `face` (the control itself when none), above all the face holds: a card
// whose face covers it (a card that slides), a scroll area whose page covers
// it. `radius` is the face's corner radius, so that no corner of the face
// shows outside the ring; attached again, the ring takes the new radius.
void attach(QWidget *control, QWidget *face = nullptr, int radius = 8);

} // namespace focus_ring
