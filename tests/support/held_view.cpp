#include "held_view.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>
#include <QWidget>

namespace vantro_test {

QList<QWidget *> scenePages(QWidget *window)
{
    QList<QWidget *> pages;
    for (QGraphicsView *view : window->findChildren<QGraphicsView *>()) {
        if (!view->scene())
            continue;
        for (QGraphicsItem *item : view->scene()->items()) {
            auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
            if (proxy && proxy->widget())
                pages << proxy->widget();
        }
    }
    return pages;
}

HeldView::HeldView(QWidget *window)
    : m_window(window)
    , m_focus(QApplication::focusWidget())
    , m_keyboardMode(window->testAttribute(Qt::WA_KeyboardFocusChange))
{
    QList<QWidget *> tops = scenePages(window);
    tops.prepend(window);
    for (QWidget *top : std::as_const(tops)) {
        for (QScrollBar *bar : top->findChildren<QScrollBar *>())
            m_bars.append({bar, bar->value()});
    }
}

HeldView::~HeldView()
{
    // The focus first: a card given the focus back scrolls itself into view,
    // and the bars then put every list back where it stood.
    if (m_focus)
        m_focus->setFocus(Qt::OtherFocusReason);
    else if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    for (const auto &[bar, value] : std::as_const(m_bars)) {
        if (bar)
            bar->setValue(value);
    }
    if (m_window)
        m_window->setAttribute(Qt::WA_KeyboardFocusChange, m_keyboardMode);
    QCoreApplication::processEvents();
}

} // namespace vantro_test
