/*
 * Checks how ProductProvider turns service and local rows into ProductSchema records, how it fills
 * its category, all-products, expiry, alert and count caches, and how writes, purchases, outside
 * clears and sign-out change those caches. Each test gets a fresh service double for the product
 * store and a new provider, and cleanup destroys them in that order. The data-driven tests run
 * once per mode from addModes, and "offline" unsets VANTRO_SERVICE_URL so the local table answers.
 * seed() puts four categories and six products on the service, and fillCaches() then fills every
 * cache once so a test can see what a later write keeps or drops. The double's request log
 * (requestsTo, clearLog) shows whether an answer came from a cache or from a new request.
 */
#include "await.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/khttp.h"
#include "models/login_model.h"
#include "models/product_model.h"

#include <QSignalSpy>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::productRow;

namespace {

// Lists the IDs in list order; a record without an ID shows as "?" rather than being skipped, so
// it still fails a comparison.
QStringList idsOf(const ProductList &list)
{
    QStringList ids;
    for (const ProductPtr &p : list)
        ids.append(p->productID.value_or("?"));
    return ids;
}

// Linear search by ID that returns nullptr when the ID is absent, so callers check the result
// before dereferencing it.
ProductPtr find(const ProductList &list, const QString &productID)
{
    for (const ProductPtr &p : list) {
        if (p->productID == productID)
            return p;
    }
    return nullptr;
}

} // namespace

class TestProductProvider : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    // A fresh provider per test, so no cache carries over from one test to the next.
    std::unique_ptr<ProductProvider> m_provider;

    // Only "offline" does anything; any other mode leaves the environment as init left it.
    void setMode(const QString &mode)
    {
        if (mode == "offline")
            qunsetenv("VANTRO_SERVICE_URL");
    }
    // Shared body for the _data functions, giving one row per mode that the test reads with
    // QFETCH(QString, mode).
    void addModes()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("offline") << "offline";
        QTest::newRow("online") << "online";
    }

    // Drinks (c1): P1, P2, P6 (no stock: an alert). Food (c2): P3, P5 (no stock,
    // no price: an alert). Snacks (c3): P4. Empty (c9).
    void seed()
    {
        using namespace vantro_test;
        seedCategory(m_service, "c1", "Drinks");
        seedCategory(m_service, "c2", "Food");
        seedCategory(m_service, "c3", "Snacks");
        seedCategory(m_service, "c9", "Empty");
        seedProduct(m_service, productRow("P1", "c1", "Cola", 5, "2.5"));
        seedProduct(m_service, productRow("P2", "c1", "Water", 10, "0.10"));
        // P6 (stock 0) and P5 (null stock and price) are the two records that fillCaches expects
        // in the alert list.
        seedProduct(m_service, productRow("P6", "c1", "Tea", 0, "1"));
        seedProduct(m_service, productRow("P3", "c2", "Bread", 3, "1500"));
        seedProduct(m_service, productRow("P5", "c2", "Salt", QVariant(), QVariant()));
        seedProduct(m_service, productRow("P4", "c3", "Chips", 7, "0.20"));
    }

    // Every cache filled once.
    void fillCaches()
    {
        // Loads c1 and c2 but never c3 or c9, which is what writesInvalidateCaches compares the
        // cached keys against.
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        await(m_provider->fetchProductsByCategory(kProductStore, "c2"));
        await(m_provider->fetchAllProducts(kProductStore));
        await(m_provider->selectExpiryProducts(kProductStore, "2024-06-01"));
        await(m_provider->getProductCount(kProductStore));
        // A QCOMPARE here returns only from this helper, so callers check QTest::currentTestFailed
        // afterwards.
        QCOMPARE(idsOf(m_provider->alertProducts()).size(), 2);
        // Six seeded products prime the count, so a later zero shows that a write dropped it.
        QCOMPARE(m_provider->productCount(), 6);
    }

