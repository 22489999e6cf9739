#include "widget/toggle_switch.h"
#include "constants/theme_style.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::setColors(const QColor &thumbOn, const QColor &trackOn, const QColor &thumbOff,
                             const QColor &trackOff)
{
    m_thumbOn = thumbOn;
    m_trackOn = trackOn;
    m_thumbOff = thumbOff;
    m_trackOff = trackOff;
    update();
}

QSize ToggleSwitch::sizeHint() const
{
    return {48, 28};
}

namespace {
// The switch's drawing area inside the room kept for the focus ring.
QRectF area(const QRect &rect)
{
    return QRectF(rect).adjusted(3, 3, -3, -3);
}
} // namespace

QRectF ToggleSwitch::trackRect() const
{
    const QRectF a = area(rect());
    const qreal h = qMin<qreal>(14, a.height());
    return {a.left() + 2, a.center().y() - h / 2, a.width() - 4, h};
}

QRectF ToggleSwitch::thumbRect() const
{
    const QRectF a = area(rect());
    const qreal d = qMin<qreal>(20, a.height());
    const qreal x = isChecked() ? a.right() - d : a.left();
    return {x, a.center().y() - d / 2, d, d};
}

QColor ToggleSwitch::groundColor() const
{
    return theme_style::groundOf(this);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    using theme_style::Role;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ground = groundColor();
    // The theme's line colour of the ground's mode: grey 600 on light, grey 400 on dark.
    const bool darkGround = theme_style::readableInk(ground) == theme_style::color(Role::Paper);
    const QColor line = theme_style::color(Role::ControlLine, darkGround);
    const QColor track = isChecked() ? m_trackOn : (m_trackOff.isValid() ? m_trackOff : line);
    const QColor thumb = isChecked() ? m_thumbOn : (m_thumbOff.isValid() ? m_thumbOff : ground);

    const QRectF t = trackRect();
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(t, t.height() / 2, t.height() / 2);
    p.setBrush(thumb);
    p.setPen(QPen(track, 2));
    p.drawEllipse(thumbRect().adjusted(1, 1, -1, -1));
    if (hasFocus()) {
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(theme_style::readableInk(ground), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}
