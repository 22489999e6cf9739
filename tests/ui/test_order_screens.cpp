/*
 * Runs the order list and order detail screens inside a full app shell (AppFixture) backed by a
 * service double. Tests seed orders into the double's records, start the shell for a signed-in
 * owner, go to "/order" or "/order_detail" through Home::changeRoute, and then inspect the
 * screens. The checks cover list states (loading, listed, empty, failed), dropping a stale read,
 * grid columns by width, card and page colours, the sheet's fields and money totals, fitting a
 * narrow window, the once-per-opening seen mark and the store logo. The gallery test renders both
 * screens for each size and theme.
 */
#include "app_fixture.h"
#include "await.h"
#include "gallery.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/home.h"
#include "constants/theme_style.h"
#include "controllers/order_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/khttp.h"
#include "helper/settings.h"
#include "views/components/record_grid_view.h"
#include "views/invoice/item/order_item.h"
#include "views/invoice/item/row_product.h"
#include "views/invoice/screen/order_detail_screen.h"
#include "views/invoice/screen/order_screen.h"
#include "widget/record_picture.h"
#include "widget/truthy_snackbar.h"

#include <QBuffer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace vantro_test;

namespace {

// Store ID shared by the service double, the settings and the shell, so the seeded orders belong
// to the signed-in store.
const QString kStore = QStringLiteral("st7-store");

// Values are QVariant, so a test can mix strings, numbers, empty variants and "null" and see how
// each is read. costPrice is fixed because no test checks it.
QVariantMap line(const QString &name, const QVariant &quantity, const QVariant &price,
                 const QVariant &tax)
{
    return {{"productName", name},
            {"itemsSelected", quantity},
            {"sellingPrice", price},
            {"tax", tax},
            {"costPrice", "1"}};
}

// createdAt is shown verbatim on cards and the sheet, and amount "1234.5" is shown as "₦1,234.50".
// There is no genInvoiceID, so the sheet shows its placeholder number unless a test adds one.
QVariantMap orderObject(const QString &id, const QString &name, const QVariantList &lines = {})
{
    return {{"invoiceID", id},
            {"amount", "1234.5"},
            {"createdAt", "March 1, 2024 9:15 AM"},
            {"paid", 0},
            {"seen", 0},
            {"store", QVariantMap{{"storeID", kStore}}},
            {"customer", QVariantMap{{"name", name}, {"address", "4 Lake Road"}}},
            {"products", lines}};
}

// An 8×8 red PNG, used both as a base64 logo and as the body the stub loader returns.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Stands in for the picture downloader: it ignores the address and returns the PNG, so the
// "address" logo row loads without network access.
QCoro::Task<QByteArray> pictureAt(QString url)
{
    Q_UNUSED(url);
    co_return pngBytes();
}

// Only the newest snackbar message counts, and only when it is not an ok message; otherwise the
// result is empty, meaning no error.
QString lastError()
{
    const auto messages = truthy_snackbar::lastMessages();
    return messages.isEmpty() || messages.last().ok ? QString() : messages.last().text;
}

// The first four column texts of a sheet row: position, name, quantity and amount, as in "1",
// "Rice", "x 2", "₦20.00".
QStringList cells(const invoice::InvoiceTableRow *row)
{
    return {row->text(0), row->text(1), row->text(2), row->text(3)};
}

} // namespace

