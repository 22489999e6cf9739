#include "widget/scaling_view.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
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
    // Taking the holder out of the window clears the window's focus; the
    // control that had it keeps it as the holder's own (content shown anew may
    // rebuild itself, delete that control and give its successor the focus),
    // and the holder's focused control has it inside the scene.
    QWidget *focus = host->window()->focusWidget();
    const bool hadFocus = holder->isAncestorOf(focus);
    holder->setParent(nullptr);
    if (hadFocus)
        focus->setFocus(Qt::OtherFocusReason);
    QGraphicsProxyWidget *proxy = view->scene()->addWidget(holder);
    holder->show();
    view->show();
    if (hadFocus) {
        view->setFocus(Qt::OtherFocusReason);
        if (QWidget *now = holder->focusWidget())
            now->setFocus(Qt::OtherFocusReason); // through the proxy
    }
    return proxy;
}

void unembed(QGraphicsView *view, QGraphicsProxyWidget *proxy, Holder *holder, QWidget *host)
{
    // The control focused in the scene (while the window's focus is on the
    // view) has it again once the holder is back in the window.
    const QPointer<QWidget> focused =
        host->window()->focusWidget() == view ? holder->focusWidget() : nullptr;
    // Unembedding leaves the widget alive and parentless; the proxy goes.
    proxy->setWidget(nullptr);
    view->scene()->removeItem(proxy);
    delete proxy;
    view->hide();
    holder->dropNativeWindow();
    holder->setParent(host);
    // Before the content is shown again: it may rebuild itself then and look
    // for the focus.
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    holder->show();
}

} // namespace scaling_view
