#include "widget/host_window.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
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

QWidget *dialogParent(QWidget *context)
{
    if (!context || !context->window()->graphicsProxyWidget())
        return context;
    return hostWindow(context);
}

void closeWithContext(QWidget *dialog, QWidget *context)
{
    if (!dialog || !context || context == dialog->parentWidget())
        return;
    // Later, not at once: whoever awaits the dialog's answer hears of it
    // once the context's own destruction is over.
    QObject::connect(context, &QObject::destroyed, dialog, [dialog] {
        dialog->hide();
        dialog->deleteLater();
    });
}
