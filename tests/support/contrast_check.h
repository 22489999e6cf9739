#pragma once

#include <QImage>
#include <QStringList>

class QWidget;

namespace vantro_test {

// The contrast ratio of two colours as WCAG 2 defines it (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);

// Reads the texts a window shows off its rendered picture: for every visible,
// enabled label and captioned button under `root` (drawn unscaled in
// `picture`, which shows `root`'s window), the most frequent colour of its
// visible area is its ground and the pixel farthest from it its ink. Returns
// "objectName "text": ratio" for each text whose ink and ground are less than
// `minimum` apart.
QStringList lowContrastTexts(QWidget *root, const QImage &picture, double minimum = 4.5);

} // namespace vantro_test
