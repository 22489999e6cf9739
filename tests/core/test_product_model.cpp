/*
 * Tests ProductModel's static reads and writes under three service states: online against a
 * ServiceDouble, offline with no service address, and refused with every request turned down.
 * Online reads come from the service; offline and refused reads fall back to the local products
 * table, filtered by store and joined to categories. Writes go to the local table, and when the
 * service cannot take them they leave an entry in sync_history that func_helper::syncData later
 * replays by rebuilding the form from the stored row and sending base64 images as file parts. The
 * seed helpers fill both sides, and init starts a fresh double and clears leftover sending
 * pictures. The last test checks speed and indexes on a large catalogue.
 */
#include "await.h"
#include "picture_files.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/text_forms.h"
#include "models/login_model.h"
#include "models/product_model.h"
#include "models/record_access.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <limits>

using vantro_test::await;

namespace {

// Every seeded product of this store is expected in reads; rows of "store-2" must never appear.
const QString kStore = QStringLiteral("store-1");
// The createdAt and updatedAt form written by the model, for example "January 2, 2020 1:05 AM".
const QRegularExpression
    kTimestamp(QStringLiteral("^[A-Z][a-z]+ \\d{1,2}, \\d{4} \\d{1,2}:\\d{2} (AM|PM)$"));

// itemsLeft is copied into oldItemsLeft, and prices and tax are fixed. The QVariant parameters let
// local rows hold numbers while service records hold text.
QVariantMap product(const QString &id, const QString &store, const QString &category,
                    const QString &name, const QVariant &expiry, const QVariant &itemsLeft,
                    const QVariant &alert)
{
    return {{"productID", id},
            {"storeID", store},
            {"categoryID", category},
            {"productName", name},
            {"expiryDate", expiry},
            {"itemsLeft", itemsLeft},
            {"oldItemsLeft", itemsLeft},
            {"alertQuantity", alert},
            {"costPrice", "1.5"},
            {"sellingPrice", "2.5"},
            {"tax", "0"},
            {"itemsSelected", 0}};
}

// Sorted so that comparisons do not depend on the order a read returns its rows in.
QStringList idsOf(const QList<QVariantMap> &rows)
{
    QStringList ids;
    for (const QVariantMap &row : rows)
        ids.append(row.value("productID").toString());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Gives an empty map when the product is not stored locally.
QVariantMap localRow(const QString &id)
{
    const auto rows = await(DBHelper::rawQuery("SELECT * FROM products WHERE productID = ?", {id}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QStringList localIds()
{
    return idsOf(await(DBHelper::rawQuery("SELECT productID FROM products")));
}

// Written under the test's home folder; a short or failed write stops the whole run, since every
// later check would be meaningless.
QString writePickedFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(vantro_test::homePath()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the picked file");
    return path;
}

// Only parts with a file name are file uploads; their field names, such as "imageFile", are
// returned in request order.
QStringList fileParts(const ServiceDouble::Request &request)
{
    QStringList names;
    for (const auto &part : request.parts) {
        if (!part.fileName.isEmpty())
            names.append(part.name);
    }
    return names;
}

} // namespace

class TestProductModel : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    void goOffline() { qunsetenv("VANTRO_SERVICE_URL"); }
    void goOnline() { m_service->install(); }
    // "online", "offline" (no service address) or "refused" (every request refused).
    void setMode(const QString &mode)
    {
        // "online", and "image" (whose refusal record is set beforehand), leave the double as it
        // is.
        if (mode == "offline")
            goOffline();
        else if (mode == "refused")
            m_service->setMode(ServiceDouble::Mode::Refuse);
    }

    // Each local row has a purpose: L1 and L2 hold "%" and "_" for literal name search, L3 has
    // stock equal to its alert, L4 stock above it, L5 a category with no categories row, L6 null
    // expiry, stock and alert, and O1 another store.
    void seedLocal()
    {
        await(DBHelper::insert(
            "categories", {{"categoryID", "c1"}, {"storeID", kStore}, {"category", "Drinks"}}));
        await(DBHelper::insert("categories",
                               {{"categoryID", "c2"}, {"storeID", kStore}, {"category", "Food"}}));
        const QList<QVariantMap> rows{
            product("L1", kStore, "c1", "Cola 50%", "", 10, 5),
            product("L2", kStore, "c1", "Cola_light", "2020-01-01", 10, 5),
            product("L3", kStore, "c2", "Bread 500g", "2999-01-01", 5, 5),
            product("L4", kStore, "c2", "Tea leaves", "2999-01-01", 6, 5),
            product("L5", kStore, "cx", "Milk", "2020-01-01", 50, 5), // category not stored here
            product("L6", kStore, "c2", "Salt", QVariant(), QVariant(), QVariant()),
            product("O1", "store-2", "c1", "Cola other", "2020-01-01", 0, 5),
        };
        // Inserted in one batch; the two categories rows above are what the joined reads use.
        await(DBHelper::batchInsert("products", rows));
    }
    // Service records hold quantities as text; S9 belongs to another store, and only category c1
    // is known to the service.
    void seedService()
    {
        auto &records = m_service->records["products"];
        records.insert("S1", product("S1", kStore, "c1", "Soda", "2020-01-01", "10", "1"));
        records.insert("S2", product("S2", kStore, "c2", "Soap", "2999-01-01", "10", "1"));
        records.insert("S9", product("S9", "store-2", "c1", "Soda other", "2020-01-01", "0", "1"));
        m_service->records["categories"].insert(
            "c1", {{"categoryID", "c1"}, {"storeID", kStore}, {"category", "Drinks"}});
    }

    // Some fields are set to values the model replaces: an insert stores an empty barcode,
    // itemsSelected 0 and oldItemsLeft equal to itemsLeft (7, not 99).
    ProductSchema newProduct(const QString &id)
    {
        ProductSchema p;
        p.productID = id;
        p.storeID = kStore;
        p.productName = "Orange juice";
        p.categoryID = "c1";
        p.sellingPrice = "2.5";
        p.itemsLeft = "7";
        p.oldItemsLeft = "99";
        p.itemsSelected = "3";
        p.barcode = "12345";
        p.alertQuantity = "2";
        p.employeeID = "store-1";
        p.expiryDate = "2030-01-01";
        p.description = "Fresh";
        p.unit = "bottle";
        return p;
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        // Without this, pictures left by an earlier test would break the picturesLeft checks.
        vantro_test::removeSendingPictures();
    }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // op selects the ProductModel read and arg its parameter; "pageAt:category:offset" carries two
    // parameters, split on ':' in reads.
    void reads_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QStringList>("expected");
        const QStringList local{"L1", "L2", "L3", "L4", "L5", "L6"};
        QTest::newRow("online all") << "online"
                                    << "all"
                                    << "" << QStringList{"S1", "S2"};
        QTest::newRow("online one") << "online"
                                    << "one"
                                    << "S1" << QStringList{"S1"};
        // When the service answers, a product held only locally is not found: there is no local
        // fallback.
        QTest::newRow("online one, local only") << "online"
                                                << "one"
                                                << "L1" << QStringList{};
        QTest::newRow("online first page") << "online"
                                           << "page"
                                           << "c1" << QStringList{"S1"};
        QTest::newRow("online later page") << "online"
                                           << "pageAt:c2:0"
                                           << "" << QStringList{"S2"};
        // The offset runs past the service's rows, so the page is empty.
        QTest::newRow("online page past the end") << "online"
                                                  << "pageAt:c1:100"
                                                  << "" << QStringList{};
        QTest::newRow("online one of category") << "online"
                                                << "oneOf"
                                                << "c1" << QStringList{"S1"};
        QTest::newRow("online one of empty category") << "online"
                                                      << "oneOf"
                                                      << "c9" << QStringList{};
        QTest::newRow("online count") << "online"
                                      << "count"
                                      << "" << QStringList{"2"};
        QTest::newRow("online ids, many") << "online"
                                          << "ids"
                                          << "S1, S2" << QStringList{"S1", "S2"};
        QTest::newRow("online ids, one") << "online"
                                         << "ids"
                                         << "S2" << QStringList{"S2"};
        QTest::newRow("online ids, none: local, empty") << "online"
                                                        << "ids"
                                                        << "" << QStringList{};
        // fetchByIDsLocal reads the local table even online, so S1 is not found and L1 is.
        QTest::newRow("online local ids stay local") << "online"
                                                     << "idsLocal"
                                                     << "L1, S1" << QStringList{"L1"};
        QTest::newRow("online name") << "online"
                                     << "name"
                                     << "so" << QStringList{"S1", "S2"};
        QTest::newRow("online expiry") << "online"
                                       << "expiry"
                                       << "2024-06-01" << QStringList{"S1"};
        // Offline and refused rows share the same expectations: a refusal falls back to local data
        // exactly like a missing address.
        for (const QString mode : {"offline", "refused"}) {
            // Returns a pointer to the new row with its mode already filled in, so each line below
            // adds the remaining columns.
            const auto row = [&](const char *name) {
                return &(QTest::newRow(qPrintable(mode + " " + name)) << mode);
            };
            *row("all") << "all"
                        << "" << local;
            *row("one") << "one"
                        << "L1" << QStringList{"L1"};
            *row("one of another store") << "one"
                                         << "O1" << QStringList{};
            *row("first page") << "page"
                               << "c1" << QStringList{"L1", "L2"};
            *row("first page skips unknown categories") << "page"
                                                        << "cx" << QStringList{};
            *row("later page keeps them") << "pageAt:cx:0"
                                          << "" << QStringList{"L5"};
            *row("page past the end") << "pageAt:c1:2"
                                      << "" << QStringList{};
            *row("one of category") << "oneOf"
                                    << "cx" << QStringList{"L5"};
            *row("one of empty category") << "oneOf"
                                          << "c9" << QStringList{};
            *row("count") << "count"
                          << "" << QStringList{"6"};
            *row("ids, none") << "ids"
                              << "" << QStringList{};
            *row("ids, one") << "ids"
                             << "L1" << QStringList{"L1"};
            *row("ids, many, own store only") << "ids"
                                              << "L1, L3, O1" << QStringList{"L1", "L3"};
            *row("local ids") << "idsLocal"
                              << "L2, L4" << QStringList{"L2", "L4"};
            *row("name, any case") << "name"
                                   << "cola" << QStringList{"L1", "L2"};
            *row("name with % is literal") << "name"
                                           << "50%" << QStringList{"L1"};
            *row("name with _ is literal") << "name"
                                           << "a_l" << QStringList{"L2"};
            *row("name empty") << "name"
                               << "" << local;
            // Past expiry (L2), stock at the alert (L3), missing stock counting as 0 (L6);
            // no expiry date (L1) and stock above the alert (L4) are not listed.
            *row("expiry") << "expiry"
                           << "2024-06-01" << QStringList{"L2", "L3", "L6"};
        }
    }
    // The same seed data on both sides lets each row show which side answered by the ids returned.
    void reads()
    {
        QFETCH(QString, mode);
        QFETCH(QString, op);
        QFETCH(QString, arg);
        QFETCH(QStringList, expected);
        seedLocal();
        seedService();
        setMode(mode);
        const QStringList parts = op.split(':');
        QStringList got;
        if (op == "count") {
            // The count comes back as an optional; an empty one would mean it could not be read at
            // all.
            const auto count = await(ProductModel::getProductCount(kStore));
            QVERIFY(count.has_value());
            got = QStringList{QString::number(*count)};
        } else {
            QList<QVariantMap> rows;
            if (op == "all")
                rows = await(ProductModel::selectDB(kStore));
            else if (op == "one")
                rows = await(ProductModel::selectByProductID(arg, kStore));
            else if (op == "page")
                rows = await(ProductModel::selectByCategoryDB(kStore, arg));
            else if (parts.first() == "pageAt")
                rows = await(
                    ProductModel::selectByCategoryByLimit(kStore, parts[1], parts[2].toInt()));
            else if (op == "oneOf")
                rows = await(ProductModel::fetchOneCategoryProduct(kStore, arg));
            else if (op == "ids")
                rows = await(ProductModel::selectWhereInDB(kStore, arg));
            else if (op == "idsLocal")
                rows = await(ProductModel::fetchByIDsLocal(kStore, arg));
            else if (op == "name")
                rows = await(ProductModel::searchProductByName(kStore, arg));
            else if (op == "expiry")
                rows = await(ProductModel::selectExpiryProducts(kStore, arg));
            else
                QFAIL("unknown read");
            // Only the sorted productIDs are compared, not the rest of each row.
            got = idsOf(rows);
        }
        QCOMPARE(got, expected);
        // Offline means no request is even attempted, not one that fails.
        if (mode == "offline")
            QVERIFY(m_service->requests.isEmpty());
    }

    // Local page and expiry reads join the categories table, so each row carries its category's
    // name.
    void localJoinedReadsCarryTheCategoryName()
    {
        seedLocal();
        goOffline();
        for (const auto &row : await(ProductModel::selectByCategoryDB(kStore, "c1")))
            QCOMPARE(row.value("category").toString(), QString("Drinks"));
        for (const auto &row : await(ProductModel::selectExpiryProducts(kStore, "2024-06-01")))
            QVERIFY(!row.value("category").toString().isEmpty());
    }

    // 150 products of one category: the first page gives 100 rows and the page at offset 100 gives
    // the other 50.
    void localPagesHoldAHundredRows()
    {
        await(DBHelper::insert(
            "categories", {{"categoryID", "c1"}, {"storeID", kStore}, {"category", "Drinks"}}));
        QList<QVariantMap> rows;
        for (int i = 0; i < 150; ++i)
            rows.append(
                product(QString("P%1").arg(i, 3, 10, QChar('0')), kStore, "c1", "x", "", 1, 0));
        await(DBHelper::batchInsert("products", rows));
        goOffline();
        const auto first = await(ProductModel::selectByCategoryDB(kStore, "c1"));
        const auto second = await(ProductModel::selectByCategoryByLimit(kStore, "c1", 100));
        QCOMPARE(first.size(), 100);
        QCOMPARE(second.size(), 50);
        QSet<QString> all;
        for (const auto &row : first + second)
            all.insert(row.value("productID").toString());
        // 150 distinct ids over both pages show they neither overlap nor leave a gap.
        QCOMPARE(all.size(), 150);
    }

    // Each parameter must reach the service as a single path segment, whatever slashes, "%", "?"
    // or ".." it holds.
    void readParametersTravelAsOneSegment_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("search text with slash and %")
            << "name"
            << "a/b 50%" << QStringList{"product", "name", "a/b 50%"};
        // A list of ids separated by ", " is joined with "___" into one segment; a single id is
        // sent unchanged.
        QTest::newRow("identifiers joined by ___")
            << "ids"
            << "x, y/z, w" << QStringList{"product", "ids", "x___y/z___w"};
        QTest::newRow("one identifier unchanged") << "ids"
                                                  << "x?y" << QStringList{"product", "ids", "x?y"};
        QTest::newRow("product identifier") << "one"
                                            << "a/../b" << QStringList{"product", "a/../b"};
        QTest::newRow("page offset") << "pageAt"
                                     << "200" << QStringList{"product", "category", "c/1", "200"};
        QTest::newRow("one of a category")
            << "oneOf"
            << "" << QStringList{"product", "category", "c/1", "one"};
        QTest::newRow("expiry date")
            << "expiry"
            << "2024-06-01" << QStringList{"product", "expired", "2024-06-01"};
    }
    void readParametersTravelAsOneSegment()
    {
        QFETCH(QString, op);
        QFETCH(QString, arg);
        QFETCH(QStringList, segments);
        if (op == "name")
            await(ProductModel::searchProductByName(kStore, arg));
        else if (op == "ids")
            await(ProductModel::selectWhereInDB(kStore, arg));
        else if (op == "one")
            await(ProductModel::selectByProductID(arg, kStore));
        else if (op == "pageAt")
            await(ProductModel::selectByCategoryByLimit(kStore, "c/1", arg.toInt()));
        else if (op == "oneOf")
            await(ProductModel::fetchOneCategoryProduct(kStore, "c/1"));
        else
            await(ProductModel::selectExpiryProducts(kStore, arg));
        // With nothing seeded, exactly one request is made, and its path segments are compared
        // whole.
        QCOMPARE(m_service->requests.size(), 1);
        QCOMPARE(m_service->requests.first().segments, segments);
    }

    void insert_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("queued");
        QTest::newRow("online") << "online" << QStringList{};
        QTest::newRow("offline") << "offline" << QStringList{"products/P1/insert"};
        QTest::newRow("refused") << "refused" << QStringList{"products/P1/insert"};
        // A refused upload carries no message text, so naming an image cannot spare it.
        QTest::newRow("refused naming an image") << "image" << QStringList{"products/P1/insert"};
    }
    // Every mode must report success with an empty response, since the local write stands and a
    // failed send is queued.
    void insert()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, queued);
        if (mode == "image")
            m_service->records["refusals"].insert("product/add", {{"message", "image too large"}});
        setMode(mode);
        ProductSchema p = newProduct("P1");
        // The base64 image text is stored locally, while the picked file is what gets uploaded.
        p.image = "aW1hZ2U=";
        p.imageFile = writePickedFile("front.jpg", "front bytes");

        const QVariantMap result = await(ProductModel::insertDB(p));
        QCOMPARE(result.value("status"), QVariant(true));
        QCOMPARE(result.value("response"), QVariant(QString()));
        QCOMPARE(vantro_test::queuedEntries(), queued);

        // The local row shows the model's own values: empty barcode, itemsSelected 0, oldItemsLeft
        // 7, "0" for cost price and tax, a createdAt in kTimestamp's form and no updatedAt.
        const QVariantMap row = localRow("P1");
        QCOMPARE(row.value("barcode"), QVariant(QString()));
        QCOMPARE(textform::of(row.value("itemsSelected")), QString("0"));
        QCOMPARE(textform::of(row.value("itemsLeft")), QString("7"));
        QCOMPARE(textform::of(row.value("oldItemsLeft")), QString("7"));
        QCOMPARE(row.value("costPrice"), QVariant("0"));
        QCOMPARE(row.value("tax"), QVariant("0"));
        QCOMPARE(row.value("sellingPrice"), QVariant("2.5"));
        QVERIFY(kTimestamp.match(row.value("createdAt").toString()).hasMatch());
        QVERIFY(row.value("updatedAt").isNull());
        QCOMPARE(row.value("image"), QVariant("aW1hZ2U="));
        QVERIFY(row.value("imageTwo").isNull());

        // Offline no request is made, so there is nothing more to check.
        if (mode == "offline")
            return;
        const auto sent = m_service->requestsTo("product/add");
        QCOMPARE(sent.size(), 1);
        const auto &form = sent.first().form;
        // 17 fields are posted without the image text; the picture travels only as the "imageFile"
        // file part with the picked file's bytes.
        QCOMPARE(form.size(), 17);
        QVERIFY(!form.contains("image"));
        QCOMPARE(form.value("oldItemsLeft"), QVariant("7"));
        QCOMPARE(form.value("itemsSelected"), QVariant("0"));
        QCOMPARE(form.value("barcode"), QVariant(""));
        QCOMPARE(fileParts(sent.first()), QStringList{"imageFile"});
        QCOMPARE(sent.first().part("imageFile")->data, QByteArray("front bytes"));
        // The service keeps the product only when it accepted the post.
        QCOMPARE(m_service->records["products"].contains("P1"), mode == "online");
    }

    void insertOfAnExistingIdentifierFails()
    {
        // Offline, so only the local insert runs; the second insert of the same id throws DbError
        // instead of queuing.
        goOffline();
        await(ProductModel::insertDB(newProduct("P1")));
        VERIFY_THROWS(await(ProductModel::insertDB(newProduct("P1"))), DbError);
    }

    void update_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("queued");
        QTest::newRow("online") << "online" << QStringList{};
        QTest::newRow("offline") << "offline" << QStringList{"products/P1/update"};
        QTest::newRow("refused") << "refused" << QStringList{"products/P1/update"};
    }
    // The product is made to exist on both sides with an empty queue before the update under test
    // runs.
    void update()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, queued);
        goOffline();
        await(ProductModel::insertDB(newProduct("P1")));
        m_service->records["products"].insert("P1", newProduct("P1").toMap());
        await(DBHelper::delete_("sync_history"));
        goOnline();
        setMode(mode);

        ProductSchema p = newProduct("P1");
        p.productName = "Apple juice";
        p.barcode = "999";
        p.image = "https://images.vantro.test/old.jpg";
        p.imageTwo = "bmV3";
        p.imageFileTwo = writePickedFile("side.jpg", "side bytes");
        const QVariantMap result = await(ProductModel::updateDB(p, "c1"));
        QCOMPARE(result.value("status"), QVariant(true));
        QCOMPARE(result.value("response"), QVariant(QString()));
        // imageName comes back only when the service accepted the update.
        QCOMPARE(result.value("imageName").toString().isEmpty(), mode != "online");
        QCOMPARE(vantro_test::queuedEntries(), queued);

        // Unlike an insert, an update keeps the new barcode; itemsSelected is still forced to 0,
        // and updatedAt is set.
        const QVariantMap row = localRow("P1");
        QCOMPARE(row.value("productName"), QVariant("Apple juice"));
        QCOMPARE(row.value("barcode"), QVariant("999"));
        QCOMPARE(row.value("imageTwo"), QVariant("bmV3"));
        QVERIFY(kTimestamp.match(row.value("updatedAt").toString()).hasMatch());
        QCOMPARE(textform::of(row.value("itemsSelected")), QString("0"));

        if (mode == "offline")
            return;
        const auto sent = m_service->requestsTo("update_product");
        QCOMPARE(sent.size(), 1);
        const auto &form = sent.first().form;
        QCOMPARE(form.value("productID"), QVariant("P1"));
        QCOMPARE(form.value("storeID"), QVariant(kStore));
        // None of the four image text fields is posted; only the newly picked second image goes,
        // as the "imageFileTwo" file part.
        for (const char *image : {"image", "imageTwo", "imageThree", "imageFour"})
            QVERIFY2(!form.contains(image), image);
        QCOMPARE(fileParts(sent.first()), QStringList{"imageFileTwo"});
    }

    void updateOfAProductOnlyTheServiceHolds()
    {
        m_service->records["products"].insert("P9", newProduct("P9").toMap());
        // The product is only on the service: the update succeeds there, creates no local row and
        // queues nothing.
        const QVariantMap result = await(ProductModel::updateDB(newProduct("P9"), "pos"));
        QCOMPARE(result.value("status"), QVariant(true));
        QVERIFY(localIds().isEmpty());
        QVERIFY(vantro_test::queuedEntries().isEmpty());
    }

    void delete__data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("queued");
        QTest::newRow("online") << "online" << true << true << QStringList{};
        QTest::newRow("offline") << "offline" << true << true << QStringList{"products/P1/delete"};
        QTest::newRow("refused") << "refused" << true << true << QStringList{"products/P1/delete"};
        // Deletes are plain form posts: every failure is queued.
        QTest::newRow("refused naming an image")
            << "image" << true << true << QStringList{"products/P1/delete"};
        // The local row does not decide the result: when the service deletes, the call succeeds.
        QTest::newRow("online, not stored here") << "online" << false << true << QStringList{};
        // Refused with no local row, the call returns false, yet the delete is still queued.
        QTest::newRow("refused, not stored here")
            << "refused" << false << false << QStringList{"products/P1/delete"};
    }
    void delete_()
    {
        QFETCH(QString, mode);
        QFETCH(bool, local);
        QFETCH(bool, result);
        QFETCH(QStringList, queued);
        if (local)
            await(DBHelper::insert("products", product("P1", kStore, "c1", "x", "", 1, 0)));
        m_service->records["products"].insert("P1", product("P1", kStore, "c1", "x", "", "1", "0"));
        if (mode == "image")
            m_service->records["refusals"].insert("product/delete",
                                                  {{"message", "image still in use"}});
        setMode(mode);
        // The local row is gone in every mode, whatever the result.
        QCOMPARE(await(ProductModel::deleteDB(kStore, "P1")), result);
        QVERIFY(localIds().isEmpty());
        QCOMPARE(vantro_test::queuedEntries(), queued);
        // The service's copy is removed only when it was reachable and accepted the delete.
        QCOMPARE(m_service->records["products"].contains("P1"), mode != "online");
    }

    void imageMessageRule_data()
    {
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<bool>("mentions");
        QTest::newRow("text naming an image") << QVariant("Invalid image type") << true;
        QTest::newRow("other text") << QVariant("Refused") << false;
        QTest::newRow("the multipart failure's false") << QVariant(false) << false;
        QTest::newRow("absent") << QVariant() << false;
    }
    // messageMentionsImage is true only for message text naming an image; a false status value or
    // a missing message never counts.
    void imageMessageRule()
    {
        QFETCH(QVariant, message);
        QFETCH(bool, mentions);
        QCOMPARE(record_access::messageMentionsImage({{"status", false}, {"message", message}}),
                 mentions);
    }

    // After the offline insert, createdAt and barcode are changed directly in the table, so the
    // replay must send the stored row rather than what was first passed in.
    void replayedInsertSendsTheStoredRowWithImageParts()
    {
        goOffline();
        ProductSchema p = newProduct("P1");
        p.image = QString::fromLatin1(QByteArray("JPEG one").toBase64());
        p.imageTwo = "https://images.vantro.test/two.jpg"; // the service holds it
        p.imageThree = "";
        p.imageFour = "not base64!";
        await(ProductModel::insertDB(p));
        await(DBHelper::update("products",
                               {{"createdAt", "January 2, 2020 1:05 AM"}, {"barcode", "555"}},
                               "productID = ?", {"P1"}));
        goOnline();
        // Records where each file part's file lay while it was sent, for the folder checks below.
        const auto inFlight = vantro_test::watchPicturesInFlight(*m_service);
        await(func_helper::syncData(kStore));

        QVERIFY(vantro_test::queuedEntries().isEmpty());
        const auto sent = m_service->requestsTo("add_product");
        QCOMPARE(sent.size(), 1);
        const auto &form = sent.first().form;
        QCOMPARE(form.value("createdAt"), QVariant("January 2, 2020 1:05 AM"));
        QCOMPARE(form.value("barcode"), QVariant("555"));
        QCOMPARE(form.value("itemsLeft"), QVariant("7"));
        QCOMPARE(form.value("oldItemsLeft"), QVariant("7"));
        QCOMPARE(form.value("itemsSelected"), QVariant("0"));
        QVERIFY(!form.contains("image") && !form.contains("updatedAt"));
        // Of the four image values, only the first yields a file part, holding the decoded base64
        // bytes; the URL, the empty text and the last value give none.
        QCOMPARE(fileParts(sent.first()), QStringList{"imageFile"});
        QCOMPARE(sent.first().part("imageFile")->data, QByteArray("JPEG one"));
        // Written to the program's own folder while it was sent, gone after.
        QCOMPARE(inFlight->inSendingFolder, QStringList{"imageFile"});
        QVERIFY(inFlight->inDocuments.isEmpty());
        // The temporary picture files are removed once the replay is done.
        QVERIFY(vantro_test::picturesLeft().isEmpty());
    }

    void replayedUpdateSendsImageTextsAsFields()
    {
        m_service->records["products"].insert("P1", newProduct("P1").toMap());
        goOffline();
        ProductSchema p = newProduct("P1");
        await(ProductModel::insertDB(p));
        await(DBHelper::delete_("sync_history"));
        // The update is queued offline; the updatedAt edited below is what the replay must send.
        p.image = "httpAAAA"; // base64 that happens to hold "http"
        p.imageTwo = "http://images.vantro.test/two.jpg";
        await(ProductModel::updateDB(p, "c1"));
        await(DBHelper::update("products", {{"updatedAt", "March 3, 2021 4:00 PM"}},
                               "productID = ?", {"P1"}));
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"products/P1/update"});
        goOnline();
        await(func_helper::syncData(kStore));

        QVERIFY(vantro_test::queuedEntries().isEmpty());
        const auto sent = m_service->requestsTo("update_product");
        QCOMPARE(sent.size(), 1);
        const auto &form = sent.first().form;
        QCOMPARE(form.value("productID"), QVariant("P1"));
        QCOMPARE(form.value("storeID"), QVariant(kStore));
        QCOMPARE(form.value("updatedAt"), QVariant("March 3, 2021 4:00 PM"));
        // A replayed update posts the image texts as fields and also sends the base64 first image
        // as a file part, unlike the online update above.
        QCOMPARE(form.value("image"), QVariant("httpAAAA"));
        QCOMPARE(form.value("imageTwo"), QVariant("http://images.vantro.test/two.jpg"));
        // An update replay sends updatedAt and never createdAt.
        QVERIFY(!form.contains("createdAt"));
        QCOMPARE(fileParts(sent.first()), QStringList{"imageFile"});
        QCOMPARE(sent.first().part("imageFile")->data, QByteArray::fromBase64("httpAAAA"));
        QVERIFY(vantro_test::picturesLeft().isEmpty());
    }

    // The product exists on both sides; the offline delete removes the local row and queues the
    // service delete.
    void replayedDeleteGoesForTheReplayedStore()
    {
        m_service->records["products"].insert("P1", product("P1", kStore, "c1", "x", "", "1", "0"));
        await(DBHelper::insert("products", product("P1", kStore, "c1", "x", "", 1, 0)));
        goOffline();
        QVERIFY(await(ProductModel::deleteDB(kStore, "P1")));
        QVERIFY(localIds().isEmpty());
        goOnline();
        await(func_helper::syncData(kStore));

        const auto sent = m_service->requestsTo("product/delete");
        QCOMPARE(sent.size(), 1);
        // The replayed delete posts only the store and product ids.
        QCOMPARE(sent.first().form, (QVariantMap{{"storeID", kStore}, {"productID", "P1"}}));
        QVERIFY(!m_service->records["products"].contains("P1"));
        QVERIFY(vantro_test::queuedEntries().isEmpty());
    }

    // Each of the two refused syncs sends the insert with both image parts; the entry stays queued
    // and no picture file remains after either attempt.
    void refusedReplayStaysQueuedAndLeavesNoFiles()
    {
        goOffline();
        ProductSchema p = newProduct("P1");
        p.image = "SlBFRw==";
        p.imageTwo = "SlBFRw==";
        await(ProductModel::insertDB(p));
        goOnline();
        m_service->setMode(ServiceDouble::Mode::Refuse);
        await(func_helper::syncData(kStore));
        await(func_helper::syncData(kStore));

        QCOMPARE(m_service->requestsTo("add_product").size(), 2);
        QCOMPARE(fileParts(m_service->requestsTo("add_product").last()),
                 (QStringList{"imageFile", "imageFileTwo"}));
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"products/P1/insert"});
        QVERIFY(vantro_test::picturesLeft().isEmpty());
    }

    // A queued insert or update whose row is gone is counted as done, an unknown action is not,
    // and no request is made in any case.
    void replayWithoutRowOrWithUnknownAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("done");
        QTest::newRow("insert, row gone") << "insert" << false << true;
        QTest::newRow("update, row gone") << "update" << false << true;
        QTest::newRow("unknown action") << "merge" << true << false;
    }
    void replayWithoutRowOrWithUnknownAction()
    {
        QFETCH(QString, action);
        QFETCH(bool, row);
        QFETCH(bool, done);
        if (row)
            await(DBHelper::insert("products", product("P1", kStore, "c1", "x", "", 1, 0)));
        QCOMPARE(await(ProductModel::syncData(action, "P1")), done);
        QVERIFY(m_service->requests.isEmpty());
    }

    void largeCatalogueReadsStayFast()
    {
        // 100,000 products of one store in 20 categories, each with a picture.
        DbBatch batch;
        // A recursive query makes 20 categories, c0 to c19, inside one transaction with the
        // products below.
        batch.raw("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19) "
                  "INSERT INTO categories (categoryID, storeID, category) SELECT 'c' || i, ?, "
                  "'Category ' || i FROM n",
                  {kStore});
        // Row i gets category c(i % 20), a 600-character hex picture and stock i % 1000 with alert
        // 2; every third row has an empty expiry, the others a date i % 2000 days after
        // 2024-01-01. For i = 7: category c7, stock 7, expiry 2024-01-08.
        batch.raw(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
            "INSERT INTO products (productID, storeID, productName, categoryID, image, itemsLeft, "
            "alertQuantity, expiryDate, costPrice, sellingPrice) "
            "SELECT 'p' || i, ?, 'Product ' || i, 'c' || (i % 20), hex(zeroblob(300)), i % 1000, "
            "2, "
            "CASE WHEN i % 3 = 0 THEN '' ELSE date('2024-01-01', '+' || (i % 2000) || ' days') "
            "END, "
            "'1.5', '2.5' FROM n",
            {kStore});
        await(DBHelper::transaction(batch));
        goOffline();

        // Keeps the best of five runs in microseconds, to ride out a busy machine; rows is the
        // last run's count.
        const auto fastest = [](const std::function<int()> &read) {
            qint64 best = std::numeric_limits<qint64>::max();
            int rows = 0;
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer timer;
                timer.start();
                rows = read();
                best = std::min(best, timer.nsecsElapsed() / 1000);
            }
            return std::pair{best, rows};
        };
        const QList<std::pair<const char *, std::function<int()>>> reads{
            {"first page",
             [] { return int(await(ProductModel::selectByCategoryDB(kStore, "c7")).size()); }},
            {"later page",
             [] {
                 // c7 holds 100,000 / 20 = 5,000 products, so the page at offset 4,800 still has a
                 // full 100 rows.
                 return int(
                     await(ProductModel::selectByCategoryByLimit(kStore, "c7", 4800)).size());
             }},
            {"name search",
             [] {
                 return int(await(ProductModel::searchProductByName(kStore, "uct 4242")).size());
             }},
            {"count",
             [] { return int(await(ProductModel::getProductCount(kStore)).value_or(-1)); }},
            {"expiry list",
             [] {
                 return int(await(ProductModel::selectExpiryProducts(kStore, "2024-01-05")).size());
             }},
        };
        // The benchmarks hold the reads to their 20 ms target on a quiet machine;
        // here, next to other tests on a busy one, only a read that lost its
        // index (a scan of every row with its picture) is caught.
        for (const auto &[name, read] : reads) {
            // Each read must return rows and its best run must stay under 250 ms.
            const auto [micros, rows] = fastest(read);
            qInfo("%s: %d rows in %.1f ms", name, rows, micros / 1000.0);
            QVERIFY2(rows > 0, name);
            QVERIFY2(micros < 250'000, name);
        }
        // The category pages and the expiry list are served by their indexes.
        const auto plan = [](const QString &sql, const QVariantList &args) {
            QString text;
            for (const auto &row : await(DBHelper::rawQuery("EXPLAIN QUERY PLAN " + sql, args)))
                text += row.value("detail").toString() + "\n";
            return text;
        };
        // The category page must use the products_store_category index.
        QVERIFY(plan("SELECT * FROM products WHERE storeID = ? AND categoryID = ? LIMIT ?, ?",
                     {kStore, "c7", 0, 100})
                    .contains("products_store_category"));
        QVERIFY(plan("SELECT COUNT(*) AS count FROM products WHERE storeID = ?", {kStore})
                    .contains("INDEX"));
        // The expiry list looks up each half of its condition in its own index.
        const QString expiry = plan(
            "SELECT * FROM products WHERE storeID = ? AND ((expiryDate > '' AND expiryDate < ?) OR "
            "COALESCE(itemsLeft, 0) - COALESCE(alertQuantity, 0) <= 0)",
            {kStore, "2024-01-05"});
        // The expiry query's OR is checked to use both products_store_expiry and
        // products_store_stock; on failure the plan text is printed.
        QVERIFY2(expiry.contains("products_store_expiry") &&
                     expiry.contains("products_store_stock"),
                 qPrintable(expiry));
    }
};

VANTRO_TEST_MAIN(TestProductModel)
#include "test_product_model.moc"
