#pragma once

class QWidget;

// The one mark of the keyboard focus on the controls that have no focus look
// of their own. Each window (a scaled page is a window of its scene, a dialog
// one of its own) has one ring, which goes to whatever control of the window
// takes the focus and asked to be ringed, and hides when the focus leaves
// it. One listener (scaling_view::FocusMoves) decides for every window, so a
// ring can never stay behind on a control the focus has left.
namespace focus_ring {

// Rings `control` while it has the keyboard focus and Tab stops at it: a
// ring just inside the edge of `face` (the control itself when none), black
// on a light ground and white on a dark one (theme_style::readableInk), so
// that it stands apart from the card and the page in either theme. The ring
// lies above all the face holds: a card whose face covers it (a card that
// slides), a scroll area whose page covers it (ringed round what it shows,
// not across its bars). `radius` is the face's corner radius, so that no
// corner of the face shows outside the ring. Asked again, the control keeps
// the new face and radius.
void attach(QWidget *control, QWidget *face = nullptr, int radius = 8);

// A box that styles itself as a field (controls::kControlProperty "field")
// carries controls::kFieldFocusProperty while the keyboard focus is in it,
// on it or on the input inside its frame, so that its style sheet draws its
// focused edge. With `ring`, that edge (the ink of the field's light fill)
// is ringed in the ground's ink where it does not stand out from the ground
// round the field (a dark page, card or dialog).
void attachField(QWidget *field, bool ring);

} // namespace focus_ring
