#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QGraphicsProxyWidget;
class QGraphicsView;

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

// A frameless view without scroll bars, with a scene of its own, that shows
// the scene from its top-left corner under a scaling transform: the window's
// scaling layer and the form block both draw a widget laid out at one width
// into another.
QGraphicsView *create(QWidget *parent, const QString &objectName);

// Moves the holder out of `host` into the view's scene and shows it there;
// the control of the holder that had the focus has it inside the scene.
QGraphicsProxyWidget *embed(QGraphicsView *view, Holder *holder, QWidget *host);
// Takes the holder out of the scene and back into `host` as a plain child;
// the control focused in the scene keeps the focus.
void unembed(QGraphicsView *view, QGraphicsProxyWidget *proxy, Holder *holder, QWidget *host);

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

signals:
    void moved(QWidget *old, QWidget *now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusMoves(QObject *parent);
    void check();

    QPointer<QWidget> m_last;
};

} // namespace scaling_view
