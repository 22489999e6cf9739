/*
 * Renders each of the four statistics report screens over a small seeded trade history, once per
 * gallery row of window size and theme, and checks that each screen's "View" button takes the
 * action colour of the theme in force. init clears the data and pins the report screens' today to
 * 2024-03-02, one day after the seeded sales, so the rendered figures stay the same on every run.
 * cleanup lifts that pin. Each row seeds the trade, builds a fixture of its size and theme, and
 * opens the shell before it walks the report routes.
 */
#include "app_fixture.h"
#include "await.h"
#include "contrast_check.h"
#include "gallery.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/home.h"
#include "app/start_screen.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "views/components/sidebar_entry.h"
#include "views/components/sidebar_menu.h"
#include "views/statistics/screen/report_screen.h"

#include <QPushButton>

using namespace vantro_test;

namespace {

// A few days of sales and purchases of store "s1" around 2024-03-01.
void storeTrade()
{
    DbBatch batch;
    batch.insert("customers", {{"customerID", "C1"}, {"storeID", "s1"}, {"name", "Ada Lovelace"}});
    // Six rounds: odd i pay an invoice in full (38.5 paid, 0 left) and even i leave 18.5 owing;
    // purchases with i of 0 or 3 pay 100 of 250, leaving 150 due.
    for (int i = 0; i < 6; ++i) {
        const QString id = QStringLiteral("I%1").arg(i);
        // Numbers as the program makes them: prefix, four characters, five digits.
        const QString number = QStringLiteral("c847SpU9730%1").arg(i);
        batch.insert("invoices", {{"invoiceID", id},
                                  {"storeID", "s1"},
                                  {"genInvoiceID", number},
                                  {"amount", "38.5"},
                                  {"totalPaid", i % 2 ? "38.5" : "20"},
                                  {"balanceLeft", i % 2 ? "0" : "18.5"},
                                  {"customerName", "Ada Lovelace"},
                                  {"customerID", "C1"},
                                  {"dateRecord", "2024-03-01"},
                                  {"createdAt", "2024-03-01 09:30"}});
        // Each invoice holds one line of 3 items at 12.5; in round 3 the cost of 14 is above the
        // selling price.
        batch.insert("invoice_products", {{"invoiceProductID", id + "a"},
                                          {"invoiceID", id},
                                          {"storeID", "s1"},
                                          {"productID", "P1"},
                                          {"productName", "Green tea"},
                                          {"sellingPrice", "12.5"},
                                          {"costPrice", i == 3 ? "14" : "7.25"},
                                          {"genInvoiceID", number},
                                          {"itemsSelected", "3"},
                                          {"dateRecord", "2024-03-01"},
                                          {"createdAt", "x"}});
        // The purchases fall the day before the sales.
        batch.insert("purchases", {{"purchaseID", "P" + id},
                                   {"storeID", "s1"},
                                   {"supplierID", "sup-1"},
                                   {"invoiceID", QStringLiteral("77%1").arg(i)},
                                   {"genID", "g" + id},
                                   {"dateRecord", "2024-02-29"},
                                   {"total", "250"},
                                   {"amountPaid", i % 3 ? "250" : "100"},
                                   {"due", i % 3 ? "0" : "150"},
                                   {"createdAt", "x"}});
    }
    // The whole batch goes in as one transaction, and the wait lets the rows exist before the
    // fixture opens the screens.
    await(DBHelper::transaction(batch));
}

} // namespace

// The four reports with lines, light and dark, wide and narrow.
class TestReportsGallery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
        ReportScreen::setTodayForTesting([] { return QDate(2024, 3, 2); });
    }
    // Clears the date fixed in init.
    void cleanup() { ReportScreen::setTodayForTesting({}); }

    void reports_data() { addGalleryRows(true); }
    void reports()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // The data tag names the size and theme, so each rendered image gets its own name.
        const QString suffix = QString(QTest::currentDataTag());
        // Seeded inside each row because init resets the data before every row.
        storeTrade();
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));

        const QList<std::pair<QString, QString>> screens{
            {"/statistics/general_ledger", "generalLedgerScreen"},
            {"/statistics/sales_ledger", "salesLedgerScreen"},
            {"/statistics/purchase_ledger", "purchaseLedgerScreen"},
            {"/statistics/profit_loss", "profitAndLossScreen"}};
        for (const auto &[route, name] : screens) {
            f.home()->changeRoute(route, {});
            // The screen is looked up by object name and must hold a report; rendering sooner
            // would capture it before its figures are shown.
            QVERIFY(waitUntil([&] {
                auto *screen = f.find<ReportScreen>(name);
                return screen && screen->hasReport();
            }));
            // The rendered image must match the fixture's size.
            QCOMPARE(renderGallery(f, name + "_" + suffix).size(), size);
            // "View" is the main button of the theme in force, on the page
            // above the white sheet (dark, it kept the light theme's fill).
            auto *view = f.find<ReportScreen>(name)->findChild<QPushButton *>("viewReportButton");
            // Insetting the rect by 6 pixels on each side keeps the border and the rounded corners
            // out of the sample, so the most common colour is the button's fill.
            const QImage face = view->grab().toImage();
            QCOMPARE(QColor(commonColor(face, face.rect().adjusted(6, 6, -6, -6))),
                     theme_style::color(theme_style::Role::Action, dark));
        }
    }
};

VANTRO_TEST_MAIN(TestReportsGallery)
#include "test_reports_gallery.moc"
