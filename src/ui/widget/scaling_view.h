#pragma once

#include <QString>

class QGraphicsView;
class QWidget;

namespace scaling_view {
// A frameless view without scroll bars that shows a scene from its top-left
// corner under a scaling transform: the window's scaling layer and the form
// block both draw a widget laid out at one width into another.
QGraphicsView *create(QWidget *parent, const QString &objectName);
} // namespace scaling_view