private slots:
    void init()
    {
        // The double is created with this test object, and cleanup deletes it explicitly.
        m_service = vantro_test::startService(this, kProductStore);
        m_provider = std::make_unique<ProductProvider>();
    }
    void cleanup()
    {
        // The provider is reset before the service double is deleted.
        m_provider.reset();
        delete m_service;
        m_service = nullptr;
    }

    // Row A carries every kind of value, row B carries both category keys, and row C carries the
    // service's nulls.
    void setProductConvertsColumnMaps()
    {
        const QList<QVariantMap> rows{
            {{"productID", "A"},
             {"productName", "Cola"},
             {"costPrice", 5},
             {"sellingPrice", 2.5},
             {"tax", "0.5"},
             {"itemsLeft", 7},
             {"oldItemsLeft", 99},
             {"itemsSelected", QVariant()},
             {"category", "Drinks"},
             {"views", 3},
             {"url", true},
             {"genInvoiceID", "G1"},
             {"dateRecord", "2024-01-01"}},
            {{"productID", "B"},
             {"sellingPrice", 1500.0},
             {"itemsLeft", "4"},
             {"categoryName", "Food"},
             {"category", "Other"}},
            // The service's nulls read as the row lacking the key.
            {{"productID", "C"},
             {"costPrice", QVariant::fromValue(nullptr)},
             {"itemsLeft", QVariant::fromValue(nullptr)},
             {"categoryName", QVariant::fromValue(nullptr)},
             {"category", "Snacks"},
             {"views", QVariant::fromValue(nullptr)},
             {"url", "1"}},
        };
        // setProduct is static and only converts the maps, so no provider or cache is involved.
        const ProductList records = ProductProvider::setProduct(rows);
        QCOMPARE(records.size(), 3);
        const ProductSchema &a = *records[0];
        QCOMPARE(*a.productName, QString("Cola"));
        QCOMPARE(*a.costPrice, QString("5"));
        QCOMPARE(*a.sellingPrice, QString("2.5"));
        QCOMPARE(*a.tax, QString("0.5"));
        QCOMPARE(*a.itemsLeft, QString("7"));
        QCOMPARE(*a.oldItemsLeft, QString("7")); // a loaded product starts with equal stock
        // A string field that is absent or null comes out as the text "null", not as an empty
        // optional.
        QCOMPARE(*a.itemsSelected, QString("null"));
        QCOMPARE(*a.alertQuantity, QString("null"));
        // Row A has no categoryName key, so its category value fills the field.
        QCOMPARE(*a.categoryName, QString("Drinks"));
        QCOMPARE(*a.views, 3);
        QCOMPARE(*a.url, true);
        // A carries genInvoiceID and dateRecord, yet both stay unset along with description.
        QVERIFY(!a.description && !a.genInvoiceID && !a.dateRecord);
        const ProductSchema &b = *records[1];
        // The double 1500.0 keeps its ".0" in the string form.
        QCOMPARE(*b.sellingPrice, QString("1500.0"));
        QCOMPARE(*b.costPrice, QString("null"));
        QCOMPARE(*b.oldItemsLeft, QString("4"));
        // With both keys present, categoryName wins over category.
        QCOMPARE(*b.categoryName, QString("Food"));
        // A missing views reads as 0, and a missing url reads as false.
        QCOMPARE(*b.views, 0);
        QCOMPARE(*b.url, false);
        const ProductSchema &c = *records[2];
        // Null costPrice and itemsLeft give "null", and oldItemsLeft copies that "null" from
        // itemsLeft.
        QCOMPARE(*c.costPrice + "/" + *c.itemsLeft + "/" + *c.oldItemsLeft,
                 QString("null/null/null"));
        // A null categoryName counts as missing, so category fills it just as in row A.
        QCOMPARE(*c.categoryName, QString("Snacks"));
        QCOMPARE(*c.views, 0);
        // The string "1" reads as true for url.
        QCOMPARE(*c.url, true);
    }

    // The search converts each local row as it is read: its records are
    // those of the rows read whole, field for field (missing stock and
    // price included), in the same order.
    void searchGivesTheRecordsOfItsRows_data() { addModes(); }
    void searchGivesTheRecordsOfItsRows()
    {
        QFETCH(QString, mode);
        seed();
        setMode(mode);
        // Merges toMap and toLineMap and adds categoryName and url with the fallbacks "-" and
        // false, so unset fields still compare as values.
        const auto fields = [](const ProductList &list) {
            QList<QVariantMap> all;
            for (const ProductPtr &p : list) {
                QVariantMap m = p->toMap();
                m.insert(p->toLineMap());
                m.insert("categoryName", p->categoryName.value_or("-"));
                m.insert("url", p->url.value_or(false));
                all.append(m);
            }
            return all;
        };
        // A name holds no NUL: that text finds nothing rather than every name.
        const QList<std::pair<QString, QStringList>> cases{
            {"a", {"P1", "P2", "P3", "P5", "P6"}},
            {"WATER", {"P2"}},
            {QString(QChar(u'\0')), {}},
        };
        // "a" matches every seeded name except Chips, and "WATER" checks that case is ignored; the
        // IDs are sorted before the set comparison.
        for (const auto &[text, expected] : cases) {
            // The reference is the local search's rows converted by setProduct, computed in both
            // modes.
            const ProductList read = ProductProvider::setProduct(
                await(ProductModel::searchProductByName(kProductStore, text)));
            const ProductList found = await(m_provider->search(kProductStore, text));
            QCOMPARE(fields(found), fields(read));
            QStringList ids = idsOf(found);
            ids.sort();
            QCOMPARE(ids, expected);
        }
    }

    // A search answered after the sign-out shows nothing and tells no
    // listener: neither the service's rows nor the local ones it falls
    // back to when the service fails.
    void searchAnsweredAfterSignOutFindsNothing_data()
    {
        QTest::addColumn<bool>("serviceFails");
        QTest::newRow("service rows") << false;
        QTest::newRow("local rows") << true;
    }
    void searchAnsweredAfterSignOutFindsNothing()
    {
        QFETCH(bool, serviceFails);
        seed();
        Providers providers;
        ProductProvider &shared = providers.productProvider();
        // The double keeps the search's request unanswered until it is released or failed below.
        m_service->setMode(ServiceDouble::Mode::Hold);
        QCoro::Task<ProductList> started = shared.search(kProductStore, "Water");
        // Waits up to 10000 ms for exactly one held request, so the sign-out lands while the
        // search is still in flight.
        QVERIFY(vantro_test::waitUntil([&] { return m_service->heldCount() == 1; }, 10000));
        providers.clearSession(); // the sign-out
        // The spy is attached after clearSession, so it counts only what the late answer emits and
        // not the signals of the sign-out itself.
        QSignalSpy told(&shared, &ChangeNotifier::changed);
        // Later requests are answered normally again.
        m_service->resetMode();
        // Either answers the held request or fails it with Refuse, which sends the search to its
        // local fallback; either way exactly one request was pending.
        QCOMPARE(serviceFails ? m_service->failHeld(ServiceDouble::Mode::Refuse)
                              : m_service->releaseHeld(),
                 1);
        QCOMPARE(idsOf(await(std::move(started))), QStringList());
        QCOMPARE(told.count(), 0);
        // The next search of the session that follows finds the product.
        QCOMPARE(idsOf(await(shared.search(kProductStore, "Water"))), QStringList({"P2"}));
    }

    void categoryListIsReadOnce_data() { addModes(); }
    void categoryListIsReadOnce()
    {
        QFETCH(QString, mode);
        seed();
        setMode(mode);
        QSignalSpy changed(m_provider.get(), &ChangeNotifier::changed);
        const ProductList first = await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        QCOMPARE(idsOf(first), QStringList({"P1", "P2", "P6"}));
        QCOMPARE(*first[0]->categoryName, QString("Drinks"));
        const ProductList empty = await(m_provider->fetchProductsByCategory(kProductStore, "c9"));
        QVERIFY(empty.isEmpty());
        // One change for each first read of a category, the empty c9 included.
        QCOMPARE(changed.count(), 2);

        // Products added elsewhere are not seen: both lists come from the cache.
        vantro_test::seedProduct(m_service, productRow("N1", "c1", "New", 1, "1"));
        vantro_test::seedProduct(m_service, productRow("N9", "c9", "New", 1, "1"));
        // Clears the log so that any request made by the repeated reads would show up below.
        m_service->clearLog();
        const ProductList again = await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        // A QList of shared pointers compares pointers, so equality means the same cached records
        // came back.
        QCOMPARE(again, first); // the same objects
        QVERIFY(await(m_provider->fetchProductsByCategory(kProductStore, "c9")).isEmpty());
        // An empty category list stays cached under its key, unlike the empty all-products and
        // expiry lists in emptyListsAreReadAgain.
        QVERIFY(m_provider->productsByCategory().contains("c9"));
        QVERIFY(m_service->requests.isEmpty());
        QCOMPARE(changed.count(), 2);
    }

    void pagesAppendToTheirCategory_data() { addModes(); }
    void pagesAppendToTheirCategory()
    {
        QFETCH(QString, mode);
        seed();
        setMode(mode);
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        // With argument 1 the page holds P2 and P6, the two products after P1.
        const ProductList page =
            await(m_provider->fetchProductsByCategoryByLimit(kProductStore, "c1", 1));
        QCOMPARE(idsOf(page), QStringList({"P2", "P6"}));
        // The page is appended after the three records already cached, so the category list now
        // holds five entries ending in the page's own objects.
        QCOMPARE(m_provider->productsByCategory().value("c1").mid(3), page);
    }

    void pageReadWhileItsListIsEmptiedIsNotStored()
    {
        seed();
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        // The read is under way (waiting for the service) when a purchase empties the lists.
        QCoro::Task<ProductList> reading =
            m_provider->fetchProductsByCategoryByLimit(kProductStore, "c1", 1);
        // Clears while the page read is suspended on the service; the page is still returned, but
        // appending it to a list that starts afresh would leave c1 without its first products.
        m_provider->clearProductsByCategory();
        QCOMPARE(idsOf(await(std::move(reading))), QStringList({"P2", "P6"}));
        // The page was not stored, so c1 has no entry at all.
        QVERIFY(!m_provider->productsByCategory().contains("c1"));
        // The next tab reads the category from its first page.
        QCOMPARE(idsOf(await(m_provider->fetchProductsByCategory(kProductStore, "c1"))),
                 QStringList({"P1", "P2", "P6"}));
    }

    void countOfZeroIsAskedAgain()
    {
        // An empty store counts 0, and a zero is not kept, so each call asks the service again.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(await(m_provider->getProductCount(kProductStore)), std::optional<qint64>(0));
        QCOMPARE(m_service->requestsTo("product/count").size(), 2);
        QCOMPARE(m_provider->productCount(), 0);

        seed();
        m_service->clearLog();
        for (int i = 0; i < 2; ++i)
            QCOMPARE(await(m_provider->getProductCount(kProductStore)), std::optional<qint64>(6));
        // A non-zero count of 6 is kept, so the second call makes no request.
        QCOMPARE(m_service->requestsTo("product/count").size(), 1);
    }

    void emptyListsAreReadAgain()
    {
        for (int i = 0; i < 2; ++i) {
            QVERIFY(await(m_provider->fetchAllProducts(kProductStore)).isEmpty());
            QVERIFY(await(m_provider->selectExpiryProducts(kProductStore, "2024-06-01")).isEmpty());
        }
        // Empty all-products and expiry results are not cached, so each pass requests them again.
        QCOMPARE(m_service->requestsTo("product/store/all").size(), 2);
        QCOMPARE(m_service->requestsTo("product/expired").size(), 2);
    }

    // Insert drops the c1 list and the all-products list, while update and delete keep both
    // category lists and all-products; every operation drops the alerts and the count.
    void writesInvalidateCaches_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("op");
        // What is still cached afterwards.
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<bool>("allKept");
        QTest::addColumn<bool>("alertsKept");
        for (const QString mode : {"offline", "online"}) {
            // Returns a pointer to the new row so each line below can stream the remaining columns
            // through *row(...).
            const auto row = [&](const char *op) {
                return &(QTest::newRow(qPrintable(mode + " " + op)) << mode << QString(op));
            };
            *row("insert") << QStringList{"c2"} << false << false;
            *row("update") << QStringList{"c1", "c2"} << true << false;
            *row("delete") << QStringList{"c1", "c2"} << true << false;
        }
    }
    void writesInvalidateCaches()
    {
        QFETCH(QString, mode);
        QFETCH(QString, op);
        QFETCH(QStringList, categories);
        QFETCH(bool, allKept);
        QFETCH(bool, alertsKept);
        seed();
        setMode(mode);
        fillCaches();
        // Stops here when a comparison inside fillCaches failed, since that failure returned only
        // from the helper.
        if (QTest::currentTestFailed())
            return;
        const ProductPtr water = find(m_provider->productsByCategory().value("c1"), "P2");
        QVERIFY(water);

        if (op == "insert") {
            // Edits a copy so the cached P2 record is not changed before the call.
            auto product = std::make_shared<ProductSchema>(*water);
            product->productName = "Juice";
            product->itemsLeft = "4";
            const QVariantMap result = await(m_provider->insert(product, *m_provider));
            QCOMPARE(result.value("status").toBool(), true);
            // The inserted product gets a new ID, its itemsLeft on the form is reset to "0", and
            // the stored row keeps 4.
            QVERIFY(product->productID != "P2");         // a new identifier
            QCOMPARE(*product->itemsLeft, QString("0")); // the form starts afresh
            QCOMPARE(vantro_test::localProduct(*product->productID).value("itemsLeft").toString(),
                     QString("4"));
        } else if (op == "update") {
            auto product = std::make_shared<ProductSchema>(*water);
            product->productName = "Sparkling water";
            await(m_provider->update(product, *m_provider, "c1"));
            const ProductList drinks = m_provider->productsByCategory().value("c1");
            QCOMPARE(idsOf(drinks), QStringList({"P1", "P6", "P2"})); // edited: moved to the end
            QCOMPARE(*drinks.last()->productName, QString("Sparkling water"));
        } else if (op == "delete") {
            await(m_provider->delete_(*water, *m_provider));
            QCOMPARE(idsOf(m_provider->productsByCategory().value("c1")),
                     QStringList({"P1", "P6"}));
            QVERIFY(vantro_test::localProduct("P2").isEmpty());
        }

        // The keys of the category map come back in sorted order, which matches the expected
        // lists.
        QStringList cached = m_provider->productsByCategory().keys();
        QCOMPARE(cached, categories);
        QCOMPARE(!m_provider->allProducts().isEmpty(), allKept);
        QCOMPARE(!m_provider->alertProducts().isEmpty(), alertsKept);
        // alertsKept is false in every data row, so the count must read 0 here.
        QCOMPARE(m_provider->productCount() > 0, alertsKept);

        // What was dropped is read again on its next use.
        m_service->clearLog();
        // The dropped count is requested again and is non-zero afterwards.
        await(m_provider->getProductCount(kProductStore));
        QCOMPARE(m_provider->productCount() > 0, true);
        if (op == "insert") {
            const ProductList drinks =
                await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
            // c1 now holds four products and all-products holds seven, because the insert added
            // one to each.
            QCOMPARE(drinks.size(), 4);
            QCOMPARE(await(m_provider->fetchAllProducts(kProductStore)).size(), 7);
        }
        // The request count is checked only in online mode.
        if (mode == "online")
            QCOMPARE(m_service->requestsTo("product/count").size(), alertsKept ? 0 : 1);
    }

    void editedProductKeepsOneRecord_data() { addModes(); }
    void editedProductKeepsOneRecord()
    {
        QFETCH(QString, mode);
        seed();
        setMode(mode);
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        await(m_provider->fetchProductsByCategory(kProductStore, "c2"));
        const auto drinks = [&] { return m_provider->productsByCategory().value("c1"); };

        // From the search results: the cached record is replaced, not doubled.
        const ProductPtr searched = await(m_provider->search(kProductStore, "Water")).first();
        searched->productName = "Still water";
        await(m_provider->update(searched, *m_provider, "c1"));
        QCOMPARE(idsOf(drinks()), QStringList({"P1", "P6", "P2"}));
        QCOMPARE(*drinks().last()->productName, QString("Still water"));

        // Moved to a loaded category: out of the old list, at the end of the new one.
        auto moved = std::make_shared<ProductSchema>(*drinks().last());
        moved->categoryID = "c2";
        // P2 leaves c1 and goes to the end of c2, which is loaded.
        await(m_provider->update(moved, *m_provider, "c1"));
        QCOMPARE(idsOf(drinks()), QStringList({"P1", "P6"}));
        QCOMPARE(idsOf(m_provider->productsByCategory().value("c2")),
                 QStringList({"P3", "P5", "P2"}));

        // Moved to a category not loaded yet: it stays unloaded and is read in full later.
        auto again = std::make_shared<ProductSchema>(*find(drinks(), "P1"));
        again->categoryID = "c3";
        await(m_provider->update(again, *m_provider, "c1"));
        QCOMPARE(idsOf(drinks()), QStringList({"P6"}));
        // c3 was never loaded, so no partial list is made; the full read later includes the moved
        // P1 alongside P4.
        QVERIFY(!m_provider->productsByCategory().contains("c3"));
        QCOMPARE(idsOf(await(m_provider->fetchProductsByCategory(kProductStore, "c3"))),
                 QStringList({"P1", "P4"}));
    }

    void posUpdateBringsTheCachedRecordInStep()
    {
        seed();
        setMode("offline");
        await(m_provider->fetchProductsByCategory(kProductStore, "c1"));
        const ProductPtr cola = find(m_provider->productsByCategory().value("c1"), "P1");
        // The till's record holds 5; a purchase of 3 is stored before its
        // write-back: the list's record takes the count stored, 8, not the
        // till's (its cell and its quantity limit would be a move behind).
        auto sold = std::make_shared<ProductSchema>(*cola);
        // The till's copy has nothing selected.
        sold->itemsSelected = "0";
        PurchaseProvider purchase;
        // The purchase is stored first and reports 1.
        QCOMPARE(await(purchase.insert(kProductStore, kProductStore, "s1", "INV-1", "2024-05-02",
                                       {vantro_test::purchaseItem("P1", "5", "3", "1")}, QString(),
                                       std::nullopt, QString())),
                 1);
        await(m_provider->update(sold, *m_provider, "pos"));
        // The list keeps its own record object, which is brought in step in place.
        QCOMPARE(find(m_provider->productsByCategory().value("c1"), "P1"), cola);
        // The list's record, its oldItemsLeft and the record passed in all take 8, the stored
        // count, rather than the till's 5.
        QCOMPARE(cola->itemsLeft->toDouble(), 8.0);
        QCOMPARE(cola->oldItemsLeft->toDouble(), 8.0);
        QCOMPARE(sold->itemsLeft->toDouble(), 8.0);
        // The order is unchanged, unlike the edits in editedProductKeepsOneRecord, which move the
        // record to the end.
        QCOMPARE(idsOf(m_provider->productsByCategory().value("c1")),
                 QStringList({"P1", "P2", "P6"}));

        // A product that the list does not hold is written but not added to it.
        const ProductPtr chips = await(m_provider->search(kProductStore, "Chips")).first();
        chips->categoryID = "c1";
        // Chips is now in c1 but absent from the cached c1 list, so it is written without being
        // appended.
        await(m_provider->update(chips, *m_provider, "pos"));
        QCOMPARE(idsOf(m_provider->productsByCategory().value("c1")),
                 QStringList({"P1", "P2", "P6"}));
    }

    void setUpdateCopiesTheCatalogueFields()
    {
        ProductList list = ProductProvider::setProduct(
            {productRow("A", "c1", "Cola", 5, "2.5"), productRow("B", "c1", "Tea", 1, "1")});
        const ProductPtr a = list.first();
        a->employeeID = "e1";
        a->itemsSelected = "2";
        auto edited = std::make_shared<ProductSchema>(*a);
        edited->productName = "Cola zero";
        edited->sellingPrice = "9";
        edited->employeeID = "e2";
        edited->itemsLeft = edited->oldItemsLeft = "8";
        // setUpdate finds the record with the same ID in the list and copies the edited fields
        // into that object.
        ProductProvider::setUpdate(list, edited);
        QCOMPARE(list.first(), a);
        QCOMPARE(*a->productName, QString("Cola zero"));
        // Stock is copied from the edit, and itemsSelected returns to "0" even though a held "2".
        QCOMPARE(*a->itemsLeft + "/" + *a->oldItemsLeft + "/" + *a->itemsSelected,
                 QString("8/8/0"));
        QCOMPARE(*a->sellingPrice, QString("2.5")); // prices and author are the list's
        QCOMPARE(*a->employeeID, QString("e1"));

        auto other = std::make_shared<ProductSchema>();
        other->productID = "C";
        // A record whose ID is not in the list is appended at the end.
        ProductProvider::setUpdate(list, other);
        QCOMPARE(idsOf(list), QStringList({"A", "B", "C"}));
    }

    void deleteKeepsWhatWasNotDeleted()
    {
        seed();
        fillCaches();
        // Gone from the service and the local table already: the delete is refused.
        m_service->records["products"].remove("P1");
        await(DBHelper::delete_("products", "productID = ?", {"P1"}));
        const ProductPtr cola = find(m_provider->productsByCategory().value("c1"), "P1");
        // The delete fails because the row is already gone; the cached record stays, but the
        // alerts and the count are dropped anyway.
        await(m_provider->delete_(*cola, *m_provider));
        QVERIFY(find(m_provider->productsByCategory().value("c1"), "P1"));
        QVERIFY(m_provider->alertProducts().isEmpty());
        QCOMPARE(m_provider->productCount(), 0);

        // A product of a category not loaded: nothing cached is touched.
        ProductSchema chips;
        chips.productID = "P4";
        chips.storeID = kProductStore;
        chips.categoryID = "c3";
        // P4's category c3 is not cached, so no list changes while its local row is removed.
        await(m_provider->delete_(chips, *m_provider));
        QVERIFY(vantro_test::localProduct("P4").isEmpty());
        QCOMPARE(m_provider->productsByCategory().keys(), QStringList({"c1", "c2"}));
        QCOMPARE(m_provider->productsByCategory().value("c1").size(), 3);
    }

    void getProductFailsWhenNotFound_data() { addModes(); }
    void getProductFailsWhenNotFound()
    {
        QFETCH(QString, mode);
        seed();
        setMode(mode);
        QCOMPARE(*await(m_provider->getProduct("P3", kProductStore))->productName,
                 QString("Bread"));
        // An unknown ID throws VantroError instead of giving a null record.
        VERIFY_THROWS(await(m_provider->getProduct("nope", kProductStore)), VantroError);
    }

    void listedProductsAreConverted()
    {
        seed();
        // The IDs are passed as one comma-separated string.
        QCOMPARE(idsOf(await(m_provider->selectWhereIn(kProductStore, "P1, P4"))),
                 QStringList({"P1", "P4"}));
        m_service->records["products"].remove("P4"); // local only: still found
        QCOMPARE(idsOf(await(m_provider->fetchByIDsLocal(kProductStore, "P1, P4"))),
                 QStringList({"P1", "P4"}));
        const QList<QVariantMap> rows = await(m_provider->selectAllProducts(kProductStore));
        // Five rows: P4, removed from the service's records above, is missing here even though the
        // local read still found it.
        QCOMPARE(rows.size(), 5);
        QVERIFY(m_provider->allProducts().isEmpty()); // the backup's read is not cached
    }

    void outsideOperationsAndSignOutEmptyTheCaches()
    {
        seed();
        fillCaches();
        // Only the category lists go; the all-products list stays.
        m_provider->clearProductsByCategory();
        QVERIFY(m_provider->productsByCategory().isEmpty());
        QVERIFY(!m_provider->allProducts().isEmpty());
        fillCaches();
        QSignalSpy told(m_provider.get(), &ChangeNotifier::changed);
        // Clears the category and all-products lists and also the alerts, and notifies listeners
        // once.
        m_provider->clearAllProducts();
        QVERIFY(m_provider->productsByCategory().isEmpty());
        QVERIFY(m_provider->allProducts().isEmpty());
        // Stock changed: the alert list is read again, and the badges that show it hear so.
        QVERIFY(m_provider->alertProducts().isEmpty());
        QCOMPARE(told.count(), 1);

        // Sign-out through the registry drops every cache and the cart.
        Providers providers;
        // The registry's shared provider, which clearSession resets.
        ProductProvider &shared = providers.productProvider();
        await(shared.fetchProductsByCategory(kProductStore, "c1"));
        await(shared.selectExpiryProducts(kProductStore, "2024-06-01"));
        await(shared.getProductCount(kProductStore));
        shared.addToCart(1, shared.productsByCategory().value("c1").first());
        shared.getSalesDetails();
        shared.setAmountPaid(Money::parse("3"));
        // Besides the caches, the sign-out empties the cart and returns the total and the amount
        // paid to Money().
        providers.clearSession();
        QVERIFY(shared.productsByCategory().isEmpty());
        QVERIFY(shared.alertProducts().isEmpty());
        QVERIFY(shared.cart().isEmpty());
        QCOMPARE(shared.productCount(), 0);
        QCOMPARE(shared.totalPrice(), Money());
        QCOMPARE(shared.amountPaid(), Money());
    }
};

VANTRO_TEST_MAIN(TestProductProvider)
#include "test_product_provider.moc"
