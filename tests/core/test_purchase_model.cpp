/*
 * Tests how purchases are recorded, read, changed, deleted and replayed, against the local
 * database and an in-process service double that logs each request and keeps its own records.
 * Before each test, init starts a fresh double for the store and seeds P1 with 5 items and P2 with
 * 10 items. offline() and online() switch the code under test between queuing its changes locally
 * and sending them to the double. The helpers in the anonymous namespace read rows back
 * synchronously through await. Each test then compares local rows, requests the double logged, the
 * double's records and the queued sync entries.
 */
#include "await.h"
#include "picture_files.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/purchase_provider.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "models/login_model.h"
#include "models/purchase_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::localProduct;
using vantro_test::productRow;
using vantro_test::queuedEntries;

namespace {

const QString kStore = QStringLiteral("store-1"); // the product fixture's store

using vantro_test::purchaseItem;

// Runs a raw query with bound arguments and blocks until it finishes, so each check below sees the
// database as the awaited call left it.
QList<QVariantMap> rowsOf(const QString &sql, const QVariantList &args = {})
{
    return await(DBHelper::rawQuery(sql, args));
}

// Rows come back in rowid order, which is insertion order. This is why record() can take the last
// header as the newest one.
QList<QVariantMap> headers()
{
    return rowsOf("SELECT * FROM purchases ORDER BY rowid");
}
// Insertion order keeps stored line i aligned with the i-th object in the products JSON sent to
// the service.
QList<QVariantMap> lines()
{
    return rowsOf("SELECT * FROM purchase_products ORDER BY rowid");
}

// Packs both count columns into one text, e.g. "7/7" after buying 2 of P1's 5; a result like "1/7"
// shows that only itemsLeft moved.
QString stock(const QString &productID)
{
    const QVariantMap p = localProduct(productID);
    return p.value("itemsLeft").toString() + "/" + p.value("oldItemsLeft").toString();
}

// Builds a header row for direct batch inserts with fixed amounts; genID is "g-" plus the id, so
// header("R1", …) gets genID "g-R1", which deletionWithoutLocalLines deletes by.
QVariantMap header(const QString &id, const QString &store, const QString &invoice,
                   const QString &day, const QString &supplier = "sup-1")
{
    return {{"purchaseID", id},     {"storeID", store},   {"supplierID", supplier},
            {"invoiceID", invoice}, {"genID", "g-" + id}, {"dateRecord", day},
            {"total", "10.0"},      {"due", "0.0"},       {"amountPaid", "10.0"}};
}

// An absent result becomes the single entry "absent", so QCOMPARE can tell "no result" from "empty
// list"; sorting makes the query's row order irrelevant.
QStringList idsOf(const std::optional<QList<QVariantMap>> &rows)
{
    if (!rows)
        return {"absent"};
    QStringList ids;
    for (const QVariantMap &row : *rows)
        ids.append(row.value("purchaseID").toString());
    ids.sort();
    return ids;
}

// Sets counts or creates triggers on the same connection the code under test uses; any SQL error
// stops the whole run through qFatal rather than failing one test.
void execSql(const QString &sql)
{
    QSqlQuery query(DBHelper::database());
    if (!query.exec(sql))
        qFatal("%s", qPrintable(query.lastError().text()));
}

// Only parts that carry a file name are uploaded files; plain form fields have none, so this lists
// just the files a request attached.
QStringList fileParts(const ServiceDouble::Request &request)
{
    QStringList names;
    for (const auto &part : request.parts) {
        if (!part.fileName.isEmpty())
            names.append(part.name);
    }
    return names;
}

using Read = std::function<QCoro::Task<PurchaseModel::MaybeRows>()>;

} // namespace

// QTest data columns can hold only registered metatypes, so both the Read lambdas and purchase
// lines need this declaration.
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(PurchaseProductSchema)

class TestPurchaseModel : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    // Without the service URL variable, reads that find nothing come back absent and changes are
    // queued, as the tests below check.
    void offline() { qunsetenv("VANTRO_SERVICE_URL"); }
    void online() { m_service->install(); }

    // A purchase through the state holder, as the form saves it; its genID.
    QString record(const QList<PurchaseProductSchema> &purchaseLines, const QString &file = {})
    {
        // A fresh provider for each call, so no state carries over between recordings within one
        // test.
        PurchaseProvider provider;
        const int answer = await(provider.insert(kStore, "emp-1", "sup-1", "INV-7", "2024-03-01",
                                                 purchaseLines, file, std::nullopt, "a note"));
        // qFail records the failure but does not return, so the genID lookup still runs and the
        // test fails at its own next check.
        if (answer != 1)
            QTest::qFail("recording did not answer 1", __FILE__, __LINE__);
        const auto all = headers();
        // An empty genID when no header was stored; callers that go on to read by it then find
        // nothing.
        return all.isEmpty() ? QString() : all.last().value("genID").toString();
    }

