#include "widget/host_window.h"

#include "widget/scaling_view.h"

#include <QApplication>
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

QWidget *keyHolder(QWidget *window)
{
    QWidget *focus = scaling_view::focusedControl();
    if (focus && focus->isVisible())
        return focus;
    return window ? window->focusWidget() : nullptr;
}

void giveFocusBack(QWidget *opener, QWidget *window)
{
    // A popup left open (a name completion whose Enter closed the dialog)
    // goes first: while it is open Qt takes no window's activation.
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    if (opener && !opener->isVisible())
        opener = nullptr;
    if (opener)
        window = hostWindow(opener);
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    // Made active by the platform while the popup was open: the widgets are
    // told now.
    if (QGuiApplication::focusWindow() == window->windowHandle() &&
        QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    if (opener)
        opener->setFocus(Qt::OtherFocusReason);
}
