#include "widget/host_window.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

QWidget *hostWindow(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *top = widget->window();
    while (QGraphicsProxyWidget *proxy = top->graphicsProxyWidget()) {
        if (!proxy->scene() || proxy->scene()->views().isEmpty())
            break;
        top = proxy->scene()->views().constFirst()->window();
    }
    return top;
}
