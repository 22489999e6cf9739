/*
 * Runs the client against a service double that answers badly, then checks what ended up in the
 * local database and the sync queue. Each test is data-driven over the six kinds from addKinds, so
 * every test runs once per kind. For each row, init starts a fresh double and seeds product A, the
 * test calls hostile() to pick the reply, and cleanup restores the reply size limit and deletes
 * the double. The file-local helpers wrap coroutine calls with await so that each check reads as
 * plain synchronous code.
 */
#include "await.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/invoice_provider.h"
#include "controllers/purchase_provider.h"
#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/settings.h"
#include "models/category_model.h"
#include "models/customer_model.h"
#include "models/employee_model.h"
#include "models/invoice_model.h"
#include "models/product_model.h"
#include "models/purchase_model.h"
#include "models/statistic_model.h"
#include "models/supplier_model.h"
#include "models/unit_model.h"

#include <functional>
#include <type_traits>

using vantro_test::await;
using vantro_test::productRow;
using vantro_test::syncQueue;

// Replies the client must not choke on: a body over the size limit (announced
// or arriving without a length) ends the request as if the service could not
// be reached; a success whose "data" has the wrong shape counts as a refused
// read. Either way nothing is lost, nothing is stored twice, and no write the
// service did not take is taken for synced.

namespace {

// Store used for every seeded row, every read and every write; the double is started for this
// store.
const QString kStore = QStringLiteral("store-1");

// Runs SQL straight against the local database and blocks until the rows arrive, so checks see
// what was stored whatever the service answered.
QList<QVariantMap> rowsOf(const QString &sql)
{
    return await(DBHelper::rawQuery(sql));
}

// Keeps row order and duplicates. A row lacking the key yields an empty string, so a record
// without its identifier fails the comparison instead of being skipped.
QStringList idsOf(const QList<QVariantMap> &rows, const QString &key)
{
    QStringList ids;
    for (const QVariantMap &row : rows)
        ids.append(row.value(key).toString());
    return ids;
}

// A read of a list, its rows however it answers none.
using ListRead = std::function<QList<QVariantMap>()>;
// Rows is either a plain list or an optional list; if constexpr compiles only the matching branch.
// An empty optional becomes an empty list, which then fails the expected-id check rather than
// throwing. The lambda holds its own copy of read, so it outlives the initializer that built it.
template<typename Rows>
ListRead listRead(std::function<QCoro::Task<Rows>()> read)
{
    return [read] {
        if constexpr (std::is_same_v<Rows, QList<QVariantMap>>)
            return await(read());
        else
            return await(read()).value_or(QList<QVariantMap>());
    };
}

// One-line sale of product A by employee-7; the tests expect it to take A's stock from 10 to 8.
InvoicePtr sale()
{
    return vantro_test::oneLineSale(kStore, QStringLiteral("employee-7"), QStringLiteral("A"),
                                    QStringLiteral("Apples"), QStringLiteral("2.5"),
                                    QStringLiteral("1"), QStringLiteral("2"));
}

// Records one purchase line for product A from supplier sup-1; the tests expect the result 1 and
// A's stock to rise from 10 to 14.
QCoro::Task<int> purchase()
{
    const QList<PurchaseProductSchema> lines{vantro_test::purchaseItem(
        QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("1"),
        QStringLiteral("4"), QStringLiteral("2.5"), QStringLiteral("0"))};
    const QString employee = QStringLiteral("employee-7");
    const QString supplier = QStringLiteral("sup-1");
    const QString invoice = QStringLiteral("INV-1");
    const QString day = QStringLiteral("2024-03-01");
    // The provider lives in the coroutine frame, so it stays alive until the awaited insert
    // finishes.
    PurchaseProvider provider;
    auto recording = provider.insert(kStore, employee, supplier, invoice, day, lines, QString(),
                                     std::nullopt, QString());
    co_return co_await std::move(recording);
}

} // namespace