private slots:
    // A new double for every test, so request logs and service records start empty; leftover
    // picture files are removed so picturesLeft() starts clean.
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        vantro_test::seedProduct(m_service, productRow("P1", "c1", "Cola", 5, "2.5"));
        vantro_test::seedProduct(m_service, productRow("P2", "c1", "Water", 10, "1"));
        vantro_test::removeSendingPictures();
    }
    // Deleting the double also drops its logs and records before the next test's init.
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // ---- reads ----

    void readsAbsentOrEmpty_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<bool>("local"); // every read finds the stored purchase offline
        const QString s = kStore;
        // Each row wraps one read in a lambda, so the same test can call it repeatedly: online,
        // offline, and again after recording.
        QTest::newRow("selectDB") << Read([s] { return PurchaseModel::selectDB(s); }) << true;
        QTest::newRow("selectByLimit")
            << Read([s] { return PurchaseModel::selectByLimit(s, 0); }) << true;
        QTest::newRow("selectAllPurchases")
            << Read([s] { return PurchaseModel::selectAllPurchases(s); }) << true;
        QTest::newRow("searchPurchase")
            << Read([s] { return PurchaseModel::searchPurchase(s, "INV"); }) << true;
        QTest::newRow("selectBySupplierID")
            << Read([] { return PurchaseModel::selectBySupplierID("sup-1"); }) << true;
        // The product-line read is checked only for its count, not for a genID, so its local flag
        // is false.
        QTest::newRow("selectAllProductPurchases")
            << Read([s] { return PurchaseModel::selectAllProductPurchases(s); }) << false;
    }
    // Online with nothing: an empty list; offline with nothing: absent; a
    // purchase recorded offline is found by the local reads at once.
    void readsAbsentOrEmpty()
    {
        QFETCH(Read, read);
        QFETCH(bool, local);
        // Still online from init with nothing stored, so the double's empty answer must come back
        // as a present but empty list.
        const auto empty = await(read());
        QVERIFY(empty.has_value());
        QVERIFY(empty->isEmpty());
        offline();
        // Offline with nothing stored locally, the same read has to report absence, not an empty
        // list.
        QVERIFY(!await(read()).has_value());
        // The interval read returns a plain list rather than an optional, so having nothing is
        // checked as empty.
        QVERIFY(await(PurchaseModel::selectPurchaseInterval(kStore, "2000-01-01", "2999-01-01"))
                    .isEmpty());

        // Recorded while offline, so the row exists only locally, yet each read must find it
        // without a round trip.
        const QString genID = record({purchaseItem("P1", "5", "2", "3")});
        const auto found = await(read());
        QVERIFY(found.has_value());
        QCOMPARE(found->size(), 1);
        if (local)
            QCOMPARE(found->first().value("genID").toString(), genID);
        const auto purchaseLines =
            await(PurchaseModel::selectPurchasedProductLocalDB(kStore, genID));
        // The purchase's single line is found by the genID that record() returned.
        QVERIFY(purchaseLines && purchaseLines->size() == 1);
    }

    void localQueries()
    {
        offline();
        DbBatch batch;
        // 105 headers A000 to A104; the arg pads the number to three digits so the ids sort as
        // text in numeric order.
        for (int i = 0; i < 105; ++i)
            batch.insert("purchases", header(QString("A%1").arg(i, 3, 10, QChar('0')), kStore, "X",
                                             "2024-01-15"));
        // B1's invoice holds "%", "_" and quotes literally; B2's has other characters in those
        // places, so matching both shows that "%" and "_" act as wildcards.
        batch.insert("purchases", header("B1", kStore, "50% off_'x'", "2024-02-01"));
        batch.insert("purchases", header("B2", kStore, "50X offY'x'", "2024-02-29", "sup-2"));
        // O1 belongs to store-2, so store-scoped reads must leave it out while the supplier read
        // includes it.
        batch.insert("purchases", header("O1", "store-2", "other", "2024-02-10", "sup-2"));
        await(DBHelper::transaction(batch));

        // The store holds 107 headers (105 + B1 + B2), and the plain read stops at 100.
        QCOMPARE(await(PurchaseModel::selectDB(kStore))->size(), 100);
        // The argument behaves as an offset: from 100, the 107 rows leave 7; from 107 none remain,
        // and the result is absent rather than empty.
        QCOMPARE(await(PurchaseModel::selectByLimit(kStore, 100))->size(), 7);
        QVERIFY(!await(PurchaseModel::selectByLimit(kStore, 107)).has_value());
        // Both end days count.
        QCOMPARE(
            idsOf(await(PurchaseModel::selectPurchaseInterval(kStore, "2024-02-01", "2024-02-29"))),
            (QStringList{"B1", "B2"}));
        // The quote matches itself, "%" and "_" are wildcards; the text never changes the query.
        QCOMPARE(idsOf(await(PurchaseModel::searchPurchase(kStore, "50% off_'x'"))),
                 (QStringList{"B1", "B2"}));
        // Quote-laden text that would widen an interpolated condition finds nothing, showing the
        // term is bound as a value.
        QCOMPARE(idsOf(await(PurchaseModel::searchPurchase(kStore, "' OR '1'='1"))),
                 QStringList{"absent"});
        // Any store held locally.
        QCOMPARE(idsOf(await(PurchaseModel::selectBySupplierID("sup-2"))),
                 (QStringList{"B2", "O1"}));
    }

    // ---- recording ----

    void recordTotalsAndRows()
    {
        // P1: 2 × 3.5 paid 0; P2: 1 × 10 paid 4. Total is 7 + 10 = 17.0, paid 0 + 4 = 4.0, due
        // 17.0 − 4.0 = 13.0.
        const QString genID = record(
            {purchaseItem("P1", "5", "2", "3.5", "0"), purchaseItem("P2", "10", "1", "10", "4")});
        const auto stored = headers();
        QCOMPARE(stored.size(), 1);
        const QVariantMap h = stored.first();
        QCOMPARE(h.value("total").toString(), "17.0");
        QCOMPARE(h.value("amountPaid").toString(), "4.0");
        QCOMPARE(h.value("due").toString(), "13.0");
        QCOMPARE(h.value("file").toString(), "");
        // dateRecord is today's date, not the day passed to insert.
        QCOMPARE(h.value("dateRecord").toString(), QDate::currentDate().toString(Qt::ISODate));
        // A newly recorded purchase has no updatedAt; headerChange shows the update filling it.
        QVERIFY(h.value("updatedAt").isNull());
        // Online recording reached the double directly, so nothing is left in the queue.
        QVERIFY(queuedEntries().isEmpty());

        // The service got the same header, and the lines with the same ppIDs.
        const auto sent = m_service->requestsTo("purchase/add");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("total").toString(), "17.0");
        // Header and request share one createdAt value, so replay and dedup can rely on it.
        QCOMPARE(sent.first().form.value("createdAt"), h.value("createdAt"));
        const QJsonArray sentLines =
            QJsonDocument::fromJson(sent.first().form.value("products").toString().toUtf8())
                .array();
        const auto storedLines = lines();
        QCOMPARE(sentLines.size(), 2);
        QCOMPARE(storedLines.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(sentLines.at(i).toObject().value("ppID").toString(),
                     storedLines.at(i).value("ppID").toString());
            QCOMPARE(storedLines.at(i).value("genID").toString(), genID);
        }
        // Each sent line object carries exactly 10 keys; adding or dropping a line field changes
        // this count.
        QCOMPARE(sentLines.at(0).toObject().keys().size(), 10);

        // Prices and tax become the line's; stock grows by the quantity, here and on the service.
        const QVariantMap p1 = localProduct("P1");
        // Stock grows by the quantity: 5 + 2 = 7, in both count columns.
        QCOMPARE(stock("P1"), "7/7");
        QCOMPARE(p1.value("costPrice").toString(), "3.5");
        // The product takes the line's selling price and tax as the fixture fills them when these
        // arguments are not given.
        QCOMPARE(p1.value("sellingPrice").toString(), "9.0");
        QCOMPARE(p1.value("tax").toString(), "0.5");
        QCOMPARE(stock("P2"), "11/11");
        // The double's own P1 record also rose to 7, so the count change was sent as well as
        // stored.
        QCOMPARE(textform::toInt(m_service->records["products"]["P1"].value("itemsLeft")), 7);
    }

    // Whatever text the caller hands over, a line's amounts are sent and
    // stored, on the line and the product, in their one text.
    void amountsInTheirOneText()
    {
        // Arguments are product, available, quantity, cost, paid, selling price, tax; each amount
        // is given in an unusual spelling.
        record({purchaseItem("P1", "5", "2", " 12 ", "1e1", "1e3", "-0")});
        const QVariantMap line = lines().first();
        const QVariantMap p1 = localProduct("P1");
        const QJsonObject sent = QJsonDocument::fromJson(m_service->requestsTo("purchase/add")
                                                             .first()
                                                             .form.value("products")
                                                             .toString()
                                                             .toUtf8())
                                     .array()
                                     .first()
                                     .toObject();
        // Expected normal forms: " 12 " → "12.0", "1e1" → "10.0", "1e3" → "1000.0", "-0" → "0.0".
        const QList<std::pair<QString, QString>> amounts{{"costPrice", "12.0"},
                                                         {"sellingPrice", "1000.0"},
                                                         {"tax", "0.0"},
                                                         {"amountPaid", "10.0"}};
        for (const auto &[column, text] : amounts) {
            QCOMPARE(line.value(column).toString(), text);
            QCOMPARE(sent.value(column).toString(), text);
            // Amount paid belongs to the line, not the product, so the product is not checked for
            // it.
            if (column != "amountPaid")
                QCOMPARE(p1.value(column).toString(), text);
        }
        // Total is computed from the parsed cost: 2 × 12 = 24.0.
        QCOMPARE(headers().first().value("total").toString(), "24.0");
    }

    void recordEdgeTotals_data()
    {
        QTest::addColumn<QList<PurchaseProductSchema>>("purchaseLines");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("products");
        // Quantity 1 at 2 with 5 paid: total 2.0, due 2 − 5 = −3.0; an overpayment is kept as a
        // negative due, not refused.
        QTest::newRow("paid above total")
            << QList<PurchaseProductSchema>{purchaseItem("P1", "5", "1", "2", "5")} << "2.0"
            << "-3.0"
            << "";
        // With no lines the header is still stored, with zero amounts and an empty JSON array
        // sent.
        QTest::newRow("no lines") << QList<PurchaseProductSchema>{} << "0.0"
                                  << "0.0"
                                  << "[]";
        // 3 × 0.1 + 1 × 0.2 = 0.5 total, paid 0.1 + 0.2 = 0.3, due 0.2; the expected texts are the
        // exact decimal results.
        QTest::newRow("exact sums")
            << QList<PurchaseProductSchema>{purchaseItem("P1", "5", "3", "0.1", "0.1"),
                                            purchaseItem("P2", "10", "1", "0.2", "0.2")}
            << "0.5"
            << "0.2"
            << "";
    }
    void recordEdgeTotals()
    {
        QFETCH(QList<PurchaseProductSchema>, purchaseLines);
        QFETCH(QString, total);
        QFETCH(QString, due);
        QFETCH(QString, products);
        record(purchaseLines);
        QCOMPARE(headers().size(), 1);
        QCOMPARE(headers().first().value("total").toString(), total);
        QCOMPARE(headers().first().value("due").toString(), due);
        // Only rows that name a products text compare it against what was sent.
        if (!products.isEmpty())
            QCOMPARE(
                m_service->requestsTo("purchase/add").first().form.value("products").toString(),
                products);
    }

    void badNumbersLeaveNothing_data()
    {
        QTest::addColumn<PurchaseProductSchema>("bad");
        QTest::addColumn<QString>("error");
        QTest::newRow("fractional quantity")
            << purchaseItem("P1", "5", "1.5", "3") << "Invalid whole number";
        QTest::newRow("negative quantity")
            << purchaseItem("P1", "5", "-2", "3") << "Invalid whole number";
        // Only the "Invalid" prefix is fixed for a non-numeric available count.
        QTest::newRow("available not whole") << purchaseItem("P1", "five", "2", "3") << "Invalid";
        QTest::newRow("NaN cost") << purchaseItem("P1", "5", "2", "NaN") << "Invalid double";
        QTest::newRow("Infinity paid")
            << purchaseItem("P1", "5", "2", "3", "Infinity") << "Invalid double";
        // An empty cost counts as an invalid number, not as zero.
        QTest::newRow("empty cost") << purchaseItem("P1", "5", "2", "") << "Invalid double";
        QTest::newRow("NaN selling price")
            << purchaseItem("P1", "5", "2", "3", "0", "NaN") << "Invalid double";
        PurchaseProductSchema absent = purchaseItem("P1", "5", "2", "3");
        // Resetting the optional leaves amountPaid with no value at all, which is refused like a
        // bad number.
        absent.amountPaid.reset();
        QTest::newRow("absent amount paid") << absent << "Invalid double";
        // Prices, tax and payments below 0 are no purchase anyone makes.
        QTest::newRow("cost below 0") << purchaseItem("P1", "5", "3", "-8") << "Invalid amount";
        QTest::newRow("selling price below 0")
            << purchaseItem("P1", "5", "3", "8", "0", "-9") << "Invalid amount";
        QTest::newRow("tax below 0")
            << purchaseItem("P1", "5", "3", "8", "0", "9", "-1") << "Invalid amount";
        QTest::newRow("paid below 0")
            << purchaseItem("P1", "5", "3", "8", "-5") << "Invalid amount";
        // A total beyond what money holds is refused, never wrapped.
        QTest::newRow("total beyond money")
            << purchaseItem("P1", "5", "2", "5000000000000") << "The amount is beyond";
        // Its sheet shows paid + tax and total + tax: both must be held.
        QTest::newRow("paid and tax beyond money")
            << purchaseItem("P1", "5", "1", "1", "5000000000000", "9", "5000000000000")
            << "The amount is beyond";
        QTest::newRow("total and tax beyond money")
            << purchaseItem("P1", "5", "1", "5000000000000", "0", "9", "5000000000000")
            << "The amount is beyond";
    }
    void badNumbersLeaveNothing()
    {
        // The bad line follows a valid P2 line, so the check shows that a valid line before it
        // leaves nothing behind either.
        QFETCH(PurchaseProductSchema, bad);
        QFETCH(QString, error);
        // Each bad line is tried online and then offline; both paths have to refuse it before any
        // write or request.
        for (const bool isOnline : {true, false}) {
            isOnline ? online() : offline();
            PurchaseProvider provider;
            try {
                await(provider.insert(kStore, "emp-1", "sup-1", "INV", "2024-03-01",
                                      {purchaseItem("P2", "10", "1", "1"), bad}, "", std::nullopt,
                                      ""));
                QFAIL("a bad number was accepted");
            } catch (const FormatError &e) {
                // The message goes into the failure report so a mismatched prefix shows the actual
                // text.
                QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
            }
        }
        QVERIFY(m_service->requestsTo("purchase/add").isEmpty());
        QVERIFY(headers().isEmpty());
        QVERIFY(lines().isEmpty());
        QVERIFY(queuedEntries().isEmpty());
        // P2's count is untouched even though its line was valid.
        QCOMPARE(stock("P2"), "10/10");
    }

    void offlineRecordingQueuesOnce()
    {
        offline();
        record({purchaseItem("P1", "5", "2", "3")});
        const QString purchaseID = headers().first().value("purchaseID").toString();
        // An offline recording queues exactly two entries in this order: the header insert, keyed
        // by purchaseID, then P1's product update.
        QCOMPARE(queuedEntries(),
                 QStringList({"purchases/" + purchaseID + "/insert", "products/P1/update"}));
        QCOMPARE(stock("P1"), "7/7");
    }

    // The count comes from the stored product at save, so a sale since the
    // form loaded it is kept; lines of one product add up.
    void stockIsRelative()
    {
        // The stored count is 3 while the line still says 5 available, as if sales happened after
        // the form loaded.
        execSql("UPDATE products SET itemsLeft = 3, oldItemsLeft = 3 WHERE productID = 'P1'");
        record({purchaseItem("P1", "5", "10", "2")});
        // 3 + 10 = 13, not 5 + 10 = 15: the stored count is used.
        QCOMPARE(stock("P1"), "13/13");
        // The line keeps the available count it found at save (3), not the form's 5.
        QCOMPARE(lines().first().value("available").toString(), "3");

        // Two lines of P2 add 2 + 3 to 10, giving 15.
        record({purchaseItem("P2", "10", "2", "1"), purchaseItem("P2", "10", "3", "1")});
        QCOMPARE(stock("P2"), "15/15");
    }

    void recordingIsAtomic_data()
    {
        QTest::addColumn<QString>("trigger");
        // The trigger aborts only P2's line insert, after P1's line and header have already been
        // written in the same recording.
        QTest::newRow("a line insert fails")
            << "CREATE TRIGGER t BEFORE INSERT ON purchase_products WHEN NEW.productID = 'P2' "
               "BEGIN SELECT RAISE(ABORT, 'line refused'); END";
        // Here the abort comes at P2's product update instead.
        QTest::newRow("a product update fails")
            << "CREATE TRIGGER t BEFORE UPDATE ON products WHEN NEW.productID = 'P2' "
               "BEGIN SELECT RAISE(ABORT, 'product refused'); END";
    }
    void recordingIsAtomic()
    {
        QFETCH(QString, trigger);
        offline();
        // Offline, so the only writes are local ones and the queue, which must also roll back.
        execSql(trigger);
        PurchaseProvider provider;
        VERIFY_THROWS(await(provider.insert(
                          kStore, "emp-1", "sup-1", "INV", "2024-03-01",
                          {purchaseItem("P1", "5", "2", "3"), purchaseItem("P2", "10", "1", "1")},
                          "", std::nullopt, "")),
                      DbError);
        QVERIFY(headers().isEmpty());
        QVERIFY(lines().isEmpty());
        QVERIFY(queuedEntries().isEmpty());
        // P1's line came first, yet its stock change is undone too.
        QCOMPARE(stock("P1"), "5/5");
    }

    // ---- header change ----

    void headerChange()
    {
        const QString genID = record(
            {purchaseItem("P1", "5", "2", "3.5", "0"), purchaseItem("P2", "10", "1", "10", "4")});
        const QString purchaseID = headers().first().value("purchaseID").toString();
        const auto linesBefore = lines();
        const QVariantMap p1Before = localProduct("P1");

        PurchaseProvider provider;
        // Arguments are store, employee, purchaseID, genID, invoice, total, due, note, supplier,
        // day, then two empty optionals; the result is a map holding "status".
        QVERIFY(await(provider.update(kStore, "emp-2", purchaseID, genID, "INV-8", QString("17.0"),
                                      "13", "changed", "sup-2", "2024-03-02", std::nullopt,
                                      std::nullopt))
                    .value("status")
                    .toBool());
        const QVariantMap h = headers().first();
        // Amount paid is derived as total − due: 17.0 − 13 = 4.0; the due is kept as given ("13").
        QCOMPARE(h.value("amountPaid").toString(), "4.0");
        QCOMPARE(h.value("due").toString(), "13");
        QCOMPARE(h.value("invoiceID").toString(), "INV-8");
        QCOMPARE(h.value("supplierID").toString(), "sup-2");
        QCOMPARE(h.value("total").toString(), "17.0");
        QCOMPARE(h.value("genID").toString(), genID);
        QCOMPARE(h.value("file").toString(), "");
        QVERIFY(!h.value("updatedAt").toString().isEmpty());
        // A header change leaves purchase lines and product rows exactly as they were.
        QCOMPARE(lines(), linesBefore);
        QCOMPARE(localProduct("P1"), p1Before);
        const auto sent = m_service->requestsTo("purchase/update");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("purchaseID").toString(), purchaseID);
        // The double's stored header also carries the derived amount paid.
        QCOMPARE(m_service->records["purchases"][purchaseID].value("amountPaid").toString(), "4.0");
        QVERIFY(queuedEntries().isEmpty());

        // A header not stored here, offline: false, and the change is queued.
        offline();
        // Offline, an id with no local header answers false.
        QVERIFY(!await(provider.update(kStore, "emp-2", "nowhere", "nowhere", "I", QString("1"),
                                       "1", "", "s", "2024-03-02", std::nullopt, std::nullopt))
                     .value("status")
                     .toBool());
        // The change is still queued for replay, keyed by purchaseID.
        QCOMPARE(queuedEntries(), QStringList{"purchases/nowhere/update"});
        // A total of "NaN" is refused, and the earlier invoice INV-8 stays.
        VERIFY_THROWS(await(provider.update(kStore, "emp-2", purchaseID, genID, "I", QString("NaN"),
                                            "1", "", "s", "d", std::nullopt, std::nullopt)),
                      FormatError);
        QCOMPARE(headers().first().value("invoiceID").toString(), "INV-8");
    }

    // A due in the plain text records keep is stored and sent as it is, to
    // the last decimal; any other form as its amount's one text.
    void dueKeptAsRecordsKeepIt_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("paid");
        // Paid is 17.0 − 12.3456789 and comes out as 4.654321, while the due keeps every digit as
        // given.
        QTest::newRow("finer than money") << "12.3456789"
                                          << "12.3456789"
                                          << "4.654321";
        // Due −3 gives paid 17 + 3 = 20.0.
        QTest::newRow("below 0") << "-3"
                                 << "-3"
                                 << "20.0";
        // The due is parsed then written in normal form: " 12 " → 12.0 with paid 5.0, "1e1" → 10.0
        // with paid 7.0, "+2.50" → 2.5 with paid 14.5.
        QTest::newRow("blanks") << " 12 "
                                << "12.0"
                                << "5.0";
        QTest::newRow("exponent") << "1e1"
                                  << "10.0"
                                  << "7.0";
        QTest::newRow("plus") << "+2.50"
                              << "2.5"
                              << "14.5";
    }
    void dueKeptAsRecordsKeepIt()
    {
        QFETCH(QString, due);
        QFETCH(QString, stored);
        QFETCH(QString, paid);
        record(
            {purchaseItem("P1", "5", "2", "3.5", "0"), purchaseItem("P2", "10", "1", "10", "4")});
        const QString purchaseID = headers().first().value("purchaseID").toString();
        PurchaseProvider provider;
        QVERIFY(await(provider.update(kStore, "emp-2", purchaseID,
                                      headers().first().value("genID").toString(), "INV-7",
                                      QString("17.0"), due, "", "sup-2", "2024-03-02", std::nullopt,
                                      std::nullopt))
                    .value("status")
                    .toBool());
        QCOMPARE(headers().first().value("due").toString(), stored);
        QCOMPARE(headers().first().value("amountPaid").toString(), paid);
        const auto sent = m_service->requestsTo("purchase/update");
        QCOMPARE(sent.size(), 1);
        // Request and local row carry the same due and paid texts.
        QCOMPARE(sent.first().form.value("due").toString(), stored);
        QCOMPARE(sent.first().form.value("amountPaid").toString(), paid);
    }

    // A due above the total is a payment below 0, one beyond what money holds
    // no amount: whoever asks, nothing is sent or changed.
    void dueAboveTheTotalIsRefused()
    {
        record(
            {purchaseItem("P1", "5", "2", "3.5", "0"), purchaseItem("P2", "10", "1", "10", "4")});
        const QString purchaseID = headers().first().value("purchaseID").toString();
        PurchaseProvider provider;
        // 17.01 gives paid −0.01, 1e4 gives paid below 0 too, and the last is larger still; each
        // must throw.
        for (const QString due : {"17.01", "1e4", "9000000000000.01"}) {
            VERIFY_THROWS(await(provider.update(kStore, "emp-2", purchaseID,
                                                headers().first().value("genID").toString(),
                                                "INV-9", QString("17.0"), due, "", "sup-2",
                                                "2024-03-02", std::nullopt, std::nullopt)),
                          FormatError);
        }
        // Nothing from the refused updates is stored: invoice and paid keep the recorded values.
        QCOMPARE(headers().first().value("invoiceID").toString(), "INV-7");
        QCOMPARE(headers().first().value("amountPaid").toString(), "4.0");
        QVERIFY(m_service->requestsTo("purchase/update").isEmpty());
        QVERIFY(queuedEntries().isEmpty());
    }

    // ---- deletion ----

    void deletion_data()
    {
        // This test also reads "sold" as the local count once the purchase is recorded.
        QTest::addColumn<QString>("sold");   // P1's count here, set before the deletion
        QTest::addColumn<QString>("served"); // P1's count on the service
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("after");
        // The purchase adds 10, so deleting it needs 10 left: 10 − 10 = 0.
        QTest::newRow("10 of 10 leaves 0") << "10"
                                           << "10" << true << "0/0";
        // Only 9 are left on both sides, and 9 − 10 would go negative.
        QTest::newRow("9 of 10 is refused") << "9"
                                            << "9" << false << "9/9";
        // Each count is asked before anything is sent: a sale made here, or
        // one made on another device that only the service knows of.
        QTest::newRow("sold here") << "9"
                                   << "10" << false << "9/9";
        // The provider's check passes when the double's count is 10 or more, but the deletion also
        // refuses when only the local count is short (the "sold here" row).
        QTest::newRow("sold on another device") << "10"
                                                << "9" << false << "10/10";
    }
    void deletion()
    {
        QFETCH(QString, sold);
        QFETCH(QString, served);
        QFETCH(bool, allowed);
        QFETCH(QString, after);
        // Both counts start at 0, so once recorded both sides hold exactly the purchased 10.
        execSql("UPDATE products SET itemsLeft = 0, oldItemsLeft = 0 WHERE productID = 'P1'");
        m_service->records["products"]["P1"]["itemsLeft"] = "0";
        // Two lines of one product: they add up to 10.
        const QString genID = record({purchaseItem("P1", "0", "6", "2", "0", "12"),
                                      purchaseItem("P1", "0", "4", "2", "0", "12")});
        // Now overwrite each side's count with this row's values before deleting.
        execSql("UPDATE products SET itemsLeft = " + sold + ", oldItemsLeft = " + sold +
                " WHERE productID = 'P1'");
        m_service->records["products"]["P1"]["itemsLeft"] = served;

        PurchaseProvider provider;
        QSignalSpy notified(&provider, &ChangeNotifier::changed);
        // checkBeforeDelete looks at the double's count: true for served 10 even when the local
        // count is 9.
        QCOMPARE(await(provider.checkBeforeDelete(kStore, genID)), served.toInt() >= 10);
        // The deletion checks for itself.
        QCOMPARE(await(provider.delete_(kStore, genID)), allowed);
        // The change signal fires once, and only when the deletion went through.
        QCOMPARE(notified.size(), allowed ? 1 : 0);
        QCOMPARE(stock("P1"), after);
        QCOMPARE(m_service->requestsTo("delete_store_purchase").size(), allowed ? 1 : 0);
        QCOMPARE(headers().size(), allowed ? 0 : 1);
        QCOMPARE(lines().size(), allowed ? 0 : 2);
        // Prices set by the purchase stay.
        QCOMPARE(localProduct("P1").value("sellingPrice").toString(), "12.0");
        // Online throughout, so nothing is queued whether the deletion ran or was refused.
        QCOMPARE(queuedEntries(), QStringList());
    }

    void offlineDeletion()
    {
        const QString genID =
            record({purchaseItem("P1", "5", "2", "3"), purchaseItem("P2", "10", "1", "1")});
        // P2's product row is gone locally, yet its line still belongs to the purchase.
        execSql("DELETE FROM products WHERE productID = 'P2'"); // a product that has gone
        offline();
        PurchaseProvider provider;
        QVERIFY(await(provider.checkBeforeDelete(kStore, genID)));
        QVERIFY(await(provider.delete_(kStore, genID)));
        // P1 returns to 5 (7 − 2); the deletion still succeeds without P2's row.
        QCOMPARE(stock("P1"), "5/5");
        QVERIFY(headers().isEmpty());
        QVERIFY(lines().isEmpty());
        // The deletion is queued by genID, followed by an update for each product, including P2
        // that is no longer stored.
        QCOMPARE(queuedEntries(), QStringList({"purchases/" + genID + "/delete",
                                               "products/P1/update", "products/P2/update"}));
    }

    // Recorded on another device: the service is asked, nothing changes here.
    void deletionWithoutLocalLines()
    {
        // Only the double knows this purchase and its line (2 of P1); nothing about it is stored
        // locally.
        m_service->records["purchases"].insert("R1", header("R1", kStore, "remote", "2024-01-01"));
        m_service->records["purchase_products"].insert("pp", {{"ppID", "pp"},
                                                              {"storeID", kStore},
                                                              {"genID", "g-R1"},
                                                              {"productID", "P1"},
                                                              {"quantity", "2"}});
        PurchaseProvider provider;
        QVERIFY(await(provider.delete_(kStore, "g-R1")));
        QCOMPARE(m_service->requestsTo("delete_store_purchase").size(), 1);
        // With no local lines, the local P1 count stays 5.
        QCOMPARE(stock("P1"), "5/5");
        QVERIFY(m_service->records["purchases"].isEmpty());
    }

    void deletionIsAtomic()
    {
        const QString genID =
            record({purchaseItem("P1", "5", "2", "3"), purchaseItem("P2", "10", "1", "1")});
        offline();
        // Any delete of a line aborts, after the stock and header steps of the same deletion may
        // have run.
        execSql("CREATE TRIGGER t BEFORE DELETE ON purchase_products "
                "BEGIN SELECT RAISE(ABORT, 'kept'); END");
        PurchaseProvider provider;
        VERIFY_THROWS(await(provider.delete_(kStore, genID)), DbError);
        // P1 stays at 7, the count after recording, so the stock change was rolled back with the
        // rest.
        QCOMPARE(stock("P1"), "7/7");
        QCOMPARE(headers().size(), 1);
        QCOMPARE(lines().size(), 2);
        QVERIFY(queuedEntries().isEmpty());
    }

    // A sale between the provider's check and the deletion: the count would
    // fall below 0. The deletion is refused before anything is sent.
    void deletionNeverGoesBelowZero()
    {
        const QString genID = record({purchaseItem("P1", "5", "2", "3")});
        PurchaseProvider provider;
        QVERIFY(await(provider.checkBeforeDelete(kStore, genID)));
        // Only itemsLeft drops to 1, so a later "1/7" shows the deletion changed neither column.
        execSql("UPDATE products SET itemsLeft = 1 WHERE productID = 'P1'");
        // Calls the model directly, past the provider's check, so the model's own guard is what
        // throws: 1 − 2 would be −1.
        VERIFY_THROWS(await(PurchaseModel::deleteDB(kStore, genID)), DbError);
        QVERIFY(m_service->requestsTo("delete_store_purchase").isEmpty());
        QVERIFY(queuedEntries().isEmpty());
        QCOMPARE(headers().size(), 1);
        QCOMPARE(stock("P1"), "1/7");
    }

    // ---- replay ----

    void replayOfflinePurchase_data()
    {
        QTest::addColumn<QString>("image");
        // The image arrives as base64 text; the double should receive the decoded bytes.
        QTest::newRow("with image") << QString::fromLatin1(QByteArray("invoice bytes").toBase64());
        QTest::newRow("without image") << QString();
    }
    void replayOfflinePurchase()
    {
        QFETCH(QString, image);
        offline();
        // Recorded offline with the image, so the insert, its lines and the picture wait in the
        // queue.
        const QString genID =
            record({purchaseItem("P1", "5", "2", "3"), purchaseItem("P2", "10", "1", "1")}, image);
        const QVariantMap stored = headers().first();
        const auto storedLines = lines();
        online();
        // Watches where picture files sit while requests are in flight, to check the folder used
        // and that nothing is left afterwards.
        const auto inFlight = vantro_test::watchPicturesInFlight(*m_service);
        // Replays the store's queue against the double.
        await(func_helper::syncData(kStore));

        QVERIFY(queuedEntries().isEmpty());
        const auto sent = m_service->requestsTo("purchase/add");
        QCOMPARE(sent.size(), 1);
        const QVariantMap form = sent.first().form;
        for (const char *key :
             {"purchaseID", "genID", "total", "amountPaid", "due", "createdAt", "dateRecord"})
            QCOMPARE(form.value(key).toString(), stored.value(key).toString());
        // The image never travels as a form field; it goes only as a file part.
        QVERIFY(!form.contains("file"));
        const QJsonArray sentLines =
            QJsonDocument::fromJson(form.value("products").toString().toUtf8()).array();
        QCOMPARE(sentLines.size(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(sentLines.at(i).toObject().value("ppID").toString(),
                     storedLines.at(i).value("ppID").toString());
        QCOMPARE(fileParts(sent.first()),
                 image.isEmpty() ? QStringList{} : QStringList{"imageFile"});
        if (!image.isEmpty())
            QCOMPARE(sent.first().part("imageFile")->data, QByteArray("invoice bytes"));
        // The file made for the request was in the program's own folder, and is gone.
        QCOMPARE(inFlight->inSendingFolder, fileParts(sent.first()));
        QVERIFY(inFlight->inDocuments.isEmpty());
        QVERIFY(vantro_test::picturesLeft().isEmpty());
        QCOMPARE(m_service->records["purchases"].size(), 1);
        // Replay keeps the local genID unchanged.
        QCOMPARE(headers().first().value("genID").toString(), genID);
    }

    void replayHeaderChangeAndDeletion()
    {
        // Recorded online: the double's P1 count becomes 7 and total is 2 × 3 = 6.0.
        const QString genID = record({purchaseItem("P1", "5", "2", "3")});
        const QString purchaseID = headers().first().value("purchaseID").toString();
        offline();
        PurchaseProvider provider;
        await(provider.update(kStore, "emp-1", purchaseID, genID, "INV-9", QString("6.0"), "1", "n",
                              "sup-1", "2024-03-01", std::nullopt, std::nullopt));
        const QString updatedAt = headers().first().value("updatedAt").toString();
        online();
        // Clears the recording's requests so only the replayed ones are counted.
        m_service->clearLog();
        await(func_helper::syncData(kStore));
        const auto updates = m_service->requestsTo("purchase/update");
        QCOMPARE(updates.size(), 1);
        // The replay sends the updatedAt set offline, not a new one.
        QCOMPARE(updates.first().form.value("updatedAt").toString(), updatedAt);
        QCOMPARE(updates.first().form.value("purchaseID").toString(), purchaseID);
        QCOMPARE(updates.first().form.value("storeID").toString(), kStore);
        // Paid 6.0 − 1 = 5.0, derived when the change was made offline.
        QCOMPARE(updates.first().form.value("amountPaid").toString(), "5.0");

        offline();
        // Deleted offline; the stock change waits in the queue with the delete.
        QVERIFY(await(provider.delete_(kStore, genID)));
        online();
        await(func_helper::syncData(kStore));
        const auto deletes = m_service->requestsTo("delete_store_purchase");
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().form.value("genID").toString(), genID);
        QCOMPARE(deletes.first().form.value("storeID").toString(), kStore);
        QVERIFY(queuedEntries().isEmpty());
        QVERIFY(m_service->records["purchases"].isEmpty());
        // After the replayed delete and product update, the double's P1 count is back to 7 − 2 =
        // 5.
        QCOMPARE(textform::toInt(m_service->records["products"]["P1"].value("itemsLeft")), 5);
    }

    // Recorded and deleted before the insert was answered: the add is not
    // sent, the delete is (the service may have taken the add), and the one
    // the service answers with "not found" counts as sent.
    void recordedAndDeletedOffline()
    {
        offline();
        const QString genID = record({purchaseItem("P1", "5", "2", "3")});
        PurchaseProvider provider;
        QVERIFY(await(provider.delete_(kStore, genID)));
        // The offline insert entry has been replaced: only the delete and one P1 update remain, in
        // that order.
        QCOMPARE(queuedEntries(),
                 QStringList({"purchases/" + genID + "/delete", "products/P1/update"}));
        online();
        await(func_helper::syncData(kStore));
        // No add is sent for a purchase already deleted.
        QVERIFY(m_service->requestsTo("purchase/add").isEmpty());
        QCOMPARE(m_service->requestsTo("delete_store_purchase").size(), 1);
        QVERIFY(queuedEntries().isEmpty());
    }

    void unknownActionStays()
    {
        record({purchaseItem("P1", "5", "2", "3")});
        const QString purchaseID = headers().first().value("purchaseID").toString();
        // A queue entry with an action the model does not handle.
        await(DBHelper::insert("sync_history", {{"tableName", "purchases"},
                                                {"dataID", purchaseID},
                                                {"action", "archive"},
                                                {"createdAt", "x"}}));
        // The model answers false for the unknown action rather than throwing.
        QVERIFY(!await(PurchaseModel::syncData("archive", purchaseID)));
        await(func_helper::syncData(kStore));
        // The replay leaves the entry queued; the online recording queued nothing else.
        QCOMPARE(queuedEntries(), QStringList{"purchases/" + purchaseID + "/archive"});
        // A change of a purchase deleted since is done without a request.
        QVERIFY(await(PurchaseModel::syncData("update", "gone")));
    }
};

VANTRO_TEST_MAIN(TestPurchaseModel)
#include "test_purchase_model.moc"
