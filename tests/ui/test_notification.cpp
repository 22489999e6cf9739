/*
 * Tests the notification screen, which lists products by expiry and stock. The clock is fixed with
 * NotificationScreen::setClockForTesting, so day counts are exact. init starts a service for
 * kStore and fixes the clock at noon on 5 July 2023, and cleanup clears the clock and deletes the
 * service. Tests seed product rows into the service's "products" records, open the screen alone in
 * a sized window through open, wait for the ring to clear and check the grid, expiry lines,
 * colours, stock chips and the route of a tap. daysToExpiry checks the day count directly against
 * several clocks.
 */
#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "constants/theme_style.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "views/components/record_grid_view.h"
#include "views/notification/item/notification_item.h"
#include "views/notification/screen/notification_screen.h"

#include <QLabel>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vantro_test;

namespace {

const QString kStore = QStringLiteral("store-1");

// Builds one product row for kStore with "pcs" as unit. An invalid expiry leaves the expiryDate
// field out altogether, unlike the string "null" given to p7.
QVariantMap product(const QString &id, const QString &name, const QVariant &expiry,
                    const QString &left, const QString &alert)
{
    QVariantMap row{{"productID", id},   {"storeID", kStore},      {"productName", name},
                    {"itemsLeft", left}, {"alertQuantity", alert}, {"unit", "pcs"}};
    if (expiry.isValid())
        row.insert("expiryDate", expiry);
    return row;
}

} // namespace

class TestNotification : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    // Providers is declared before window, so it is destroyed after the window and the screen it
    // owns.
    struct Opened
    {
        Providers providers;
        QWidget window;
        QList<QPair<QString, QVariantMap>> routes;
        NotificationScreen *screen = nullptr;
    };

    // The route callback captures o by reference. It stays valid because the screen lives inside
    // o.window.
    void open(Opened &o, int width)
    {
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        o.providers.storeProvider().store = store;
        auto *layout = new QVBoxLayout(&o.window);
        layout->setContentsMargins(0, 0, 0, 0);
        o.screen =
            new NotificationScreen(o.providers, [&o](const QString &r, const QVariantMap &d) {
                o.routes.append({r, d});
            });
        layout->addWidget(o.screen);
        o.window.resize(width, 900);
        o.window.show();
    }

    // Rows are keyed by productID.
    void add(const QVariantMap &row)
    {
        m_service->records["products"].insert(row.value("productID").toString(), row);
    }

