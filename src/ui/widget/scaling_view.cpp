#include "widget/scaling_view.h"

#include "widget/host_window.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace scaling_view {
namespace {

// A dialog of the content that is open while the content moves, with the
// control it had focused.
struct OpenWindow
{
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
    bool hadFocus = false;
};

bool inside(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == root)
            return true;
    }
    return false;
}

// How many windows a widget lies in, itself not counted.
int windowDepth(const QWidget *widget)
{
    int depth = 0;
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow())
            ++depth;
    }
    return depth;
}

// The shown dialogs and other windows whose parent lies in the holder (not
// its pop-ups: an open drop-down list closes as the window resizes anyway),
// each after the one it was opened over: a dialog shown again before its
// parent would take its place where the parent no longer is.
QList<OpenWindow> openWindows(const Holder *holder)
{
    QList<OpenWindow> open;
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == holder || !w->isVisible() || (type != Qt::Dialog && type != Qt::Window) ||
            !inside(w->parentWidget(), holder))
            continue;
        // The window the focus is in itself, not one it lies over.
        open.append({w, w->focusWidget(), focus && focus->window() == w});
    }
    std::stable_sort(open.begin(), open.end(), [](const OpenWindow &a, const OpenWindow &b) {
        return windowDepth(a.window) < windowDepth(b.window);
    });
    return open;
}

// Gives the focus back to a dialog of the scene: its panel becomes the
// scene's active one and its control takes the focus. The view's window may
// become active only later (the dialog was a window of its own a moment ago):
// then once the view is focused.
void focusInScene(QGraphicsView *view, QGraphicsProxyWidget *proxy, QWidget *focus)
{
    const auto give = [scene = QPointer<QGraphicsScene>(view->scene()),
                       panel = QPointer<QGraphicsProxyWidget>(proxy),
                       control = QPointer<QWidget>(focus)] {
        if (!scene || !panel || !panel->isVisible())
            return;
        scene->setActivePanel(panel);
        if (control)
            control->setFocus(Qt::OtherFocusReason);
    };
    view->window()->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
    if (view->window()->isActiveWindow() && view->hasFocus()) {
        give();
        return;
    }
    class OnFocus : public QObject
    {
    public:
        OnFocus(QGraphicsView *view, std::function<void()> give)
            : QObject(view)
            , m_give(std::move(give))
        {
        }

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::FocusIn) {
                // After the view's own handling, which gives the scene's
                // focus back to the item that had it last.
                QMetaObject::invokeMethod(parent(), m_give, Qt::QueuedConnection);
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> m_give;
    };
    view->installEventFilter(new OnFocus(view, give));
}

