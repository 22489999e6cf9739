/*
 * Tests the product provider's cart: adding and removing typed or numeric quantities against
 * cached product records, changing prices, keeping money totals exact, and writing stock back
 * after a sale. Before each test function, init starts a service double and a fresh provider and
 * seeds three categories, and cleanup tears both down. Most tests load categories offline, act on
 * the ProductPtr records the provider caches, and then compare stock strings, cart text and
 * totals. The write-back tests first record the sale through an InvoiceProvider and then call
 * resetProducts. Afterwards they read the local database, the requests the double received and the
 * sync queue.
 */
#include "await.h"
#include "product_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/text_forms.h"
#include "models/login_model.h"

#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <limits>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::localProduct;
using vantro_test::productRow;

namespace {

// The cart as "id:selected:left" per line, in order.
QString cartText(const ProductProvider &provider)
{
    // Unset fields show as '?', so a line still appears even when its fields are empty; an empty
    // cart gives an empty string, which the step table uses for a cart with no lines.
    QStringList lines;
    for (const ProductPtr &line : provider.cart())
        lines.append(QStringLiteral("%1:%2:%3")
                         .arg(line->productID.value_or("?"), line->itemsSelected.value_or("?"),
                              line->itemsLeft.value_or("?")));
    return lines.join(' ');
}

// Returns the object the provider itself keeps for the category, so tests change and inspect the
// same record the provider does; it gives null when the category is not loaded or holds no such
// product.
ProductPtr cached(const ProductProvider &provider, const QString &categoryID,
                  const QString &productID)
{
    for (const ProductPtr &p : provider.productsByCategory().value(categoryID)) {
        if (p->productID == productID)
            return p;
    }
    return nullptr;
}

// Uses the same old/left/selected order as storedStock, so in-memory and stored stock compare as
// equal text; Cola after adding 1 reads 5/4/1.
QString stock(const ProductPtr &p)
{
    return p->oldItemsLeft.value_or("?") + "/" + p->itemsLeft.value_or("?") + "/" +
           p->itemsSelected.value_or("?");
}

// The stored stock as "oldItemsLeft/itemsLeft/itemsSelected".
QString storedStock(const QString &productID)
{
    const QVariantMap row = localProduct(productID);
    return row.value("oldItemsLeft").toString() + "/" + row.value("itemsLeft").toString() + "/" +
           row.value("itemsSelected").toString();
}

} // namespace

