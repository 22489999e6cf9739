#include "widget/scaling_view.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVBoxLayout>

namespace scaling_view {

Holder::Holder(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QGraphicsView *create(QWidget *parent, const QString &objectName)
{
    auto *view = new QGraphicsView(parent);
    view->setObjectName(objectName);
    // Screen readers read the scene's widgets as the view's children.
    view->setProperty("vantroScalingView", true);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setTransformationAnchor(QGraphicsView::NoAnchor);
    view->setResizeAnchor(QGraphicsView::NoAnchor);
    view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
    view->setScene(new QGraphicsScene(view));
    return view;
}

QGraphicsProxyWidget *embed(QGraphicsView *view, Holder *holder, QWidget *host)
{
    const bool hadFocus = holder->isAncestorOf(host->focusWidget());
    holder->setParent(nullptr);
    QGraphicsProxyWidget *proxy = view->scene()->addWidget(holder);
    holder->show();
    view->show();
    if (hadFocus)
        view->setFocus();
    return proxy;
}

void unembed(QGraphicsView *view, QGraphicsProxyWidget *proxy, Holder *holder, QWidget *host)
{
    // Unembedding leaves the widget alive and parentless; the proxy goes.
    proxy->setWidget(nullptr);
    view->scene()->removeItem(proxy);
    delete proxy;
    view->hide();
    holder->dropNativeWindow();
    holder->setParent(host);
    holder->show();
}

} // namespace scaling_view