private slots:
    void init()
    {
        m_service = startService(this, kStore);
        // Noon on 5 July 2023.
        NotificationScreen::setClockForTesting(
            [] { return QDateTime(QDate(2023, 7, 5), QTime(12, 0)); });
    }
    void cleanup()
    {
        NotificationScreen::setClockForTesting(nullptr);
        delete m_service;
    }

    void items()
    {
        // Against today, 5 July, p1 expires today, p2 tomorrow, p3 three days ago and p8 four days
        // ago, while p4 and p5 are 10 and 11 days out. Stock is low when itemsLeft is at or below
        // alertQuantity: Rice has 1 of 2, Salt 5 of 5, Soap 0 of 2 and Tea 1 of 3.
        add(product("p1", "Milk", "2023-07-05", "9", "2"));
        add(product("p2", "Bread", "2023-07-06", "9", "2"));
        add(product("p3", "Eggs", "2023-07-02", "9", "2"));
        add(product("p4", "Rice", "2023-07-15", "1", "2"));
        add(product("p5", "Salt", "2023-07-16", "5", "5"));
        add(product("p6", "Soap", QVariant(), "0", "2"));
        add(product("p7", "<b>Tea</b>", "null", "1", "3"));
        add(product("p8", "Oil", "2023-07-01", "6", "5"));

        Opened o;
        open(o, 1401);
        QVERIFY(waitUntil([&] { return !o.screen->showsRing(); }));
        QCOMPARE(o.screen->grid()->columnCount(), 3);
        // The side bar does not list the notifications: the way back stays.
        QVERIFY(o.screen->backButton()->isVisible());
        // Today + 10 calendar days goes to the service.
        QCOMPARE(m_service->requestsTo("product/expired").first().segments.last(),
                 QStringLiteral("2023-07-15"));

        // Expiry lines at 10 days or fewer, including past dates, use this warning colour; Salt at
        // 11 days does not.
        const QColor warning(0xFFD32F2F);
        struct Row
        {
            QString name;
            QString expiry; // empty: no line
            bool warn;
            QString chip;
            bool low;
        };
        const QList<Row> rows{
            {"Milk", "Product has expired 0 days ago", true, "9 pcs left", false},
            {"Bread", "Product will expire in 1 days", true, "9 pcs left", false},
            {"Eggs", "Product has expired 3 days ago", true, "9 pcs left", false},
            {"Rice", "Product will expire in 10 days", true, "1 pcs left", true},
            {"Salt", "Product will expire in 11 days", false, "5 pcs left", true},
            {"Soap", "", false, "0 pcs left", true},
            {"<b>Tea</b>", "", false, "1 pcs left", true},
            {"Oil", "Product has expired 4 days ago", true, "6 pcs left", false},
        };
        // Finds the visible card with the row's name; if several match, the last one wins.
        for (const Row &row : rows) {
            NotificationItem *item = nullptr;
            for (QWidget *card : o.screen->grid()->cards()) {
                auto *candidate = qobject_cast<NotificationItem *>(card);
                if (candidate && candidate->isVisible() &&
                    candidate->findChild<QLabel *>("productName")->text() == row.name)
                    item = candidate;
            }
            QVERIFY2(item, qPrintable(row.name));
            QCOMPARE(item->findChild<QLabel *>("productName")->textFormat(), Qt::PlainText);
            QLabel *expiry = item->findChild<QLabel *>("expiryLine");
            QCOMPARE(expiry->isVisibleTo(item), !row.expiry.isEmpty());
            if (!row.expiry.isEmpty()) {
                QCOMPARE(expiry->text(), row.expiry);
                // Polishing applies the style first, so the palette read below holds the styled
                // colour.
                expiry->ensurePolished();
                QCOMPARE(expiry->palette().color(QPalette::WindowText) == warning, row.warn);
            }
            QLabel *chip = item->findChild<QLabel *>("stockChip");
            QCOMPARE(chip->text(), row.chip);
            chip->ensurePolished();
            QCOMPARE(chip->palette().color(QPalette::WindowText) ==
                         theme_style::color(theme_style::Role::AlertInk),
                     row.low);
        }

        // A tap on the first card routes to /product_detail with page "notification" and the very
        // product pointer the model holds first.
        QTest::mouseClick(o.screen->grid()->cards().first(), Qt::LeftButton);
        QCOMPARE(o.routes.size(), 1);
        QCOMPARE(o.routes.first().first, QStringLiteral("/product_detail"));
        QCOMPARE(o.routes.first().second.value("page").toString(), QStringLiteral("notification"));
        const ProductPtr tapped = o.routes.first().second.value("product").value<ProductPtr>();
        QVERIFY(tapped);
        QCOMPARE(tapped, o.screen->model()->records().first());
    }

    // The calendar date of the device, not of UTC; whole calendar days.
    void daysToExpiry_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<qint64>("days");
        // 23:30 at UTC−5 is already 6 July in UTC, but the local date is 5 July, so one day
        // remains.
        QTest::newRow("23:30 west of UTC")
            << QDateTime(QDate(2023, 7, 5), QTime(23, 30), QTimeZone(-5 * 3600)) << "2023-07-06"
            << qint64(1);
        // 00:30 at UTC+3 on 6 July is still 5 July in UTC, yet the local date is the expiry day,
        // so zero days remain.
        QTest::newRow("00:30 east of UTC")
            << QDateTime(QDate(2023, 7, 6), QTime(0, 30), QTimeZone(3 * 3600)) << "2023-07-06"
            << qint64(0);
        // 28 December to 7 January is 3 days to the year's end plus 7, giving 10.
        QTest::newRow("across the year")
            << QDateTime(QDate(2023, 12, 28), QTime(9, 0)) << "2024-01-07" << qint64(10);
        // 20 March to 2 April is 11 days plus 2, giving 13 whole days even if a clock change in
        // between shortens the span by an hour.
        QTest::newRow("across summer time")
            << QDateTime(QDate(2023, 3, 20), QTime(9, 0)) << "2023-04-02" << qint64(13);
    }
    void daysToExpiry()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, expiry);
        QFETCH(qint64, days);
        // NotificationScreen::today derives its date from this clock, which returns the row's
        // time.
        NotificationScreen::setClockForTesting([now] { return now; });
        QCOMPARE(NotificationItem::daysToExpiry(expiry, NotificationScreen::today()),
                 std::optional<qint64>(days));
    }

    void narrowWindow()
    {
        add(product("p1", "Milk", "2023-07-05", "9", "2"));
        Opened o;
        // At width 800 the grid has one column, and back routes to "/".
        open(o, 800);
        QVERIFY(waitUntil([&] { return !o.screen->showsRing(); }));
        QCOMPARE(o.screen->grid()->columnCount(), 1);
        QVERIFY(o.screen->backButton()->isVisible());
        QTest::mouseClick(o.screen->backButton(), Qt::LeftButton);
        QCOMPARE(o.routes.last().first, QStringLiteral("/"));
    }
};

VANTRO_TEST_MAIN(TestNotification)
#include "test_notification.moc"
