/*
 * Renders the app's entry screen and, once a store is set, its shell, for each gallery row of size
 * and theme. On narrow windows it also renders the opened drawer. Each picture is checked at a few
 * sample pixels against the theme's colours. A second test renders the shell at a width that is
 * scaled, then again after resizing the same fixture to a tall window.
 */
#include "app_fixture.h"
#include "gallery.h"
#include "test_env.h"

#include "app/start_screen.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

using namespace vantro_test;
using State = Home::State;

class TestGallery : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetData(); }

    void screens_data() { addGalleryRows(true); }

    void screens()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QString suffix = QString(QTest::currentDataTag());
        AppFixture f(size, dark);
        QVERIFY(f.waitForState(State::Entry));
        const QImage entry = renderGallery(f, "entry_" + suffix);
        QCOMPARE(entry.size(), size);
        // The entry screen fills the window with the dark primary colour.
        QCOMPARE(QColor(entry.pixel(4, 4)), dark ? QColor(Qt::black) : QColor(0xFF0D47A1));

        // Setting a store moves the app from Entry to Shell, which the next line waits for.
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        const QImage shell = renderGallery(f, "shell_" + suffix);
        const QColor page = dark ? QColor(Qt::black) : QColor(0xFFF5F5F5);
        // At 1200 px wide or more, the top left corner shows the bar's colour. Narrower windows
        // show the page ground at the bottom left instead, and open a drawer from menuButton.
        if (size.width() >= 1200) {
            QCOMPARE(QColor(shell.pixel(4, 4)), dark ? QColor(0xFF212121) : QColor(0xFF0D47A1));
            // The page ground shows below the dashboard, left of its scroll bar.
            QCOMPARE(QColor(shell.pixel(size.width() - 30, size.height() - 4)), page);
        } else {
            QCOMPARE(QColor(shell.pixel(4, size.height() - 4)), page);
            QTest::mouseClick(f.find<QToolButton>("menuButton"), Qt::LeftButton);
            const QImage drawer = renderGallery(f, "drawer_" + suffix);
            QCOMPARE(QColor(drawer.pixel(4, 4)), dark ? QColor(0xFF212121) : QColor(0xFF0D47A1));
        }
    }

    void scaledAndTallWindows()
    {
        // 1000 wide: laid out at 800 and scaled by 1.25; 1000 high: the whole side bar.
        AppFixture f(QSize(1000, 700));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        const QImage scaled = renderGallery(f, "shell_1000x700_scaled");
        QCOMPARE(scaled.size(), QSize(1000, 700));
        QCOMPARE(QColor(scaled.pixel(970, 696)), QColor(0xFFF5F5F5));

        // The fixture is resized in place rather than rebuilt. The pixel 4 px above the foot on
        // the left must then be the light primary colour, which shows the side bar reaching the
        // bottom.
        f.resize(1280, 1000);
        const QImage tall = renderGallery(f, "shell_1280x1000_light");
        QCOMPARE(QColor(tall.pixel(4, 996)), QColor(0xFF0D47A1));
    }
};

VANTRO_TEST_MAIN(TestGallery)
#include "test_gallery.moc"
