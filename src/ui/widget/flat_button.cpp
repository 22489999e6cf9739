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

void FlatButton::setColors(const QColor &fill, const QColor &ink, const QColor &focusBorder,
                           const QColor &outline)
{
    m_fill = fill;
    m_outline = outline;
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
    QColor fill = m_fill;
    if (underMouse() && isEnabled()) {
        // An outlined button takes a tint of its outline, a filled one a lighter fill.
        fill = m_outline.isValid() ? m_outline : m_fill.lighter(115);
        if (m_outline.isValid())
            fill.setAlpha(40);
    }
    painter.fillPath(shape, fill);
    // The focus border takes the outline's place; an outlined button keeps
    // its outline and takes the focus ring just inside it, where the ground
    // showed (a ring in the outline's place alone could hardly differ from it).
    const bool ringInside =
        hasFocus() && m_outline.isValid() && m_fill.alpha() == 0 && m_focusBorder.isValid();
    const QColor edge = hasFocus() && !ringInside ? m_focusBorder : m_outline;
    if (edge.isValid()) {
        const qreal inset = kFocusWidth / 2.0;
        // On a fill the focus ring shows in the given colour when it stands
        // out from the fill, else in black or white. An outline keeps its colour.
        const bool faint = hasFocus() && m_fill.alpha() > 0 &&
                           theme_style::contrast(theme_style::over(edge, m_fill), m_fill) < 3;
        const QColor ring = faint ? theme_style::readableInk(m_fill) : edge;
        painter.setPen(QPen(ring, kFocusWidth));
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    }
    if (ringInside) {
        // In the ink of the ground it stands on, so that it shows there.
        const QColor ring = theme_style::readableInk(theme_style::groundOf(this));
        const qreal inset = kFocusWidth * 1.25;
        painter.setPen(QPen(ring, kFocusWidth * 2));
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
