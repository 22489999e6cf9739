#include "widget/host_window.h"

#include "widget/scaling_view.h"

#include <QApplication>
#include <QEvent>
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

namespace {
class KeepWithin : public QObject
{
public:
    KeepWithin(QWidget *dialog, QWidget *window)
        : QObject(dialog)
        , m_window(window)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = static_cast<QWidget *>(watched);
        // Not before the dialog has placed itself as it shows (centred over
        // its parent): a move would keep it where it was made, at the corner.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                this, [this, dialog] { fit(dialog); }, Qt::QueuedConnection);
        else if (event->type() == QEvent::Resize && dialog->isVisible())
            fit(dialog);
        return QObject::eventFilter(watched, event);
    }

private:
    void fit(QWidget *dialog) const
    {
        if (!m_window || !dialog->isVisible())
            return;
        const QRect room = m_window->geometry();
        const QSize frame = dialog->frameGeometry().size() - dialog->size();
        const QSize most = room.size() - frame;
        if (dialog->width() > most.width() || dialog->height() > most.height())
            dialog->resize(dialog->size().boundedTo(most));
        const QRect at = dialog->frameGeometry();
        const QPoint inside(qBound(room.left(), at.left(), room.right() + 1 - at.width()),
                            qBound(room.top(), at.top(), room.bottom() + 1 - at.height()));
        if (inside != at.topLeft())
            dialog->move(inside);
    }

    QPointer<QWidget> m_window;
};
} // namespace

void keepWithin(QWidget *dialog, QWidget *window)
{
    if (dialog && window)
        new KeepWithin(dialog, window);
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