// In the scene a dialog of the content is a widget of its own proxy; out of
// it, a window over the page. Moving the content leaves such a dialog open but
// on no screen (its proxy goes with the content's, or it stays a window beside
// the scene): shown again, it takes its place where the content now is, with
// what it holds and the focus it had.
void showAgain(const QList<OpenWindow> &open, QGraphicsView *view)
{
    for (const OpenWindow &o : open) {
        if (!o.window)
            continue;
        // Set anew under its own parent: hidden, then shown where its parent
        // now is (in the scene or over the window).
        o.window->setParent(o.window->parentWidget(), o.window->windowFlags());
        o.window->show();
    }
    // Once all are shown, the one that had the focus has it again (a dialog
    // shown later would take it).
    for (const OpenWindow &o : open) {
        if (!o.window || !o.hadFocus)
            continue;
        QWidget *focus = o.focus && o.window->isAncestorOf(o.focus) ? o.focus.data() : nullptr;
        if (QGraphicsProxyWidget *proxy = o.window->graphicsProxyWidget()) {
            focusInScene(view, proxy, focus);
            continue;
        }
        o.window->activateWindow();
        o.window->raise();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
}

// The first stop of the page after (or before) `from` on its Tab chain, up to
// the page's end (the chain of a window starts and ends at the window).
QWidget *stopInPage(QWidget *page, QWidget *from, bool next)
{
    return nextStop(
        from, next, [page](const QWidget *w) { return w->window() == page; }, page);
}

// The first stop of the view's window before or after the view, outside it.
QWidget *stopAroundView(QGraphicsView *view, bool next)
{
    return nextStop(view, next, [view](const QWidget *w) {
        return w->window() == view->window() && !view->isAncestorOf(w);
    });
}

// The page a scaling view shows. Qt's proxy keeps Tab on the page's last stop
// (and Shift+Tab on its first): the chain of a scaled screen never came round.
// Past the end it goes on as in a window: to the stop after the view in the
// window around it (a form block's scene is a part of a page), else round to
// the page's first stop.
class PageProxy : public QGraphicsProxyWidget
{
public:
    using QGraphicsProxyWidget::QGraphicsProxyWidget;

protected:
    // The host sets the page's size; what the page holds never stretches it.
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint) const override
    {
        if (which == Qt::MinimumSize)
            return {0, 0};
        if (which == Qt::MaximumSize)
            return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
        return QGraphicsProxyWidget::sizeHint(which, constraint);
    }

    bool event(QEvent *event) override
    {
        // With no control of the page focused (the one that had the focus
        // was deleted: a closed drawer, a replaced screen) Qt's proxy drops
        // Tab; it goes to the page's first stop, as in a window.
        if (event->type() == QEvent::KeyPress && widget() && !widget()->focusWidget()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                focusNextPrevChild(key->key() == Qt::Key_Tab &&
                                   !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QGraphicsProxyWidget::event(event);
    }

    bool focusNextPrevChild(bool next) override
    {
        QWidget *page = widget();
        if (!page || !scene() || scene()->views().isEmpty())
            return QGraphicsProxyWidget::focusNextPrevChild(next);
        QWidget *from = page->focusWidget() ? page->focusWidget() : page;
        QWidget *to = stopInPage(page, from, next);
        if (!to)
            to = stopAroundView(scene()->views().constFirst(), next);
        if (!to)
            to = stopInPage(page, page, next);
        if (!to)
            return QGraphicsProxyWidget::focusNextPrevChild(next);
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

} // namespace

Holder::Holder(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // In the scene the holder is a window, whose layout would give it the
    // content's minimum size: a page laid out wider than its host chose (a
    // search field sized to the width, a long title) would grow the page
    // past the window's edge into another layout. The host decides its size.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

ScaledPage::ScaledPage(QWidget *parent, const QString &objectName)
    : QGraphicsView(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setScene(new QGraphicsScene(this));
}

void ScaledPage::embed(Holder *holder, QWidget *host)
{
    Q_ASSERT(!m_proxy);
    const QList<OpenWindow> open = openWindows(holder);
    // A dialog opened over the page before it was scaled stays a window over
    // the real window, as one opened in the scaled layout is: shown again
    // under its parent in the scene, it would become a widget of the scene,
    // in a frame of Qt's own, painted twice and heard twice. It still goes
    // with the widget it was opened from. (One opened over another dialog
    // goes with that one.)
    QWidget *top = hostWindow(host);
    for (const OpenWindow &o : open) {
        QWidget *context = o.window->parentWidget();
        if (context->window() != holder->window())
            continue;
        o.window->setParent(top, o.window->windowFlags());
        closeWithContext(o.window, context);
    }
    // Taking the holder out of the window clears the window's focus; the
    // control that had it keeps it as the holder's own (content shown anew may
    // rebuild itself, delete that control and give its successor the focus),
    // and the holder's focused control has it inside the scene.
    QWidget *focus = host->window()->focusWidget();
    const bool hadFocus = holder->isAncestorOf(focus);
    holder->setParent(nullptr);
    if (hadFocus)
        focus->setFocus(Qt::OtherFocusReason);
    // A frameless window of the scene, as the dialogs over it are: focus it
    // gives its controls while a dialog is active waits for it to be active
    // again rather than take the keys from the dialog.
    m_proxy = new PageProxy(nullptr, Qt::Window | Qt::FramelessWindowHint);
    m_proxy->setWidget(holder);
    scene()->addItem(m_proxy);
    holder->show();
    show();
    if (hadFocus) {
        setFocus(Qt::OtherFocusReason);
        if (QWidget *now = holder->focusWidget())
            now->setFocus(Qt::OtherFocusReason); // through the proxy
    }
    showAgain(open, this);
}

void ScaledPage::unembed(Holder *holder, QWidget *host)
{
    Q_ASSERT(m_proxy);
    const QList<OpenWindow> open = openWindows(holder);
    // The control focused in the scene (while the window's focus is on the
    // view) has it again once the holder is back in the window.
    const QPointer<QWidget> focused =
        host->window()->focusWidget() == this ? holder->focusWidget() : nullptr;
    // Unembedding leaves the widget alive and parentless; the proxy goes.
    m_proxy->setWidget(nullptr);
    scene()->removeItem(m_proxy);
    delete m_proxy;
    m_proxy = nullptr;
    hide();
    holder->dropNativeWindow();
    holder->setParent(host);
    // Before the content is shown again: it may rebuild itself then and look
    // for the focus.
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    holder->show();
    showAgain(open, this);
}

void ScaledPage::place(const QSizeF &logical, qreal scale)
{
    const QRectF page(QPointF(0, 0), logical);
    setTransform(QTransform::fromScale(scale, scale));
    scene()->setSceneRect(page);
    if (m_proxy)
        m_proxy->setGeometry(page);
}

QList<QWidget *> ScaledPage::windows() const
{
    QList<QWidget *> widgets;
    for (QGraphicsItem *item : scene()->items(Qt::AscendingOrder)) {
        if (!item->isWidget())
            continue;
        if (auto *proxy =
                qobject_cast<QGraphicsProxyWidget *>(static_cast<QGraphicsWidget *>(item));
            proxy && proxy->widget())
            widgets << proxy->widget();
    }
    return widgets;
}

ScaledPage *ScaledPage::drawing(const QWidget *window)
{
    const QGraphicsProxyWidget *proxy =
        window && window->isWindow() ? window->graphicsProxyWidget() : nullptr;
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
        return nullptr;
    return qobject_cast<ScaledPage *>(proxy->scene()->views().constFirst());
}

bool isStop(const QWidget *w, const QWidget *root)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() &&
           (root ? w->isVisibleTo(root) : w->isVisible());
}

QWidget *nextStop(QWidget *from, bool next, const std::function<bool(const QWidget *)> &accept,
                  const QWidget *end)
{
    for (QWidget *w = next ? from->nextInFocusChain() : from->previousInFocusChain();
         w && w != from && w != end; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isStop(w) && accept(w))
            return w;
    }
    return nullptr;
}

std::optional<QRectF> painted(const QWidget *w, const QRectF &rect, const QWidget *in)
{
    QRectF at = rect;
    // A page lies in at most a few scaled pages (a form's block in the window's).
    for (int depth = 0; depth < 8; ++depth) {
        if (in && (w == in || in->isAncestorOf(w)))
            return at.translated(w->mapTo(in, QPointF(0, 0)));
        const QWidget *top = w->window();
        at.translate(w->mapTo(top, QPointF(0, 0)));
        const QGraphicsProxyWidget *proxy = top->graphicsProxyWidget();
        if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty()) {
            if (in)
                return std::nullopt;
            return at.translated(top->mapToGlobal(QPointF(0, 0)));
        }
        const QGraphicsView *view = proxy->scene()->views().constFirst();
        at = view->viewportTransform().mapRect(proxy->sceneTransform().mapRect(at));
        w = view->viewport();
    }
    return std::nullopt;
}

} // namespace scaling_view

