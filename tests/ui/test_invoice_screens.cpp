/*
 * Drives the invoice list and the later-payment form as plain widgets against the local database
 * and, in the service rows, against a ServiceDouble answering on 127.0.0.1. invoiceRows builds
 * each invoice once, and storeInvoices and serveInvoices write that same data to the file and to
 * the double, which differ only in the balance given. Each test gets fresh Providers whose store
 * is kStore with "$" as currency, plus a Shown window whose route callback records each route
 * change instead of navigating. cleanup destroys the window before the providers and puts delays
 * back to real time.
 */
#include "app_fixture.h"
#include "await.h"
#include "product_fixture.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/customer_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/settings.h"
#include "helper/text_forms.h"
#include "views/components/form_field.h"
#include "views/components/record_grid_view.h"
#include "views/invoice/item/invoice_item.h"
#include "views/invoice/screen/invoice_edit_screen.h"
#include "views/invoice/screen/invoice_screen.h"
#include "widget/loading_dialog.h"
#include "widget/truthy_snackbar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using vantro_test::await;
using vantro_test::queuedEntries;
using vantro_test::waitUntil;

namespace {

// Serves as store ID, employee ID and signed-in ID alike, so the signed-in user owns every stored
// invoice.
const QString kStore = QStringLiteral("s-1");

// One invoice as another device left it: number "N0000", "N0001", ...;
// customer C1's when named, else a walk-in sale; one line of 2 × 10.
QPair<QVariantMap, QVariantMap> invoiceRows(int i, bool named, const QString &balance)
{
    // Zero-padding to four digits makes numbers share prefixes. For i = 12 the IDs are "I0012" and
    // "N0012", and the search "N001" matches exactly N0010 to N0019.
    const QString id = QStringLiteral("I%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString number = QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
    // Amount 20 and paid 5 are fixed, while the balance comes from the caller. With the default
    // "0", a tile therefore shows "Paid" with a "Paid $5.00" chip, even though 20 − 5 is 15.
    const QVariantMap invoice{{"invoiceID", id},
                              {"storeID", kStore},
                              {"employeeID", kStore},
                              {"genInvoiceID", number},
                              {"amount", "20"},
                              {"totalPaid", "5"},
                              {"balanceLeft", balance},
                              {"note", ""},
                              {"customerName", named ? "Ada" : "Walking Customer"},
                              {"customerID", named ? "C1" : "W"},
                              {"dateRecord", "2024-01-02"},
                              {"createdAt", QStringLiteral("2024-01-02 09:%1").arg(i % 60)},
                              {"seen", 0},
                              {"paid", 0},
                              {"delivered", 0},
                              {"dispatched", 0}};
    // Two items at 10 make the line total equal the invoice amount of 20.
    const QVariantMap line{{"invoiceProductID", id + "-0"},
                           {"invoiceID", id},
                           {"storeID", kStore},
                           {"productID", "P1"},
                           {"productName", "Tea"},
                           {"sellingPrice", "10"},
                           {"costPrice", "5"},
                           {"tax", "0"},
                           {"categoryID", "c1"},
                           {"genInvoiceID", number},
                           {"itemsSelected", "2"},
                           {"dateRecord", "2024-01-02"},
                           {"createdAt", "x"}};
    return {invoice, line};
}

// The first `named` invoices belong to customer C1, the others are walk-in sales.
void storeInvoices(int count, int named = 0, const QString &balance = QStringLiteral("0"))
{
    DbBatch batch;
    for (int i = 0; i < count; ++i) {
        // With count 3 and named 1, I0000 is C1's and I0001 and I0002 are walk-in sales.
        const auto [invoice, line] = invoiceRows(i, i < named, balance);
        batch.insert("invoices", invoice);
        batch.insert("invoice_products", line);
    }
    await(DBHelper::transaction(batch));
}

// The same invoices as the service holds them.
void serveInvoices(ServiceDouble &service, int count, int named, const QString &balance)
{
    for (int i = 0; i < count; ++i) {
        auto [invoice, line] = invoiceRows(i, i < named, balance);
        // Records are keyed by ID in the double's tables, so serving the same index again replaces
        // its record rather than adding one.
        invoice.insert("_order", i);
        service.records["invoices"][invoice.value("invoiceID").toString()] = invoice;
        service.records["invoice_products"][line.value("invoiceProductID").toString()] = line;
    }
}

// Returns the first column of the first row as an integer. The query must return at least one row,
// as COUNT(*) does.
qint64 countRows(const QString &sql, const QVariantList &args = {})
{
    return await(DBHelper::rawQuery(sql, args)).first().first().toLongLong();
}

// A screen in a window of its own, as the home page's content would be.
struct Shown
{
    QWidget window;
    QStringList routes;
    QList<QVariantMap> routeData;
    // Each route change appends to routes and routeData together, so index k of both lists
    // describes the same change. The lambda captures this, so the Shown must outlive every screen
    // given the callback.
    ChangeRoute changeRoute()
    {
        return [this](const QString &route, const QVariantMap &data) {
            routes << route;
            routeData << data;
        };
    }
};

// Skips hidden cards, so a card the grid keeps but no longer shows is never returned. The cast
// relies on every card in this grid being an InvoiceItem.
InvoiceItem *tileOf(InvoiceScreen *screen, const QString &number)
{
    for (QWidget *card : screen->grid()->cards()) {
        auto *item = static_cast<InvoiceItem *>(card);
        if (item->isVisible() && item->invoice() && item->invoice()->genInvoiceID == number)
            return item;
    }
    return nullptr;
}

// Scrolls the grid to its end again and again, as a person would, until
// no further page may come; the number of different invoices then listed
// (-1 when the end never came or some invoice shows twice).
int scrollToTheEnd(InvoiceScreen *screen)
{
    // Each round pushes the scrollbar to its maximum, which may start the next page, and waits for
    // that load to finish. Eight rounds exceed the three pages that 250 invoices need.
    for (int round = 0; round < 8; ++round) {
        QScrollBar *bar = screen->grid()->verticalScrollBar();
        bar->setValue(bar->maximum());
        waitUntil([&] { return !screen->model()->isLoading(); });
        vantro_test::drainEvents();
    }
    // Succeeds only once the model says no further page may come and nothing is loading.
    if (!waitUntil([&] { return screen->model()->atEnd() && !screen->model()->isLoading(); }))
        return -1;
    QSet<QString> numbers;
    for (const InvoicePtr &invoice : screen->model()->records())
        numbers.insert(*invoice->genInvoiceID);
    // A duplicate record makes the set of numbers smaller than the row count. For example, 101
    // rows with one number repeated give a set of 100, and the result is -1.
    return numbers.size() == screen->model()->rowCount() ? int(numbers.size()) : -1;
}

// Looks at top-level dialogs and at dialogs parented under top-level widgets, matching by object
// name. A dialog that exists but is hidden counts as absent, which is how a closed dialog is
// detected.
QDialog *openDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible())
            return d;
        if (auto *d = w->findChild<QDialog *>(name); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace

class TestInvoiceScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<Providers> m_providers;
    std::unique_ptr<Shown> m_shown;

    // The screen is a child of the shown window, so resetting m_shown destroys it. The default
    // width of 1280 falls in the two-column range of columnsByWidth.
    InvoiceScreen *openList(int width = 1280)
    {
        m_shown->window.resize(width, 800);
        auto *screen = new InvoiceScreen(*m_providers, m_shown->changeRoute(), &m_shown->window);
        screen->resize(m_shown->window.size());
        m_shown->window.show();
        screen->show();
        return screen;
    }

    // The same paths with the service on 127.0.0.1: "online" it answers
    // (its copies owe $3.00, the file's none), "refused" every request fails
    // and the file answers and the writes wait in the queue.
    void addServiceRows()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("refused") << false;
    }
    // The local balance defaults to "0" and the served one to "3", so a tile reads "Paid" when the
    // file answered and "Due $3.00" when the service did. Refuse mode is set after seeding, so the
    // double still holds its records but fails every request.
    ServiceDouble *startOnline(bool online, int count, int named = 0,
                               const QString &localBalance = QStringLiteral("0"),
                               const QString &servedBalance = QStringLiteral("3"))
    {
        ServiceDouble *service = vantro_test::startService(this, kStore);
        settings::setValue("id", kStore);
        storeInvoices(count, named, localBalance);
        serveInvoices(*service, count, named, servedBalance);
        if (!online)
            service->setMode(ServiceDouble::Mode::Refuse);
        return service;
    }
    // Keeps only GET requests with exactly two segments under "invoice". The second segment is the
    // page offset, giving "0", "100" and "200" for a 250-invoice list.
    static QStringList pagesAsked(ServiceDouble *service)
    {
        QStringList asked;
        for (const auto &request : service->requests) {
            if (request.segments.size() == 2 && request.segments.first() == "invoice" &&
                request.method == "GET")
                asked << request.segments.at(1);
        }
        return asked;
    }

