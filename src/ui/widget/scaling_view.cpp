#include "widget/scaling_view.h"

#include <QGraphicsView>

namespace scaling_view {
QGraphicsView *create(QWidget *parent, const QString &objectName)
{
    auto *view = new QGraphicsView(parent);
    view->setObjectName(objectName);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setTransformationAnchor(QGraphicsView::NoAnchor);
    view->setResizeAnchor(QGraphicsView::NoAnchor);
    view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
    return view;
}
} // namespace scaling_view
