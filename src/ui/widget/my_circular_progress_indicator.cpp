/*
 * Draws an endless spinning arc. The basic timer runs only between showEvent and hideEvent and
 * ticks about every 16 ms. Each tick advances m_step through 0 to 1199 and repaints, and
 * paintEvent derives the arc's angle and length from m_step alone.
 */
#include "widget/my_circular_progress_indicator.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

MyCircularProgressIndicator::MyCircularProgressIndicator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("progressIndicator"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MyCircularProgressIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor MyCircularProgressIndicator::color() const
{
    // An invalid colour, the default, falls back to the palette's Highlight.
    return m_color.isValid() ? m_color : palette().color(QPalette::Highlight);
}

QSize MyCircularProgressIndicator::sizeHint() const
{
    return {36, 36};
}

void MyCircularProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(16, this);
}

void MyCircularProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void MyCircularProgressIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // 1200 steps hold whole cycles of both motions. At 6 degrees a step the arc makes 20 full
    // turns, and the sine's 150-step period fits 8 times, so the wrap causes no jump.
    m_step = (m_step + 1) % 1200;
    update();
}

void MyCircularProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 4;
    // A fixed 32 px ring centred in the widget whatever its size, so the 4 px pen stays within 36
    // px.
    const qreal d = 36 - stroke;
    const QRectF ring(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
    p.setPen(QPen(color(), stroke, Qt::SolidLine, Qt::FlatCap));
    // The arc turns and breathes between a short and a long sweep.
    const qreal phase = m_step / 75.0 * M_PI;
    const int start = -(m_step * 6 % 360) * 16;
    // The span swings between 30 and 270 degrees. Qt measures angles in sixteenths of a degree,
    // and the negative start turns the arc clockwise.
    const int span = int((150 + 120 * std::sin(phase)) * 16);
    p.drawArc(ring, start, span);
}