// Each slot without the _data suffix is a data-driven test; m_service is recreated for every row
// by init and freed by cleanup.
class TestHostileReplies : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    // Turns the double hostile; true when its answers are successes (the
    // service took a write, whatever its "data").
    bool hostile(const QString &kind)
    {
        // An oversized body fails at the transport level, so the service took nothing and the
        // write must stay queued.
        if (kind == "oversized") {
            m_service->setMode(ServiceDouble::Mode::Oversized);
            return false;
        }
        if (kind == "endless") {
            // 1 << 20 is 1,048,576 bytes; cleanup puts the default back so later rows are not
            // tested against the lowered limit.
            KHTTP::setMaxReplyBytes(1 << 20); // a few megabytes arrive quickly on loopback
            m_service->setMode(ServiceDouble::Mode::Endless);
            return false;
        }
        // Each value is a different wrong shape for "data": a number, a text, a list whose items
        // are not objects, and a single object where a list is expected.
        if (kind == "data a number")
            m_service->badData = 42;
        else if (kind == "data a text")
            m_service->badData = QStringLiteral("rows");
        else if (kind == "items not objects")
            m_service->badData = QVariantList{1, QStringLiteral("two"), QVariantList{}};
        else if (kind == "an object for a list")
            m_service->badData = QVariantMap{{QStringLiteral("invoiceID"), QStringLiteral("X")}};
        // Every kind not handled above ends here as a success, which is why this path returns
        // true.
        m_service->setMode(ServiceDouble::Mode::BadData);
        return true;
    }
    // Row names equal the kind strings that hostile() compares against, so adding a kind means
    // adding a branch there too.
    static void addKinds()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"oversized", "endless", "data a number", "data a text",
                                 "items not objects", "an object for a list"})
            QTest::newRow(kind) << QString(kind);
    }