    // The later-payment form of the invoice, 600 x 900 in the shown window.
    InvoiceEditScreen *openPayment(const InvoicePtr &invoice)
    {
        // The form is a child of the shown window, so showing the window shows it and resetting
        // m_shown destroys it.
        auto *form =
            new InvoiceEditScreen(*m_providers, m_shown->changeRoute(),
                                  {{"invoice", QVariant::fromValue(invoice)}}, &m_shown->window);
        form->resize(600, 900);
        m_shown->window.show();
        return form;
    }

private slots:
    void init()
    {
        vantro_test::resetData();
        qputenv("VANTRO_SERVICE_URL", ""); // the local database alone
        settings::setValue("id", kStore);  // the owner is signed in
        // Providers are rebuilt for each test, so no invoices or customers cached by an earlier
        // test stay held.
        m_providers = std::make_unique<Providers>();
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        store->currency = QStringLiteral("$");
        m_providers->storeProvider().store = store;
        m_shown = std::make_unique<Shown>();
        // Tests that read lastMessages then see only the messages their own actions raised.
        truthy_snackbar::clearMessages();
    }

    void cleanup()
    {
        // The window goes first: its screens keep a reference to the providers, which must still
        // exist while those screens are destroyed.
        m_shown.reset();
        m_providers.reset();
        // A test that switched the delay mode cannot leave it set for the next one.
        delay::setMode(delay::Mode::Real);
    }

