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
    const bool focused = hasFocus() && m_focusBorder.isValid();
    const QColor ground = theme_style::groundOf(this);
    // The focus border takes a filled button's edge where it stands 3:1 from
    // both the fill and the page round it. Where it does not (a light fill on
    // a dark page), a ring in the page's ink goes round the button with the
    // page showing between it and the fill, as the themed buttons' double
    // ring does: the ring reads on the page, the gap against the fill.
    const QColor face = theme_style::over(m_fill, ground);
    const QColor border = theme_style::over(m_focusBorder, face);
    const bool ringApart =
        focused && m_fill.alpha() > 0 &&
        (theme_style::contrast(border, face) < 3 || theme_style::contrast(border, ground) < 3);
    // Whole pixels: the ring's two, then the page's two.
    const QRectF faceBox = ringApart ? QRectF(rect()).adjusted(2 * kFocusWidth, 2 * kFocusWidth,
                                                               -2 * kFocusWidth, -2 * kFocusWidth)
                                     : box;
    QPainterPath shape;
    shape.addRoundedRect(faceBox, kRadius, kRadius);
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
    const bool ringInside = focused && m_outline.isValid() && m_fill.alpha() == 0;
    const QColor edge = focused && !ringInside ? m_focusBorder : m_outline;
    if (ringApart) {
        const qreal inset = kFocusWidth / 2.0;
        painter.setPen(QPen(theme_style::readableInk(ground), kFocusWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius,
                                kRadius);
    } else if (edge.isValid()) {
        const qreal inset = kFocusWidth / 2.0;
        painter.setPen(QPen(edge, kFocusWidth));
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    }
    if (ringInside) {
        // In the ink of the ground it stands on, so that it shows there.
        const QColor ring = theme_style::readableInk(ground);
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
