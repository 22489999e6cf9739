/*
 * Exercises the four report screens (general, sales, purchase and profit and loss) against a
 * service double seeded per test with invoices, invoice lines and purchases, and checks what they
 * show, compute and print. Before each test, init builds the providers with one store, a 1280 by
 * 800 parent window, a printer that writes PDFs, and a fixed today of 2024-03-02; cleanup takes
 * these down in a set order. Helpers open a screen inside that window, pick dates through the
 * screen's date dialog, read table rows from the table's model and read printed PDFs back as text.
 * Tests cover the default range, date picking, keyboard use of the dialog, overflowing sums, stale
 * and repeated computations, printing, and reaching the screens from the side bar and the
 * dashboard.
 */
#include "accessibility_check.h"
#include "app_fixture.h"
#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/home.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "views/components/dashboard.h"
#include "views/components/sidebar_entry.h"
#include "views/components/sidebar_menu.h"
#include "views/invoice/screen/invoice_pdf.h"
#include "views/statistics/item/row_general.h"
#include "views/statistics/item/row_total.h"
#include "views/statistics/screen/general_ledger_screen.h"
#include "views/statistics/screen/profit_and_loss_screen.h"
#include "views/statistics/screen/purchase_ledger_screen.h"
#include "views/statistics/screen/sales_ledger_screen.h"
#include "widget/date_picker_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace vantro_test;

namespace {

// Store id carried by every seeded record and passed to the service; init gives the store schema
// the same id, so the screens' queries match these rows.
const QString kStore = QStringLiteral("store-1");
// Request path of the purchase ledger; tests hold its answers in the service and read the segments
// after the first, which carry the from and to dates.
const QString kPurchasePath = QStringLiteral("select_store_purchases_by_date_interval");

// Builds one purchase row from the given id, invoice number, total, paid amount and day; the due
// field is fixed at "0", yet the tests expect the payable line as total minus paid (500 - 300
// shows as $200.00).
QVariantMap purchase(const QString &id, const QString &invoiceID, const QString &total,
                     const QString &paid, const QString &day)
{
    return {{"purchaseID", id},
            {"storeID", kStore},
            {"supplierID", "sup-1"},
            {"invoiceID", invoiceID},
            {"genID", "g-" + id},
            {"dateRecord", day},
            {"total", total},
            {"amountPaid", paid},
            {"due", "0"},
            {"createdAt", "March 1, 2024 9:00 AM"}};
}

// A sale of 2024-03-01: invoice "ABC7" of 250 (50 still due) with two lines,
// 2 x 10.00 bought at 6.00 and 1 x 5.00 bought at 3.00.
void addSale(ServiceDouble &service)
{
    // The customer row the invoice below points to through customerID "C1".
    service.records["customers"].insert(
        "C1", {{"customerID", "C1"}, {"storeID", kStore}, {"name", "Ada"}});
    // The invoice's split feeds the sales ledger: amount 250 is the credit, totalPaid 200 the Cash
    // line and balanceLeft 50 the Account Receivable line.
    service.records["invoices"].insert("i1", {{"invoiceID", "i1"},
                                              {"storeID", kStore},
                                              {"genInvoiceID", "ABC7"},
                                              {"amount", "250"},
                                              {"totalPaid", "200"},
                                              {"balanceLeft", "50"},
                                              {"customerID", "C1"},
                                              {"customerName", "Ada"},
                                              {"dateRecord", "2024-03-01"}});
    // Adds one invoice line to invoice "i1" under "ABC7"; the profit report shows quantity times
    // cost and quantity times selling price per line.
    const auto line = [&](const QString &id, const QString &product, const QString &quantity,
                          const QString &selling, const QString &cost) {
        service.records["invoice_products"].insert(id, {{"invoiceProductID", id},
                                                        {"invoiceID", "i1"},
                                                        {"storeID", kStore},
                                                        {"productID", product},
                                                        {"genInvoiceID", "ABC7"},
                                                        {"itemsSelected", quantity},
                                                        {"sellingPrice", selling},
                                                        {"costPrice", cost},
                                                        {"dateRecord", "2024-03-01"}});
    };
    // 2 x 6.00 = 12.00 at cost and 2 x 10.00 = 20.00 at sale, shown as "ABC7 | $12.00 | $20.00".
    line("l1", "P1", "2", "10.00", "6.00");
    // 1 x 3.00 and 1 x 5.00, shown as "ABC7 | $3.00 | $5.00".
    line("l2", "P2", "1", "5.00", "3.00");
}

// Stands in for the print dialog: remembers the job and prints it into a file.
class FilePrinter : public invoice_print::Printer
{
public:
    // Names of the jobs printed, one per print call, in order; printsTheReport compares them after
    // two prints.
    QStringList jobNames;
    // PDF file each print writes; init points it into the test home, and every print overwrites
    // it.
    QString output;

    // Renders the job into a high-resolution PDF at output and reports success with no dialog
    // shown, so a print completes inside the test.
    QCoro::Task<bool> print(QWidget *, invoice_print::PrintJob job) override
    {
        jobNames << job.jobName;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        job.render(printer);
        co_return true;
    }
};

// Text of a PDF read back for comparisons: size of the first page and the text of each page.
struct PdfText
{
    // Size in points of page 0; left as a default size when the file fails to load.
    QSizeF pageSize;
    // One string per page, in page order.
    QStringList pages;
    // The text without white space: the text layer may break a line glyph by glyph.
    QString all() const { return pages.join(QString()).remove(QRegularExpression("\\s")); }
};

// Reads the PDF at path; on any load error it returns an empty result, so later checks fail on
// missing text instead of stopping here.
PdfText readPdf(const QString &path)
{
    PdfText text;
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None)
        return text;
    text.pageSize = pdf.pagePointSize(0);
    for (int i = 0; i < pdf.pageCount(); ++i)
        text.pages << pdf.getAllText(i).text().replace(QChar(0xA0), QLatin1Char(' '));
    return text;
}

