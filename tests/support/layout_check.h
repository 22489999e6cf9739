#pragma once

#include <QImage>
#include <QStringList>

class QWidget;

namespace vantro_test {
struct PaintRecord;

// What is laid out wrongly in what `root` shows, one line each:
// - a text cut off by the box it is drawn in (wider or taller than it), or
//   cut short with "…" where the widget holds more and does not wrap
//   (fields that scroll their text are left out);
// - two visible widgets placed by one layout that overlap;
// - a visible widget that reaches outside its window, unless it lies in a
//   scroll area;
// - captioned buttons of one kind (the "control" property, or plain push
//   buttons) that are not all one height.
QStringList layoutFindings(QWidget *root, const PaintRecord &record);

// Scrolling lists that hide an item (below their end, or cut by it) and leave
// an empty band taller than one of their rows, one line each:
// "RecordGridView#cartGrid [Cart]: hides an item below an empty band of
// 130 px (its rows 120 px)". The band is what `picture`, the look of `root`,
// shows in one colour across the list's width from its last shown row down;
// a line of up to 2 pixels in it (a frame's edge) does not end it.
QStringList emptyBandFindings(QWidget *root, const QImage &picture);

} // namespace vantro_test
