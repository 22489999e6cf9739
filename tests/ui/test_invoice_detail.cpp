/*
 * Qt Test suite that opens the invoice detail screen over fresh test data and a store priced in
 * "$", then checks the sheet and the PDF it prints. It covers line and total amounts, plain-text
 * display, layout on narrow windows, logos both embedded and downloaded, sheet height, the edit
 * hand-off, permissions and printing. init installs a FilePrinter as the print backend and a
 * top-level window that parents every screen opened through open(). open() records each navigation
 * request in m_routes and m_routeData, so tests can assert routing without a real router. The
 * helpers in the anonymous namespace build product lines and invoices, read cells of the sheet's
 * row widgets and pull per-page text out of PDF files.
 */
#include "app_fixture.h"
#include "await.h"
#include "picture_host.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/customer_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "helper/settings.h"
#include "views/invoice/item/row_product.h"
#include "views/invoice/item/row_subtotal.h"
#include "views/invoice/item/row_tax.h"
#include "views/invoice/item/row_total.h"
#include "views/invoice/screen/invoice_detail_screen.h"
#include "views/invoice/screen/invoice_pdf.h"
#include "widget/truthy_snackbar.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using vantro_test::await;
using vantro_test::PictureHost;
using vantro_test::waitUntil;

namespace {

// The store ID is written into settings, the provider's store and every invoice from invoiceOf;
// editAsksPermission swaps only the settings value to get a refusal.
const QString kStore = QStringLiteral("s-1");

// Every field is a string, so tests can feed unreadable or out-of-range numbers exactly as stored;
// tax defaults to "0".
ProductSchema line(const QString &name, const QString &quantity, const QString &price,
                   const QString &tax = QStringLiteral("0"))
{
    ProductSchema p;
    p.productName = name;
    p.itemsSelected = quantity;
    p.sellingPrice = price;
    p.tax = tax;
    return p;
}

// The invoice number becomes genInvoiceID, which open() also passes as route data and which the
// PDF shows after "ID:"; the customer is always "Ada" until a test changes it.
InvoicePtr invoiceOf(QList<ProductSchema> lines,
                     const QString &number = QStringLiteral("AB12CD34EF56"))
{
    auto invoice = std::make_shared<InvoiceSchema>();
    invoice->invoiceID = "I1";
    invoice->storeID = kStore;
    invoice->genInvoiceID = number;
    invoice->createdAt = "2024-01-02 09:00";
    invoice->products = std::move(lines);
    CustomerSchema c;
    c.name = "Ada";
    invoice->customer = c;
    return invoice;
}

// Stands in for the system print dialog: remembers the job and, as a
// person accepting it with "Print to file", prints into a PDF file.
class FilePrinter : public invoice_print::Printer
{
public:
    // jobName and layout keep only the last job's values; output is the file each job overwrites;
    // jobs counts calls, and tests poll it to know a print has happened.
    QString jobName;
    QPageLayout layout;
    QString output;
    int jobs = 0;

    // The count rises before rendering, but render runs in the same call with no suspension before
    // co_return, and the job always reports success; the parent widget is ignored.
    QCoro::Task<bool> print(QWidget *, invoice_print::PrintJob job) override
    {
        ++jobs;
        jobName = job.jobName;
        layout = job.suggestedLayout;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setPageLayout(job.suggestedLayout);
        job.render(printer);
        co_return true;
    }
};

// Each page's text of a PDF.
QStringList pdfPages(const QString &path, QSizeF *firstPageSize = nullptr)
{
    // An unloadable file gives an empty list, so page-count comparisons fail instead of reading a
    // missing document; sizes are in points.
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None)
        return {};
    if (firstPageSize)
        *firstPageSize = pdf.pagePointSize(0);
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i)
        pages << pdf.getAllText(i).text().replace(QChar(0xA0), QLatin1Char(' '));
    return pages;
}

// The text of a cell of the table's rows of one kind on the sheet.
template<typename Row>
QString rowText(InvoiceDetailScreen *screen, int column, int which = 0)
{
    const auto rows = screen->paper()->findChildren<Row *>();
    return which < rows.size() ? rows.at(which)->text(column) : QStringLiteral("<none>");
}

} // namespace

class TestInvoiceDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<Providers> m_providers;
    // Shared with invoice_print::setPrinter, so print button clicks reach this fake.
    std::shared_ptr<FilePrinter> m_printer;
    // Parent of every screen open() makes; deleting it in cleanup frees them all.
    QWidget *m_window = nullptr;
    // Routes and their data in request order, appended by the navigate callback passed to each
    // screen.
    QStringList m_routes;
    QList<QVariantMap> m_routeData;

    // The window is sized before the screen is built, so the first layout already sees the wanted
    // width and a height of 800. Screens are never deleted here; several can live side by side
    // until cleanup.
    InvoiceDetailScreen *open(const QVariantMap &data, int width = 1280)
    {
        m_window->resize(width, 800);
        auto *screen = new InvoiceDetailScreen(
            *m_providers,
            [this](const QString &route, const QVariantMap &d) {
                m_routes << route;
                m_routeData << d;
            },
            data, m_window);
        screen->resize(m_window->size());
        m_window->show();
        return screen;
    }
    // The invoice pointer itself goes into the data, so tests can check by identity that the edit
    // route receives the same object.
    InvoiceDetailScreen *open(InvoicePtr invoice, int width = 1280)
    {
        return open({{"genInvoiceID", invoice->genInvoiceID.value_or(QString())},
                     {"invoice", QVariant::fromValue(invoice)}},
                    width);
    }
    // Valid only after init has set the store; tests change fields here before open so the new
    // screen reads them.
    StoreSchema &store() { return *m_providers->storeProvider().store; }

