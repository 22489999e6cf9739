/*
 * Qt Test suite that drives the purchase history screen and the purchase detail sheet against a
 * service double seeded with suppliers, products, purchase headers and purchase lines. Each test
 * starts signed in as owner through init, opens a screen through openHistory or openDetail, and
 * both wait until no Screen request is running. Checks then read widgets found by object name, the
 * snackbar's last message, and the routes captured by the ChangeRoute callback from recorder.
 * cleanup waits for idle before stopping the owner session and removes any installed ImageSaver,
 * so a RecordingSaver from one test never reaches the next.
 */
#include "await.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "screen_fixture.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/settings.h"
#include "views/components/record_grid_view.h"
#include "views/purchases/item/purchase_item.h"
#include "views/purchases/item/purchase_rows.h"
#include "views/purchases/screen/purchase_detail_screen.h"
#include "views/purchases/screen/purchase_screen.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/image_saver.h"
#include "widget/truthy_snackbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

using vantro_test::await;
using vantro_test::kPurchaseStore;
using vantro_test::purchaseLine;
using vantro_test::purchaseRow;
using vantro_test::supplierRow;
using vantro_test::waitUntil;

namespace {

// Settle condition for waitUntil, so assertions never read a model that is still loading.
bool idle()
{
    return Screen::runningRequests() == 0;
}

// Gives an empty QString when no snackbar message exists yet, so a waitUntil comparison simply
// keeps polling instead of reading an empty list.
QString lastMessage()
{
    const auto messages = truthy_snackbar::lastMessages();
    return messages.isEmpty() ? QString() : messages.last().text;
}

// One navigation request as handed to the ChangeRoute callback: the route name and its payload.
struct Route
{
    QString name;
    QVariantMap data;
};

// Reads itemsLeft from the local product copy; a missing or non-numeric value gives 0 through
// toLongLong.
qint64 stockOf(const QString &productID)
{
    return vantro_test::localProduct(productID).value("itemsLeft").toLongLong();
}

// Presses at the card centre, moves horizontally in four integer steps and releases at dx, so the
// card sees intermediate moves; dx = -340 moves through -85, -170, -255 and -340.
void drag(QWidget *card, int dx)
{
    const QPoint start(card->width() / 2, card->height() / 2);
    QTest::mousePress(card, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(card, start + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(card, Qt::LeftButton, {}, start + QPoint(dx, 0));
}

// Records what the sheet hands over instead of saving it on a phone.
class RecordingSaver : public ImageSaver
{
public:
    // Every address passed to saveAddress, in call order.
    QStringList addresses;
    // Every byte array passed to saveBytes, in call order.
    QList<QByteArray> pictures;
    // Reports success without writing anything, so the screen goes on as if the save worked.
    QCoro::Task<bool> saveAddress(QString address) override
    {
        addresses.append(address);
        co_return true;
    }
    QCoro::Task<bool> saveBytes(QByteArray bytes) override
    {
        pictures.append(bytes);
        co_return true;
    }
};

} // namespace

class TestPurchaseScreens : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    // Created by startAsOwner in init and released by stopAsOwner in cleanup, so each test gets
    // fresh providers.
    std::unique_ptr<Providers> m_providers;
    // Cleared in init; tests assert on its size and its last entry.
    QList<Route> m_routes;

    // Every navigation the screen asks for is appended to m_routes instead of changing pages.
    ChangeRoute recorder()
    {
        return [this](const QString &route, const QVariantMap &data) {
            m_routes.append({route, data});
        };
    }
    // QVERIFY returns from the function it sits in, so it is wrapped in a void lambda; openHistory
    // can then still return the screen after a failed wait. The wait needs the stacked widget to
    // have left page 0 as well as no running request.
    std::unique_ptr<PurchaseScreen> openHistory(int width = 1280)
    {
        auto screen = std::make_unique<PurchaseScreen>(*m_providers, recorder());
        screen->resize(width, 800);
        screen->show();
        [&] {
            QVERIFY(waitUntil([&] {
                return idle() && screen->findChild<QStackedWidget *>()->currentIndex() != 0;
            }));
        }();
        return screen;
    }
    // Looks the id up in the model, then asks the grid for that row's card; it is null when no
    // card is a PurchaseItem.
    static PurchaseItem *cardOf(PurchaseScreen &screen, const QString &id)
    {
        return qobject_cast<PurchaseItem *>(screen.grid()->cardFor(screen.model()->indexOf(id)));
    }
    // Null while no delete confirmation is open, which tests use both to wait for it and to prove
    // that none appeared.
    static ConfirmDeleteDialog *question(QWidget &screen)
    {
        return screen.findChild<ConfirmDeleteDialog *>();
    }
    // Passes the header both as loose ids and as a shared PurchaseProductSchema built from it; the
    // date string is fixed, so the sheet never formats one itself.
    std::unique_ptr<PurchaseDetailScreen> openDetail(const QVariantMap &header, int width = 1280)
    {
        auto record =
            std::make_shared<PurchaseProductSchema>(PurchaseProductSchema::fromMap(header));
        const QVariantMap data{
            {"purchaseID", header.value("purchaseID")}, {"invoiceID", header.value("invoiceID")},
            {"supplierID", header.value("supplierID")}, {"genID", header.value("genID")},
            {"date", "Friday, January 20, 2023"},       {"purchase", QVariant::fromValue(record)}};
        auto screen = std::make_unique<PurchaseDetailScreen>(*m_providers, recorder(), data);
        screen->resize(width, 800);
        screen->show();
        [&] { QVERIFY(waitUntil([&] { return idle() && screen->isLoaded(); })); }();
        return screen;
    }
    // Joins the first four cells of each row of type Row with "|", in findChildren order; a
    // product row gives e.g. "1|Soap|x 4|$2.50".
    template<typename Row>
    static QStringList rowTexts(QWidget &screen)
    {
        QStringList texts;
        for (Row *row : screen.findChildren<Row *>())
            texts << row->text(0) + "|" + row->text(1) + "|" + row->text(2) + "|" + row->text(3);
        return texts;
    }
    // Only the stored id changes; tests call this after the screen has loaded as owner, and the
    // next guarded action is expected to be refused.
    void signInAsEmployee() { settings::setValue(settings::kId, "emp-9"); }

private slots:
    void init()
    {
        // The store name set here is what the screens read for the running test.
        const auto store = vantro_test::startAsOwner(this, kPurchaseStore, m_service, m_providers);
        store->storeName = "Corner Shop";
        m_routes.clear();
    }
    void cleanup()
    {
        // Waits for idle first so no request still runs when the providers are torn down.
        QVERIFY(waitUntil(idle));
        vantro_test::stopAsOwner(m_service, m_providers);
        ImageSaver::install(nullptr);
    }

    void emptyStockList()
    {
        // Nothing is seeded, so the stacked widget must settle on the emptyPurchases label.
        auto screen = openHistory();
        auto *empty = screen->findChild<QLabel *>("emptyPurchases");
        QCOMPARE(screen->findChild<QStackedWidget *>()->currentWidget(), empty);
        QCOMPARE(empty->text(), "Empty stock list");
    }

    // Pages hold 100 rows, so 37 fits in one short page, 100 needs one more request that returns
    // nothing, and 150 needs one more that returns 50.
    void paging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("spinsFirst");
        QTest::addColumn<QStringList>("offsets");
        QTest::newRow("37: one short page") << 37 << false << QStringList();
        QTest::newRow("100: one more page, empty") << 100 << true << QStringList{"100"};
        QTest::newRow("150: one more page, short") << 150 << true << QStringList{"100"};
    }
    // The end cell spins while a full page may have more after it; reaching
    // the end asks for the next page once, and paging ends with a short page.
    void paging()
    {
        QFETCH(int, count);
        QFETCH(bool, spinsFirst);
        QFETCH(QStringList, offsets);
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        vantro_test::seedPurchases(m_service, vantro_test::purchaseRows(count, "S1"));
        auto screen = openHistory();
        PurchaseScreen::Model *model = screen->model();
        // The first page holds at most 100 rows.
        QCOMPARE(model->rowCount(), qMin(count, 100));
        // The end cell shows a spinner only while the model is not at its end, which happens only
        // after a full first page.
        QCOMPARE(screen->grid()->endCell() && !model->atEnd(), spinsFirst);
        QScrollBar *bar = screen->grid()->verticalScrollBar();
        // Three rounds of scroll-to-bottom and fetch; rounds after the end is reached must send no
        // request, so offsets still shows one entry.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(waitUntil([&] {
                bar->setValue(bar->maximum());
                screen->getPurchases();
                return !model->isLoading() && idle();
            }));
        }
        QVERIFY(model->atEnd());
        QCOMPARE(model->rowCount(), count);
        QStringList asked;
        // The last path segment of each request is the offset asked for.
        for (const auto &request : m_service->requestsTo("select_limited_store_purchases"))
            asked << request.segments.last();
        // Drops the first page request so only follow-up offsets remain; for 150 that leaves
        // "100".
        asked.removeFirst(); // the first page
        QCOMPARE(asked, offsets);
        // The provider's own list must grow with the model, not only the view.
        QCOMPARE(m_providers->purchaseProvider().purchases().size(), count);
    }

    void cards()
    {
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        // The fourth and fifth values are the paid and due shown; B's supplier is not seeded, C's
        // due is negative and D's amounts are not numbers.
        vantro_test::seedPurchases(m_service,
                                   {purchaseRow("A", "S1", "1250", "1000", "250", "2023-01-20"),
                                    purchaseRow("B", "gone", "10", "10", "0"),
                                    purchaseRow("C", "S1", "10", "13", "-3"),
                                    purchaseRow("D", "S1", "10", "oops", "not a number")});
        auto screen = openHistory();
        // Each row gives the card texts expected; a negative or unreadable due gives an empty due,
        // and an unreadable paid shows $0.00.
        const struct
        {
            const char *id, *supplier, *paid, *due;
        } expected[] = {{"A", "Acme", "Paid $1,000.00", "Due $250.00"},
                        {"B", "Supplier deleted", "Paid $10.00", ""},
                        {"C", "Acme", "Paid $13.00", ""},
                        {"D", "Acme", "Paid $0.00", ""}};
        for (const auto &row : expected) {
            PurchaseItem *card = cardOf(*screen, row.id);
            QVERIFY2(card, row.id);
            QCOMPARE(card->supplierText(), row.supplier);
            QCOMPARE(card->paidText(), row.paid);
            QCOMPARE(card->dueText(), row.due);
        }
        QCOMPARE(cardOf(*screen, "A")->findChild<QLabel *>("purchaseDate")->text(),
                 "Friday, January 20, 2023");
        // A screen reader hears what the card shows, the amounts too.
        QCOMPARE(cardOf(*screen, "A")->accessibleName(),
                 "Acme INV-A, Friday, January 20, 2023, Paid $1,000.00, Due $250.00");
        // C shows no due, so its spoken name ends with the paid amount.
        QVERIFY(cardOf(*screen, "C")->accessibleName().endsWith(", Paid $13.00"));

        // A tap opens the detail with the header itself.
        QTest::mouseClick(cardOf(*screen, "A"), Qt::LeftButton);
        // One click yields exactly one navigation.
        QCOMPARE(m_routes.size(), 1);
        QCOMPARE(m_routes.last().name, "/purchase_detail");
        const QVariantMap data = m_routes.last().data;
        QCOMPARE(data.value("genID"), "g-A");
        QCOMPARE(data.value("date"), "Friday, January 20, 2023");
        // Compares shared pointers, so the detail must get the same record the model holds, not a
        // copy.
        QCOMPARE(data.value("purchase").value<PurchasePtr>(), screen->model()->find("A"));
    }

    void noSuppliersShowsNoName()
    {
        vantro_test::seedPurchases(m_service, {purchaseRow("A", "S1", "10", "10", "0")});
        auto screen = openHistory();
        // With no suppliers loaded at all the name stays empty, unlike the "Supplier deleted" text
        // shown when suppliers exist but the id is missing.
        QCOMPARE(cardOf(*screen, "A")->supplierText(), QString());
    }

    void searchThresholdsAndClosing()
    {
        vantro_test::seedPurchases(m_service, {purchaseRow("AB1", "S1", "1", "1", "0"),
                                               purchaseRow("AB2", "S1", "1", "1", "0"),
                                               purchaseRow("XY", "S1", "1", "1", "0")});
        // At width 600 the search field counts as narrow and hides the title.
        auto screen = openHistory(600);
        QTest::mouseClick(screen->findChild<QToolButton *>("searchToggle"), Qt::LeftButton);
        auto *field = screen->findChild<QLineEdit *>("searchPurchase");
        QVERIFY(field->isVisible());
        auto *title = screen->findChild<QLabel *>("screenTitle");
        QCOMPARE(title->text(), QString());
        // Narrow: the field takes the title's room too.
        QVERIFY(!title->isVisible());
        QVERIFY(waitUntil([&] { return field->width() >= screen->width() / 2; }));
        // Two characters are below the threshold: no search request, all three rows stay.
        QTest::keyClicks(field, "AB");
        QVERIFY(waitUntil(idle));
        QVERIFY(m_service->requestsTo("search_store_purchase").isEmpty());
        QCOMPARE(screen->model()->rowCount(), 3);
        // The third character sends the search; only AB1 matches "AB1".
        QTest::keyClicks(field, "1");
        QVERIFY(waitUntil([&] { return idle() && screen->model()->rowCount() == 1; }));
        // Paging belongs to the full list.
        QVERIFY(!screen->model()->canFetchMore({}));
        // Going back to two characters sends nothing and leaves the one-row answer in place.
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(waitUntil(idle));
        QCOMPARE(screen->model()->rowCount(), 1); // two characters: the last answer stays
        // Closing search brings back all three rows and the title.
        QTest::mouseClick(screen->findChild<QToolButton *>("searchToggle"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return idle() && screen->model()->rowCount() == 3; }));
        QCOMPARE(title->text(), "Stock History");
        QVERIFY(title->isVisible());
    }

    void refusalsWithoutPurchasePermission()
    {
        vantro_test::seedPurchases(m_service, {purchaseRow("A", "S1", "10", "10", "0")});
        auto screen = openHistory();
        // Signed in as employee after loading, so only the actions below are refused.
        signInAsEmployee();
        QTest::mouseClick(screen->findChild<QPushButton *>("addPurchase"), Qt::LeftButton);
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to add purchase"; }));
        PurchaseItem *card = cardOf(*screen, "A");
        // A zero slide duration lets the card snap back at once, so offset 0 can be awaited.
        card->setSlideDuration(0);
        // Dragging left past half the width asks to delete; refused here, so no dialog opens and
        // no route is recorded.
        drag(card, -card->width() / 2 - 20);
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to delete purchase"; }));
        QVERIFY(waitUntil([&] { return !card->isAsking() && card->offset() == 0; }));
        QVERIFY(!question(*screen));
        QVERIFY(m_routes.isEmpty());
    }

    void deletion()
    {
        // p1 starts with 10 in stock, p2 with 2.
        vantro_test::seedProduct(m_service,
                                 vantro_test::productRow("p1", "c1", "Soap", "10", "2.5"));
        vantro_test::seedProduct(m_service, vantro_test::productRow("p2", "c1", "Rice", "2", "9"));
        vantro_test::seedPurchases(
            m_service,
            {purchaseRow("A", "S1", "12", "12", "0"), purchaseRow("B", "S1", "30", "30", "0")},
            {purchaseLine("l1", "g-A", "p1", "4", "3", "0"),
             purchaseLine("l2", "g-B", "p2", "5", "6", "0")});
        // Filling the product list here lets the test show later that deletion empties it.
        await(m_providers->productProvider().fetchAllProducts(kPurchaseStore));
        auto screen = openHistory();
        PurchaseItem *card = cardOf(*screen, "A");
        card->setSlideDuration(0);

        // Towards the end edge: nothing is asked.
        drag(card, card->width() / 2 + 20);
        QVERIFY(waitUntil(idle));
        QVERIFY(!question(*screen));

        // Some of B's stock was sold: refused, nothing changes.
        cardOf(*screen, "B")->requestDelete();
        QVERIFY(waitUntil([&] { return question(*screen) != nullptr; }));
        QCOMPARE(question(*screen)->title(), "Delete INV-B?");
        question(*screen)->yesButton()->click();
        QVERIFY(waitUntil(
            [] { return lastMessage() == "Cannot be deleted, you've sold from this stock"; }));
        QVERIFY(waitUntil(idle));
        QVERIFY(screen->model()->find("B"));
        QCOMPARE(stockOf("p2"), 2);

        // A bought 4 of p1, so deleting it takes p1 from 10 to 6.
        drag(card, -card->width() / 2 - 20);
        QVERIFY(waitUntil([&] { return question(*screen) != nullptr; }));
        question(*screen)->yesButton()->click();
        QVERIFY(waitUntil([&] { return idle() && !screen->model()->find("A"); }));
        QCOMPARE(stockOf("p1"), 6);
        QVERIFY(
            await(DBHelper::rawQuery("SELECT * FROM purchases WHERE purchaseID = 'A'")).isEmpty());
        QCOMPARE(m_routes.last().name, "/purchase");
        // The picker's list is read again for current counts.
        QVERIFY(m_providers->productProvider().allProducts().isEmpty());
        // The loading dialog may be gone or hidden, but it must not stay on screen.
        auto *progress = screen->window()->findChild<QDialog *>("loadingDialog");
        QVERIFY(!progress || !progress->isVisible());
    }

    void detailSheet()
    {
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        vantro_test::seedProduct(m_service,
                                 vantro_test::productRow("p1", "c1", "Soap", "10", "2.5"));
        vantro_test::seedProduct(m_service, vantro_test::productRow("p2", "c1", "Rice", "2", "9"));
        // Header A: 100 total, 70 paid, 30 due.
        const QVariantMap header = purchaseRow("A", "S1", "100", "70", "30");
        vantro_test::seedPurchases(m_service, {header},
                                   {purchaseLine("l1", "g-A", "p1", "4", "2.50", "1.00"),
                                    purchaseLine("l2", "g-A", "p2", "2", "1", "0.50"),
                                    purchaseLine("l3", "g-A", "gone", "1", "1", "3.50")});
        auto screen = openDetail(header, 800);
        // Product names load one by one, so the rows are read only after every name has finished.
        QVERIFY(waitUntil([&] {
            const auto names = screen->findChildren<purchases::ProductName *>();
            return std::none_of(names.begin(), names.end(), [](auto *n) { return n->isLoading(); });
        }));
        // The third line points at a product that does not exist, so its name cell is empty.
        QCOMPARE(rowTexts<purchases::ProductRow>(*screen),
                 (QStringList{"1|Soap|x 4|$2.50", "2|Rice|x 2|$1.00", "3||x 1|$1.00"}));
        QCOMPARE(rowTexts<purchases::SubTotalRow>(*screen), QStringList{"||sub total|$100.00"});
        // Tax is summed once per line whatever the quantity: 1.00 + 0.50 + 3.50 = 5.00.
        QCOMPARE(rowTexts<purchases::TaxRow>(*screen), QStringList{"||taxable|$5.00"});
        QCOMPARE(rowTexts<purchases::DueRow>(*screen), QStringList{"||Due|-$30.00"});
        // Total is paid plus tax: 70 + 5 = 75.
        QCOMPARE(rowTexts<purchases::TotalRow>(*screen), QStringList{"||Total|$75.00"});
        QCOMPARE(screen->findChild<QLabel *>("supplierName")->text(), "Acme");
        QCOMPARE(screen->findChild<QLabel *>("purchaseInvoice")->text(), "Invoice: INV-A");
        // The store has no address, so no label is made for it.
        QVERIFY(!screen->findChild<QLabel *>("storeAddress"));      // no gap for what is absent
        // The header has no file, so there is no download button.
        QVERIFY(!screen->findChild<QPushButton *>("downloadFile")); // no picture
        QVERIFY(screen->findChild<QToolButton *>("back")->isVisible());
        QTest::mouseClick(screen->findChild<QToolButton *>("back"), Qt::LeftButton);
        QCOMPARE(m_routes.last().name, "/purchase");
    }

    // A stored purchase whose paid + tax money cannot hold still opens.
    void detailOfHugeFigures()
    {
        // Paid 5e12 plus line tax 5e12 gives 1e13, which the money type cannot hold; tax alone
        // still prints, the total shows "-".
        const QVariantMap header = purchaseRow("A", "S1", "5000000000000", "5000000000000", "0");
        vantro_test::seedPurchases(
            m_service, {header},
            {purchaseLine("l1", "g-A", "p1", "1", "5000000000000", "5000000000000")});
        auto screen = openDetail(header, 800);
        QVERIFY(waitUntil([&] { return !rowTexts<purchases::TotalRow>(*screen).isEmpty(); }));
        QCOMPARE(rowTexts<purchases::TaxRow>(*screen),
                 QStringList{"||taxable|$5,000,000,000,000.00"});
        QCOMPARE(rowTexts<purchases::TotalRow>(*screen), QStringList{"||Total|-"});
    }

    // Amounts stored beyond what money holds (a restored 1e13): the card
    // shows them by their stored text to the last digit, a due beyond is
    // still owed; the sheet shows "-" for each such amount and each sum it
    // is in, never 0 and never a figure rounded through a double.
    void amountsBeyondMoney()
    {
        // KWD is formatted with three decimals, as in "KWD2.000".
        m_providers->storeProvider().store->currency = "KWD";
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        const QVariantMap header =
            purchaseRow("A", "S1", "1e13", "12345678901234.567", "10000000000000");
        vantro_test::seedPurchases(m_service, {header},
                                   {purchaseLine("l1", "g-A", "p1", "1", "10000000000000", "1"),
                                    purchaseLine("l2", "g-A", "p2", "1", "2", "1e13")});
        auto history = openHistory();
        PurchaseItem *card = cardOf(*history, "A");
        QVERIFY(card);
        // The card shows paid from its stored text, without formatting.
        QCOMPARE(card->paidText(), "Paid 12345678901234.567");
        QCOMPARE(card->dueText(), "Due 10000000000000.0");

        auto screen = openDetail(header, 800);
        QVERIFY(waitUntil([&] { return !rowTexts<purchases::TotalRow>(*screen).isEmpty(); }));
        // Only l1, priced at 1e13, shows "-"; l2 at price 2 shows its price even though its tax is
        // 1e13.
        QCOMPARE(rowTexts<purchases::ProductRow>(*screen).join(' ').count("|-"), 1);
        QVERIFY(rowTexts<purchases::ProductRow>(*screen).join(' ').contains("x 1|KWD2.000"));
        QCOMPARE(rowTexts<purchases::SubTotalRow>(*screen), QStringList{"||sub total|-"});
        QCOMPARE(rowTexts<purchases::TaxRow>(*screen), QStringList{"||taxable|-"});
        QCOMPARE(rowTexts<purchases::DueRow>(*screen), QStringList{"||Due|-"});
        QCOMPARE(rowTexts<purchases::TotalRow>(*screen), QStringList{"||Total|-"});
    }

    void detailEdgeCases()
    {
        // Tax 1.00 and 0.50 on quantities 4 and 2 are taxed once each; a
        // negative due shows its size; a supplier gone is named as such.
        const QVariantMap header = purchaseRow("A", "S9", "10", "20", "-10");
        vantro_test::seedPurchases(m_service, {header},
                                   {purchaseLine("l1", "g-A", "p1", "4", "1", "1.00"),
                                    purchaseLine("l2", "g-A", "p2", "2", "1", "0.50")});
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        auto screen = openDetail(header);
        // Taxed once per line, 1.00 + 0.50 = 1.50, not 4 × 1.00 + 2 × 0.50 = 5.00.
        QCOMPARE(rowTexts<purchases::TaxRow>(*screen), QStringList{"||taxable|$1.50"});
        QCOMPARE(rowTexts<purchases::DueRow>(*screen), QStringList{"||Due|-$10.00"});
        QCOMPARE(screen->findChild<QLabel *>("supplierName")->text(), "Supplier deleted");
        // A deleted supplier has no address row.
        QVERIFY(!screen->findChild<QLabel *>("supplierAddress"));
        QVERIFY(screen->findChild<QToolButton *>("back")->isVisible());

        // Without lines: the heading and the four summary rows, tax 0.
        auto empty = openDetail(purchaseRow("E", "S1", "0", "0", "0"));
        // A header with no lines shows no product rows, only the single heading row and a zero
        // tax.
        QVERIFY(rowTexts<purchases::ProductRow>(*empty).isEmpty());
        QCOMPARE(rowTexts<purchases::TaxRow>(*empty), QStringList{"||taxable|$0.00"});
        QCOMPARE(empty->findChildren<purchases::HeaderRow *>().size(), 1);
    }

    void detailEditAndDownload()
    {
        // The raw pointer is kept for checks while install owns the object; cleanup installs null.
        auto *saver = new RecordingSaver;
        ImageSaver::install(std::unique_ptr<ImageSaver>(saver));
        QVariantMap header = purchaseRow("A", "S1", "10", "10", "0");
        // The file field holds base64 of "picture", so the saver must receive the decoded bytes.
        header["file"] = QString::fromLatin1(QByteArray("picture").toBase64());
        auto screen = openDetail(header);
        auto *download = screen->findChild<QPushButton *>("downloadFile");
        QVERIFY(download);
        download->click();
        // A picture held here is decoded and saved, never passed on as an address.
        QVERIFY(waitUntil([&] { return saver->pictures.size() == 1; }));
        QCOMPARE(saver->pictures.first(), QByteArray("picture"));
        QVERIFY(saver->addresses.isEmpty());
        // An outside address given directly to downloadPurchaseNote yields false.
        QVERIFY(!await(screen->downloadPurchaseNote("https://elsewhere.test/x.jpg")));

        // Editing passes the purchase id and the record pointer to the edit route.
        QTest::mouseClick(screen->findChild<QPushButton *>("editPurchase"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_routes.size() == 1; }));
        QCOMPARE(m_routes.last().name, "/purchase_edit_screen");
        QCOMPARE(m_routes.last().data.value("purchaseID"), "A");
        QVERIFY(m_routes.last().data.value("purchaseFromDetail").value<PurchasePtr>());

        // As employee the edit is refused with a snackbar message and no route is added.
        signInAsEmployee();
        QTest::mouseClick(screen->findChild<QPushButton *>("editPurchase"), Qt::LeftButton);
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to edit purchase"; }));
        QCOMPARE(m_routes.size(), 1);
    }
};

VANTRO_TEST_MAIN(TestPurchaseScreens)
#include "test_purchase_screens.moc"
