#pragma once

#include <QList>
#include <QPair>
#include <QPointer>

class QScrollBar;
class QWidget;

namespace vantro_test {

// The pages a window shows in its scaled scenes (widgets of their own
// windows, embedded by a graphics view).
QList<QWidget *> scenePages(QWidget *window);

// What a check that moves the focus about changes in a window, held while
// the check runs and handed back when it ends: the focus (none when none had
// it), the keyboard-focus mode (focus frames drawn) and the value of every
// scroll bar of the window and of its scene pages. A control that takes the
// focus may scroll its list to show itself whole; the checks that follow
// read the window as its picture shows it.
class HeldView
{
public:
    explicit HeldView(QWidget *window);
    ~HeldView();
    HeldView(const HeldView &) = delete;
    HeldView &operator=(const HeldView &) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
    bool m_keyboardMode = false;
    QList<QPair<QPointer<QScrollBar>, int>> m_bars;
};

} // namespace vantro_test