private slots:
    // Each test starts from reset data with the settings id set to the store before Providers is
    // built.
    void init()
    {
        vantro_test::resetData();
        qputenv("VANTRO_SERVICE_URL", "");
        settings::setValue("id", kStore);
        m_providers = std::make_unique<Providers>();
        auto s = std::make_shared<StoreSchema>();
        s->storeID = kStore;
        s->storeName = "Corner Shop";
        s->currency = "$";
        s->invoiceFooter = "Thank you";
        m_providers->storeProvider().store = s;
        // A new window per test; cleanup deletes it together with the screens it parents.
        m_window = new QWidget;
        m_routes.clear();
        m_routeData.clear();
        m_printer = std::make_shared<FilePrinter>();
        m_printer->output = vantro_test::homePath() + "/printed.pdf";
        invoice_print::setPrinter(m_printer);
        // Cleared so each test reads only the messages it caused.
        truthy_snackbar::clearMessages();
    }
    // The window goes first: its screens were built with references to *m_providers, so resetting
    // providers first would leave them pointing at freed objects.
    void cleanup()
    {
        delete m_window;
        m_providers.reset();
        invoice_print::setPrinter(nullptr);
    }

    // Amounts from whole quantities and decimal prices; unreadable numbers
    // count as 0; the same after a theme switch.
    void totals_data()
    {
        // Each row gives the lines and the texts expected in column 3: one per line, then sub
        // total, tax and total.
        QTest::addColumn<QList<ProductSchema>>("lines");
        QTest::addColumn<QStringList>("amounts"); // line amounts, then sub total, tax, total
        // Tea is 2 × 10 = $20.00 and Rice is 3 × 5.5 = $16.50, so the sub total is $36.50. Tax is
        // 2 × 1 = $2.00 from Tea's tax of 1, and the total is 36.50 + 2.00 = $38.50.
        QTest::newRow("two lines")
            << QList<ProductSchema>{line("Tea", "2", "10", "1"), line("Rice", "3", "5.5")}
            << QStringList{"$20.00", "$16.50", "$36.50", "$2.00", "$38.50"};
        // With no lines only the three sums are read, all zero.
        QTest::newRow("no lines") << QList<ProductSchema>{}
                                  << QStringList{"$0.00", "$0.00", "$0.00"};
        // "abc" as quantity and "x" as price each zero their line; Rice's tax "y" also counts as
        // 0, so every amount is $0.00.
        QTest::newRow("unreadable numbers")
            << QList<ProductSchema>{line("Tea", "abc", "10", "1"), line("Rice", "1", "x", "y")}
            << QStringList{"$0.00", "$0.00", "$0.00", "$0.00", "$0.00"};
        // Stored lines whose sums money cannot hold still show, with a dash.
        QTest::newRow("line beyond range")
            << QList<ProductSchema>{line("Gold", "2", "5000000000000"), line("Tea", "1", "2")}
            << QStringList{"-", "$2.00", "-", "$0.00", "-"};
        // A price and a tax of 5e12 each fit, giving a sub total of 5e12 + 2 and a tax of 5e12.
        // Their sum of 1e13 + 2 does not fit, so only the total shows a dash. The previous row's 2
        // × 5e12 = 1e13 already fails at the line and leaves the tax at $0.00.
        QTest::newRow("price and tax beyond range together")
            << QList<ProductSchema>{line("Gold", "1", "5000000000000", "5000000000000"),
                                    line("Tea", "1", "2")}
            << QStringList{"$5,000,000,000,000.00", "$2.00", "$5,000,000,000,002.00",
                           "$5,000,000,000,000.00", "-"};
        // A stored price or tax beyond what money holds (a restored 1e13) is
        // no 0: its line and every sum it is in show a dash.
        QTest::newRow("price stored beyond range")
            << QList<ProductSchema>{line("Gold", "1", "10000000000000"), line("Tea", "1", "2.5")}
            << QStringList{"-", "$2.50", "-", "$0.00", "-"};
        // A tax stored as 1e13 leaves the line ($5.00) and the sub total ($7.50) intact; only the
        // tax and the total that includes it become dashes.
        QTest::newRow("tax stored beyond range")
            << QList<ProductSchema>{line("Gold", "1", "5", "1e13"), line("Tea", "1", "2.5")}
            << QStringList{"$5.00", "$2.50", "$7.50", "-", "-"};
    }
    // The same expectations must hold before and after a theme switch, which rebuilds the sheet.
    void totals()
    {
        QFETCH(QList<ProductSchema>, lines);
        QFETCH(QStringList, amounts);
        InvoiceDetailScreen *screen = open(invoiceOf(lines));
        // The first round reads the sheet as opened; setMode(true) then rebuilds it for the second
        // round, and the final setMode(false) is only waited for.
        for (bool dark : {false, true}) {
            QStringList shown;
            for (int i = 0; i < lines.size(); ++i)
                shown << rowText<invoice::ProductRow>(screen, 3, i);
            shown << rowText<invoice::SubTotalRow>(screen, 3) << rowText<invoice::TaxRow>(screen, 3)
                  << rowText<invoice::TotalRow>(screen, 3);
            QCOMPARE(shown, amounts);
            // For a non-empty invoice the second row's column 0 reads "2", and column 2 of the
            // first row is "x " followed by the quantity as typed.
            if (!lines.isEmpty()) {
                QCOMPARE(rowText<invoice::ProductRow>(screen, 0, 1), "2");
                QCOMPARE(rowText<invoice::ProductRow>(screen, 2, 0),
                         "x " + *lines.first().itemsSelected);
            }
            // The next round reads the sheet the theme's rebuild made.
            const QPointer<QWidget> before = screen->paper();
            m_providers->themeProvider().setMode(!dark);
            QVERIFY(waitUntil(
                [&] { return !before && screen->paper() && screen->paper()->isVisible(); }));
        }
    }

    void currencies_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("total");
        // The currency code is a prefix with no space; USD keeps two decimals, while JPY shows
        // none and rounds 1234.5 up to 1,235.
        QTest::newRow("USD") << "USD"
                             << "USD1,234.50";
        QTest::newRow("JPY") << "JPY"
                             << "JPY1,235";
    }
    void currencies()
    {
        QFETCH(QString, currency);
        QFETCH(QString, total);
        store().currency = currency;
        InvoiceDetailScreen *screen = open(invoiceOf({line("Tea", "1", "1234.5")}));
        QCOMPARE(rowText<invoice::TotalRow>(screen, 3), total);
    }

    // Outside text shows as typed; "Payment Ref," only when set.
    void plainTextAndPaymentRef()
    {
        // Markup in the product name and the customer name must show literally, not as formatting.
        InvoicePtr invoice = invoiceOf({line("<b>Tea</b> & Co", "1", "1")});
        invoice->customer->name = "<i>Ada</i>";
        InvoiceDetailScreen *screen = open(invoice);
        // With paymentRef unset, the sheet has no label for it at all.
        QVERIFY(!screen->paper()->findChild<QLabel *>("paymentRefLabel"));
        auto *name = screen->paper()->findChild<QLabel *>("customerName");
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), "<i>Ada</i>");
        QCOMPARE(rowText<invoice::ProductRow>(screen, 1), "<b>Tea</b> & Co");
        // A new screen is opened after paymentRef is set, and the label must then carry the value.
        delete screen;
        invoice->paymentRef = "REF-9";
        screen = open(invoice);
        QCOMPARE(screen->paper()->findChild<QLabel *>("paymentRef")->text(), "REF-9");
    }

    // On a narrow sheet a long web address wraps inside the store's column
    // and keeps clear of the "INVOICE" column.
    void webAddressKeepsToItsColumn()
    {
        // A long slug on a 600-pixel-wide window forces the web address to wrap.
        store().storeSlug = "a-store-with-a-rather-long-name/and-more";
        InvoiceDetailScreen *screen = open(invoiceOf({line("Tea", "1", "1")}), 600);
        // Exposure and a finished layout are awaited so the geometry read below is final.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        vantro_test::finishLayout();
        auto *address = screen->paper()->findChild<QLabel *>("storeWebshop");
        auto *heading = screen->paper()->findChild<QLabel *>("invoiceHeading");
        // The accessible name carries the full address, which the visible wrapped text may not
        // show on one line.
        QVERIFY(address->accessibleName().endsWith("/a-store-with-a-rather-long-name/and-more"));
        // Both edges are mapped into the sheet's coordinates: the right edge of the address must
        // sit at least 16 pixels left of the heading's left edge.
        const int addressEnd = address->mapTo(screen->paper(), QPoint(address->width(), 0)).x();
        const int headingStart = heading->mapTo(screen->paper(), QPoint()).x();
        QVERIFY2(headingStart - addressEnd >= 16,
                 qPrintable(QString("%1 to %2").arg(addressEnd).arg(headingStart)));
        // Whole: the wrapped lines fit the label's height.
        QVERIFY(address->height() >= address->heightForWidth(address->width()));
    }

    void logo_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("shown");
        // An 8 × 8 red image saved as PNG and base64-encoded is the only row expected to show a
        // logo.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QTest::newRow("base64") << QString::fromLatin1(png.toBase64()) << true;
        QTest::newRow("not base64") << "not a picture!" << false;
        QTest::newRow("an address is not base64") << "http://example.com/logo.png" << false;
        QTest::newRow("none") << "" << false;
    }
    void logo()
    {
        QFETCH(QString, logo);
        QFETCH(bool, shown);
        store().logo = logo;
        InvoiceDetailScreen *screen = open(invoiceOf({}));
        // hasLogo() and the presence of the logo label must agree in every row.
        QCOMPARE(screen->hasLogo(), shown);
        QCOMPARE(screen->paper()->findChild<QLabel *>("invoiceLogo") != nullptr, shown);
    }

    // A logo the service holds is downloaded once per opening through the
    // image host and drawn on the sheet and in the document; a failed
    // download leaves the invoice without a logo and says nothing.
    void networkLogo_data()
    {
        QTest::addColumn<bool>("served");
        QTest::newRow("downloaded") << true;
        QTest::newRow("download fails") << false;
    }
    void networkLogo()
    {
        QFETCH(bool, served);
        // The host serves only what is in pictures and records each request; when nothing is
        // inserted, the request fails.
        PictureHost host;
        host.install();
        if (served)
            host.pictures.insert("logo.png", vantro_test::pngBytes(Qt::blue, 60));
        store().logo = PictureHost::address("logo.png");
        // url is set along with the host's address, and the test then expects a download rather
        // than decoding the text as base64.
        store().url = true;
        InvoiceDetailScreen *screen = open(invoiceOf({line("Tea", "1", "2")}));
        // The spy can be made after open because the signal is awaited in the event loop; up to
        // five seconds are allowed for success or failure.
        QSignalSpy arrived(screen, &InvoiceDetailScreen::logoArrived);
        QVERIFY(arrived.wait(5000));
        QCOMPARE(screen->hasLogo(), served);
        QCOMPARE(screen->paper()->findChild<QLabel *>("invoiceLogo") != nullptr, served);
        // The PDF content gets the logo image only when the download succeeded.
        QCOMPARE(!screen->pdfContent().logo.isNull(), served);
        const QPointer<QWidget> before = screen->paper();
        // After the rebuild and all loads settle, the host must have seen exactly one request. The
        // new sheet reuses the first result, whether a logo or none.
        m_providers->themeProvider().setMode(true); // a rebuild asks nothing more
        QVERIFY(waitUntil([&] { return !before && screen->paper(); }));
        QVERIFY(vantro_test::waitForLoadsToEnd());
        QCOMPARE(host.requested, QStringList{"logo.png"});
        QCOMPARE(screen->paper()->findChild<QLabel *>("invoiceLogo") != nullptr, served);
        // A failed download must not produce a snackbar.
        QVERIFY(truthy_snackbar::lastMessages().isEmpty());
    }

    // The sheet stands as tall as the window plus 1000 and follows the
    // window; a longer invoice makes it taller, never cut.
    void paperHeight()
    {
        // The expected height is the window's 800 plus 1000, so 1800; after resizing to 900 it
        // becomes 1900.
        InvoiceDetailScreen *screen = open(invoiceOf({line("Tea", "1", "2")}));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(waitUntil([&] { return screen->paper()->height() == 800 + 1000; }));
        m_window->resize(1280, 900);
        // The screen is resized by hand because open() sized it only once, at construction.
        screen->resize(m_window->size()); // as the home page's content area follows the window
        QVERIFY(waitUntil([&] { return screen->paper()->height() == 900 + 1000; }));
        m_providers->themeProvider().setMode(true); // the rebuilt sheet too
        QVERIFY(waitUntil([&] { return screen->paper()->height() == 900 + 1000; }));

        // 150 lines need more than 1800 pixels, so the sheet must grow to at least its size hint
        // instead of clipping rows.
        QList<ProductSchema> lines;
        for (int i = 0; i < 150; ++i)
            lines << line(QStringLiteral("Item%1").arg(i), "1", "1");
        screen = open(invoiceOf(lines));
        QVERIFY(waitUntil([&] {
            return screen->paper()->height() > 1800 &&
                   screen->paper()->height() >= screen->paper()->sizeHint().height();
        }));
    }

    // Edit hands the form the customer's current record: the customer
    // list's own when loaded, else the stored row; none for a walk-in sale.
    void editHandsTheCustomerOver_data()
    {
        // An empty debt means no "customer" key is expected in the edit route's data.
        QTest::addColumn<QString>("customerName");
        QTest::addColumn<bool>("listLoaded");
        QTest::addColumn<QString>("debt"); // empty: no "customer" entry
        QTest::newRow("from the loaded list") << "Ada" << true << "700";
        QTest::newRow("from the file") << "Ada" << false << "700";
        QTest::newRow("walk-in") << "Walking Customer" << true << "";
    }
    void editHandsTheCustomerOver()
    {
        QFETCH(QString, customerName);
        QFETCH(bool, listLoaded);
        QFETCH(QString, debt);
        // The stored customer C1 has a debt of 700, which the handed-over record must carry
        // whichever way it was found.
        await(DBHelper::insert("customers", {{"customerID", "C1"},
                                             {"storeID", kStore},
                                             {"name", "Ada"},
                                             {"totalSpent", "900"},
                                             {"debt", "700"}}));
        CustomerList loaded;
        // Only the "loaded" rows fill the provider's cache; the other rows leave the stored row as
        // the only source.
        if (listLoaded)
            loaded = await(m_providers->customerProvider().fetchCacheCustomers(kStore));
        InvoicePtr invoice = invoiceOf({});
        // Ada refers to the stored C1; the walk-in gets an ID with no row.
        invoice->customer->customerID = customerName == "Ada" ? "C1" : "W";
        invoice->customer->name = customerName;
        InvoiceDetailScreen *screen = open(invoice);
        screen->findChild<QToolButton *>("editInvoiceButton")->click();
        QVERIFY(waitUntil([&] { return m_routes == QStringList{"/invoice_edit_screen"}; }));
        const QVariantMap data = m_routeData.first();
        // The edit screen gets the very invoice object that was opened.
        QCOMPARE(data.value("invoice").value<InvoicePtr>(), invoice);
        QCOMPARE(data.contains("customer"), !debt.isEmpty());
        if (debt.isEmpty())
            return;
        const CustomerPtr customer = data.value("customer").value<CustomerPtr>();
        QVERIFY(customer);
        QCOMPARE(customer->debt.value_or(QString()), debt);
        // When the list was loaded, the handed-over customer must be the list's own object,
        // compared by pointer, not a copy.
        if (listLoaded)
            QCOMPARE(customer, loaded.first());
    }

    void backAndMissingInvoice()
    {
        // The back button shows on an 800-pixel window and, after the reopen, on a 1280-pixel one
        // too.
        InvoiceDetailScreen *screen = open(invoiceOf({}), 800);
        QVERIFY(screen->findChild<QToolButton *>("backButton")->isVisible());
        delete screen;
        // Beside the side bar too: the side bar lists no invoice detail.
        screen = open(invoiceOf({}), 1280);
        screen->show(); // a child added to a shown window stays hidden until shown
        QVERIFY(screen->findChild<QToolButton *>("backButton")->isVisible());
        // Data with neither an invoice nor a number makes the screen request "/invoice"; no route
        // was recorded before, so it must be the only one.
        open(QVariantMap{});
        QVERIFY(waitUntil([&] { return m_routes == QStringList{"/invoice"}; }));
    }

    void editAsksPermission()
    {
        // An ID that is not the store's gets a refusal on edit: a snackbar and no navigation.
        settings::setValue("id", "employee-without-rights");
        InvoicePtr invoice = invoiceOf({});
        InvoiceDetailScreen *screen = open(invoice);
        screen->findChild<QToolButton *>("editInvoiceButton")->click();
        QVERIFY(waitUntil([] { return !truthy_snackbar::lastMessages().isEmpty(); }));
        QCOMPARE(truthy_snackbar::lastMessages().last().text,
                 QStringLiteral("You do not have permission to edit invoice"));
        QVERIFY(m_routes.isEmpty());
        // With the store's ID restored, the same screen's button now navigates, handing over the
        // same invoice.
        settings::setValue("id", kStore);
        screen->findChild<QToolButton *>("editInvoiceButton")->click();
        QVERIFY(waitUntil([&] { return m_routes == QStringList{"/invoice_edit_screen"}; }));
        QCOMPARE(m_routeData.first().value("invoice").value<InvoicePtr>(), invoice);
    }

    // The PDF: US Letter; the blocks in order; a long table over several
    // pages with its heading once; printed pages as many as the file's.
    // The store's and the customer's addresses keep their lines on the page.
    void pdfKeepsAddressLines()
    {
        // Both addresses hold a newline that the PDF must keep as two lines.
        store().address = "12 Market St\nFlat 3";
        InvoicePtr invoice = invoiceOf({line("Tea", "1", "1")});
        invoice->customer->address = "7 Hill Rd\nUnit 9";
        InvoiceDetailScreen *screen = open(invoice);
        screen->findChild<QToolButton *>("printInvoiceButton")->click();
        QVERIFY(waitUntil([&] { return m_printer->jobs == 1; }));

        QPdfDocument pdf;
        // The file checked is the one the screen writes at pdfPath(), not the fake printer's
        // output.
        QCOMPARE(pdf.load(invoice_detail_screen::pdfPath()), QPdfDocument::Error::None);
        const QString text = pdf.getAllText(0).text();
        // Finds the text on the first page and returns its bounding box, or a null rect when
        // absent.
        const auto boxOf = [&](const QString &part) {
            const int at = text.indexOf(part);
            return at < 0 ? QRectF()
                          : pdf.getSelectionAtIndex(0, at, part.size()).boundingRectangle();
        };
        for (const auto &[first, second] :
             {std::pair{QString("Market"), QString("Flat")}, {QString("Hill"), QString("Unit")}}) {
            const QRectF above = boxOf(first), below = boxOf(second);
            QVERIFY2(!above.isNull() && !below.isNull(), qPrintable(text));
            // The first line's bottom must be at or above the second line's top, with one point of
            // slack, so they sit on separate lines in order.
            QVERIFY2(above.bottom() <= below.top() + 1, qPrintable(first + " / " + second));
        }
    }

    void pdfDocument()
    {
        store().currency = "USD";
        store().address = "1 Main Road";
        QList<ProductSchema> lines;
        // Sixty lines named Item01 to Item60, each 3 × 2.5 = 7.50, give a sub total of 60 × 7.50 =
        // 450.00.
        for (int i = 1; i <= 60; ++i)
            lines << line(QStringLiteral("Item%1").arg(i, 2, 10, QLatin1Char('0')), "3", "2.5");
        InvoicePtr invoice = invoiceOf(lines);
        invoice->customer->name = "<b>Tea</b> & Co";
        InvoiceDetailScreen *screen = open(invoice);
        screen->findChild<QToolButton *>("printInvoiceButton")->click();
        QVERIFY(waitUntil([&] { return m_printer->jobs == 1; }));

        QSizeF size;
        const QStringList pages = pdfPages(invoice_detail_screen::pdfPath(), &size);
        QVERIFY(pages.size() > 1);
        // 612 × 792 points is US Letter, the file's page size, although the job suggests A4 below.
        QCOMPARE(size, QSizeF(612, 792));
        const QString all = pages.join('\n');
        // The table heading appears once even though the table runs over several pages.
        QCOMPARE(all.count("Product Name"), 1);
        QVERIFY(all.contains("<b>Tea</b> & Co"));
        QVERIFY(all.contains("USD7.50"));
        QStringList order{
            "Corner Shop",      "1 Main Road", "INVOICE",         "Date: 2024-01-02 09:00",
            "ID: AB12CD34EF56", "Bill To",     "<b>Tea</b> & Co", "Product Name"};
        for (int i = 1; i <= 60; ++i)
            order << QStringLiteral("Item%1").arg(i, 2, 10, QLatin1Char('0'));
        order << "sub total"
              << "USD450.00"
              << "taxable"
              << "Total"
              << "Thank you";
        // Text extraction breaks lines where it likes: compare without blanks.
        const auto squash = [](QString text) {
            text.removeIf([](QChar c) { return c.isSpace() || !c.isPrint(); });
            return text;
        };
        const QString squashed = squash(all);
        // Each piece is searched from the end of the previous match, so the blocks must appear in
        // this order.
        qsizetype at = 0;
        for (const QString &text : order) {
            const QString piece = squash(text);
            const qsizetype found = squashed.indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(piece + " in " + squashed.mid(at - 100, 300)));
            at = found + piece.size();
        }

        // The file printed by the fake must have as many pages as the screen's own PDF.
        QCOMPARE(m_printer->jobName, "Document");
        QCOMPARE(m_printer->layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(pdfPages(m_printer->output).size(), pages.size());
    }

    // A stored invoice whose sums money cannot hold still makes its page.
    void pdfOfHugeLines()
    {
        // The document is built directly from the content, without a screen.
        invoice_detail_screen::PdfContent content;
        content.store = store();
        content.invoice = *invoiceOf({line("Gold", "2", "5000000000000"),
                                      line("Bar", "1", "5000000000000", "5000000000000")});
        // Gold's 2 × 5e12 fails and Bar's 5e12 fits, so the text must hold Bar's amount and a
        // dashed total, and writePdf must still return bytes.
        const QString text = invoice_detail_screen::buildDocument(content)->toPlainText();
        QVERIFY2(text.contains("$5,000,000,000,000.00"), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression("Total\\s*-")));
        QVERIFY(!invoice_detail_screen::writePdf(content).isEmpty());
    }

    // An amount is never broken across two lines of the page, however long
    // it is: thirteen whole digits in a three-decimal currency stay whole.
    void pdfKeepsAnAmountWhole()
    {
        // KWD has three decimals. The line is 8,999,999,999,998.999 and, with a tax of 1, the
        // total is 8,999,999,999,999.999.
        store().currency = "KWD";
        invoice_detail_screen::PdfContent content;
        content.store = store();
        content.invoice = *invoiceOf({line("Gold bar", "1", "8999999999998.999", "1")});
        const QString path = vantro_test::homePath() + "/whole.pdf";
        QVERIFY(invoice_detail_screen::saveFile(path, invoice_detail_screen::writePdf(content)));
        const QString text = pdfPages(path).join('\n');
        for (const QString amount : {"KWD8,999,999,999,998.999", "KWD8,999,999,999,999.999"})
            QVERIFY2(text.contains(amount), qPrintable(amount + " in " + text));
        // Every amount whole, to its last decimal, on one line.
        static const QRegularExpression amount("KWD[0-9,.]*");
        static const QRegularExpression whole("^KWD[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{3}$");
        for (const QRegularExpressionMatch &shown : amount.globalMatch(text))
            QVERIFY2(whole.match(shown.captured()).hasMatch(), qPrintable(shown.captured()));
    }

    // A PDF file that cannot be written is reported, and nothing is printed.
    void unwritablePdfIsReported()
    {
        InvoiceDetailScreen *screen = open(invoiceOf({line("Tea", "1", "2")}));
        // A folder where the file should go: the file cannot be written.
        const QString path = invoice_detail_screen::pdfPath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        const auto removeFolder = qScopeGuard([path] { QDir(path).removeRecursively(); });
        screen->findChild<QToolButton *>("printInvoiceButton")->click();
        QVERIFY(waitUntil([] { return !truthy_snackbar::lastMessages().isEmpty(); }));
        const truthy_snackbar::SnackBar shown = truthy_snackbar::lastMessages().constLast();
        QCOMPARE(shown.text, QString("The invoice could not be saved as a PDF"));
        // The snackbar is marked as not ok, and the printer is never called.
        QVERIFY(!shown.ok);
        QCOMPARE(m_printer->jobs, 0);
    }

    // The system print dialog opens from its module; cancelled it prints nothing,
    // accepted it draws the job on the chosen printer, in the suggested layout.
    void systemPrintDialog()
    {
        // Without a fake, printer() gives the system backend, whose dialog the test finds by name
        // under the window.
        invoice_print::setPrinter(nullptr);
        m_window->show();
        // The first round rejects the dialog and the second accepts it.
        for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
            QList<QPageSize::PageSizeId> rendered;
            invoice_print::PrintJob job;
            job.jobName = "Document";
            job.suggestedLayout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait,
                                              QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
            // Records the page size of each device handed to render, showing whether drawing
            // happened and in which layout.
            job.render = [&rendered](QPagedPaintDevice &device) {
                rendered << device.pageLayout().pageSize().id();
            };
            // The task starts before the dialog is answered; waitUntil spins the event loop until
            // the dialog is visible.
            QCoro::Task<bool> printing = invoice_print::printer().print(m_window, job);
            QPointer<QDialog> dialog;
            QVERIFY(waitUntil([&] {
                dialog = m_window->findChild<QDialog *>("printDialog");
                return dialog && dialog->isVisible();
            }));
            QVERIFY(dialog->inherits("QPrintDialog"));
            dialog->done(answer);
            // The task yields true only when accepted; render then runs once, on an A5 device.
            QCOMPARE(vantro_test::await(std::move(printing)), answer == QDialog::Accepted);
            QCOMPARE(rendered, answer == QDialog::Accepted
                                   ? QList<QPageSize::PageSizeId>{QPageSize::A5}
                                   : QList<QPageSize::PageSizeId>{});
            QVERIFY(waitUntil([&] { return dialog.isNull(); })); // and is gone after answering
        }
    }

    // Every print is a new document of the invoice shown; the file holds the last one.
    void printsReplaceTheFile()
    {
        store().currency = "USD";
        // Two clicks on one screen give two jobs. The file then holds a single document: one
        // invoice number and the three zero sums of an empty invoice.
        InvoiceDetailScreen *first = open(invoiceOf({}, "FIRST0000001"));
        first->findChild<QToolButton *>("printInvoiceButton")->click();
        first->findChild<QToolButton *>("printInvoiceButton")->click();
        QVERIFY(waitUntil([&] { return m_printer->jobs == 2; }));
        QString text = pdfPages(invoice_detail_screen::pdfPath()).join('\n');
        QCOMPARE(text.count("USD0.00"), 3);
        QCOMPARE(text.count("FIRST0000001"), 1);
        delete first;
        // A second invoice's print must fully replace the file, leaving no trace of the first
        // number.
        InvoiceDetailScreen *second = open(invoiceOf({line("Tea", "1", "1")}, "SECOND000002"));
        second->findChild<QToolButton *>("printInvoiceButton")->click();
        QVERIFY(waitUntil([&] { return m_printer->jobs == 3; }));
        text = pdfPages(invoice_detail_screen::pdfPath()).join('\n');
        QVERIFY(text.contains("SECOND000002"));
        QVERIFY(!text.contains("FIRST0000001"));
    }
};

VANTRO_TEST_MAIN(TestInvoiceDetail)
#include "test_invoice_detail.moc"
