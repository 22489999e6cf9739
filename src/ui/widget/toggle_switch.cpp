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

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal trackHeight = qMin<qreal>(14, area.height());
    const QRectF track(area.left() + 2, area.center().y() - trackHeight / 2, area.width() - 4,
                       trackHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? m_trackOn : m_trackOff);
    p.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
    const qreal d = qMin<qreal>(20, area.height());
    const qreal x = isChecked() ? area.right() - d : area.left();
    p.setBrush(isChecked() ? m_thumbOn : m_thumbOff);
    if (hasFocus())
        p.setPen(QPen(theme_style::color(theme_style::Role::FocusRing), 2));
    p.drawEllipse(QRectF(x, area.center().y() - d / 2, d, d));
}
