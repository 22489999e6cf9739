#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

class QWidget;

namespace vantro_test {

// One text as it was drawn: by which widget, where (in the root's pixels),
// inside which clip, and in which colour.
struct PaintedText
{
    QPointer<QWidget> widget;
    QString text;
    QRectF box;        // advance by ascent plus descent, from the baseline
    QRectF clip;       // the painter's clip at the time; null when there was none
    QColor ink;        // the pen's colour, its alpha times the painter's opacity
    bool solid = true; // false when the pen was a gradient or a pattern
};

// One pixmap or image as it was drawn.
struct PaintedImage
{
    QPointer<QWidget> widget;
    QImage image; // the drawn part of the source
    QRectF target;
    QRectF clip;
    qreal opacity = 1;
};

struct PaintRecord
{
    QList<PaintedText> texts;
    QList<PaintedImage> images;
};

// Paints `root` and what it holds once more, onto a device that keeps the
// texts and pictures instead of pixels, each with the widget that drew it.
// Only widgets of root's own window count (pages embedded in a scaled scene
// are recorded from their own window). Drop shadows are switched off for the
// run so that what a shadowed panel holds is painted straight through.
PaintRecord recordPainting(QWidget *root);

} // namespace vantro_test

namespace vantro_test {

// Names a widget for a finding: its class, object name and accessible name
// or text; for a list's or grid's viewport, the view and the cell at `at`
// (in the root's pixels).
QString describeWidget(const QWidget *w, QWidget *root, QPointF at = QPointF(-1, -1));
// The part of the widget its root shows: its rectangle cut by every
// ancestor's up to the root, in the root's pixels.
QRect visibleRectIn(const QWidget *w, const QWidget *root);

} // namespace vantro_test