// init rebuilds m_service and m_provider before every test function and cleanup releases them, so
// no cart, stock or queue state carries from one test into the next.
class TestCart : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<ProductProvider> m_provider;

    // 'offline' removes the service URL from the environment and 'refused' keeps it but makes the
    // double refuse; any other mode, such as 'online', leaves the double as it was started. Each
    // test calls this before it loads anything.
    void setMode(const QString &mode)
    {
        if (mode == "offline")
            qunsetenv("VANTRO_SERVICE_URL");
        else if (mode == "refused")
            m_service->setMode(ServiceDouble::Mode::Refuse);
    }

    // Drinks (c1): Cola 5 at 2.5, Water 10 at 0.10, Tea 0 at 1. Food (c2): Bread 3 at
    // 1500, Salt without stock or price. Snacks (c3): Chips 7 at 0.20.
    void seed()
    {
        using namespace vantro_test;
        seedCategory(m_service, "c1", "Drinks");
        seedCategory(m_service, "c2", "Food");
        seedCategory(m_service, "c3", "Snacks");
        seedProduct(m_service, productRow("P1", "c1", "Cola", 5, "2.5"));
        seedProduct(m_service, productRow("P2", "c1", "Water", 10, "0.10"));
        seedProduct(m_service, productRow("P6", "c1", "Tea", 0, "1"));
        seedProduct(m_service, productRow("P3", "c2", "Bread", 3, "1500"));
        // Salt gets null stock and price; the provider later reads both as the text 'null', as
        // missingNumbersCountAsZero checks.
        seedProduct(m_service, productRow("P5", "c2", "Salt", QVariant(), QVariant()));
        seedProduct(m_service, productRow("P4", "c3", "Chips", 7, "0.20"));
    }

    // The total goes through a double and textform::ofDouble, so the expected totals in the step
    // table are in that text form, e.g. 5.0 rather than 5.
    QString total()
    {
        return textform::ofDouble(m_provider->getSalesDetails().value("totalPrice").toDouble());
    }

    // Records the cart as a sale, as the sale completion does before it
    // resets the cart: the stored stock drops by the sold quantities. The sold
    // products that had a change queued, for the write-back.
    QStringList recordSale()
    {
        // Each cart line is copied into the invoice, and the invoice is fully paid with a zero
        // balance.
        auto invoice = std::make_shared<InvoiceSchema>();
        invoice->storeID = kProductStore;
        for (const ProductPtr &line : m_provider->cart())
            invoice->products.append(*line);
        invoice->amount = m_provider->totalPrice();
        invoice->totalPaid = invoice->amount;
        invoice->balanceLeft = Money();
        InvoiceProvider invoices;
        // The insert is where the stored stock drops and queuedProducts gets filled;
        // writeBackKeepsAnEditTheTillPredates passes the returned list on to resetProducts.
        await(invoices.insert(invoice));
        return invoice->queuedProducts;
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kProductStore);
        m_provider = std::make_unique<ProductProvider>();
        seed();
    }
    void cleanup()
    {
        m_provider.reset();
        // Nulling the pointer makes any use after cleanup hit null rather than a deleted object.
        delete m_service;
        m_service = nullptr;
    }

    // One sale built step by step on the cards of a loaded category.
    void cartSteps()
    {
        // All steps act on the cards of c1 loaded once here, and every step reuses these same
        // records.
        setMode("offline");
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        // Expected values carry over from row to row, so the order of the rows matters. For
        // example, after 5 are selected, removing with '3' sets selected to 3 and left to 5 - 3 =
        // 2, giving a total of 3 x 2.5 = 7.5. Typing a price of 3 leaves the total at 5.0, and the
        // next add of 2 gives 2 x 3 = 6.0.
        struct Step
        {
            const char *what;
            const char *op; // add, remove (typed text), price (typed text), priceNumber
            QString arg;
            QString id;
            QString stock; // the cached record: old/left/selected
            QString cart;  // id:selected:left per line
            QString total; // getSalesDetails, exact text form
            bool changes;  // listeners notified
            bool fails;    // FormatError
        };
        // clang-format off
        const QList<Step> steps{
            {"add 1", "add", "1", "P1", "5/4/1", "P1:1:4", "2.5", true, false},
            {"add all 5 in stock", "add", "5", "P1", "5/0/5", "P1:5:0", "12.5", true, false},
            {"6 is above the stock", "add", "6", "P1", "5/0/5", "P1:5:0", "12.5", false, false},
            {"minus to 3", "remove", "3", "P1", "5/2/3", "P1:3:2", "7.5", true, false},
            {"minus to 2", "remove", "2", "P1", "5/3/2", "P1:2:3", "5.0", true, false},
            {"typed 0 takes the line out", "remove", "0", "P1", "5/5/0", "", "0.0", true, false},
            {"below 0 is refused", "remove", "-1", "P1", "5/5/0", "", "0.0", false, false},
            {"0 without a line adds one", "remove", "0", "P1", "5/5/0", "P1:0:5", "0.0", true, false},
            {"add replaces that line", "add", "2", "P1", "5/3/2", "P1:2:3", "5.0", true, false},
            {"new price waits for the next step", "price", "3", "P1", "5/3/2", "P1:2:3", "5.0", true, false},
            {"next step takes the new price", "add", "2", "P1", "5/3/2", "P1:2:3", "6.0", true, false},
            {"stock 0 refuses any quantity", "add", "1", "P6", "0/0/0", "P1:2:3", "6.0", false, false},
            {"3 x 0.10 adds exactly 0.3", "add", "3", "P2", "10/7/3", "P1:2:3 P2:3:7", "6.3", true, false},
            {"typed fraction", "add", "2.5", "P1", "5/3/2", "P1:2:3 P2:3:7", "6.3", false, true},
            {"typed nothing", "add", "", "P1", "5/3/2", "P1:2:3 P2:3:7", "6.3", false, true},
            {"typed letters", "remove", "abc", "P1", "5/3/2", "P1:2:3 P2:3:7", "6.3", false, true},
            {"typed overflow", "add", "1e400", "P1", "5/3/2", "P1:2:3 P2:3:7", "6.3", false, true},
            {"negative add is refused", "add", "-1", "P1", "5/3/2", "P1:2:3 P2:3:7", "6.3", false, false},
            {"price of letters", "price", "abc", "P1", "5/3/2", "P1:2:3 P2:3:7", "6.3", false, true},
            {"price not a number", "price", "nan", "P1", "5/3/2", "P1:2:3 P2:3:7", "6.3", false, true},
            {"price beyond money by a fraction", "price", "9000000000000.00001", "P1", "5/3/2", "P1:2:3 P2:3:7", "6.3", false, true},
            {"typed with blanks", "add", " 4 ", "P1", "5/1/4", "P1:4:1 P2:3:7", "12.3", true, false},
            {"typed minus", "remove", "1", "P1", "5/4/1", "P1:1:4 P2:3:7", "3.3", true, false},
        };
        // clang-format on
        for (const Step &step : steps) {
            // The record is looked up afresh each step, so it is whatever the provider holds at
            // that moment.
            const ProductPtr record = cached(*m_provider, "c1", step.id);
            QVERIFY2(record, step.what);
            // A new spy per step counts only this step's notifications; refused steps, such as
            // adding 6 over a stock of 5, must leave it at 0.
            QSignalSpy changed(m_provider.get(), &ChangeNotifier::changed);
            bool failed = false;
            // Only FormatError is caught; any other exception escapes the step.
            try {
                const QString op = step.op;
                if (op == "add")
                    m_provider->addToCart(step.arg, record);
                else if (op == "remove")
                    m_provider->removeFromCart(step.arg, record);
                else
                    m_provider->changePrice(step.arg, step.id, "c1");
            } catch (const FormatError &) {
                failed = true;
            }
            QVERIFY2(failed == step.fails, step.what);
            QVERIFY2((changed.count() > 0) == step.changes, step.what);
            QCOMPARE(stock(record), step.stock);
            QCOMPARE(cartText(*m_provider), step.cart);
            QCOMPARE(total(), step.total);
        }
        // After all steps Cola's cached price is the typed 3 in its text form '3.0', even though
        // later price steps failed.
        QCOMPARE(*cached(*m_provider, "c1", "P1")->sellingPrice, QString("3.0"));
    }

    void linesAreCopiesInFirstAddedOrder()
    {
        setMode("offline");
        const ProductList drinks = await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        const ProductPtr water = cached(*m_provider, "c1", "P2");
        const ProductPtr cola = cached(*m_provider, "c1", "P1");
        // The second add of water replaces its quantity in the existing first line instead of
        // appending, so the order stays by first add: P2 with 2 selected and 8 left, then P1.
        m_provider->addToCart(1, water);
        m_provider->addToCart(1, cola);
        m_provider->addToCart(2, water);
        QCOMPARE(cartText(*m_provider), QString("P2:2:8 P1:1:4"));
        // The line is a separate object from the cached record and carries the sale's fields
        // copied from it.
        const ProductPtr line = m_provider->cart().first();
        QVERIFY(line != water);
        QCOMPARE(*line->productName, QString("Water"));
        QCOMPARE(*line->sellingPrice, QString("0.10"));
        QCOMPARE(*line->oldItemsLeft, QString("10"));
        QCOMPARE(*line->storeID, kProductStore);
        QCOMPARE(line->url, std::optional<bool>(false));
        QVERIFY(!line->categoryName && !line->views); // only the sale's fields are copied
    }

    void totalsAreExact()
    {
        setMode("offline");
        QCOMPARE(m_provider->getSalesDetails().value("totalPrice").toDouble(), 0.0);
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        await(m_provider->fetchProductsByCategory(kProductStore, "c3"));
        m_provider->addToCart(3, cached(*m_provider, "c1", "P2"));
        // Exact equality rather than a fuzzy compare: 3 x 0.10 must give the double nearest 0.3.
        QVERIFY(m_provider->getSalesDetails().value("totalPrice").toDouble() == 0.3);
        QCOMPARE(m_provider->totalPrice().text(), QString("0.3"));
        // 0.1 + 0.2 in binary floating point is 0.30000000000000004.
        m_provider->addToCart(1, cached(*m_provider, "c1", "P2"));
        // Water's line is replaced by 1 x 0.10 and Chips adds 1 x 0.20, so the total is 0.1 + 0.2,
        // which must still compare equal to 0.3.
        m_provider->addToCart(1, cached(*m_provider, "c3", "P4"));
        QVERIFY(m_provider->getSalesDetails().value("totalPrice").toDouble() == 0.3);
    }

    // A price change is checked against the whole cart, not its own line only.
    void priceChangeKeepsTheCartWithinMoney()
    {
        setMode("offline");
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        // Cola is priced at 5e12 before it is in the cart; with Water at 0.10 the cart totals
        // 5000000000000.1.
        m_provider->changePrice(QString("5000000000000"), "P1", "c1");
        m_provider->addToCart(1, cached(*m_provider, "c1", "P1"));
        m_provider->addToCart(1, cached(*m_provider, "c1", "P2"));
        // Water at 5e12 would bring the cart to 1e13 together with Cola's line. The check runs
        // against the whole cart, and the refusal raises AmountError rather than FormatError.
        QVERIFY_THROWS_EXCEPTION(AmountError,
                                 m_provider->changePrice(QString("5000000000000"), "P2", "c1"));
        // The total is unchanged, so the refused change altered neither line.
        QCOMPARE(m_provider->getSalesDetails().value("totalPrice").toDouble(), 5000000000000.1);
    }

    void missingNumbersCountAsZero()
    {
        setMode("offline");
        // These rows go straight into the local products table: Honey has no price, Jam's stock
        // and Oil's price are not numbers.
        await(DBHelper::insert("products", productRow("P7", "c2", "Honey", 2, QVariant())));
        await(DBHelper::insert("products", productRow("P8", "c2", "Jam", "abc", "1")));
        await(DBHelper::insert("products", productRow("P9", "c2", "Oil", 4, "cheap")));
        await(m_provider->fetchProductsByCategory(kProductStore, "c2"));
        const ProductPtr salt = cached(*m_provider, "c2", "P5");
        // Null stock and price come back from the load as the text 'null'.
        QCOMPARE(*salt->itemsLeft, QString("null"));
        QCOMPARE(*salt->sellingPrice, QString("null"));

        // A missing stock counts as 0, so a quantity of 1 exceeds it and nothing is added, while a
        // quantity of 0 does add the line P5:0:0.
        m_provider->addToCart(1, salt); // no stock: nothing to sell
        QCOMPARE(cartText(*m_provider), QString());
        m_provider->addToCart(0, salt);
        // Two Honey at a missing price count as 2 x 0, leaving the total at 0.0.
        m_provider->addToCart(2, cached(*m_provider, "c2", "P7")); // no price: sold for 0
        QCOMPARE(cartText(*m_provider), QString("P5:0:0 P7:2:0"));
        QCOMPARE(total(), QString("0.0"));

        // Figures that are no numbers at all fail the step and change nothing.
        const ProductPtr jam = cached(*m_provider, "c2", "P8");
        const ProductPtr oil = cached(*m_provider, "c2", "P9");
        VERIFY_THROWS(m_provider->addToCart(1, jam), FormatError);
        VERIFY_THROWS(m_provider->addToCart(1, oil), FormatError);
        // Jam keeps its stock text 'abc' and neither record gets a selection.
        QCOMPARE(stock(jam), QString("abc/abc/0"));
        QCOMPARE(stock(oil), QString("4/4/0"));
        QCOMPARE(cartText(*m_provider), QString("P5:0:0 P7:2:0"));
    }

    void searchedProductStandsInForItsRecord()
    {
        setMode("offline");
        // Search goes straight to the store, and the card it returns is not placed in
        // productsByCategory.
        const ProductList found = await(m_provider->search(kProductStore, "Chips"));
        QCOMPARE(found.size(), 1);
        m_provider->addToCart(4, found.first());
        // The search card is changed like a category card: 7 in stock, 4 selected, 3 left.
        QCOMPARE(stock(found.first()), QString("7/3/4"));
        QCOMPARE(cartText(*m_provider), QString("P4:4:3"));
        QVERIFY(!m_provider->productsByCategory().contains("c3"));
    }

    // A sale with a product from each place a card can show: a loaded category,
    // a category emptied (and reloaded) during the sale, one emptied and not
    // reloaded, and the search results. Only the sold products are written.
    void resetProductsWritesEverySoldProduct_data()
    {
        // Runs the same sale offline, against a double that answers, and against one that refuses.
        QTest::addColumn<QString>("mode");
        QTest::newRow("offline") << "offline";
        QTest::newRow("online") << "online";
        QTest::newRow("service refuses") << "refused";
    }
    void resetProductsWritesEverySoldProduct()
    {
        QFETCH(QString, mode);
        setMode(mode);
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        await(m_provider->fetchProductsByCategory(kProductStore, "c2"));
        // Chips is only ever reached through search; c3 is never loaded.
        const ProductPtr chips = await(m_provider->search(kProductStore, "Chips")).first();

        m_provider->addToCart(2, cached(*m_provider, "c1", "P1"));
        m_provider->addToCart(1, cached(*m_provider, "c2", "P3"));
        m_provider->addToCart(4, chips);
        // Removing 0 from a product not yet in the cart adds a line of 0, as in cartSteps; Water
        // is in the cart but sells nothing.
        m_provider->removeFromCart(0, cached(*m_provider, "c1", "P2")); // a line of 0
        // A purchase saved meanwhile: the tab of c1 is opened again, c2 is not.
        m_provider->clearProductsByCategory();
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        const ProductPtr cola = cached(*m_provider, "c1", "P1");
        QCOMPARE(stock(cola), QString("5/5/0"));
        // Cola's line was added before this change, so the total still counts it at 2.5: 2 x 2.5 +
        // 1500 + 4 x 0.20 = 1505.8.
        m_provider->changePrice(QString("3"), "P1", "c1");
        QCOMPARE(total(), QString("1505.8")); // 2 x 2.5 + 1500 + 4 x 0.20
        m_provider->setAmountPaid(Money::parse("1505.8"));
        // recordSale already stored the lowered stock; clearing the log leaves only the
        // write-back's requests for the checks below.
        recordSale();
        m_service->clearLog();

        QSignalSpy changed(m_provider.get(), &ChangeNotifier::changed);
        await(m_provider->resetProducts(*m_provider));

        // Done means stored: read back from the database file.
        QCOMPARE(storedStock("P1"), QString("3/3/0"));
        // The typed price is stored as '3.0', while Bread keeps its own price.
        QCOMPARE(localProduct("P1").value("sellingPrice").toString(), QString("3.0"));
        QCOMPARE(storedStock("P3"), QString("2/2/0"));
        QCOMPARE(localProduct("P3").value("sellingPrice").toString(), QString("1500"));
        QCOMPARE(storedStock("P4"), QString("3/3/0"));
        // P2 (a line of 0), P5 and P6 sold nothing, so resetProducts leaves their updatedAt null.
        for (const QString id : {"P2", "P5", "P6"})
            QVERIFY2(localProduct(id).value("updatedAt").isNull(), qPrintable(id));
        QCOMPARE(storedStock("P2"), QString("10/10/0"));

        QCOMPARE(m_provider->cart().size(), 0);
        QCOMPARE(m_provider->totalPrice(), Money());
        QCOMPARE(m_provider->amountPaid(), Money());
        QVERIFY(m_provider->isCleared());
        QVERIFY(changed.count() > 0);
        // The reloaded Cola record takes the stored stock and price in place, as does the search
        // card below.
        QCOMPARE(stock(cola), QString("3/3/0"));
        QCOMPARE(*cola->sellingPrice, QString("3.0"));
        QCOMPARE(stock(cached(*m_provider, "c1", "P2")), QString("10/10/0"));
        QCOMPARE(stock(chips), QString("3/3/0")); // the search card shows the new stock
        // c2 was cleared and not reloaded, so it stays absent although Bread was written.
        QVERIFY(!m_provider->productsByCategory().contains("c2"));

        QStringList sent;
        for (const auto &request : m_service->requestsTo("update_product"))
            sent.append(request.form.value("productID").toString());
        sent.sort();
        QStringList queued = vantro_test::syncQueue().filter("products/");
        queued.sort();
        // Offline no request is made at all; online and refused, update_product is tried for
        // exactly the three sold products.
        if (mode == "offline") {
            QVERIFY(m_service->requests.isEmpty());
        } else {
            QCOMPARE(sent, QStringList({"P1", "P3", "P4"}));
        }
        // Only when the service answers is nothing left queued; offline and refused, each sold
        // product waits in the sync queue as products/<id>/update.
        if (mode == "online") {
            QVERIFY(queued.isEmpty());
            const auto &served = m_service->records["products"];
            QCOMPARE(served["P1"].value("itemsLeft").toString(), QString("3"));
            QCOMPARE(served["P3"].value("itemsLeft").toString(), QString("2"));
            QCOMPARE(served["P4"].value("itemsLeft").toString(), QString("3"));
            QCOMPARE(served["P2"].value("itemsLeft").toString(), QString("10"));
        } else {
            QCOMPARE(queued, QStringList({"products/P1/update", "products/P3/update",
                                          "products/P4/update"}));
        }

        // The next sale starts from the new stock.
        m_provider->setIsCleared();
        QVERIFY(!m_provider->isCleared());
        // Cola now has 3 left, so 4 is refused, while 3 Chips take its whole remaining stock.
        m_provider->addToCart(4, cola);
        QCOMPARE(cartText(*m_provider), QString());
        m_provider->addToCart(3, chips);
        QCOMPARE(cartText(*m_provider), QString("P4:3:0"));
    }

    // The owner edits Cola while the service is busy for it: the till's record
    // (read from the service) keeps the old fields. Its sale writes only the
    // stock onto the stored product (and a price typed at the till), and the
    // edit reaches the service, whether a pass took it before the sale or not.
    void writeBackKeepsAnEditTheTillPredates_data()
    {
        QTest::addColumn<bool>("takenFirst");
        QTest::addColumn<QStringList>("typed");  // prices typed at the till, in turn
        QTest::addColumn<QString>("price");      // the price the sale writes
        QTest::addColumn<QByteArray>("picture"); // the picture the edit picks, if any
        QTest::newRow("edit queued") << false << QStringList() << "3" << QByteArray();
        QTest::newRow("edit taken by a pass") << true << QStringList() << "3" << QByteArray();
        QTest::newRow("price typed at the till")
            << false << QStringList{"4"} << "4" << QByteArray();
        // Typing 4 and then 2.5 goes back to the till's own price, so the sale writes the edit's 3
        // instead.
        QTest::newRow("price typed back")
            << false << QStringList{"4", "2.5"} << "3" << QByteArray();
        QTest::newRow("picture changed") << false << QStringList() << "3" << QByteArray("owner");
        // The service holds the picture already: the sale sends none again.
        QTest::newRow("picture taken by a pass")
            << true << QStringList() << "3" << QByteArray("owner");
    }
    void writeBackKeepsAnEditTheTillPredates()
    {
        QFETCH(bool, takenFirst);
        QFETCH(QStringList, typed);
        QFETCH(QString, price);
        QFETCH(QByteArray, picture);
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        // The edit starts from the stored row, so only the fields set below differ from it.
        auto edited = std::make_shared<ProductSchema>(ProductSchema::fromMap(localProduct("P1")));
        edited->productName = "Cola Zero";
        edited->sellingPrice = "3";
        edited->description = "sugar free";
        if (!picture.isEmpty())
            edited->image = QString::fromLatin1(picture.toBase64());
        // update_product answers 503 only while the edit is saved; the edit still succeeds locally
        // and waits in the sync queue.
        m_service->setMode(ServiceDouble::Mode::Busy503, "update_product");
        QVERIFY(await(m_provider->update(edited, *m_provider, "c1")).value("status").toBool());
        m_service->resetMode();
        QCOMPARE(vantro_test::syncQueue(), QStringList{"products/P1/update"});
        if (takenFirst) {
            // A sync pass sends the edit before the sale and empties the queue, so recordSale then
            // reports nothing queued.
            await(func_helper::syncData(kProductStore));
            QCOMPARE(m_service->records["products"]["P1"].value("productName").toString(),
                     QString("Cola Zero"));
        }
        // The cached record was loaded before the edit and still shows the old name.
        const ProductPtr cola = cached(*m_provider, "c1", "P1");
        QCOMPARE(*cola->productName, QString("Cola")); // as the service gave it
        for (const QString &text : typed)
            m_provider->changePrice(text, "P1", "c1");
        // Selling 2 of 5 leaves 3, the stock the write-back must store and send.
        m_provider->addToCart(2, cola);
        const QStringList queued = recordSale();
        QCOMPARE(queued, takenFirst ? QStringList() : QStringList{"P1"});
        // queued tells resetProducts which sold products still have an edit pending.
        await(m_provider->resetProducts(*m_provider, {}, {}, queued));
        // The write-back carries the stored pictures only for an edit it ends.
        const ServiceDouble::Request writeBack = m_service->requestsTo("update_product").last();
        // A part with a file name is a picture upload; one is expected only when the edit chose a
        // picture and no earlier pass has sent it.
        const bool pictureSent =
            std::any_of(writeBack.parts.cbegin(), writeBack.parts.cend(),
                        [](const ServiceDouble::Part &part) { return !part.fileName.isEmpty(); });
        QCOMPARE(pictureSent, !picture.isEmpty() && !takenFirst);

        // The stored row keeps the edit's name, description and picture, and the sale adds stock 3
        // and the price from the data row.
        const QVariantMap stored = localProduct("P1");
        QCOMPARE(stored.value("productName").toString(), QString("Cola Zero"));
        QCOMPARE(Money::parse(stored.value("sellingPrice")), Money::parse(price));
        QCOMPARE(stored.value("description").toString(), QString("sugar free"));
        QCOMPARE(stored.value("image").toString(), QString::fromLatin1(picture.toBase64()));
        QCOMPARE(storedStock("P1"), QString("3/3/0"));
        QCOMPARE(*cola->productName, QString("Cola Zero")); // the till shows it now
        QCOMPARE(stock(cola), QString("3/3/0"));

        // A second pass sends whatever is still queued, after which the service holds the edit,
        // the price and the new stock.
        await(func_helper::syncData(kProductStore));
        const QVariantMap served = m_service->records["products"]["P1"];
        QCOMPARE(served.value("productName").toString(), QString("Cola Zero"));
        QCOMPARE(Money::parse(served.value("sellingPrice")), Money::parse(price));
        QCOMPARE(served.value("description").toString(), QString("sugar free"));
        QCOMPARE(served.value("itemsLeft").toString(), QString("3"));
        QCOMPARE(vantro_test::syncQueue(), QStringList());
        if (!picture.isEmpty()) {
            // The service holds the picture of the last write that carried one.
            const QList<ServiceDouble::Request> updates = m_service->requestsTo("update_product");
            // The last update that carried imageFile decides the service's picture; its bytes must
            // be the raw picture, and the stored image path ends in its file name.
            const ServiceDouble::Part *sent = nullptr;
            for (const ServiceDouble::Request &request : updates) {
                if (request.part("imageFile"))
                    sent = request.part("imageFile");
            }
            QVERIFY(sent);
            QCOMPARE(sent->data, picture);
            QVERIFY(served.value("image").toString().endsWith("image-" + sent->fileName));
        }
    }

    void resetProductsKeepsWhatWasNotStored()
    {
        setMode("offline");
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        await(m_provider->fetchProductsByCategory(kProductStore, "c2"));
        const ProductPtr bread = cached(*m_provider, "c2", "P3");
        m_provider->addToCart(2, cached(*m_provider, "c1", "P1"));
        m_provider->addToCart(1, bread);
        recordSale();
        // The trigger makes every update of P3 fail, so the write-back throws DbError.
        await(DBHelper::rawQuery(
            "CREATE TRIGGER refuse_bread BEFORE UPDATE ON products "
            "WHEN OLD.productID = 'P3' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

        VERIFY_THROWS(await(m_provider->resetProducts(*m_provider)), DbError);
        // Cola's line was written and left the cart; Bread's line stays with its cached selection,
        // so a retry neither loses it nor counts it twice.
        QCOMPARE(storedStock("P1"), QString("3/3/0"));
        QCOMPARE(storedStock("P3"), QString("2/2/0"));      // as the sale stored it
        QCOMPARE(cartText(*m_provider), QString("P3:1:2")); // not lost, not sold twice
        QCOMPARE(stock(bread), QString("3/2/1"));
        QVERIFY(!m_provider->isCleared());

        await(DBHelper::rawQuery("DROP TRIGGER refuse_bread"));
        // With the trigger gone, the retry finishes Bread, leaves the stored stock as the sale set
        // it, and clears the cart.
        await(m_provider->resetProducts(*m_provider));
        QCOMPARE(storedStock("P1"), QString("3/3/0"));
        QCOMPARE(storedStock("P3"), QString("2/2/0"));
        QCOMPARE(cartText(*m_provider), QString());
        QCOMPARE(stock(bread), QString("2/2/0"));
        QVERIFY(m_provider->isCleared());
    }

    void emptyCartResetsAtOnce()
    {
        setMode("offline");
        m_provider->setAmountPaid(Money::parse("5"));
        // With an empty cart resetProducts clears at once: the paid amount returns to zero and
        // nothing is queued.
        await(m_provider->resetProducts(*m_provider));
        QVERIFY(m_provider->isCleared());
        QCOMPARE(m_provider->amountPaid(), Money());
        QVERIFY(vantro_test::syncQueue().isEmpty());
    }
};

VANTRO_TEST_MAIN(TestCart)
#include "test_cart.moc"
