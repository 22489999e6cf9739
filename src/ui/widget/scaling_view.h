#pragma once

#include <QGraphicsView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsProxyWidget;

namespace scaling_view {

// Carries content between its host widget and a scaling scene. In the scene
// it is a window of its own; coming back it drops that native window, so it
// becomes a plain child again.
class Holder : public QWidget
{
public:
    explicit Holder(QWidget *parent);
    void dropNativeWindow() { destroy(true, true); }
};

// A page drawn scaled: the window's scaling layer and the form block both
// draw a widget laid out at one width into another. The one place that
// decides, for such a page, what Qt's graphics view leaves open:
// - its scene, shown from its top-left corner without scroll bars, holding
//   the page (the holder) as a window of its own, sized by the host alone;
// - Tab and Shift+Tab past the page's ends, which come round as in a window
//   (or go on to the stops round the view);
// - the painted position of what it draws (painted(), below);
// - what a screen reader is told: the page and the dialogs over it are the
//   view's children, and the control focused in the scene, not the view,
//   is the focused one (helper/accessibility.cpp asks here).
class ScaledPage : public QGraphicsView
{
    Q_OBJECT
public:
    ScaledPage(QWidget *parent, const QString &objectName);

    // Moves the holder out of `host` into the scene and shows it there; the
    // control of the holder that had the focus has it inside the scene.
    void embed(Holder *holder, QWidget *host);
    // Takes the holder out of the scene and back into `host` as a plain
    // child; the control focused in the scene keeps the focus.
    void unembed(Holder *holder, QWidget *host);
    bool isEmbedded() const { return m_proxy != nullptr; }
    // Lays the page out at `logical` and draws it `scale` times as large.
    void place(const QSizeF &logical, qreal scale);

    // The widgets the scene shows: the page, then the dialogs over it.
    QList<QWidget *> windows() const;
    // The scaled page that draws `window`, when it is a window of its scene.
    static ScaledPage *drawing(const QWidget *window);

private:
    QGraphicsProxyWidget *m_proxy = nullptr;
};

// Where a rectangle of `w` is painted: in `in` (which holds `w`, through the
// scaled pages that lie between them), or on the screen when `in` is null.
// None when `in` does not hold `w`.
std::optional<QRectF> painted(const QWidget *w, const QRectF &rect, const QWidget *in = nullptr);

// The one rule for what Tab stops at, as a window's own Tab chain decides it:
// a control that takes Tab, hands its focus to no proxy, is enabled and is
// shown (shown within `root` when given: a page being built, not yet on
// screen). The scroll areas and panels that are stops of their own decide
// their focus policy by focus_into_view's rule; this reads it.
bool isStop(const QWidget *w, const QWidget *root = nullptr);

// The first stop after `from` on its Tab chain (before it when `next` is
// false) that `accept` takes; none once the walk comes back to `from` or
// reaches `end` (a window, where its chain starts and ends). Every walk of
// the chain that Qt's own does not serve (past a scaled page's ends, into a
// drawer, along a grid's cards) goes through here.
QWidget *nextStop(QWidget *from, bool next, const std::function<bool(const QWidget *)> &accept,
                  const QWidget *end = nullptr);

// The control that has the keyboard focus. Qt never makes a control of a
// scene the application's focus widget: that stays the view, and the control
// has the focus inside the scene. This is that control (through every scene
// it lies in), else QApplication::focusWidget().
QWidget *focusedControl();

// Where the keyboard focus moves, inside scaled scenes too (where
// QApplication::focusChanged says nothing): `now` is focusedControl() after
// the move, `old` the one before.
class FocusMoves : public QObject
{
    Q_OBJECT
public:
    static FocusMoves *instance();
    // Why the focus came to where it is: a click (Qt::MouseFocusReason) is
    // told from a keyboard move (Tab, Backtab) and a move made by the program.
    Qt::FocusReason reason() const { return m_reason; }

signals:
    void moved(QWidget *old, QWidget *now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusMoves(QObject *parent);
    void check();

    QPointer<QWidget> m_last;
    Qt::FocusReason m_reason = Qt::OtherFocusReason;
};

} // namespace scaling_view
