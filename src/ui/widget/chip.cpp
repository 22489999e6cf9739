#include "widget/chip.h"

#include "constants/theme_style.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kPillPadding = 8; // left and right of a chip's text
constexpr int kCountPadding = 4;
constexpr int kVerticalPadding = 2;
} // namespace

Chip::Chip(const QString &objectName, QWidget *parent, Shape shape, int pixelSize, int weight)
    : QLabel(parent)
    , m_shape(shape)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // As large as its text, whatever room a card's row offers.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    theme_style::setFont(this, pixelSize, weight);
    setColors(theme_style::color(theme_style::Role::ChipCount));
}

void Chip::setColors(const QColor &fill, const QColor &preferredInk)
{
    m_fill = fill;
    m_ink = theme_style::inkOn(fill, preferredInk);
    m_styledHeight = -1;
    restyle();
}

void Chip::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        restyle();
}

void Chip::restyle()
{
    // The rounding follows the height the font gives: a pill whatever the size.
    const int height = fontMetrics().height() + 2 * kVerticalPadding;
    if (height == m_styledHeight)
        return;
    m_styledHeight = height;
    const int sides = m_shape == Shape::Count ? kCountPadding : kPillPadding;
    if (m_shape == Shape::Count)
        setMinimumSize(height, height);
    // Its own style sheet wins over any a card sets for its labels.
    setStyleSheet(QStringLiteral("Chip { background: %1; color: %2; border-radius: %3px;"
                                 " padding: %4px %5px; }")
                      .arg(theme_style::css(m_fill), theme_style::css(m_ink))
                      .arg(height / 2)
                      .arg(kVerticalPadding)
                      .arg(sides));
}

void Chip::paint(QPainter &painter, const QRect &rect, const QString &text, const QColor &fill,
                 const QColor &preferredInk)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    painter.setPen(theme_style::inkOn(fill, preferredInk));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}
