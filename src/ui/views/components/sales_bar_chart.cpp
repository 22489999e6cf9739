#include "views/components/sales_bar_chart.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The smallest value range of the scale.
constexpr double kMinimumRange = 10;

template<typename Schema>
QList<BarChart::Bar> barsOf(const QList<Schema> &list)
{
    QList<BarChart::Bar> bars;
    for (const Schema &record : list)
        bars.append({record.label, record.value});
    return bars;
}

// A round step for about four grid lines over the range.
double niceStep(double range)
{
    if (range <= 0)
        return 1;
    const double raw = range / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= m * magnitude)
            return m * magnitude;
    }
    return 10 * magnitude;
}

// The axis and grid lines: the text colour faded towards the ground only as
// far as the lines still stand 3:1 from it.
QColor gridColor(const QColor &text, const QColor &ground)
{
    QColor line = text;
    for (int alpha = 40; alpha < 255; alpha += 5) {
        line.setAlpha(alpha);
        if (theme_style::contrast(theme_style::over(line, ground), ground) >= 3)
            return theme_style::over(line, ground);
    }
    return text;
}

} // namespace

BarChart::BarChart(ThemeProvider &theme, QList<Bar> bars, QColor barColor, QString caption,
                   QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_bars(std::move(bars))
    , m_barColor(std::move(barColor))
    , m_caption(std::move(caption))
{
    setFixedHeight(351);
    setAccessibleName(m_caption);
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = m_theme.getTheme();
    const QColor text = theme_style::pageTextColor(theme);
    const QRectF area(16 + 40, 16, width() - 32 - 40, 300 - 32 - 20);

    // The scale always holds 0 and at least kMinimumRange: a day without
    // sales (0) draws no bar, and five such days an empty chart on 0 to 10.
    double top = 0;
    double bottom = 0;
    for (const Bar &bar : m_bars) {
        top = std::max(top, bar.value);
        bottom = std::min(bottom, bar.value);
    }
    if (top - bottom < kMinimumRange)
        top = bottom + kMinimumRange;
    const double step = niceStep(top - bottom);
    top = std::ceil(top / step) * step;
    bottom = std::floor(bottom / step) * step;
    const auto yOf = [&](double v) {
        return area.bottom() - (v - bottom) / (top - bottom) * area.height();
    };

    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    const QColor grid = gridColor(text, theme_style::groundOf(this));
    for (double v = bottom; v <= top + step / 2; v += step) {
        // On a pixel's centre: a line between two rows is drawn as two faint ones.
        const double lineY = std::floor(yOf(v)) + 0.5;
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(area.left(), lineY), QPointF(area.right(), lineY));
        painter.setPen(text);
        painter.drawText(QRectF(0, yOf(v) - 8, area.left() - 4, 16), Qt::AlignRight,
                         QString::number(v, 'g', 6));
    }

    if (!m_bars.isEmpty()) {
        const double slot = area.width() / m_bars.size();
        const double barWidth = slot * 0.6;
        const QFontMetricsF metrics(small);
        for (int i = 0; i < m_bars.size(); ++i) {
            const Bar &bar = m_bars.at(i);
            const double x = area.left() + slot * i;
            // The day, named once: under the axis, inside its own slot so that
            // neighbours never touch; on a narrow chart "Dec" and "14" take two lines.
            painter.setPen(text);
            painter.drawText(QRectF(x, area.bottom() + 4, slot, 2 * metrics.lineSpacing()),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, bar.label);
            if (bar.value == 0)
                continue;
            const double y0 = yOf(0);
            const double y1 = yOf(bar.value);
            const QRectF rect(QPointF(x + (slot - barWidth) / 2, std::min(y0, y1)),
                              QPointF(x + (slot + barWidth) / 2, std::max(y0, y1)));
            painter.fillRect(rect, m_barColor);
        }
    }

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(text);
    painter.drawText(QRectF(0, 300, width(), height() - 300 - 24), Qt::AlignCenter, m_caption);
}

SalesBarChart::SalesBarChart(ThemeProvider &theme, const QList<SalesChartSchema> &list,
                             QWidget *parent)
    : BarChart(theme, barsOf(list), theme_style::color(theme_style::Role::ChartSales),
               QStringLiteral("Last 5 days of sales"), parent)
{
    setObjectName(QStringLiteral("salesBarChart"));
}

ProfitBarChart::ProfitBarChart(ThemeProvider &theme, const QList<ProfitChartSchema> &list,
                               QWidget *parent)
    : BarChart(theme, barsOf(list), theme_style::color(theme_style::Role::ChartProfit),
               QStringLiteral("Profit for last 5 days of sales"), parent)
{
    setObjectName(QStringLiteral("profitBarChart"));
}
