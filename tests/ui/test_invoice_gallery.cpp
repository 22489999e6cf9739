/*
 * Renders the invoice list, one invoice's detail and its payment form for every gallery row of
 * window size and theme, and checks that each capture has the window's size. storeInvoices writes
 * seven invoices into the local database before the fixture exists, so the list's first read finds
 * them all. The test then opens the shell, sets the store's slug and footer, and routes in a fixed
 * order: "/invoice", then "/invoice_detail", then "/invoice_edit_screen". The last two routes get
 * the record taken from the loaded list's model, so they depend on the list having loaded first.
 */
#include "app_fixture.h"
#include "await.h"
#include "gallery.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "controllers/invoice_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "views/invoice/screen/invoice_detail_screen.h"
#include "views/invoice/screen/invoice_edit_screen.h"
#include "views/invoice/screen/invoice_screen.h"

using namespace vantro_test;

namespace {

// Odd indexes are fully paid (38.5 paid, 0 left) and even indexes owe 18.5. Indexes 0, 3 and 6 are
// walk-in sales under customer "W"; the others belong to C1. This gives the captures both badges
// and both kinds of customer.
void storeInvoices()
{
    DbBatch batch;
    for (int i = 0; i < 7; ++i) {
        const QString id = QStringLiteral("I%1").arg(i);
        // The number embeds i, so the seven invoices show seven different numbers.
        const QString number = QStringLiteral("Q7rT%1x9KpL2").arg(i);
        batch.insert("invoices", {{"invoiceID", id},
                                  {"storeID", "s1"},
                                  {"employeeID", "s1"},
                                  {"genInvoiceID", number},
                                  {"amount", "38.5"},
                                  {"totalPaid", i % 2 ? "38.5" : "20"},
                                  {"balanceLeft", i % 2 ? "0" : "18.5"},
                                  {"note", ""},
                                  {"customerName", i % 3 ? "Ada Lovelace" : "Walking Customer"},
                                  {"customerID", i % 3 ? "C1" : "W"},
                                  {"dateRecord", "2024-01-02"},
                                  {"createdAt", "2024-01-02 09:30"},
                                  {"seen", 0},
                                  {"paid", 0},
                                  {"delivered", 0},
                                  {"dispatched", 0}});
        // Each line holds name, items, selling price and tax flag, in that order. The product ID
        // is built from the name, so every invoice refers to the same two products.
        const QList<QStringList> lines{{"Green tea", "2", "10", "1"},
                                       {"Basmati rice", "3", "5.5", "0"}};
        // n numbers the lines within one invoice, giving IDs "I30" and "I31" for i = 3. These stay
        // unique because each invoice ID has a single digit.
        int n = 0;
        for (const QStringList &l : lines)
            batch.insert("invoice_products", {{"invoiceProductID", id + QString::number(n++)},
                                              {"invoiceID", id},
                                              {"storeID", "s1"},
                                              {"productID", "P" + l[0]},
                                              {"productName", l[0]},
                                              {"sellingPrice", l[2]},
                                              {"costPrice", "1"},
                                              {"tax", l[3]},
                                              {"categoryID", "c1"},
                                              {"genInvoiceID", number},
                                              {"itemsSelected", l[1]},
                                              {"dateRecord", "2024-01-02"},
                                              {"createdAt", "x"}});
    }
    // Inserts every row in one transaction and waits for it, so no screen can read a half-written
    // invoice.
    await(DBHelper::transaction(batch));
}

} // namespace

// The invoice list, one invoice and its payment form, light and dark, wide and narrow.
class TestInvoiceGallery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every data row, so each size and theme starts from the same empty data with
        // no service URL.
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
    }

    // The rows supply the size and dark columns fetched below.
    void invoices_data() { addGalleryRows(true); }
    void invoices()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // The data tag becomes part of each image name, so the rows' captures do not overwrite one
        // another.
        const QString suffix = QString(QTest::currentDataTag());
        storeInvoices();
        AppFixture f(size, dark);
        QVERIFY(openGalleryShell(f));
        StoreProvider &stores = f.providers().storeProvider();
        // Set on the provider's store before any route, so the screens that show them render with
        // these values.
        stores.store->storeSlug = "corner-shop";
        stores.store->invoiceFooter = "Thank you for shopping with us";

        f.home()->changeRoute("/invoice", {});
        // Waits for all seven rows and for loading to stop, so the capture never shows a partial
        // list or a spinner.
        QVERIFY(waitUntil([&] {
            auto *screen = f.find<InvoiceScreen>("invoiceScreen");
            return screen && screen->model()->rowCount() == 7 && !screen->model()->isLoading();
        }));
        const QImage list = renderGallery(f, "invoice_list_" + suffix);
        QCOMPARE(list.size(), size);

        // The second row in list order. The same pointer goes to both later routes.
        const InvoicePtr invoice = f.find<InvoiceScreen>("invoiceScreen")->model()->record(1);
        f.home()->changeRoute("/invoice_detail", {{"invoice", QVariant::fromValue(invoice)}});
        // The capture waits until the routed screen exists under its object name.
        QVERIFY(waitUntil([&] { return f.find<InvoiceDetailScreen>("invoiceDetailScreen"); }));
        QCOMPARE(renderGallery(f, "invoice_detail_" + suffix).size(), size);

        f.home()->changeRoute("/invoice_edit_screen", {{"invoice", QVariant::fromValue(invoice)}});
        QVERIFY(waitUntil([&] { return f.find<InvoiceEditScreen>("invoiceEditScreen"); }));
        QCOMPARE(renderGallery(f, "invoice_payment_" + suffix).size(), size);
    }
};

VANTRO_TEST_MAIN(TestInvoiceGallery)
#include "test_invoice_gallery.moc"
