#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>

class QWidget;

namespace vantro_test {
struct PaintRecord;

// The contrast ratio of two colours as WCAG 2 defines it (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);

// What reads poorly in `picture`, the rendered look of `root` (unscaled),
// one line each: "widget "text": text contrast 2.31 < 4.5".
// - every text drawn (labels, buttons, fields, chips, badges, painted cells),
//   its pen's colour against the colour most of its box shows: below 4.5;
// - every one-colour picture with transparent parts (icons, marks drawn as
//   pictures), its colour against what shows through it: below 3;
// - check boxes, radio buttons and switches: the mark against the ground
//   around it, and a ticked box's fill or tick: below 3.
// Disabled controls are left out, as WCAG allows; so is what another widget
// covers.
QStringList contrastFindings(QWidget *root, const QImage &picture, const PaintRecord &record);

// What the checks measure a picture (RGB32, unscaled) by, for checks of their own:
// the colour most pixels of the area show, close colours counted as one;
QRgb commonColor(const QImage &picture, const QRect &area);
// the colour most pixels of a ring `width` pixels wide just outside the rectangle show;
QRgb colorAround(const QImage &picture, const QRect &rect, int width = 2);
// how far apart two colours lie: the straight distance of their red, green and blue;
int colorDistance(QRgb a, QRgb b);
// whether what `w` drew at `at` (in root's pixels) shows there, no other widget over it.
bool showsAt(const QWidget *w, QWidget *root, const QPoint &at);

} // namespace vantro_test
