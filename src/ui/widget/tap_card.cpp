#include "widget/tap_card.h"

#include "constants/theme_style.h"
#include "helper/accessibility.h"
#include "widget/enter_key.h"
#include "widget/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>

TapCard::TapCard(QWidget *parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    focus_ring::attach(this);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
}

void TapCard::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    accessibility::setElement(this, QAccessible::Button, accessibleName(), [this] {
        if (m_onTap)
            m_onTap();
    });
}

void TapCard::setColors(const QColor &fill, int radius)
{
    setStyleSheet(QStringLiteral("TapCard { background: %1; border-radius: %2px; }")
                      .arg(theme_style::css(fill))
                      .arg(radius));
    // The ring follows the card's own corners.
    focus_ring::attach(this, this, radius);
}

void TapCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_onTap) {
        m_onTap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void TapCard::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && enter_key::pressesCard(event)) {
        // A held key opens once.
        if (!event->isAutoRepeat())
            m_onTap();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}