    // Scrolling to the end reads the next page once; the end cell shows
    // only while a further page may come.
    void paging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("moreAfterFirst");
        // A page holds 100 invoices. Thirty-seven fit on the first page, so the end is already
        // known. A full first page of 100 leaves the end open until a read brings nothing new, and
        // 250 needs three pages.
        QTest::newRow("37") << 37 << false;
        QTest::newRow("100") << 100 << true;
        QTest::newRow("250") << 250 << true;
    }
    void paging()
    {
        QFETCH(int, count);
        QFETCH(bool, moreAfterFirst);
        storeInvoices(count);
        InvoiceScreen *screen = openList();
        // The first page shows at most 100 rows: 37 for the first row and 100 for the others.
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == std::min(count, 100); }));
        QVERIFY(waitUntil([&] { return !screen->model()->isLoading(); }));
        QCOMPARE(screen->model()->atEnd(), !moreAfterFirst);
        QCOMPARE(screen->grid()->columnCount(), 2);
        QCOMPARE(scrollToTheEnd(screen), count); // nothing doubled
        // Once the end is known, the end cell is either never made or hidden.
        QVERIFY(!screen->grid()->endCell() || !screen->grid()->endCell()->isVisible());
    }

    void columnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("back");
        // The width boundaries are 800 for one column with the back button shown, 801 for two,
        // 1400 still for two, and 1401 for three. The back button shows only in the narrowest row.
        QTest::newRow("800") << 800 << 1 << true;
        QTest::newRow("801") << 801 << 2 << false;
        QTest::newRow("1400") << 1400 << 2 << false;
        QTest::newRow("1401") << 1401 << 3 << false;
    }
    void columnsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, back);
        InvoiceScreen *screen = openList(width);
        // The grid counts columns from its laid-out width, which exists only once the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&m_shown->window));
        QCOMPARE(screen->grid()->columnCount(), columns);
        QCOMPARE(screen->findChild<QToolButton *>("backButton")->isVisible(), back);
    }

    void emptyList()
    {
        // Nothing is stored, so the first read returns no invoices and the empty label appears.
        InvoiceScreen *screen = openList(800);
        QVERIFY(waitUntil([&] {
            auto *empty = screen->findChild<QLabel *>("emptyInvoiceList");
            return empty && empty->isVisible();
        }));
        QVERIFY(screen->findChild<QWidget *>("backButton")->isVisible());
        screen->findChild<QToolButton *>("backButton")->click();
        QCOMPARE(m_shown->routes, QStringList{"/"});
    }

    void badges_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("badge");
        // Zero and negative balances both read "Paid". Any positive balance reads "Due", formatted
        // with thousands commas and two decimals.
        QTest::newRow("0") << 0.0 << "Paid";
        QTest::newRow("-1") << -1.0 << "Paid";
        QTest::newRow("0.01") << 0.01 << "Due $0.01";
        QTest::newRow("1234.5") << 1234.5 << "Due $1,234.50";
    }
    void badges()
    {
        QFETCH(double, balance);
        QFETCH(QString, badge);
        // Checked on the static formatter alone, so no screen is needed.
        QCOMPARE(InvoiceItem::badgeFor(Money::parse(balance), "$"), badge);
    }

    // Two characters search nothing, three do, the cross brings back the
    // loaded invoices; the tile shows its badge and chip and opens the detail.
    void searchAndTap()
    {
        storeInvoices(30);
        InvoiceScreen *screen = openList();
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 30; }));
        screen->findChild<QToolButton *>("searchButton")->click();
        auto *search = screen->findChild<QLineEdit *>("invoiceSearch");
        QVERIFY(search->isVisible());
        // Two characters start no search, so the 30 loaded rows stay.
        QTest::keyClicks(search, "N0");
        // A search, had one started, has answered.
        vantro_test::drainEvents();
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        QCOMPARE(screen->model()->rowCount(), 30);
        // The field now reads "N001", which matches N0010 to N0019 of the 30 stored.
        QTest::keyClicks(search, "01");
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 10; })); // N0010..N0019
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClicks(search, "2"); // N002: the later search's answer stands
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        QCOMPARE(screen->model()->rowCount(), 10);
        // The field reads "N002", which also matches ten rows. Finding I0025 shows the rows come
        // from the later search, not from the "N001" answer.
        QVERIFY(screen->model()->find("I0025"));
        // Clicking the toggle a second time closes the search and restores the 30 loaded rows.
        screen->findChild<QToolButton *>("searchButton")->click();
        QCOMPARE(screen->model()->rowCount(), 30);

        InvoiceItem *tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0000")) != nullptr; }));
        // The balance is 0, so the badge reads "Paid", while the chip shows the 5 paid.
        QCOMPARE(tile->badgeText(), QStringLiteral("Paid"));
        QCOMPARE(tile->chipText(), QStringLiteral("Paid $5.00"));
        // The click lands 20 pixels inside the tile's corner, on the card itself.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(m_shown->routes, QStringList{"/invoice_detail"});
        QCOMPARE(m_shown->routeData.first().value("genInvoiceID").toString(), "N0000");
        // The route data carries the very record the model holds, not a copy built from it.
        QCOMPARE(m_shown->routeData.first().value("invoice").value<InvoicePtr>(),
                 screen->model()->find("I0000"));
    }

    // Closing the search leaves the list's end as it was; a sale recorded
    // after the first page was read does not make the list look complete.
    void closedSearchKeepsTheEnd_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("sale");
        // With 150 invoices the first page leaves the end open, and with 37 it is already known. A
        // sale inserted afterwards must neither close the open end nor be lost when scrolling.
        QTest::newRow("150 and a sale") << 150 << true;
        QTest::newRow("150") << 150 << false;
        QTest::newRow("37 and a sale") << 37 << true;
    }
    void closedSearchKeepsTheEnd()
    {
        QFETCH(int, count);
        QFETCH(bool, sale);
        storeInvoices(count);
        InvoiceScreen *screen = openList();
        QVERIFY(waitUntil([&] {
            return screen->model()->rowCount() == std::min(count, 100) &&
                   !screen->model()->isLoading();
        }));
        // Taken before the sale and before the search opens, so the check below compares against
        // the list's state as first read.
        const bool ended = screen->model()->atEnd();
        if (sale) {
            const InvoicePtr invoice = vantro_test::oneLineSale(
                kStore, kStore, QStringLiteral("P1"), QStringLiteral("Tea"), QStringLiteral("10"),
                QStringLiteral("5"), QStringLiteral("1"));
            // The provider reports one invoice inserted.
            QCOMPARE(await(m_providers->invoiceProvider().insert(invoice)), 1);
        }
        auto *toggle = screen->findChild<QToolButton *>("searchButton");
        toggle->click();
        QVERIFY(screen->isSearching());
        toggle->click();
        QCOMPARE(screen->model()->atEnd(), ended);
        // Scrolling must reach every stored invoice exactly once, the new sale included: 151 or 38
        // in the rows with a sale.
        QCOMPARE(scrollToTheEnd(screen), count + (sale ? 1 : 0));
    }

    // By keyboard alone: Tab reaches the first card, Enter opens it. To a
    // screen reader each card is a button named with its figures, whose
    // press action opens it.
    void openByKeyboardAndPressAction()
    {
        // Three invoices, the first of them C1's, each owing 15. This gives the names below their
        // "due $15.00".
        storeInvoices(3, 1, "15");
        InvoiceScreen *screen = openList();
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 3; }));
        QVERIFY(QTest::qWaitForWindowActive(&m_shown->window));
        // Tabbing starts from the search toggle and runs at most eight times, stopping when focus
        // lands on an InvoiceItem.
        screen->findChild<QToolButton *>("searchButton")->setFocus();
        InvoiceItem *card = nullptr;
        for (int i = 0; i < 8 && !card; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            card = qobject_cast<InvoiceItem *>(QApplication::focusWidget());
        }
        QVERIFY(card);
        const InvoicePtr first = screen->model()->record(0);
        // The first card reached by Tab holds the first record in the model.
        QCOMPARE(card->invoice(), first);
        QTest::keyClick(card, Qt::Key_Return);
        QCOMPARE(m_shown->routes, QStringList{"/invoice_detail"});
        QCOMPARE(m_shown->routeData.first().value("invoice").value<InvoicePtr>(), first);

        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(screen->grid());
        QCOMPARE(grid->childCount(), 3);
        QStringList names;
        QAccessibleInterface *walkIn = nullptr;
        for (int i = 0; i < grid->childCount(); ++i) {
            QAccessibleInterface *child = grid->child(i);
            QCOMPARE(child->role(), QAccessible::Button);
            QVERIFY(child->actionInterface());
            QVERIFY(child->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
            names << child->text(QAccessible::Name);
            // N0002 is a walk-in sale, because only index 0 was stored as C1's.
            if (child->text(QAccessible::Name).startsWith("Invoice N0002"))
                walkIn = child;
        }
        QVERIFY2(names.contains("Invoice N0000, Ada, total $20.00, paid $5.00, due $15.00"),
                 qPrintable(names.join("; ")));
        QVERIFY(names.contains(
            "Invoice N0002, Walking Customer, total $20.00, paid $5.00, due $15.00"));
        QVERIFY(walkIn);
        walkIn->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Two routes by now: one from the Return key and one from the press action.
        QVERIFY(waitUntil([&] { return m_shown->routes.size() == 2; }));
        QCOMPARE(m_shown->routeData.last().value("genInvoiceID").toString(), "N0002");
    }

    void deleteRefusedWithoutPermission()
    {
        storeInvoices(3);
        // The invoices are stored first; then the signed-in ID changes to one that is not the
        // store's.
        settings::setValue("id", "employee-without-rights");
        InvoiceScreen *screen = openList();
        InvoiceItem *tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0001")) != nullptr; }));
        tile->requestDelete();
        QVERIFY(waitUntil([&] { return !truthy_snackbar::lastMessages().isEmpty(); }));
        QCOMPARE(truthy_snackbar::lastMessages().last().text,
                 QStringLiteral("You do not have permission to delete invoice"));
        // The refusal comes before any confirmation dialog opens, and nothing is removed from the
        // list or the file.
        QVERIFY(!openDialog("deleteInvoiceDialog"));
        QCOMPARE(screen->model()->rowCount(), 3);
        QCOMPARE(countRows("SELECT COUNT(*) FROM invoices"), 3);
    }

    // NO keeps the invoice; YES waits the pause, shows the progress dialog,
    // deletes the rows and the tile, also from shown search results.
    void deleteConfirmed()
    {
        // In manual mode the pause after YES stays pending until firePending, so the test can look
        // at the screen between the click and the deletion.
        delay::ScopedMode manual(delay::Mode::Manual);
        storeInvoices(3);
        InvoiceScreen *screen = openList();
        InvoiceItem *tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0001")) != nullptr; }));
        tile->requestDelete();
        QDialog *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = openDialog("deleteInvoiceDialog")) != nullptr; }));
        QCOMPARE(dialog->findChild<QLabel *>("deleteInvoiceTitle")->text(), "Delete N0001?");
        dialog->findChild<QPushButton *>("noButton")->click();
        QVERIFY(waitUntil([&] { return !openDialog("deleteInvoiceDialog"); }));
        QCOMPARE(screen->model()->rowCount(), 3);

        // Search results shown: the deleted invoice leaves them too.
        screen->findChild<QToolButton *>("searchButton")->click();
        // "N00" matches all three stored invoices, so N0001 shows among the search results.
        QTest::keyClicks(screen->findChild<QLineEdit *>("invoiceSearch"), "N00");
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0001")) != nullptr; }));
        tile->requestDelete();
        QVERIFY(waitUntil([&] { return (dialog = openDialog("deleteInvoiceDialog")) != nullptr; }));
        dialog->findChild<QPushButton *>("yesButton")->click();
        // Exactly one pause is pending after YES.
        QVERIFY(waitUntil([] { return delay::pendingCount() == 1; }));
        QVERIFY(!screen->findChild<loading_dialog::LoadingDialog *>()); // not before the pause
        delay::firePending();
        QVERIFY(waitUntil([&] { return !screen->model()->find("I0001"); }));
        QCOMPARE(screen->model()->rowCount(), 2);
        QCOMPARE(countRows("SELECT COUNT(*) FROM invoices WHERE invoiceID = 'I0001'"), 0);
        QCOMPARE(countRows("SELECT COUNT(*) FROM invoice_products WHERE invoiceID = 'I0001'"), 0);
        QVERIFY(waitUntil([&] {
            auto *d = screen->findChild<loading_dialog::LoadingDialog *>();
            return !d || !d->isVisible();
        }));
        // The invoice provider's held list loses the invoice as well as the screen.
        for (const InvoicePtr &held : m_providers->invoiceProvider().invoices())
            QVERIFY(held->invoiceID != QStringLiteral("I0001"));
        // All three sales were walk-ins, so after the deletion the customer provider still holds
        // no customers.
        QVERIFY(m_providers->customerProvider().customers().isEmpty());
    }

    // A deletion the database refuses: the progress dialog closes, a
    // message shows, and the tile and the rows stay.
    void deleteFails()
    {
        // In immediate mode the pause after YES fires at once.
        delay::ScopedMode immediate(delay::Mode::Immediate);
        storeInvoices(2);
        // The trigger aborts every DELETE on invoices, so the deletion fails inside the database.
        await(DBHelper::rawQuery("CREATE TRIGGER keep_invoices BEFORE DELETE ON invoices "
                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        InvoiceScreen *screen = openList();
        InvoiceItem *tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0000")) != nullptr; }));
        tile->requestDelete();
        QDialog *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = openDialog("deleteInvoiceDialog")) != nullptr; }));
        dialog->findChild<QPushButton *>("yesButton")->click();
        QVERIFY(waitUntil([&] { return !truthy_snackbar::lastMessages().isEmpty(); }));
        // The message is marked as a failure.
        QCOMPARE(truthy_snackbar::lastMessages().last().ok, false);
        QVERIFY(waitUntil([&] {
            auto *d = screen->findChild<loading_dialog::LoadingDialog *>();
            return !d || !d->isVisible();
        }));
        QCOMPARE(screen->model()->rowCount(), 2);
        QCOMPARE(countRows("SELECT COUNT(*) FROM invoices"), 2);
    }

    // "Update Due": the amount due prefilled, an empty payment refused, a
    // payment stored on the list's own record and the customer's debt.
    void payment()
    {
        delay::ScopedMode immediate(delay::Mode::Immediate);
        // Customer C1 starts with a debt of 1500 that the payment will reduce.
        await(DBHelper::insert("customers", {{"customerID", "C1"},
                                             {"storeID", kStore},
                                             {"name", "Ada"},
                                             {"totalSpent", "2000"},
                                             {"debt", "1500"}}));
        // One invoice, C1's, owing 1500.
        storeInvoices(1, 1, "1500");
        InvoicePtr invoice = await(m_providers->invoiceProvider().fetchByLimit(kStore, 0)).first();
        // Loading the customers into the provider gives a held record whose debt must follow the
        // payment.
        const CustomerList loaded =
            await(m_providers->customerProvider().fetchCacheCustomers(kStore));
        QCOMPARE(loaded.size(), 1);
        m_shown->window.resize(600, 900);
        InvoiceEditScreen *form = openPayment(invoice);
        auto *due = form->findChild<QLineEdit *>("amountDue");
        auto *pay = form->findChild<QLineEdit *>("newPayment");
        QCOMPARE(form->findChild<QLineEdit *>("customerName")->text(), "Ada");
        // Money as every other screen shows it; the payment reads it back.
        QCOMPARE(due->text(), "$1,500.00");
        QCOMPARE(pay->text(), "$1,500.00");
        QVERIFY(due->isReadOnly());
        // The two shown values have no field box, unlike the payment typed
        // in; the title stands at the fields' left edge.
        vantro_test::finishLayout();
        // The property "control" marks the boxes drawn as fields; the two display-only values must
        // not carry the "field" value.
        for (const char *shown : {"customerNameBox", "amountDueBox"})
            QVERIFY(form->findChild<QWidget *>(shown)->property("control").toString() != "field");
        QCOMPARE(form->findChild<QWidget *>("newPaymentBox")->property("control").toString(),
                 QString("field"));
        auto *title = form->findChild<QWidget *>("titleBar");
        // The title's left edge sits at the same x as the payment box's left edge, both mapped
        // into the form.
        QCOMPARE(title->mapTo(form, QPoint()).x(),
                 form->findChild<QWidget *>("newPaymentBox")->mapTo(form, QPoint()).x());
        // With no focus ring to show, the shown values are no Tab stops: Tab
        // goes from the back arrow to the payment; a value made editable is a
        // stop again. A screen reader still reads them by name.
        QCOMPARE(due->accessibleName(), QString("Amount Due"));
        m_shown->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_shown->window));
        auto *back = form->findChild<QWidget *>("backButton");
        // Puts focus on the back arrow, presses Tab once and returns whichever widget then has
        // focus.
        const auto tabFromBack = [&] {
            back->setFocus(Qt::TabFocusReason);
            QTest::keyClick(back, Qt::Key_Tab);
            return QApplication::focusWidget();
        };
        QCOMPARE(tabFromBack(), pay);
        auto *dueField = form->findChild<FormField *>("amountDueField");
        // Making the due field editable returns it to the Tab chain, so Tab from back stops on it
        // first.
        dueField->setReadOnly(false);
        QCOMPARE(tabFromBack(), due);
        dueField->setReadOnly(true);
        QCOMPARE(tabFromBack(), pay);

        pay->clear();
        // An emptied payment field is refused with its own message, distinct from the
        // invalid-amount one below.
        form->submitButton()->click();
        QCOMPARE(form->findChild<QLabel *>("newPaymentError")->text(), "Enter new payment");
        // Text that is not an amount is refused with the form's own message.
        for (const char *text : {"abc", "12x", "inf"}) {
            pay->clear();
            QTest::keyClicks(pay, text);
            form->submitButton()->click();
            QCOMPARE(form->findChild<QLabel *>("newPaymentError")->text(), "Enter a valid amount");
        }
        vantro_test::drainEvents();
        // After the refusals nothing is loading, the form is not busy and no route was taken.
        QVERIFY(vantro_test::waitForLoadsToEnd());
        QVERIFY(!form->isBusy());
        QVERIFY(m_shown->routes.isEmpty());

        // A payment typed in the form the field shows money is read as well.
        pay->setText("$1,000.00");
        form->submitButton()->click();
        // While the payment is being stored, the button shows progress text and is disabled
        // against a second submit.
        QCOMPARE(form->submitButton()->text(), "Updating invoice...");
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(waitUntil([&] { return m_shown->routes == QStringList{"/invoice"}; }));
        QCOMPARE(invoice->balanceLeft, Money::fromInt(500));
        QCOMPARE(invoice->totalPaid, Money::fromInt(1005));
        const auto row = await(DBHelper::rawQuery(
            "SELECT totalPaid, balanceLeft FROM invoices WHERE invoiceID = 'I0000'"));
        QCOMPARE(row.first().value("balanceLeft").toDouble(), 500.0);
        const auto customer =
            await(DBHelper::rawQuery("SELECT debt FROM customers WHERE customerID = 'C1'"));
        QCOMPARE(customer.first().value("debt").toDouble(), 500.0);
        // The debt is an optional string, read as "" when unset. The customer record the provider
        // loaded earlier holds the new debt as well as the file.
        QCOMPARE(Money::parse(loaded.first()->debt.value_or("")).toDouble(),
                 500.0); // the list's record
    }

    // The amount of a later payment: the pre-filled due pays the due exactly,
    // whatever its decimals; typed text is read in the store's format or
    // refused with its reason, never read as another amount.
    void paymentAmounts_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("typed"); // none: the pre-filled due is left
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("balance"); // after the payment
        const QString comma = "Use a dot for decimals and commas only between thousands, as in "
                              "1,234.50";
        // The pre-filled due pays a three-decimal balance off exactly, whichever way its third
        // decimal would round, leaving 0.
        QTest::newRow("due of three decimals") << "3.335" << QString() << QString() << "0";
        QTest::newRow("due rounded down") << "3.334" << QString() << QString() << "0";
        // With a due of 5000, paying 1,234.50 leaves 3765.5 and paying $2,000 leaves 3000.
        QTest::newRow("grouped") << "5000"
                                 << "1,234.50" << QString() << "3765.5";
        QTest::newRow("grouped with currency") << "5000"
                                               << "$2,000" << QString() << "3000";
        // A comma used as the decimal mark is refused, so "1,5" is never read as 15 or 1.5, and
        // the balance stays 20.
        QTest::newRow("decimal comma") << "20"
                                       << "1,5" << comma << "20";
        QTest::newRow("decimal comma with currency") << "20"
                                                     << "$1,5" << comma << "20";
        QTest::newRow("comma misplaced") << "2000"
                                         << "12,34.5" << comma << "2000";
        // Three decimals are refused, not rounded to 2.51.
        QTest::newRow("beyond the cents") << "20"
                                          << "2.505"
                                          << "Enter at most 2 decimals"
                                          << "20";
        const QString aboveZero = "Enter an amount above zero";
        // A negative amount and zero get the same refusal, and the balance stays 20.
        QTest::newRow("negative") << "20"
                                  << "-$3.00" << aboveZero << "20";
        QTest::newRow("zero") << "20"
                              << "0.00" << aboveZero << "20";
    }
    void paymentAmounts()
    {
        QFETCH(QString, due);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, balance);
        delay::ScopedMode immediate(delay::Mode::Immediate);
        storeInvoices(1, 0, due);
        InvoicePtr invoice = await(m_providers->invoiceProvider().fetchByLimit(kStore, 0)).first();
        InvoiceEditScreen *form = openPayment(invoice);
        auto *pay = form->findChild<QLineEdit *>("newPayment");
        // A null typed value leaves the pre-filled due in place. An empty but non-null string
        // would still clear the field.
        if (!typed.isNull()) {
            pay->clear();
            QTest::keyClicks(pay, typed);
        }
        form->submitButton()->click();
        // Reads the balance from the file on every call, so the check sees what was stored rather
        // than the in-memory record.
        const auto stored = [] {
            return Money::parse(
                await(DBHelper::rawQuery("SELECT balanceLeft FROM invoices WHERE invoiceID = "
                                         "'I0000'"))
                    .first()
                    .value("balanceLeft"));
        };
        if (!refusal.isEmpty()) {
            // Refused under the field before anything is sent or stored.
            QVERIFY(waitUntil(
                [&] { return form->findChild<QLabel *>("newPaymentError")->text() == refusal; }));
            QVERIFY(!form->isBusy());
            QVERIFY(m_shown->routes.isEmpty());
        } else {
            QVERIFY(waitUntil([&] { return m_shown->routes == QStringList{"/invoice"}; }));
        }
        // The file and the form's record must agree: the new balance after an accepted payment, or
        // the untouched due after a refusal.
        QCOMPARE(stored(), Money::parse(balance));
        QCOMPARE(invoice->balanceLeft, Money::parse(balance));
    }

    // A later payment that would take the amount paid beyond what money
    // holds is refused with its own reason, not "An error occurred"; nothing
    // is sent or stored and the form stays for another amount.
    void paymentBeyondMoneySaysWhy()
    {
        delay::ScopedMode immediate(delay::Mode::Immediate);
        storeInvoices(1, 0, "20");
        // The paid total is raised directly in the file, so adding 5 more is what the form refuses
        // with its own message.
        await(DBHelper::update("invoices", {{"totalPaid", "8999999999999"}}, "invoiceID = ?",
                               {"I0000"}));
        InvoicePtr invoice = await(m_providers->invoiceProvider().fetchByLimit(kStore, 0)).first();
        InvoiceEditScreen *form = openPayment(invoice);
        auto *pay = form->findChild<QLineEdit *>("newPayment");
        pay->clear();
        QTest::keyClicks(pay, "5");
        form->submitButton()->click();
        QVERIFY(waitUntil([&] { return !truthy_snackbar::lastMessages().isEmpty(); }));
        QCOMPARE(truthy_snackbar::lastMessages().first().text,
                 "The amount is beyond what can be kept");
        QCOMPARE(truthy_snackbar::lastMessages().first().ok, false);
        QVERIFY(waitUntil([&] { return !form->isBusy(); }));
        QVERIFY(m_shown->routes.isEmpty());
        const QVariantMap row =
            await(DBHelper::rawQuery("SELECT * FROM invoices WHERE invoiceID = 'I0000'")).first();
        // Compared as text, so the file must still hold both values exactly as written.
        QCOMPARE(row.value("totalPaid").toString() + "/" + row.value("balanceLeft").toString(),
                 "8999999999999/20");
    }

    void servicePaging_data() { addServiceRows(); }
    void servicePaging()
    {
        QFETCH(bool, online);
        std::unique_ptr<ServiceDouble> service(startOnline(online, 250));
        InvoiceScreen *screen = openList();
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 100; }));
        InvoiceItem *tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0000")) != nullptr; }));
        // Online, the service's copy owing 3 answered. Refused, the file's copy owing nothing
        // answered.
        QCOMPARE(tile->badgeText(), online ? QStringLiteral("Due $3.00") : QStringLiteral("Paid"));
        // The cards stand off the screen's sides.
        const int left = tile->mapTo(screen, QPoint()).x();
        QVERIFY(left >= InvoiceScreen::kCardInset);
        QVERIFY(left + tile->width() <= screen->width() - InvoiceScreen::kCardInset);
        QCOMPARE(scrollToTheEnd(screen), 250);
        // Each page asked once; the end is known from the page that brought nothing new.
        const QStringList asked = pagesAsked(service.get());
        // No offset was asked twice; the first three asked are 0, 100 and 200, in that order.
        QCOMPARE(QSet<QString>(asked.begin(), asked.end()).size(), asked.size());
        QCOMPARE(asked.mid(0, 3), (QStringList{"0", "100", "200"}));
        // Reading pages queues no writes in either mode.
        QVERIFY(queuedEntries().isEmpty());
        // The screens are destroyed here, while the service still exists. The unique_ptr deletes
        // the service when the function returns, before cleanup runs.
        m_shown.reset();
    }

    void serviceSearch_data() { addServiceRows(); }
    void serviceSearch()
    {
        QFETCH(bool, online);
        std::unique_ptr<ServiceDouble> service(startOnline(online, 30));
        InvoiceScreen *screen = openList();
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 30; }));
        // The log starts empty before searching, so only the search's own requests are counted.
        service->clearLog();
        screen->findChild<QToolButton *>("searchButton")->click();
        QTest::keyClicks(screen->findChild<QLineEdit *>("invoiceSearch"), "N001");
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 10; }));
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        const auto asked = service->requestsTo("invoice/search");
        QStringList texts;
        for (const auto &request : asked)
            texts << request.segments.value(2);
        // Typing one character at a time asks the service only for three or more characters, each
        // text once.
        QCOMPARE(texts, (QStringList{"N00", "N001"})); // "N" and "N0" asked nothing
        InvoiceItem *tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0012")) != nullptr; }));
        // The badge shows which copy answered the search: the service's owing 3, or the file's
        // owing nothing.
        QCOMPARE(tile->badgeText(), online ? QStringLiteral("Due $3.00") : QStringLiteral("Paid"));
        m_shown.reset();
    }

    void serviceDelete_data() { addServiceRows(); }
    void serviceDelete()
    {
        QFETCH(bool, online);
        delay::ScopedMode immediate(delay::Mode::Immediate);
        std::unique_ptr<ServiceDouble> service(startOnline(online, 3));
        InvoiceScreen *screen = openList();
        InvoiceItem *tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0001")) != nullptr; }));
        service->clearLog();
        tile->requestDelete();
        QDialog *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = openDialog("deleteInvoiceDialog")) != nullptr; }));
        dialog->findChild<QPushButton *>("yesButton")->click();
        QVERIFY(waitUntil([&] { return !screen->model()->find("I0001"); }));
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        // Exactly one delete request is sent even when refused. The write then waits in the queue
        // instead of being repeated.
        const auto sent = service->requestsTo("invoice/delete");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("invoiceID").toString(), "I0001");
        QCOMPARE(sent.first().form.value("storeID").toString(), kStore);
        // Only an answered request removes the double's record; when refused, the double keeps it.
        QCOMPARE(service->records["invoices"].contains("I0001"), !online);
        // A delete that waits goes first, its products' restocked counts after it.
        const QStringList queued = queuedEntries();
        // Online, the queue is empty, so its first entry reads as an empty string and the loop
        // below checks nothing.
        QCOMPARE(queued.value(0), online ? QString() : QString("invoices/I0001/delete"));
        for (const QString &entry : queued.mid(1))
            QVERIFY2(entry.startsWith("products/") && entry.endsWith("/update"), qPrintable(entry));
        QCOMPARE(countRows("SELECT COUNT(*) FROM invoices WHERE invoiceID = 'I0001'"), 0);
        QCOMPARE(countRows("SELECT COUNT(*) FROM invoice_products WHERE invoiceID = 'I0001'"), 0);
        QCOMPARE(screen->model()->rowCount(), 2);
        // Either no message was shown or the last one reports success.
        QVERIFY(truthy_snackbar::lastMessages().isEmpty() ||
                truthy_snackbar::lastMessages().last().ok);
        m_shown.reset();
    }

    // "Update Due" from the list's record: what the double receives, the
    // row, the queue, the customer's debt in the file, the new badge.
    void servicePayment_data() { addServiceRows(); }
    void servicePayment()
    {
        QFETCH(bool, online);
        delay::ScopedMode immediate(delay::Mode::Immediate);
        // Local and served balances are both 1500, so the badge read after the payment reflects
        // the payment rather than which copy answered.
        std::unique_ptr<ServiceDouble> service(startOnline(online, 2, 1, "1500", "1500"));
        await(DBHelper::insert("customers", {{"customerID", "C1"},
                                             {"storeID", kStore},
                                             {"name", "Ada"},
                                             {"totalSpent", "2000"},
                                             {"debt", "1500"}}));
        InvoiceScreen *screen = openList();
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 2; }));
        const InvoicePtr invoice = screen->model()->find("I0000");
        QVERIFY(invoice);
        service->clearLog();
        auto *form =
            new InvoiceEditScreen(*m_providers, m_shown->changeRoute(),
                                  {{"invoice", QVariant::fromValue(invoice)}}, &m_shown->window);
        // The form is shown explicitly here, since the window was already shown by openList.
        form->resize(600, 900); // the form column unscaled, as in a narrow window
        form->show();
        auto *pay = form->findChild<QLineEdit *>("newPayment");
        pay->clear();
        QTest::keyClicks(pay, "1000");
        form->submitButton()->click();
        QVERIFY(waitUntil([&] { return m_shown->routes == QStringList{"/invoice"}; }));
        const auto sent = service->requestsTo("update");
        QVERIFY(!sent.isEmpty());
        // Online, the update is sent once. When refused, the queue may send it again, so only the
        // first request is checked.
        if (online)
            QCOMPARE(sent.size(), 1); // refused, the queue may try it again
        QCOMPARE(sent.first().form.value("invoiceID").toString(), "I0000");
        QCOMPARE(sent.first().form.value("customerID").toString(), "C1");
        // Paying 1000 raises paid from 5 to 1005 and cuts the balance from 1500 to 500, in the
        // request as in the file.
        QCOMPARE(sent.first().form.value("totalPaid").toDouble(), 1005.0);
        QCOMPARE(sent.first().form.value("balanceLeft").toDouble(), 500.0);
        // Only an online service updates the double's copy; when refused, it still owes 1500.
        QCOMPARE(service->records["invoices"]["I0000"].value("balanceLeft").toDouble(),
                 online ? 500.0 : 1500.0);
        QVERIFY(online ? !queuedEntries().contains("invoices/I0000/update")
                       : queuedEntries().contains("invoices/I0000/update"));
        const auto row = await(DBHelper::rawQuery(
            "SELECT totalPaid, balanceLeft FROM invoices WHERE invoiceID = 'I0000'"));
        QCOMPARE(row.first().value("totalPaid").toDouble(), 1005.0);
        QCOMPARE(row.first().value("balanceLeft").toDouble(), 500.0);
        const auto customer =
            await(DBHelper::rawQuery("SELECT debt FROM customers WHERE customerID = 'C1'"));
        QCOMPARE(customer.first().value("debt").toDouble(), 500.0);

        // Back on "/invoice": the list's record shows the new badge.
        delete form;
        delete screen;
        screen = openList();
        InvoiceItem *tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = tileOf(screen, "N0000")) != nullptr; }));
        QCOMPARE(tile->badgeText(), QStringLiteral("Due $500.00"));
        m_shown.reset();
    }

    void paymentRefusedWithoutPermission()
    {
        storeInvoices(1, 0, "10");
        // The invoice is read while the store owns it; then the signed-in ID changes to one that
        // is not the store's.
        settings::setValue("id", "employee-without-rights");
        InvoicePtr invoice = await(m_providers->invoiceProvider().fetchByLimit(kStore, 0)).first();
        auto *form =
            new InvoiceEditScreen(*m_providers, m_shown->changeRoute(),
                                  {{"invoice", QVariant::fromValue(invoice)}}, &m_shown->window);
        m_shown->window.show();
        // Submitting the pre-filled due is refused with the permission message. The balance stays
        // 10 and no route is taken.
        form->submitButton()->click();
        QVERIFY(waitUntil([&] { return !truthy_snackbar::lastMessages().isEmpty(); }));
        QCOMPARE(truthy_snackbar::lastMessages().last().text,
                 QStringLiteral("You do not have permission to edit invoice"));
        QCOMPARE(invoice->balanceLeft, Money::fromInt(10));
        QVERIFY(m_shown->routes.isEmpty());
    }
};

VANTRO_TEST_MAIN(TestInvoiceScreens)
#include "test_invoice_screens.moc"
