#include "test_env.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "views/components/sales_bar_chart.h"

#include <QImage>
#include <QtTest>

namespace {

// How many pixels of the bar colour the column at x holds.
int barPixels(const QImage &image, int x, const QColor &bar)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += QColor(image.pixel(x, y)) == bar ? 1 : 0;
    return n;
}

QImage render(ThemeProvider &theme, const QList<double> &values)
{
    QList<SalesChartSchema> days;
    for (int i = 0; i < values.size(); ++i)
        days.append({QStringLiteral("Mar %1").arg(i + 1), values.at(i)});
    SalesBarChart chart(theme, days);
    chart.resize(500, 351);
    return chart.grab().toImage();
}

// The centre of day i's slot: the chart area starts at 56 and ends 16 from the right.
int slotCentre(int i, int count)
{
    const double slot = (500.0 - 72.0) / count;
    return int(56 + slot * i + slot / 2);
}

} // namespace

class TestBarChart : public QObject
{
    Q_OBJECT

private slots:
    // A day without sales draws no bar; the others stand on 0 in proportion.
    // Five such days draw an empty chart (a stand-in value once drew five
    // full-height bars).
    void daysWithoutSalesDrawNoBar_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("mixed") << QList<double>{0, 50, 0, 100, 0};
        QTest::newRow("none") << QList<double>{0, 0, 0, 0, 0};
        QTest::newRow("tiny") << QList<double>{0, 0.01, 0, 0, 0};
    }
    void daysWithoutSalesDrawNoBar()
    {
        QFETCH(QList<double>, values);
        ThemeProvider theme;
        theme.mode = 0;
        const QImage image = render(theme, values);
        const QColor bar = theme_style::color(theme_style::Role::ChartSales);
        for (int i = 0; i < values.size(); ++i) {
            const int drawn = barPixels(image, slotCentre(i, int(values.size())), bar);
            if (values.at(i) == 0)
                QCOMPARE(drawn, 0);
            else if (values.at(i) < 1) // on the scale's least range of 10: no full bar
                QVERIFY(drawn < 10);
        }
        if (values.at(3) == 100) {
            const int half = barPixels(image, slotCentre(1, 5), bar);
            const int full = barPixels(image, slotCentre(3, 5), bar);
            QVERIFY(full > 150);
            QVERIFY(qAbs(2 * half - full) <= 4);
        }
    }

    // The scale's lines stand 3:1 from the page in both themes (in dark they
    // once read 1.13:1 on black): the strongest pixel about each line.
    void gridLinesReadOnThePage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void gridLinesReadOnThePage()
    {
        QFETCH(int, mode);
        ThemeProvider theme;
        theme.mode = mode;
        const QColor page = theme_style::pageColor(theme.getTheme());
        QWidget ground;
        theme_style::setBackground(&ground, page);
        ground.resize(500, 351);
        QList<SalesChartSchema> days;
        for (int i = 0; i < 5; ++i)
            days.append({QStringLiteral("Mar %1").arg(i + 1), i == 3 ? 100.0 : 0.0});
        auto *chart = new SalesBarChart(theme, days, &ground);
        chart->resize(500, 351);
        const QImage image = ground.grab().toImage();
        // 0 to 100 in steps of 50 over the area from y 16 to 264; x 60 lies
        // left of every bar.
        for (const int lineY : {16, 140, 264}) {
            double best = 1;
            for (int y = lineY - 1; y <= lineY + 1; ++y)
                best = qMax(best, theme_style::contrast(QColor(image.pixel(60, y)), page));
            QVERIFY2(best >= 3.0,
                     qPrintable(QStringLiteral("line at %1: %2:1").arg(lineY).arg(best)));
        }
    }
};

VANTRO_TEST_MAIN(TestBarChart)
#include "test_bar_chart.moc"