// Reads the report lines straight from the table's model: each row's cells, formatted with "$",
// joined by " | ". The screen must hold a "reportTable" whose model is a GeneralRowModel; the cast
// does not check it.
QStringList tableLines(ReportScreen *screen)
{
    QStringList lines;
    for (const statistics::GeneralRow &row :
         static_cast<statistics::GeneralRowModel *>(
             screen->findChild<QTableView *>("reportTable")->model())
             ->rows())
        lines << row.cells("$").join(" | ");
    return lines;
}

// Text of the screen's QLabel with the given object name; the label must exist.
QString label(QWidget *screen, const QString &name)
{
    return screen->findChild<QLabel *>(name)->text();
}

} // namespace

// QtTest runs init before and cleanup after every private slot, so each test starts with a fresh
// service, providers, window and printer.
class TestReportScreens : public QObject
{
    Q_OBJECT

    ServiceDouble *m_service = nullptr;
    // Holds the store and theme providers the screens read; tests change them to trigger a new
    // computation.
    std::unique_ptr<Providers> m_providers;
    // Shared with the print code through invoice_print::setPrinter in init, and released there in
    // cleanup.
    std::shared_ptr<FilePrinter> m_printer;
    // Parent of every screen opened by open(); resetting it deletes those screens.
    std::unique_ptr<QWidget> m_window;

    // Stores the row under its purchaseID, so a second row with the same id replaces the first.
    void addPurchase(const QVariantMap &row)
    {
        m_service->records["purchases"].insert(row.value("purchaseID").toString(), row);
    }

    // Opens a report screen of type S as a child of the test window, sized to the window and
    // shown.
    template<typename S>
    S *open()
    {
        // Screens get the shared providers and a callback taking a string and a map that does
        // nothing; the window owns the returned screen.
        auto *screen = new S(
            *m_providers, [](const QString &, const QVariantMap &) {}, m_window.get());
        screen->resize(m_window->size());
        m_window->show();
        screen->show();
        return screen;
    }

    // Picks a day in the report's date picker, as a person would; a null day cancels.
    static void pick(ReportScreen *screen, const QString &button, QDate day)
    {
        // Clicks the given date button; the dialog opened must be a child of the screen to be
        // found below.
        QTest::mouseClick(screen->findChild<QPushButton *>(button), Qt::LeftButton);
        auto *dialog = screen->findChild<DatePickerDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->selectedDate(), QDate(2024, 3, 2)); // today first
        // The calendar accepts days from 2001-01-01 through 2121-01-01.
        QCOMPARE(dialog->calendar()->minimumDate(), QDate(2001, 1, 1));
        QCOMPARE(dialog->calendar()->maximumDate(), QDate(2121, 1, 1));
        // A cancel first moves the selection to 2024-01-01, so a cancel is shown to drop a changed
        // day, not just an unchanged one.
        dialog->calendar()->setSelectedDate(day.isValid() ? day : QDate(2024, 1, 1));
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(day.isValid() ? "datePickerOk" : "datePickerCancel"),
            Qt::LeftButton);
        // Waits until the dialog is gone from the screen's children, not merely hidden, so the
        // next pick finds only its own dialog.
        QVERIFY(waitUntil([screen] { return !screen->findChild<DatePickerDialog *>(); }));
    }

    // Maps a data-row name to its screen; any name other than "general", "sales" or "purchase",
    // such as "profit", opens the profit and loss screen.
    ReportScreen *openReport(const QString &name)
    {
        if (name == "general")
            return open<GeneralLedgerScreen>();
        if (name == "sales")
            return open<SalesLedgerScreen>();
        if (name == "purchase")
            return open<PurchaseLedgerScreen>();
        return open<ProfitAndLossScreen>();
    }