class TestOrderScreens : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<AppFixture> m_app;
    // A QPointer, so it turns null when a route change or the app teardown destroys the screen.
    QPointer<OrderDetailScreen> m_detail;

    void addOrder(const QVariantMap &order)
    {
        // Keyed by invoiceID, so adding an order with the same ID replaces the earlier one.
        m_service->records["orders"].insert(order.value("invoiceID").toString(), order);
    }
    // The shell of a signed-in owner whose store sells in `currency`.
    void start(QSize size = QSize(1280, 800), bool dark = false, const QString &logo = {})
    {
        m_app = std::make_unique<AppFixture>(size, dark);
        m_app->setStore(kStore, "Corner Shop");
        // The provider's store is edited in place after setStore and before the wait for the
        // shell, so the currency, address and mobile reach the screens.
        StoreSchema &store = *m_app->providers().storeProvider().store;
        store.currency = QStringLiteral("₦");
        store.address = QStringLiteral("1 Market Street");
        store.mobile = QStringLiteral("0800 000");
        if (!logo.isEmpty())
            store.logo = logo;
        QVERIFY(m_app->waitForState(Home::State::Shell));
    }
    // Reads of the order list (the dashboard's count asks "order/store/count").
    int listReads() const
    {
        int reads = 0;
        // Both reads share the "order/store" prefix; only the dashboard's count path ends in
        // "/count".
        for (const auto &r : m_service->requestsTo("order/store"))
            reads += r.path.endsWith("/count") ? 0 : 1;
        return int(reads);
    }
    OrderScreen *openList()
    {
        m_app->home()->changeRoute("/order", {});
        OrderScreen *list = nullptr;
        // QTRY_VERIFY returns from the enclosing function when it fails, so it runs inside a
        // lambda here; on timeout the result stays null.
        [&] { QTRY_VERIFY((list = m_app->find<OrderScreen>("orderScreen"))); }();
        return list;
    }
    bool waitForList(OrderScreen *list, OrderScreen::State state)
    {
        return waitUntil([&] { return list->state() == state; }, 10000);
    }
    // The detail of this very order, once the screen it replaces is gone.
    OrderDetailScreen *openDetail(const OrderPtr &order)
    {
        m_app->home()->changeRoute("/order_detail", {{"genInvoiceID", QVariant()},
                                                     {"invoice", QVariant::fromValue(order)}});
        // Cleared so that a pointer to the previous screen cannot satisfy the wait.
        m_detail = nullptr;
        waitUntil([&] {
            const auto screens = m_app->home()->findChildren<OrderDetailScreen *>();
            // Only a single detail screen holding this record counts; while the old and new
            // screens both exist, neither is taken.
            if (screens.size() == 1 && screens.first()->invoice() == order)
                m_detail = screens.first();
            return bool(m_detail);
        });
        // Null if the wait timed out.
        return m_detail;
    }
    OrderPtr readOrder(int i = 0)
    {
        return await(m_app->providers().orderProvider().selectAllOrders(kStore)).at(i);
    }
    template<typename T = QLabel>
    T *onSheet(const QString &objectName)
    {
        return m_detail ? m_detail->findChild<T *>(objectName) : nullptr;
    }
    QString shown(const QString &objectName)
    {
        auto *label = onSheet(objectName);
        return label ? label->text() : QStringLiteral("<none>");
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        settings::setValue(settings::kId, kStore);
        truthy_snackbar::clearMessages();
    }
    void cleanup()
    {
        m_detail = nullptr;
        // The app goes before the service it talks to.
        m_app.reset();
        delete m_service;
        m_service = nullptr;
    }

    void listShowsTilesAndOpensTheDetail()
    {
        // Markup in the name checks that the card shows it as plain text.
        addOrder(orderObject("ord-1", "Ada <b>Obi</b>"));
        addOrder(orderObject("ord-2", "Ben Eze"));
        start();
        OrderScreen *list = openList();
        QVERIFY(waitForList(list, OrderScreen::State::Listed));
        QCOMPARE(list->orders().rowCount(), 2);
        QTRY_VERIFY(!list->grid()->cards().isEmpty());
        auto *card = static_cast<OrderItem *>(list->grid()->cardFor(list->orders().index(0)));
        QVERIFY(card);
        QCOMPARE(card->nameText(), QString("Ada <b>Obi</b>"));
        QCOMPARE(card->findChild<QLabel *>("orderCustomerName")->textFormat(), Qt::PlainText);
        QCOMPARE(card->dateText(), QString("March 1, 2024 9:15 AM"));
        // "1234.5" gains the store currency, thousands grouping and two decimals.
        QCOMPARE(card->amountText(), QString("₦1,234.50"));

        const OrderPtr record = card->order();
        QTest::mouseClick(card, Qt::LeftButton);
        OrderDetailScreen *detail = nullptr;
        QTRY_VERIFY((detail = m_app->find<OrderDetailScreen>("orderDetailScreen")));
        // The detail holds the very record the list had, not a copy read again.
        QCOMPARE(detail->invoice().get(), record.get()); // the list's own record
        m_detail = detail;
        QCOMPARE(shown("customerName"), QString("Ada <b>Obi</b>"));

        // Back to the list, which reads the orders again.
        const int reads = listReads();
        QTest::mouseClick(detail->findChild<QToolButton *>("backButton"), Qt::LeftButton);
        QTRY_VERIFY((list = m_app->find<OrderScreen>("orderScreen")));
        QVERIFY(waitForList(list, OrderScreen::State::Listed));
        // Returning to the list reads the orders exactly once more.
        QCOMPARE(listReads(), reads + 1);
    }

    void loadingEmptyAndFailure()
    {
        start();
        // Hang leaves the read unanswered, so the list stays in Loading.
        m_service->setMode(ServiceDouble::Mode::Hang, "order/store");
        OrderScreen *list = openList();
        QTRY_VERIFY(listReads() == 1);
        QCOMPARE(list->state(), OrderScreen::State::Loading);
        QVERIFY(list->findChild<QWidget *>("ordersLoading")->isVisible());

        // A failed read ends the ring: what failed stays in the list's place.
        for (const auto &[mode, failure] :
             {std::pair{ServiceDouble::Mode::Refuse, QString("Refused")},
              std::pair{ServiceDouble::Mode::NotJson, QString("Network does not exist")}}) {
            m_service->setMode(mode, "order/store");
            list->reload();
            QVERIFY(waitForList(list, OrderScreen::State::Failed));
            QCOMPARE(lastError(), failure);
            QVERIFY(!list->findChild<QWidget *>("ordersLoading")->isVisible());
            QVERIFY(list->findChild<QLabel *>("emptyOrders")->isVisible());
            // The failure text takes the list's place in the empty label.
            QCOMPARE(list->findChild<QLabel *>("emptyOrders")->text(), failure);
        }

        // No orders were seeded, so the next read succeeds with an empty list.
        m_service->resetMode();
        list->reload();
        QVERIFY(waitForList(list, OrderScreen::State::Empty));
        QVERIFY(list->findChild<QLabel *>("emptyOrders")->isVisible());
        QCOMPARE(list->findChild<QLabel *>("emptyOrders")->text(), QString("Empty Order list"));
    }

    // A read still on its way when a newer one has answered is dropped.
    void onlyTheLatestReadShows()
    {
        addOrder(orderObject("ord-1", "Ada"));
        start();
        // A short timeout lets the hung first read end as unreachable within the later wait.
        KHTTP::setTimeoutMs(1500);
        m_service->setMode(ServiceDouble::Mode::Hang, "order/store");
        OrderScreen *list = openList();
        QVERIFY(waitUntil([&] { return listReads() == 1; }));
        m_service->resetMode();
        // The second read is answered while the first is still hanging.
        list->reload();
        QVERIFY(waitForList(list, OrderScreen::State::Listed));
        // The first read ends as unreachable once its time is up.
        QVERIFY(waitUntil([] { return Screen::runningRequests() == 0; }, 10000));
        // Both reads have ended, yet the state is still Listed and no error shows: the older
        // read's late failure was dropped.
        QCOMPARE(list->state(), OrderScreen::State::Listed);
        QCOMPARE(lastError(), QString());
    }

    // By the shell's logical width: windows from 800 to 1199 pixels are laid
    // out at 800 and scaled, so they keep the narrow layout (no side bar).
    // The back arrow stands at every width: the side bar does not list orders.
    void columnsAndBackArrow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("back");
        // Widths up to 1199 give 1 column, 1200 to 1400 give 2, and 1401 gives 3.
        QTest::newRow("800") << 800 << 1 << true;
        QTest::newRow("801, laid out at 800") << 801 << 1 << true;
        QTest::newRow("1200") << 1200 << 2 << true;
        QTest::newRow("1400") << 1400 << 2 << true;
        QTest::newRow("1401") << 1401 << 3 << true;
    }
    void columnsAndBackArrow()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, back);
        addOrder(orderObject("ord-1", "Ada"));
        start(QSize(width, 800));
        OrderScreen *list = openList();
        QVERIFY(waitForList(list, OrderScreen::State::Listed));
        QTRY_COMPARE(list->grid()->columnCount(), columns);
        QCOMPARE(list->findChild<QToolButton *>("backButton")->isVisible(), back);
    }

    // The orders lie as cards on the page, as the other lists do: the page
    // shows between them and below the last, not a panel of the card colour.
    void cardsLieOnThePage_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void cardsLieOnThePage()
    {
        QFETCH(bool, dark);
        addOrder(orderObject("ord-1", "Ada"));
        addOrder(orderObject("ord-2", "Ben"));
        // The cards of the two orders stand in a column, so the space below the first is the gap
        // before the second.
        start(QSize(600, 900), dark);
        OrderScreen *list = openList();
        QVERIFY(waitForList(list, OrderScreen::State::Listed));
        QWidget *first = nullptr;
        QWidget *second = nullptr;
        QVERIFY(waitUntil([&] {
            first = list->grid()->cardFor(list->orders().index(0));
            second = list->grid()->cardFor(list->orders().index(1));
            return first && second && first->isVisible() && second->isVisible();
        }));
        const ThemeData &theme = m_app->providers().themeProvider().getTheme();
        // The list is grabbed as one image, and each sample point is mapped from card coordinates
        // into list coordinates.
        const QImage shot = list->grab().toImage();
        const auto at = [&](QWidget *card, QPoint point) {
            return shot.pixelColor(card->mapTo(list, point)).rgb();
        };
        const QRgb page = theme_style::pageColor(theme).rgb();
        const QRgb ground = theme_style::color(theme, theme_style::Role::Card).rgb();
        // Two pixels inside the top edge of the first card must be the card colour.
        QCOMPARE(at(first, QPoint(first->width() / 2, 2)), ground);
        // Between the cards, beside them and below the last one.
        QCOMPARE(at(first, QPoint(first->width() / 2, first->height() + 4)), page);
        QCOMPARE(at(first, QPoint(-4, first->height() / 2)), page);
        // Forty pixels below the last card must still be the page colour.
        QCOMPARE(at(second, QPoint(second->width() / 2, second->height() + 40)), page);
    }

    void sheetShowsTheOrder()
    {
        // Quantities and prices are given as strings for Rice and as numbers for Salt; both must
        // be read the same way.
        QVariantMap object = orderObject(
            "ord-1", "Ada <i>Obi</i>", {line("Rice", "2", "10.0", "1.5"), line("Salt", 1, 4.0, 0)});
        object.insert("paymentRef", "PAY-<77>");
        addOrder(object);
        QVariantMap plain = orderObject("ord-2", "Ben", {});
        plain.insert("paymentRef", "");
        plain.insert("genInvoiceID", "st7-AbCd-12345");
        addOrder(plain);
        start();
        OrderDetailScreen *detail = openDetail(readOrder(0));
        // With no genInvoiceID, the number shows as a placeholder.
        QCOMPARE(shown("orderNumber"), QString("ID: -------"));
        QCOMPARE(shown("orderDate"), QString("Date: March 1, 2024 9:15 AM"));
        QCOMPARE(shown("paymentRef"), QString("PAY-<77>"));
        QCOMPARE(shown("customerAddress"), QString("4 Lake Road"));
        // The customer has no mobile, so the label is not created at all.
        QVERIFY(!onSheet("customerMobile"));

        // Rice 2 × 10.0 = 20.00 and Salt 1 × 4.0 = 4.00 give a subtotal of 24.00; tax 1.5 × 2 + 0
        // × 1 = 3.00, so the total is 27.00.
        auto checkTotals = [&] {
            QCOMPARE(detail->rows().size(), 2);
            QCOMPARE(cells(detail->rows().at(0)), (QStringList{"1", "Rice", "x 2", "₦20.00"}));
            QCOMPARE(cells(detail->rows().at(1)), (QStringList{"2", "Salt", "x 1", "₦4.00"}));
            QCOMPARE(cells(onSheet<invoice::InvoiceTableRow>("subTotalRow")).at(3),
                     QString("₦24.00"));
            QCOMPARE(cells(onSheet<invoice::InvoiceTableRow>("taxRow")).at(3), QString("₦3.00"));
            QCOMPARE(cells(onSheet<invoice::InvoiceTableRow>("totalRow")).at(3), QString("₦27.00"));
        };
        checkTotals();
        // Switching to dark rebuilds the sheet; the totals must come out the same.
        m_app->providers().themeProvider().setMode(true);
        QVERIFY(m_app->waitIdle());
        checkTotals();

        // No reference, no lines, a number.
        detail = openDetail(readOrder(1));
        QCOMPARE(shown("orderNumber"), QString("ID: st7-AbCd-12345"));
        // An empty reference leaves out the whole reference row, not just its text.
        QVERIFY(!onSheet<QWidget>("paymentRefRow"));
        QVERIFY(detail->rows().isEmpty());
        // The header row stays even when there are no lines.
        QVERIFY(onSheet<QWidget>("headerRow"));
        for (const char *row : {"subTotalRow", "taxRow", "totalRow"})
            QCOMPARE(cells(onSheet<invoice::InvoiceTableRow>(row)).at(3), QString("₦0.00"));
    }

    // In a narrow window the sheet and its status buttons fit, as the
    // invoice does: nothing scrolls sideways and every text and button lies
    // within the view ("Cancel Order" stood at 547 to 680 of 600, and the
    // sheet's date, number and prices were cut).
    void detailFitsANarrowWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("600x900") << QSize(600, 900);
        QTest::newRow("480x800") << QSize(480, 800);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void detailFitsANarrowWindow()
    {
        QFETCH(QSize, size);
        QVariantMap object =
            orderObject("ord-1", "Ada Obi",
                        {line("Rice 5kg", "2", "10.0", "1.5"), line("Salt", "1", "4.0", "0")});
        object.insert("paid", -1); // open: "Cancel Order" shows too
        // A long number widens the sheet's number label.
        object.insert("genInvoiceID", "W7K2M9Q4X1B3");
        addOrder(object);
        start(size);
        OrderDetailScreen *detail = openDetail(readOrder(0));
        QVERIFY(detail);
        QVERIFY(m_app->waitIdle());
        // Pending layout is finished before the positions are measured.
        finishLayout();
        auto *scroll = detail->findChild<QScrollArea *>("orderSheetScroll");
        QVERIFY(scroll);
        // A maximum of 0 means the sheet has nothing to scroll sideways.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QWidget *view = scroll->viewport();
        QVERIFY(onSheet<QWidget>("cancelOrderButton")->isVisible());
        QStringList outside;
        for (QWidget *w : scroll->widget()->findChildren<QWidget *>()) {
            auto *row = qobject_cast<invoice::InvoiceTableRow *>(w);
            auto *label = qobject_cast<QLabel *>(w);
            auto *button = qobject_cast<QAbstractButton *>(w);
            // Only visible rows, labels and buttons are checked; hidden widgets and plain
            // containers are skipped.
            if (!w->isVisibleTo(scroll->widget()) || !(row || label || button))
                continue;
            // The position is in viewport coordinates. QRect's right edge is inclusive, so it is
            // compared with width - 1 and reported as right + 1.
            const QRect at(w->mapTo(view, QPoint(0, 0)), w->size());
            if (at.left() < 0 || at.right() > view->width() - 1)
                outside << QStringLiteral("%1 \"%2\" at x %3 to %4 of %5")
                               .arg(w->objectName(), row     ? row->text(3)
                                                     : label ? label->text()
                                                             : button->text())
                               .arg(at.left())
                               .arg(at.right() + 1)
                               .arg(view->width());
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join("; ")));
    }

    void missingNumbersCountAsZero()
    {
        // Gift has no quantity (0 × 9.0), Rice has no price (3 × 0), and Salt gives 2 × 1.25 =
        // 2.5. Tax adds up as 0 × 1 + 0 + 0 for "null".
        addOrder(orderObject("ord-1", "Ada",
                             {line("Gift", QVariant(), "9.0", "1"),
                              line("Rice", "3", QVariant(), QVariant()),
                              line("Salt", "2", "1.25", "null")}));
        start();
        OrderDetailScreen *detail = openDetail(readOrder());
        QCOMPARE(detail->rows().size(), 3);
        // These fields show the raw sums (2.5 and 0.0), unlike the currency-formatted row cells.
        QCOMPARE(detail->subtotal()->text(), QString("2.5"));
        QCOMPARE(detail->tax()->text(), QString("0.0"));
    }

    // An order from the service whose sums money cannot hold still opens.
    void hugeLinesShowADash()
    {
        addOrder(
            orderObject("ord-1", "Ada",
                        {line("Gold", "2", "5000000000000", "0"), line("Rice", "1", "4", "0")}));
        start();
        OrderDetailScreen *detail = openDetail(readOrder());
        // 2 × 5000000000000 = 10000000000000 shows as "-" while the small Rice line still shows
        // its amount.
        QCOMPARE(cells(detail->rows().at(0)).at(3), QString("-"));
        QCOMPARE(cells(detail->rows().at(1)).at(3), QString("₦4.00"));
        // The subtotal includes the huge line, so it shows "-", and so does the total; the zero
        // tax still formats.
        QCOMPARE(cells(onSheet<invoice::InvoiceTableRow>("subTotalRow")).at(3), QString("-"));
        QCOMPARE(cells(onSheet<invoice::InvoiceTableRow>("taxRow")).at(3), QString("₦0.00"));
        QCOMPARE(cells(onSheet<invoice::InvoiceTableRow>("totalRow")).at(3), QString("-"));
    }

    void seenMarkOncePerOpening()
    {
        addOrder(orderObject("ord-1", "Ada"));
        QVariantMap seen = orderObject("ord-2", "Ben");
        seen.insert("seen", 1);
        addOrder(seen);
        start();
        // Index 0 is expected to be the unseen "ord-1" and index 1 the seen "ord-2".
        const OrderPtr order = readOrder(0);
        openDetail(order);
        QTRY_COMPARE(m_service->requestsTo("order/seen").size(), 1);
        // Theme, size and store changes rebuild the sheet without a second mark.
        m_app->providers().themeProvider().setMode(true);
        m_app->resize(700, 800);
        m_app->providers().storeProvider().notifyListeners();
        QVERIFY(m_app->waitIdle()); // a mark, had one been sent, has been answered
        QCOMPARE(shown("orderNumber"), QString("ID: -------"));
        const auto marks = m_service->requestsTo("order/seen");
        QCOMPARE(marks.size(), 1);
        // The mark carries a genInvoiceID of 14 characters, although the seeded order has none.
        QCOMPARE(marks.first().form.value("genInvoiceID").toString().size(), 14);
        QCOMPARE(order->seen, 0); // the record keeps what it was loaded with

        // A new opening marks it again; a seen order is never marked.
        openDetail(order);
        QTRY_COMPARE(m_service->requestsTo("order/seen").size(), 2);
        // The order seeded with seen 1 is opened, and no further mark must follow.
        openDetail(readOrder(1));
        QVERIFY(m_app->waitIdle());
        QCOMPARE(m_service->requestsTo("order/seen").size(), 2);
    }

    void logo_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("shown");
        // The logo is either base64 PNG data or a web address; text that is neither, or no logo at
        // all, shows nothing.
        QTest::newRow("base64") << QString::fromLatin1(pngBytes().toBase64()) << true;
        QTest::newRow("address") << "https://images.vantro.test/logo.png" << true;
        QTest::newRow("not base64") << "my logo" << false;
        QTest::newRow("none") << QString() << false;
    }
    void logo()
    {
        QFETCH(QString, logo);
        QFETCH(bool, shown);
        // Installed before start(), so any logo download on the sheet uses the stub.
        record_picture::setNetworkLoader(pictureAt);
        addOrder(orderObject("ord-1", "Ada"));
        start(QSize(1280, 800), false, logo);
        OrderDetailScreen *detail = openDetail(readOrder());
        if (shown) {
            QTRY_VERIFY(!detail->logo().isNull());
            QTRY_VERIFY(onSheet("sheetLogo"));
        } else {
            QVERIFY(m_app->waitIdle()); // a download, had one started, has ended
            QVERIFY(detail->logo().isNull());
            QVERIFY(!onSheet("sheetLogo"));
        }
    }

    // Adds the rows that supply the size and dark columns read below.
    void gallery_data() { addGalleryRows(true); }
    void gallery()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // The data tag goes into the image names, so each row writes its own files.
        const QString suffix = QString(QTest::currentDataTag());
        addOrder(orderObject(
            "ord-1", "Ada Obi",
            {line("Rice 5kg", "2", "10.0", "1.5"), line("Table salt", "1", "4.0", "0")}));
        addOrder(orderObject("ord-2", "Ben Eze"));
        addOrder(orderObject("ord-3", "Chioma Nwosu"));
        start(size, dark);
        OrderScreen *list = openList();
        QVERIFY(waitForList(list, OrderScreen::State::Listed));
        renderGallery(*m_app, "orders_" + suffix);
        // An order seen before carries its number.
        OrderPtr order = list->orders().record(0);
        // These edits change the list's record in place, so the detail opened from it shows the
        // reference and number without another read.
        order->paymentRef = "PAY-0042";
        order->seen = 1;
        order->genInvoiceID = "W7K2M9Q4X1B3";
        openDetail(order);
        renderGallery(*m_app, "order_detail_" + suffix);
    }
};

VANTRO_TEST_MAIN(TestOrderScreens)
#include "test_order_screens.moc"
