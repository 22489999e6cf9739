#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

// Pictures of screens for review, written to build/gallery. Every picture
// is checked as it is written: every text, icon and mark must read against
// its ground, and no text may be cut, no laid-out widgets overlap, nothing
// stick out of its window, buttons of one kind share one height, no
// working button looks disabled or lost on its ground, and every screen
// offers a way back or to the menu (see contrast_check.h, layout_check.h,
// button_check.h and way_out_check.h); every control known by its edge
// must show that edge, and every focusable control its focus (see
// edge_check.h); no scrolling list hides an item below an empty band taller
// than its rows (layout_check.h); and every stop of the window's Tab chain
// shows where it stands (tab_chain_check.h). A finding fails the test, naming the
// picture, the widget and what was measured; with VANTRO_GALLERY_CHECKS=report
// the findings are printed ("gallery finding: ...") and the test goes on,
// with VANTRO_GALLERY_CHECKS=off they are not looked for.

namespace vantro_test {
class AppFixture;

// Writes what the fixture's window shows to build/gallery/<name>.png.
QImage renderGallery(AppFixture &f, const QString &name);
// The same with a dialog open over the window, drawn where it stands: the
// dialog is checked, and the window under it for empty bands over a hidden
// list item.
QImage renderGalleryWithDialog(AppFixture &f, QWidget *dialog, const QString &name);
// Data rows of the gallery: 1280x800 and 600x900, light and dark, with
// columns "size" (QSize) and "dark" (bool); the row name is the file suffix.
// With `scaled`, 1000x700 too: a window laid out at 800 and scaled up,
// without the side bar, whose Tab walk runs through the scaled scene.
void addGalleryRows(bool scaled = false);
// Signs the owner of "Corner Shop" (store "s1") in, with the mouse parked in
// the window's far corner so that nothing shows a hover; the store's currency
// is "$", its address "12 Market Street" and its mobile "+1 555 0100". False
// when the shell did not come.
bool openGalleryShell(AppFixture &f);
// Writes what one widget shows (a dialog in a window of its own) to
// build/gallery/<name>.png.
QImage renderGalleryWidget(QWidget *widget, const QString &name);
// The same for a fixture of the picture checks' own tests, written to
// build/gallery-checks/<name>.png so that build/gallery holds screens alone.
QImage renderCheckFixture(QWidget *widget, const QString &name);
// What the picture checks find in `picture`, the unscaled look of `root`:
// one line per finding, "widget "text": fault and measure".
QStringList pictureFindings(QWidget *root, const QImage &picture);
} // namespace vantro_test
