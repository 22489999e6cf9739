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

} // namespace vantro_test
