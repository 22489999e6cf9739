#pragma once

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

} // namespace vantro_test
