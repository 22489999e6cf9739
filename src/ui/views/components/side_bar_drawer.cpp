#include "views/components/side_bar_drawer.h"

#include "app/back_action.h"
#include "views/components/sidebar_menu.h"
#include "widget/scaling_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

SideBarDrawer::SideBarDrawer(Providers &providers, ChangeRoute changeRoute, QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("sideBarDrawer"));
    setAccessibleName(QStringLiteral("Menu"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An entry closes the drawer before it switches the screen.
    QPointer<SideBarDrawer> self(this);
    ChangeRoute closeThenSwitch = [self, changeRoute](const QString &route,
                                                      const QVariantMap &data) {
        if (self)
            self->close();
        if (changeRoute)
            changeRoute(route, data);
    };
    m_menu = new SideBarMenu(providers, std::move(closeThenSwitch), std::nullopt, this);
    setGeometry(host->rect());
    m_menu->setGeometry(0, 0, SideBarMenu::kWidth, height());
    host->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    // Closed, the drawer gives the focus back where it was: the menu button
    // that opened it.
    m_opener = scaling_view::focusedControl();
    raise();
    show();
    // The first entry takes the focus, not the scrim, which shows none.
    if (!focusNextPrevChild(true))
        setFocus();
}

bool SideBarDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_menu->setGeometry(0, 0, SideBarMenu::kWidth, height());
    }
    return QWidget::eventFilter(watched, event);
}

void SideBarDrawer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton &&
        !m_menu->geometry().contains(event->position().toPoint()))
        close();
    event->accept();
}

void SideBarDrawer::keyPressEvent(QKeyEvent *event)
{
    if (back_action::isBackEvent(event)) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SideBarDrawer::focusNextPrevChild(bool next)
{
    // Hidden with the focus inside (closing), nothing inside can take it:
    // it goes back to the opener, or on in the page.
    if (!isVisible()) {
        if (m_opener && m_opener->isVisible() && m_opener->isEnabled()) {
            m_opener->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return QWidget::focusNextPrevChild(next);
    }
    // Tab goes round the drawer's own controls: the page under the scrim
    // takes no key while the drawer is open. The drawer is a part of the
    // page (it opens on narrow windows that are not scaled too), not a
    // window whose chain would come round by itself, so it keeps its own
    // round, by the one stop rule.
    QWidget *from = scaling_view::focusedControl();
    if (!from || !isAncestorOf(from))
        from = this;
    QWidget *to = scaling_view::nextStop(
        from, next, [this](const QWidget *w) { return w != this && isAncestorOf(w); });
    if (!to)
        return false;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SideBarDrawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x8A)); // the scrim over the page
}