namespace scaling_view {

QWidget *focusedControl()
{
    QWidget *focus = QApplication::focusWidget();
    while (auto *view = qobject_cast<QGraphicsView *>(focus)) {
        QGraphicsItem *item = view->scene() ? view->scene()->focusItem() : nullptr;
        auto *proxy =
            item && item->isWidget()
                ? qobject_cast<QGraphicsProxyWidget *>(static_cast<QGraphicsWidget *>(item))
                : nullptr;
        QWidget *inner = proxy && proxy->widget() ? proxy->widget()->focusWidget() : nullptr;
        if (!inner)
            break;
        focus = inner;
    }
    return focus;
}

FocusMoves *FocusMoves::instance()
{
    static QPointer<FocusMoves> moves;
    if (!moves && qApp)
        moves = new FocusMoves(qApp);
    return moves;
}

FocusMoves::FocusMoves(QObject *parent)
    : QObject(parent)
{
    m_last = focusedControl();
    connect(qApp, &QApplication::focusChanged, this, &FocusMoves::check);
    // A move inside a scene reaches the controls as focus events alone.
    qApp->installEventFilter(this);
}

bool FocusMoves::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::FocusAboutToChange)
        return QObject::eventFilter(watched, event);
    // Every event of a move carries its reason, and the first one heard may
    // be the one that tells of the move: in a scene the page's focus has
    // moved already when the control it left hears FocusOut, before the
    // new one hears FocusIn. Heard before QApplication::focusChanged too.
    if (const auto *focus = dynamic_cast<const QFocusEvent *>(event))
        m_reason = focus->reason();
    if (watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window()->graphicsProxyWidget()) {
        check();
        // A control in a page whose focus is cleared (clearFocus, as when it
        // is hidden or disabled) hears of it only before it lets go, and no
        // focus event follows: look again once the page has let it go.
        QMetaObject::invokeMethod(this, &FocusMoves::check, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FocusMoves::check()
{
    QWidget *now = focusedControl();
    if (now == m_last)
        return;
    const QPointer<QWidget> old = m_last;
    m_last = now;
    emit moved(old, now);
}

} // namespace scaling_view