private slots:
    void init()
    {
        // Starts the service double for kStore; cleanup deletes it.
        m_service = vantro_test::startService(this, kStore);
        m_providers = std::make_unique<Providers>();
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        // Markup and an ampersand in the name check that the screens show and print it as plain
        // text.
        store->storeName = "<b>A&B</b>";
        store->address = "1 Main St";
        store->mobile = "0800 123";
        // The "$" in every expected cell comes from this currency.
        store->currency = "$";
        m_providers->storeProvider().store = store;
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_printer = std::make_shared<FilePrinter>();
        m_printer->output = homePath() + "/printed.pdf";
        // Print requests from the screens go to m_printer instead of a dialog.
        invoice_print::setPrinter(m_printer);
        // Fixes today at 2024-03-02, which makes the default range 2024-02-28 to 2024-03-02 in
        // every test.
        ReportScreen::setTodayForTesting([] { return QDate(2024, 3, 2); });
    }
    void cleanup()
    {
        // Deleting the window first deletes the screens, so no screen reacts to the providers or
        // service going away below.
        m_window.reset();
        // The loads the screens started end before the state holders go.
        QVERIFY(waitForLoadsToEnd());
        // Runs what the finished loads posted before their providers are freed.
        drainEvents();
        m_providers.reset();
        delete m_service;
        m_service = nullptr;
        // The printer, today and delay mode are global; resetting them keeps one test from
        // changing the next.
        invoice_print::setPrinter(nullptr);
        ReportScreen::setTodayForTesting({});
        delay::setMode(delay::Mode::Real);
    }

    void opensOnTheLastFourDays()
    {
        // Dated the first day of the default range, so it is listed.
        addPurchase(purchase("p1", "7781", "500", "300", "2024-02-28"));
        // Dated one day before the range; the expected lines below hold no "OLD".
        addPurchase(purchase("p0", "OLD", "1", "1", "2024-02-27"));
        // Answers on the purchase path are held, so the screen can be checked before its first
        // result arrives.
        m_service->setMode(ServiceDouble::Mode::Hold, kPurchasePath);
        auto *screen = open<PurchaseLedgerScreen>();
        // Across the end of February of a leap year, computed at once.
        QVERIFY(waitUntil([this] { return m_service->heldCount() == 1; }));
        // 2024-03-02 back to 2024-02-28 spans four days, 03-02, 03-01, 02-29 and 02-28, because
        // February 2024 has 29 days.
        QCOMPARE(screen->from(), "2024-02-28");
        QCOMPARE(screen->to(), "2024-03-02");
        QCOMPARE(m_service->requestsTo(kPurchasePath).first().segments.mid(1),
                 (QStringList{"2024-02-28", "2024-03-02"}));
        // Nothing to print before the first computation is in.
        auto *print = screen->findChild<QToolButton *>("printReportButton");
        QVERIFY(!print->isEnabled());
        // Releases the one held answer; the count returned is how many were let go.
        QCOMPARE(m_service->releaseHeld(), 1);
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        QVERIFY(print->isEnabled());
        QCOMPARE(screen->findChild<QPushButton *>("fromDateButton")->text(), "2024-02-28");
        QCOMPARE(screen->findChild<QPushButton *>("toDateButton")->text(), "2024-03-02");
        // Outside text stays text.
        QCOMPARE(label(screen, "reportStoreLine"), "<b>A&B</b> - Purchase Ledger");
        // Plain text format keeps "<b>" shown as written, not as bold.
        QCOMPARE(screen->findChild<QLabel *>("reportStoreLine")->textFormat(), Qt::PlainText);
        QCOMPARE(label(screen, "reportRangeLine"), "From 2024-02-28 to 2024-03-02");
        // From the 500 total and 300 paid: the invoice line debits $500.00, Account Payable
        // credits 500 - 300 = $200.00 and Capital credits the paid $300.00.
        QCOMPARE(tableLines(screen),
                 (QStringList{"7781(Inv.) | $500.00 | -", "Account Payable | - | $200.00",
                              "Capital | - | $300.00"}));
        // Both sides total $500.00: the 500 debit against 200 + 300 in credits.
        QCOMPARE(screen->findChild<statistics::TotalRow *>()->texts(),
                 (QStringList{"Total", "$500.00", "$500.00"}));
    }

    // A long report: the page scrolls as a whole, the report takes the width
    // the page has (up to 1000), and its table shows every line at once.
    void longReportScrollsWithThePage_data()
    {
        // Window widths to try: one wider and one narrower than the 1000 the report column tops
        // out at.
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
    }
    void longReportScrollsWithThePage()
    {
        QFETCH(int, width);
        // Thirty purchases in range give more lines than fit in the 800-high window.
        for (int i = 0; i < 30; ++i) {
            const QString n = QString::number(i);
            addPurchase(purchase("p" + n, "INV" + n, "500", "300", "2024-03-01"));
        }
        m_window->resize(width, 800);
        auto *screen = open<PurchaseLedgerScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        finishLayout();
        auto *table = screen->findChild<QTableView *>("reportTable");
        const int lines = table->model()->rowCount();
        // Guards the test itself: with fewer lines, the scroll checks below would prove nothing.
        QVERIFY(lines * 44 > 800); // more lines than the window is high
        // The table's own scroll bar has no range: it is as tall as its rows.
        QCOMPARE(table->verticalScrollBar()->maximum(), 0);
        // The last row ends inside the table's viewport, so every row is laid out.
        QVERIFY(table->rowViewportPosition(lines - 1) + table->rowHeight(lines - 1) <=
                table->viewport()->height());
        // The page's scroll area does scroll, carrying the whole report.
        QVERIFY(screen->scrollArea()->verticalScrollBar()->maximum() > 0);
        const int room = screen->scrollArea()->viewport()->width();
        // At 1280 the column stops at 1000; at 700 it takes the room the viewport has, which is
        // under 1000.
        QCOMPARE(screen->reportColumn()->width(), qMin(room, 1000));
    }

    // A picked day shows at once; the lines wait for "View"; a print carries
    // the range of the lines it prints.
    void pickedDatesWaitForView()
    {
        addPurchase(purchase("p1", "7781", "500", "300", "2024-03-01"));
        // Dated before the default range, so it is absent until a wider range is viewed.
        addPurchase(purchase("p2", "FEB", "70", "70", "2024-02-10"));
        auto *screen = open<PurchaseLedgerScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        const QStringList first = tableLines(screen);

        // The from date changes to 2024-02-01 at once, in the screen and its button, without a new
        // computation.
        pick(screen, "fromDateButton", QDate(2024, 2, 1));
        // A cancelled pick keeps the to date at 2024-03-02.
        pick(screen, "toDateButton", QDate()); // cancelled: nothing changes
        QCOMPARE(screen->from(), "2024-02-01");
        QCOMPARE(screen->to(), "2024-03-02");
        QCOMPARE(screen->findChild<QPushButton *>("fromDateButton")->text(), "2024-02-01");
        QCOMPARE(label(screen, "reportRangeLine"), "From 2024-02-01 to 2024-03-02");
        // The lines are still those of the first computation.
        QCOMPARE(tableLines(screen), first);

        // Printing before View prints what the table shows: the range line of the computed
        // 2024-02-28 to 2024-03-02, not the picked one, and no "FEB".
        QSignalSpy printed(screen, &ReportScreen::printed);
        QTest::mouseClick(screen->findChild<QToolButton *>("printReportButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !printed.isEmpty(); }));
        const PdfText saved = readPdf(statistics::pdfPath("purchase_ledger.pdf"));
        // White space is stripped in all(), hence the joined words.
        QVERIFY(saved.all().contains("From2024-02-28to2024-03-02"));
        QVERIFY(!saved.all().contains("FEB"));

        // View recomputes with the picked range; the February purchase now appears.
        QSignalSpy computed(screen, &ReportScreen::computed);
        QTest::mouseClick(screen->findChild<QPushButton *>("viewReportButton"), Qt::LeftButton);
        // Waits up to 10 seconds for the new result.
        QVERIFY(computed.wait(10000));
        QVERIFY(tableLines(screen).contains("FEB(Inv.) | $70.00 | -"));
    }

    // Two sales whose sum money cannot hold: the report says so in place of
    // its table instead of loading forever, and a narrower range shows again.
    void sumBeyondRangeSaysSo()
    {
        // Two invoices of 5,000,000,000,000 each, on 02-29 and 03-01, both inside the default
        // range, so both enter one sum.
        for (const auto &[id, day] : {std::pair{"big1", "2024-02-29"}, {"big2", "2024-03-01"}})
            m_service->records["invoices"].insert(id, {{"invoiceID", id},
                                                       {"storeID", kStore},
                                                       {"genInvoiceID", id},
                                                       {"amount", "5000000000000"},
                                                       {"totalPaid", "5000000000000"},
                                                       {"balanceLeft", "0"},
                                                       {"dateRecord", day}});
        auto *screen = open<SalesLedgerScreen>();
        auto *message = screen->findChild<QLabel *>("reportMessage");
        // Waits up to 10 seconds for the message to take the table's place.
        QVERIFY(waitUntil([message] { return message->isVisible(); }, 10000));
        QCOMPARE(message->text(), "The amount is beyond what can be kept");
        // The progress indicator is hidden: the computation has ended, not stalled.
        QVERIFY(!screen->findChild<QWidget *>("reportTableProgress")->isVisible());
        QVERIFY(!screen->hasReport());
        // With no report there is nothing to print.
        QVERIFY(!screen->findChild<QToolButton *>("printReportButton")->isEnabled());

        // From 2024-03-01 leaves only the second invoice, whose amount alone can be shown.
        pick(screen, "fromDateButton", QDate(2024, 3, 1));
        QTest::mouseClick(screen->findChild<QPushButton *>("viewReportButton"), Qt::LeftButton);
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }, 10000));
        QVERIFY(!message->isVisible());
        // The single invoice is a credit of $5,000,000,000,000.00, with grouping separators.
        QVERIFY(tableLines(screen).contains("big2(Inv.) | - | $5,000,000,000,000.00"));
    }

    // The date dialog by keyboard alone: its month buttons are named, the
    // arrows move the day and Enter picks it; no week numbers stand beside it.
    void pickDateByKeyboard()
    {
        auto *screen = open<GeneralLedgerScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        QTest::mouseClick(screen->findChild<QPushButton *>("fromDateButton"), Qt::LeftButton);
        auto *dialog = screen->findChild<DatePickerDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        // The calendar shows no week-number column.
        QCOMPARE(dialog->calendar()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        auto *previous = dialog->findChild<QToolButton *>("datePickerPrevious");
        auto *next = dialog->findChild<QToolButton *>("datePickerNext");
        QVERIFY(previous && next);
        // The arrow buttons carry accessible names a screen reader can announce.
        QCOMPARE(QAccessible::queryAccessibleInterface(previous)->text(QAccessible::Name),
                 "Previous month");
        QCOMPARE(QAccessible::queryAccessibleInterface(next)->text(QAccessible::Name),
                 "Next month");
        // No control found by the accessibility check is left without a name.
        QVERIFY(vantro_test::unnamedControls().isEmpty());

        // The days hold the dialog's focus (not the OK button).
        QWidget *days = dialog->focusWidget();
        QVERIFY(days && dialog->calendar()->isAncestorOf(days));
        // Today is 2024-03-02: a week on and a day back, then Enter.
        QTest::keyClick(days, Qt::Key_Down);
        QTest::keyClick(days, Qt::Key_Left);
        // Return accepts the dialog with the current day.
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(waitUntil([screen] { return !screen->findChild<DatePickerDialog *>(); }));
        QCOMPARE(screen->from(), "2024-03-08");
        QCOMPARE(screen->findChild<QPushButton *>("fromDateButton")->text(), "2024-03-08");
    }

    // The month and the year stand between the arrows in the Tab order and
    // open their choice by key: the month's menu by Enter, its pick landing
    // as the shown month; the year's field by Enter, whose Enter sets the
    // year and gives the keys back to its button, the dialog still open.
    void monthAndYearByKeyboard()
    {
        auto *screen = open<ProfitAndLossScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        QTest::mouseClick(screen->findChild<QPushButton *>("fromDateButton"), Qt::LeftButton);
        // A QPointer becomes null if the dialog is deleted, so the checks below can test it
        // safely.
        QPointer<DatePickerDialog> dialog = screen->findChild<DatePickerDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        // The dialog's own focus: the window that holds it need not be active.
        const auto focused = [&] {
            QWidget *w = dialog ? dialog->focusWidget() : nullptr;
            return w ? w->objectName() : QString("<nothing>");
        };
        // Sends a key to whatever the dialog has focused at that moment.
        const auto press = [&](Qt::Key key) { QTest::keyClick(dialog->focusWidget(), key); };
        // Starts the Tab walk on the previous-month arrow.
        dialog->findChild<QToolButton *>("datePickerPrevious")->setFocus(Qt::TabFocusReason);
        QCOMPARE(focused(), "datePickerPrevious");
        QStringList stops;
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Tab);
            stops << focused();
        }
        // Three Tabs pass the month button and the year button before reaching the next-month
        // arrow.
        QCOMPARE(stops, (QStringList{"qt_calendar_monthbutton", "qt_calendar_yearbutton",
                                     "datePickerNext"}));

        // The menu runs its own loop: it is worked from inside it.
        int picked = 0;
        // Polls every 20 ms until the menu is the active popup, then stops so the keys are sent
        // once.
        QTimer menuKeys;
        connect(&menuKeys, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuKeys.stop();
            QTest::keyClick(menu, Qt::Key_Down);
            // picked is the one-based position of the highlighted action after Down, checked below
            // as the month shown.
            picked = int(menu->actions().indexOf(menu->activeAction())) + 1;
            QTest::keyClick(menu, Qt::Key_Return);
        });
        menuKeys.start(20);
        // Two Backtabs go from the next-month arrow back to the month button.
        press(Qt::Key_Backtab);
        press(Qt::Key_Backtab);
        QCOMPARE(focused(), "qt_calendar_monthbutton");
        press(Qt::Key_Return);
        // Waits until a month was picked and the menu has closed.
        QVERIFY(waitUntil([&] { return picked > 0 && !QApplication::activePopupWidget(); }));
        QCOMPARE(dialog->calendar()->monthShown(), picked);
        // The picked month keeps day 2 of 2024.
        QCOMPARE(dialog->selectedDate(), QDate(2024, picked, 2));
        // Focus comes back to the month button after the menu closes.
        QVERIFY(waitUntil([&] { return focused() == "qt_calendar_monthbutton"; }));

        press(Qt::Key_Tab);
        QCOMPARE(focused(), "qt_calendar_yearbutton");
        // Enter on the year button opens the year field and moves focus into it.
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return focused() == "qt_calendar_yearedit"; }));
        QTest::keyClicks(dialog->focusWidget(), "2023");
        // Enter in the field sets 2023 and hands focus back to the year button without closing the
        // dialog.
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return focused() == "qt_calendar_yearbutton"; }));
        QCOMPARE(dialog->calendar()->yearShown(), 2023);
        QCOMPARE(dialog->selectedDate(), QDate(2023, picked, 2));
        QVERIFY(dialog && dialog->isVisible());
        // Closes the dialog without taking a day; the wait below confirms it is deleted.
        dialog->reject();
        QVERIFY(waitUntil([screen] { return !screen->findChild<DatePickerDialog *>(); }));
    }

    // Two "View" presses while the service answers slowly: the later range alone.
    void newestComputationFillsTheTable()
    {
        // In the later range, fully paid.
        addPurchase(purchase("p1", "MARCH", "10", "10", "2024-03-01"));
        // In the earlier range, nothing paid.
        addPurchase(purchase("p2", "FEB", "20", "0", "2024-02-10"));
        auto *screen = open<PurchaseLedgerScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        // Holds answers only after the first report is in, so both View presses below are held.
        m_service->setMode(ServiceDouble::Mode::Hold, kPurchasePath);
        pick(screen, "fromDateButton", QDate(2024, 2, 1));
        pick(screen, "toDateButton", QDate(2024, 2, 28));
        QTest::mouseClick(screen->findChild<QPushButton *>("viewReportButton"), Qt::LeftButton);
        pick(screen, "fromDateButton", QDate(2024, 3, 1));
        pick(screen, "toDateButton", QDate(2024, 3, 2));
        QTest::mouseClick(screen->findChild<QPushButton *>("viewReportButton"), Qt::LeftButton);
        // Both computations have asked the service before either answer is let go.
        QVERIFY(waitUntil([this] { return m_service->heldCount() == 2; }));
        QSignalSpy computed(screen, &ReportScreen::computed);
        // Both answers are released together, so the earlier one can still arrive after the later
        // request.
        QCOMPARE(m_service->releaseHeld(), 2);
        QVERIFY(computed.wait(10000));
        QVERIFY(waitUntil([] { return Screen::runningRequests() == 0; }));
        drainEvents(); // both answers are in: a second computation would have run
        // A single computed emission: the earlier range never fills the table.
        QCOMPARE(computed.size(), 1);
        // The March purchase alone: 10 paid of 10 leaves Account Payable empty and Capital at
        // $10.00.
        QCOMPARE(tableLines(screen),
                 (QStringList{"MARCH(Inv.) | $10.00 | -", "Account Payable | - | -",
                              "Capital | - | $10.00"}));
        QCOMPARE(screen->findChild<statistics::TotalRow *>()->texts(),
                 (QStringList{"Total", "$10.00", "$10.00"}));
    }

    // A drag resizes many times; the report is computed once after it.
    void resizeComputesOnceSettled()
    {
        // In manual mode the delays the screen schedules wait until firePending runs them.
        delay::ScopedMode manual(delay::Mode::Manual);
        auto *screen = open<PurchaseLedgerScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        const qsizetype before = m_service->requestsTo(kPurchasePath).size();
        // Seven resizes, from 1200 down to 900 in steps of 50, each with its events processed.
        for (int width = 1200; width >= 900; width -= 50) {
            screen->resize(width, 800);
            QCoreApplication::processEvents();
        }
        // At least two delays are queued, so a single new request below comes from more than one
        // pending delay.
        QVERIFY(delay::pendingCount() >= 2);
        QSignalSpy computed(screen, &ReportScreen::computed);
        delay::firePending();
        QVERIFY(computed.wait(10000));
        // All pending delays together caused one new request on the purchase path.
        QCOMPARE(m_service->requestsTo(kPurchasePath).size(), before + 1);
    }

    // The printed report: page, title block, header once, every line over
    // several pages, the totals; each print writes its own file once.
    void printsTheReport()
    {
        // 200 purchases numbered N000 to N199, each 10 total and 5 paid, spill over several
        // printed pages.
        for (int i = 0; i < 200; ++i)
            addPurchase(purchase(QString("p%1").arg(i, 3, 10, QChar('0')),
                                 QString("N%1").arg(i, 3, 10, QChar('0')), "10", "5",
                                 "2024-03-01"));
        auto *screen = open<PurchaseLedgerScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        const QString path = statistics::pdfPath("purchase_ledger.pdf");
        // Two rounds: the file is removed before each, so each round reads a file the new print
        // wrote.
        for (int round = 1; round <= 2; ++round) {
            QFile::remove(path);
            QSignalSpy printed(screen, &ReportScreen::printed);
            QTest::mouseClick(screen->findChild<QToolButton *>("printReportButton"),
                              Qt::LeftButton);
            QVERIFY(waitUntil([&] { return !printed.isEmpty(); }));
            const PdfText saved = readPdf(path);
            // 612 by 792 points, the US Letter size.
            QCOMPARE(saved.pageSize, QSizeF(612, 792));
            QVERIFY(saved.pages.size() > 2);
            const QString all = saved.all();
            // The title block starts with the store name as typed, markup included.
            QVERIFY(all.startsWith("<b>A&B</b>-PurchaseLedger"));
            QVERIFY(all.contains("1MainSt"));
            QVERIFY(all.contains("0800123"));
            // The range line is printed once, not repeated on each page.
            QCOMPARE(all.count("From2024-02-28to2024-03-02"), 1);
            // The column header with "Invoice" is printed once.
            QCOMPARE(all.count("Invoice"), 1);
            // The "(Inv.)" suffix the table shows is left out of the print.
            QVERIFY(!all.contains("(Inv.)"));
            for (int i = 0; i < 200; ++i)
                QCOMPARE(all.count(QString("N%1").arg(i, 3, 10, QChar('0'))), 1);
            QCOMPARE(all.count("AccountPayable"), 1);
            // 200 purchases each leave 10 - 5 = 5 unpaid, so the payable line prints 200 x 5 =
            // $1,000.00.
            QVERIFY(all.contains("$1,000.00"));
            QCOMPARE(all.count("Total"), 1);
            // Each round goes through the printer once more.
            QCOMPARE(m_printer->jobNames.size(), round);
            // The dialog prints the same report.
            const PdfText printedPdf = readPdf(m_printer->output);
            QCOMPARE(printedPdf.all().count("AccountPayable"), 1);
            // The file written through the printer has as many pages as the saved report.
            QCOMPARE(printedPdf.pages.size(), saved.pages.size());
        }
        // Both jobs carry the name "Document".
        QCOMPARE(m_printer->jobNames, (QStringList{"Document", "Document"}));
    }

    // A long store name wraps within the margins and every line of a
    // two-line address is printed, above the mobile number and the range,
    // whichever line break the address was typed or pasted with.
    void headingWrapsAndKeepsTheAddress_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("lineBreak");
        // Each row tries one report with one line break in the address: LF, CR LF, U+2028 and
        // U+2029.
        QTest::newRow("general ledger") << "general"
                                        << "general_ledger.pdf"
                                        << "GeneralLedger"
                                        << "\n";
        QTest::newRow("profit and loss") << "profit"
                                         << "profit_loss.pdf"
                                         << "ProfitAndLossAccount"
                                         << "\r\n";
        QTest::newRow("line separator") << "general"
                                        << "general_ledger.pdf"
                                        << "GeneralLedger" << QString(QChar(0x2028));
        QTest::newRow("paragraph separator") << "profit"
                                             << "profit_loss.pdf"
                                             << "ProfitAndLossAccount" << QString(QChar(0x2029));
    }
    void headingWrapsAndKeepsTheAddress()
    {
        QFETCH(QString, report);
        QFETCH(QString, file);
        QFETCH(QString, suffix);
        QFETCH(QString, lineBreak);
        // The store is edited in place before the screen opens, so the screen reads the new name
        // and address.
        StoreSchema &store = *m_providers->storeProvider().store;
        store.storeName = "Hartley's Fresh Fruit, Vegetables and Flowers";
        store.address = "12 Market St" + lineBreak + "Flat 3";
        ReportScreen *screen = report == "general"
                                   ? static_cast<ReportScreen *>(open<GeneralLedgerScreen>())
                                   : open<ProfitAndLossScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        const QString path = statistics::pdfPath(file);
        QFile::remove(path);
        QSignalSpy printed(screen, &ReportScreen::printed);
        QTest::mouseClick(screen->findChild<QToolButton *>("printReportButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !printed.isEmpty(); }));

        QPdfDocument pdf;
        QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
        const QPdfSelection page = pdf.getAllText(0);
        // White space is stripped so a wrapped name still compares as one string.
        const QString all = QString(page.text()).remove(QRegularExpression("\\s"));
        // On failure the first 80 characters are printed with the message.
        QVERIFY2(all.startsWith("Hartley'sFreshFruit,VegetablesandFlowers-" + suffix),
                 qPrintable(all.left(80)));
        // Both address lines are printed, one after the other.
        QVERIFY(all.contains("12MarketStFlat3"));
        // Nothing stands beyond the 30-point margins of the 612-point page.
        for (const QPolygonF &line : page.bounds()) {
            const QRectF box = line.boundingRect();
            QVERIFY2(box.left() >= 29 && box.right() <= 583,
                     qPrintable(QString("%1 to %2").arg(box.left()).arg(box.right())));
        }
        // Finds the first occurrence of the text on page 0 and returns its box; a null rectangle
        // means it is absent.
        const auto boxOf = [&](const QString &text) {
            const int at = page.text().indexOf(text);
            return at < 0 ? QRectF()
                          : pdf.getSelectionAtIndex(0, at, text.size()).boundingRectangle();
        };
        const QRectF street = boxOf("Market"), flat = boxOf("Flat"), mobile = boxOf("0800"),
                     range = boxOf("From");
        QVERIFY(!flat.isNull() && !mobile.isNull() && !range.isNull());
        // Each line starts at or below the previous one's bottom, within one point, so the order
        // is street, flat, mobile, then range.
        QVERIFY(street.bottom() <= flat.top() + 1);
        QVERIFY(flat.bottom() <= mobile.top() + 1);
        QVERIFY(mobile.bottom() <= range.top() + 1);
    }

    // The paid-beyond purchase prints its negative due, not "-".
    void printsNegativeAmounts()
    {
        // Paid 150 against a total of 100, so the payable side is 100 - 150 = -50.
        addPurchase(purchase("p1", "X9", "100", "150", "2024-03-01"));
        auto *screen = open<PurchaseLedgerScreen>();
        QVERIFY(waitUntil([screen] { return screen->hasReport(); }));
        QSignalSpy printed(screen, &ReportScreen::printed);
        QTest::mouseClick(screen->findChild<QToolButton *>("printReportButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !printed.isEmpty(); }));
        const QString all = readPdf(statistics::pdfPath("purchase_ledger.pdf")).all();
        // The negative prints with its sign before the currency, as -$50.00.
        QVERIFY(all.contains("-$50.00"));
        QVERIFY(all.contains("$150.00"));
    }

    // From the side bar, as a person would; leaving during a read and coming
    // back starts afresh, and the old read changes nothing.
    void fromTheSideBar()
    {
        addPurchase(purchase("p1", "7781", "500", "300", "2024-03-01"));
        // A fixture running the whole app rather than a screen alone.
        AppFixture f;
        f.setStore(kStore, "Corner Shop");
        QVERIFY(f.waitForState(Home::State::Shell));
        // Side bar route paired with the object name of the screen it opens.
        const QList<std::pair<QString, QString>> entries{
            {"/statistics/general_ledger", "generalLedgerScreen"},
            {"/statistics/sales_ledger", "salesLedgerScreen"},
            {"/statistics/profit_loss", "profitAndLossScreen"},
            {"/statistics/purchase_ledger", "purchaseLedgerScreen"}};
        // Each entry is clicked in turn; its screen must compute a report and the home route must
        // follow.
        for (const auto &[route, name] : entries) {
            QTest::mouseClick(f.home()->sideBar()->entryFor(route), Qt::LeftButton);
            QVERIFY(waitUntil([&] {
                auto *screen = f.find<ReportScreen>(name);
                return screen && screen->hasReport();
            }));
            QCOMPARE(f.home()->route(), route);
        }

        // The purchase ledger, opened last, is still on screen.
        auto *screen = f.find<ReportScreen>("purchaseLedgerScreen");
        // A from date other than the default, to see whether it survives leaving the screen.
        pick(screen, "fromDateButton", QDate(2024, 1, 1));
        m_service->setMode(ServiceDouble::Mode::Hold, kPurchasePath);
        // Clears the request log, so the held counts below refer only to these requests.
        m_service->clearLog();
        QTest::mouseClick(screen->findChild<QPushButton *>("viewReportButton"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return m_service->heldCount() == 1; }));
        // Going home removes the purchase screen while its request is still held.
        QTest::mouseClick(f.home()->sideBar()->entryFor("/"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !f.find<ReportScreen>("purchaseLedgerScreen"); }));
        QTest::mouseClick(f.home()->sideBar()->entryFor("/statistics/purchase_ledger"),
                          Qt::LeftButton);
        // Coming back starts a second request, with both held.
        QVERIFY(waitUntil([this] { return m_service->heldCount() == 2; }));
        screen = f.find<ReportScreen>("purchaseLedgerScreen");
        // The new screen starts from the default range; the 2024-01-01 pick is gone.
        QCOMPARE(screen->from(), "2024-02-28");
        QSignalSpy computed(screen, &ReportScreen::computed);
        // Releasing both lets the old screen's answer arrive too; only one computation reaches the
        // new screen.
        QCOMPARE(m_service->releaseHeld(), 2);
        QVERIFY(computed.wait(10000));
        QVERIFY(waitUntil([this] { return m_service->heldCount() == 0; }));
        QVERIFY(waitForLoadsToEnd()); // both answers are in: a second computation would have run
        drainEvents();
        QCOMPARE(computed.size(), 1);
        // The new screen shows the default range, not the old screen's.
        QCOMPARE(label(screen, "reportRangeLine"), "From 2024-02-28 to 2024-03-02");
    }

    // A store change and a theme change each compute the open report again:
    // rows the service gained since the first computation come in.
    void storeAndThemeChangesComputeAgain_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("line");
        // A line that each screen shows only after addSale and the purchase are added.
        const QList<std::pair<QString, QString>> screens{{"general", "Inventory | $500.00 | -"},
                                                         {"sales", "ABC7(Inv.) | - | $250.00"},
                                                         {"purchase", "7781(Inv.) | $500.00 | -"},
                                                         {"profit", "ABC7 | $12.00 | $20.00"}};
        for (const auto &[screen, line] : screens) {
            // Every screen is run once with a store change and once with a theme change: eight
            // rows.
            for (const QString change : {"store", "theme"})
                QTest::newRow(qPrintable(screen + " / " + change)) << screen << change << line;
        }
    }
    void storeAndThemeChangesComputeAgain()
    {
        QFETCH(QString, screen);
        QFETCH(QString, change);
        QFETCH(QString, line);
        // Resizes settle only when the test says so: the change alone computes.
        delay::ScopedMode manual(delay::Mode::Manual);
        ReportScreen *report = openReport(screen);
        QVERIFY(waitUntil([report] { return report->hasReport(); }));
        // Nothing has been seeded yet, so the line is absent.
        QVERIFY(!tableLines(report).contains(line));

        // Rows added after the first computation appear only if the screen computes again.
        addSale(*m_service);
        addPurchase(purchase("p1", "7781", "500", "300", "2024-03-01"));
        if (change == "store") {
            // A copy of the store with a new name replaces the shared schema, then listeners are
            // told.
            auto renamed = std::make_shared<StoreSchema>(*m_providers->storeProvider().store);
            renamed->storeName = "Corner Shop";
            m_providers->storeProvider().store = renamed;
            m_providers->storeProvider().notifyListeners();
        } else {
            // Sets the theme mode, which the open screen reacts to by computing again.
            m_providers->themeProvider().setMode(true);
        }
        // Waits up to 10 seconds for the new row to appear.
        QVERIFY(waitUntil([&] { return tableLines(report).contains(line); }, 10000));
        if (change == "store")
            QVERIFY(label(report, "reportStoreLine").startsWith("Corner Shop - "));
        // Lets the change's requests end before cleanup.
        QVERIFY(waitUntil([] { return Screen::runningRequests() == 0; }));
    }

    // The dashboard's money tiles open their reports, as a person taps them.
    void fromTheDashboardTiles_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("lines");
        // The invoice is a $250.00 credit; the $50.00 balance left is receivable and the $200.00
        // paid is cash.
        QTest::newRow("total sales")
            << "totalSalesTile"
            << "/statistics/sales_ledger"
            << "salesLedgerScreen"
            << QStringList{"ABC7(Inv.) | - | $250.00", "Account Receivable | $50.00 | -",
                           "Cash | $200.00 | -"};
        // Cost then selling price per line: 2 x 6.00 and 2 x 10.00, then 1 x 3.00 and 1 x 5.00.
        QTest::newRow("today's profit")
            << "todayProfitTile"
            << "/statistics/profit_loss"
            << "profitAndLossScreen"
            << QStringList{"ABC7 | $12.00 | $20.00", "ABC7 | $3.00 | $5.00"};
    }
    void fromTheDashboardTiles()
    {
        QFETCH(QString, tile);
        QFETCH(QString, route);
        QFETCH(QString, screen);
        QFETCH(QStringList, lines);
        // The sale is seeded before the app starts, so the tiles and the reports see it.
        addSale(*m_service);
        AppFixture f;
        f.setStore(kStore, "Corner Shop");
        QVERIFY(f.waitForState(Home::State::Shell));
        // The app opens on the home route, where the dashboard is.
        QCOMPARE(f.home()->route(), "/");
        DashboardTile *button = nullptr;
        // Waits for the named tile to exist and be shown before clicking it.
        QVERIFY(waitUntil([&] {
            button = f.find<DashboardTile>(tile);
            return button && button->isVisible();
        }));
        QTest::mouseClick(button, Qt::LeftButton);
        ReportScreen *report = nullptr;
        // Waits up to 10 seconds for the screen to appear and compute.
        QVERIFY(waitUntil(
            [&] {
                report = f.find<ReportScreen>(screen);
                return report && report->hasReport();
            },
            10000));
        QCOMPARE(f.home()->route(), route);
        // The screen reached from the tile shows exactly the lines of the seeded sale.
        QCOMPARE(tableLines(report), lines);
    }
};

VANTRO_TEST_MAIN(TestReportScreens)
#include "test_report_screens.moc"
