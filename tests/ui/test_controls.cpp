#include "contrast_check.h"
#include "test_env.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"
#include "widget/controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

using namespace vantro_test;

namespace {
// A page as the application shows one: the theme's palette and style sheet.
std::unique_ptr<QWidget> themedPage(bool dark)
{
    const ThemeData &theme = dark ? ThemeData::darkTheme() : ThemeData::lightTheme();
    auto page = std::make_unique<QWidget>();
    page->setPalette(theme_style::palette(theme));
    page->setAutoFillBackground(true);
    page->setStyleSheet(theme_style::styleSheet(theme));
    page->resize(420, 120);
    return page;
}

QColor mostFrequent(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor(most);
}

// The strongest contrast of any pixel of the image with the given colour.
double strongestContrast(const QImage &image, const QColor &against)
{
    double best = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrastRatio(against, QColor(image.pixel(x, y))));
    }
    return best;
}

// What the check box's indicator shows.
QImage indicator(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect rect = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return box->grab(rect).toImage();
}
} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void buttonsReadInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Every kind is one height, and its caption reads on what it is drawn on.
    void buttonsReadInBothThemes()
    {
        QFETCH(bool, dark);
        auto page = themedPage(dark);
        auto *row = new QHBoxLayout(page.get());
        QList<QPushButton *> buttons{
            controls::button(ButtonKind::Primary, QStringLiteral("Search"), page.get()),
            controls::button(ButtonKind::Secondary, QStringLiteral("Preview"), page.get()),
            controls::button(ButtonKind::Destructive, QStringLiteral("Delete"), page.get()),
        };
        for (QPushButton *b : std::as_const(buttons))
            row->addWidget(b);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        for (QPushButton *b : std::as_const(buttons)) {
            QCOMPARE(b->height(), controls::kButtonHeight);
            QCOMPARE(b->accessibleName().isEmpty() ? b->text() : b->accessibleName(), b->text());
        }
        const QImage picture = page->grab().toImage();
        QCOMPARE(lowContrastTexts(page.get(), picture), QStringList());
        // Filled kinds stand out from the page.
        const QColor pageColor = mostFrequent(picture);
        for (QPushButton *b : {buttons[0], buttons[2]}) {
            const QColor fill = mostFrequent(b->grab().toImage());
            QVERIFY2(contrastRatio(fill, pageColor) >= 3.0, qPrintable(b->text()));
        }
    }

    void iconButtonIsATargetWithAName()
    {
        auto page = themedPage(true);
        QPushButton *b = controls::iconButton(app_icons::icon(app_icons::Role::Search, Qt::white),
                                              QStringLiteral("Search"), page.get());
        page->show();
        QCOMPARE(b->size(), QSize(controls::kButtonHeight, controls::kButtonHeight));
        QCOMPARE(b->accessibleName(), QStringLiteral("Search"));
        QCOMPARE(b->toolTip(), QStringLiteral("Search"));
        QVERIFY(b->text().isEmpty());
        // Its icon shows on the dark page.
        QVERIFY(strongestContrast(b->grab().toImage(), mostFrequent(page->grab().toImage())) > 4.5);
    }

    void checkBoxTickShows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Ticked and empty boxes differ at a glance, and the tick reads on its fill.
    void checkBoxTickShows()
    {
        QFETCH(bool, dark);
        auto page = themedPage(dark);
        auto *row = new QHBoxLayout(page.get());
        auto *granted = new QCheckBox(QStringLiteral("Granted"), page.get());
        auto *refused = new QCheckBox(QStringLiteral("Refused"), page.get());
        granted->setChecked(true);
        row->addWidget(granted);
        row->addWidget(refused);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const QColor pageColor = mostFrequent(page->grab().toImage());

        const QImage ticked = indicator(granted);
        const QColor fill = mostFrequent(ticked);
        QVERIFY2(contrastRatio(fill, pageColor) >= 3.0, qPrintable(fill.name()));
        QVERIFY(strongestContrast(ticked, fill) >= 4.5);

        const QImage empty = indicator(refused);
        QCOMPARE(mostFrequent(empty), pageColor);
        // The empty box's frame shows on the page.
        QVERIFY(strongestContrast(empty, pageColor) >= 3.0);
    }
};

VANTRO_TEST_MAIN(TestControls)
#include "test_controls.moc"
