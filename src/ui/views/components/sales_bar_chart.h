#pragma once

#include "schema/chart_schema.h"

#include <QColor>
#include <QList>
#include <QWidget>

class ThemeProvider;

// A bar chart of five labelled days with its caption below: one bar per
// value in list order, a value scale with grid lines, each day's label under
// the axis below its bar. Painted, no animation.
class BarChart : public QWidget
{
    Q_OBJECT
public:
    struct Bar
    {
        QString label;
        double value = 0.0;
    };

    BarChart(ThemeProvider &theme, QList<Bar> bars, QColor barColor, QString caption,
             QWidget *parent = nullptr);

    const QList<Bar> &bars() const { return m_bars; }
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeProvider &m_theme;
    QList<Bar> m_bars;
    QColor m_barColor;
    QString m_caption;
};

class SalesBarChart : public BarChart
{
    Q_OBJECT
public:
    SalesBarChart(ThemeProvider &theme, const QList<SalesChartSchema> &list,
                  QWidget *parent = nullptr);
};

class ProfitBarChart : public BarChart
{
    Q_OBJECT
public:
    ProfitBarChart(ThemeProvider &theme, const QList<ProfitChartSchema> &list,
                   QWidget *parent = nullptr);
};
