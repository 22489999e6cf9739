/*
 * Shows one side-bar entry as a button that paints a rounded surface, a white 22-pixel icon and a
 * single line of elided text, and moves its surface colour over 200 ms. Three colours make up its
 * state: m_target is the resting colour given from outside, m_hover the colour while the pointer
 * is over it, and m_shown the colour painted now, which the animation's valueChanged advances.
 * setSurfaceColor, enterEvent and leaveEvent all go through animateTo.
 */
#include "views/components/sidebar_entry.h"
#include "constants/theme_style.h"
#include "widget/focus_ring.h"

#include <QKeySequence>
#include <QPainter>
#include <QVariantAnimation>

SideBarEntry::SideBarEntry(const QString &text, app_icons::Role icon, const QString &route,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_route(route)
    , m_icon(app_icons::icon(icon, Qt::white, 22))
    , m_animation(new QVariantAnimation(this))
{
    setText(text);
    // The caption is plain text: an "&" ("Backup & Restore") is no shortcut
    // marker, neither for the keyboard nor in the name a screen reader reads.
    setShortcut(QKeySequence());
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Ringed as a card is, in the ink of the dark panel it stands on.
    focus_ring::attach(this, this, 6);
    m_animation->setDuration(200);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.value<QColor>();
        update();
    });
}

void SideBarEntry::setSurfaceColor(const QColor &color)
{
    if (color == m_target)
        return;
    m_target = color;
    // While the pointer is over the entry and a hover colour is set, the new resting colour waits
    // behind the hover colour; leaveEvent moves to it later.
    animateTo(underMouse() && m_hover.isValid() ? m_hover : m_target);
}

void SideBarEntry::setHoverColor(const QColor &color)
{
    m_hover = color;
}

void SideBarEntry::animateTo(const QColor &color)
{
    // Stopping first lets a new colour break into a running move, which then starts from the
    // colour shown at that moment.
    m_animation->stop();
    // An invalid m_shown, before any colour was set, can't start an animation, and a hidden entry
    // needs none: the colour is taken at once.
    if (!isVisible() || !m_shown.isValid()) {
        m_shown = color;
        update();
        return;
    }
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(color);
    m_animation->start();
}

void SideBarEntry::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Without a hover colour the surface stays as it is on entering.
    if (m_hover.isValid())
        animateTo(m_hover);
}

void SideBarEntry::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    animateTo(m_target);
}

QSize SideBarEntry::sizeHint() const
{
    return {226, 40};
}

void SideBarEntry::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_shown);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    const int iconSize = 22;
    const QRect iconRect(12, (height() - iconSize) / 2, iconSize, iconSize);
    m_icon.paint(&p, iconRect);
    p.setPen(theme_style::color(theme_style::Role::SideBarText));
    // Text starts 14 pixels right of the icon and stops 8 from the edge: the icon's right is 12 +
    // 22 - 1 = 33, so the text runs from 47, and at the hinted 226 wide it is 226 - 47 - 8 = 171
    // pixels before eliding.
    const QRect textRect = rect().adjusted(iconRect.right() + 14, 0, -8, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}
