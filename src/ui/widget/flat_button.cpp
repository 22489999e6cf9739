#include "widget/flat_button.h"

#include "constants/theme_style.h"

#include <QPainter>
#include <QPainterPath>

FlatButton::FlatButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    theme_style::setFont(this, 16);
    setFlat(true);
}

void FlatButton::setColors(const QColor &fill, const QColor &ink, const QColor &focusBorder)
{
    m_fill = fill;
    m_ink = ink;
    m_focusBorder = focusBorder;
    update();
}

QSize FlatButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * kPadding, metrics.height() + 2 * kPadding};
}

QSize FlatButton::minimumSizeHint() const
{
    return sizeHint();
}

void FlatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, underMouse() && isEnabled() ? m_fill.lighter(115) : m_fill);
    if (hasFocus()) {
        const qreal inset = kFocusWidth / 2.0;
        // The ring shows on the fill: the given colour when it stands out
        // from it, else black or white.
        const QColor ring =
            theme_style::contrast(theme_style::over(m_focusBorder, m_fill), m_fill) >= 3
                ? m_focusBorder
                : theme_style::readableInk(m_fill);
        painter.setPen(QPen(ring, kFocusWidth));
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    }
    QColor ink = m_ink;
    if (!isEnabled())
        ink.setAlphaF(0.5f);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignCenter, text());
}

void FlatButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    update();
}

void FlatButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    update();
}