private slots:
    // Runs before every data row. The stored employee id matches the one the sale and the purchase
    // use. Product A starts with 10 items at 2.5 in category c1, the baseline for the stock
    // checks.
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        settings::setValue(settings::kId, QStringLiteral("employee-7"));
        vantro_test::seedProduct(m_service, productRow("A", "c1", "Apples", 10, "2.5"));
    }
    // The limit is restored before the double is deleted, so an endless row cannot leak its
    // lowered limit into the next row.
    void cleanup()
    {
        KHTTP::setMaxReplyBytes(KHTTP::kMaxReplyBytes);
        delete m_service;
        m_service = nullptr;
    }

    void aSaleIsKeptOnce_data() { addKinds(); }
    // Exactly one invoice and one line must exist whatever the reply, so a failed send is neither
    // rolled back nor written again; stock 8 is 10 minus the 2 sold.
    void aSaleIsKeptOnce()
    {
        QFETCH(QString, kind);
        const bool taken = hostile(kind);
        InvoiceProvider provider;
        QCOMPARE(await(provider.insert(sale())), 1);
        const QStringList invoices = idsOf(rowsOf("SELECT * FROM invoices"), "invoiceID");
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(rowsOf("SELECT * FROM invoice_products").size(), 1);
        QCOMPARE(vantro_test::localProduct("A").value("itemsLeft").toString(), "8");
        // The stock the sale moved stays queued for the product's own write.
        const QStringList queued =
            (taken ? QStringList() : QStringList{"invoices/" + invoices.first() + "/insert"}) +
            QStringList{"products/A/update"};
        // Order matters. When the service refused or never got the sale, its insert is queued
        // ahead of the product update; when it took the sale, only the product update remains.
        QCOMPARE(syncQueue(), queued);
    }

    void aPurchaseIsKeptOnce_data() { addKinds(); }
    // Stock 14 is 10 plus the 4 bought; header and line are each stored once.
    void aPurchaseIsKeptOnce()
    {
        QFETCH(QString, kind);
        const bool taken = hostile(kind);
        QCOMPARE(await(purchase()), 1);
        const QList<QVariantMap> headers = rowsOf("SELECT * FROM purchases");
        QCOMPARE(headers.size(), 1);
        QCOMPARE(rowsOf("SELECT * FROM purchase_products").size(), 1);
        QCOMPARE(vantro_test::localProduct("A").value("itemsLeft").toString(), "14");
        // Unlike the sale, a purchase the service took leaves the queue fully empty, the stock
        // update included; an untaken one leaves entries.
        QCOMPARE(syncQueue().isEmpty(), taken);
        // The purchase waits as an add; the stock it moved waits behind it.
        for (const QString &entry : syncQueue())
            QVERIFY2(entry.endsWith(entry.startsWith("products/") ? "/update" : "/insert"),
                     qPrintable(entry));
    }

    // Reads take the local rows; nothing throws.
    void readsFallBackToLocalRows_data() { addKinds(); }
    // The invoice and its line are written locally before the double turns hostile, so only the
    // service replies are bad and the local rows are the expected answer.
    void readsFallBackToLocalRows()
    {
        QFETCH(QString, kind);
        DbBatch batch;
        batch.insert("invoices", {{"invoiceID", "L1"},
                                  {"storeID", kStore},
                                  {"amount", "5.0"},
                                  {"totalPaid", "5.0"},
                                  {"balanceLeft", "0.0"},
                                  {"genInvoiceID", "G-1"},
                                  {"dateRecord", "2024-03-01"}});
        batch.insert("invoice_products", {{"invoiceProductID", "L1-1"},
                                          {"invoiceID", "L1"},
                                          {"storeID", kStore},
                                          {"productID", "A"},
                                          {"itemsSelected", "2"},
                                          {"sellingPrice", "2.5"},
                                          {"dateRecord", "2024-03-01"}});
        await(DBHelper::transaction(batch));
        hostile(kind);
        QCOMPARE(idsOf(await(InvoiceModel::selectByLimit(kStore, 0)), "invoiceID"),
                 QStringList{"L1"});
        QCOMPARE(idsOf(await(InvoiceModel::searchInvoice(kStore, "G-")), "invoiceID"),
                 QStringList{"L1"});
        StatisticModel statistics(kStore);
        // The range 2024-02-01 to 2024-03-02 brackets the line's 2024-03-01 date, so product A is
        // the only expected result.
        QCOMPARE(idsOf(await(statistics.selectMostSoldProducts("2024-02-01", "2024-03-02")),
                       "productID"),
                 QStringList{"A"});
        InvoiceProvider provider;
        // Goes through the provider rather than the model; it must also end with the single local
        // invoice.
        QCOMPARE(await(provider.fetchByLimit(kStore, 0)).size(), 1);
    }

    // Every list read that falls back to the local table takes it; a reply
    // of the wrong shape shows neither an empty list nor a record without
    // its identifier.
    void listReadsTakeTheLocalRows_data() { addKinds(); }
    // Seeds one row per table, each with a known id, so every read below has exactly one correct
    // answer.
    void listReadsTakeTheLocalRows()
    {
        QFETCH(QString, kind);
        DbBatch batch;
        batch.insert("categories", {{"categoryID", "c1"}, {"storeID", kStore}, {"category", "F"}});
        batch.insert("units", {{"unitID", "u1"}, {"storeID", kStore}, {"unit", "kg"}});
        batch.insert("suppliers",
                     {{"supplierID", "sup-1"}, {"storeID", kStore}, {"supplier", "Acme"}});
        batch.insert("customers", {{"customerID", "cu1"}, {"storeID", kStore}, {"name", "Ada"}});
        batch.insert("employees",
                     {{"employeeID", "employee-7"}, {"storeID", kStore}, {"employee", "Ann"}});
        batch.insert("purchases", {{"purchaseID", "pu1"},
                                   {"storeID", kStore},
                                   {"supplierID", "sup-1"},
                                   {"genID", "g1"},
                                   {"invoiceID", "INV-1"},
                                   {"dateRecord", "2024-03-01"}});
        batch.insert("purchase_products", {{"ppID", "pp1"},
                                           {"storeID", kStore},
                                           {"genID", "g1"},
                                           {"productID", "A"},
                                           {"quantity", "1"}});
        await(DBHelper::transaction(batch));
        hostile(kind);

        using Rows = QList<QVariantMap>;
        using MaybeRows = std::optional<Rows>;
        // Each entry has a label shown on failure, the read, the identifier column, and the single
        // id it must return.
        const struct
        {
            const char *name;
            ListRead read;
            const char *key;
            const char *id;
        } reads[] = {
            {"categories", listRead<MaybeRows>([] { return CategoryModel::selectDB(kStore); }),
             "categoryID", "c1"},
            {"units", listRead<MaybeRows>([] { return UnitModel::selectDB(kStore); }), "unitID",
             "u1"},
            {"suppliers", listRead<MaybeRows>([] { return SupplierModel::selectDB(kStore); }),
             "supplierID", "sup-1"},
            {"customers", listRead<MaybeRows>([] { return CustomerModel::selectDB(kStore); }),
             "customerID", "cu1"},
            {"all customers", listRead<MaybeRows>([] { return CustomerModel::selectAll(kStore); }),
             "customerID", "cu1"},
            {"customer search",
             listRead<MaybeRows>([] { return CustomerModel::searchCustomer(kStore, "Ad"); }),
             "customerID", "cu1"},
            {"employees", listRead<MaybeRows>([] { return EmployeeModel::selectDB(kStore); }),
             "employeeID", "employee-7"},
            {"products", listRead<Rows>([] { return ProductModel::selectDB(kStore); }), "productID",
             "A"},
            {"category page",
             listRead<Rows>([] { return ProductModel::selectByCategoryDB(kStore, "c1"); }),
             "productID", "A"},
            {"products by id",
             listRead<Rows>([] { return ProductModel::selectWhereInDB(kStore, "A"); }), "productID",
             "A"},
            {"product search",
             listRead<Rows>([] { return ProductModel::searchProductByName(kStore, "Appl"); }),
             "productID", "A"},
            {"product alerts", listRead<Rows>([] {
                 // The cutoff date is far ahead, so the seeded product A is expected inside it.
                 return ProductModel::selectExpiryProducts(kStore, "2999-12-31");
             }),
             "productID", "A"},
            {"purchases", listRead<MaybeRows>([] { return PurchaseModel::selectDB(kStore); }),
             "purchaseID", "pu1"},
            {"all purchases",
             listRead<MaybeRows>([] { return PurchaseModel::selectAllPurchases(kStore); }),
             "purchaseID", "pu1"},
            {"purchase search",
             listRead<MaybeRows>([] { return PurchaseModel::searchPurchase(kStore, "INV"); }),
             "purchaseID", "pu1"},
            {"supplier's purchases",
             listRead<MaybeRows>([] { return PurchaseModel::selectBySupplierID("sup-1"); }),
             "purchaseID", "pu1"},
            {"purchases of a month", listRead<Rows>([] {
                 // The interval covers March 2024, which holds pu1's 2024-03-01 date.
                 return PurchaseModel::selectPurchaseInterval(kStore, "2024-03-01", "2024-03-31");
             }),
             "purchaseID", "pu1"},
            {"purchase lines", listRead<MaybeRows>([] {
                 // g1 is the genID shared by purchase pu1 and line pp1.
                 return PurchaseModel::selectPurchasedProductDB(kStore, "g1");
             }),
             "ppID", "pp1"},
            {"all purchase lines",
             listRead<MaybeRows>([] { return PurchaseModel::selectAllProductPurchases(kStore); }),
             "ppID", "pp1"},
        };
        // Any extra row, an empty result or a missing key breaks the equality, and r.name names
        // the read that failed.
        for (const auto &r : reads)
            QVERIFY2(idsOf(r.read(), r.key) == QStringList{r.id}, r.name);
        QCOMPARE(await(CustomerModel::countCustomers(kStore)), 1);
    }

    // A queued write meets a hostile reply on its replay: it stays queued
    // unless the service took it; its rows stay, once.
    void aReplayLosesNothing_data() { addKinds(); }
    void aReplayLosesNothing()
    {
        QFETCH(QString, kind);
        // With the service address unset, the sale is stored while the double is out of reach, so
        // the sale and its stock change both wait in the queue.
        qunsetenv("VANTRO_SERVICE_URL");
        InvoiceProvider provider;
        QCOMPARE(await(provider.insert(sale())), 1);
        // The sale, then the stock it moved.
        const QStringList queued = syncQueue();
        QCOMPARE(queued.size(), 2);
        // The double becomes reachable only after the queue has filled, and it turns hostile
        // before the replay starts.
        m_service->install();
        const bool taken = hostile(kind);
        // Replays the queue against the hostile double; the row counts after it show the replay
        // neither dropped nor duplicated the sale.
        await(func_helper::syncData(kStore));
        QCOMPARE(rowsOf("SELECT * FROM invoices").size(), 1);
        QCOMPARE(rowsOf("SELECT * FROM invoice_products").size(), 1);
        // Only the sale's insert, the first queued entry, is checked; it leaves the queue just
        // when the service took it.
        QCOMPARE(syncQueue().contains(queued.first()), !taken);
    }
};

// The moc include that follows is needed because this .cpp file declares a Q_OBJECT class.
VANTRO_TEST_MAIN(TestHostileReplies)
#include "test_hostile_replies.moc"
