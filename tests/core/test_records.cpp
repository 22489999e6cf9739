/*
 * Tests the record schema types against db_schema's table declarations and the real local
 * database. Each record's fromMap and map writer are wrapped in a RoundTrip so one data-driven
 * test can walk every table. It checks that each written map matches the declared columns, that
 * the table accepts it, and that reading it back gives the same map. Other tests pin particular
 * mappings: employeeName to column "employee", the invoice customer flattened to customerID and
 * customerName, and money kept as text. The final test checks that a product read field by field
 * matches record_map's readText, readInt and readBool for each key.
 */
#include "await.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/db_schema.h"
#include "schema/backup_schema.h"
#include "schema/category_schema.h"
#include "schema/customer_schema.h"
#include "schema/employee_schema.h"
#include "schema/invoice_schema.h"
#include "schema/message_schema.h"
#include "schema/product_schema.h"
#include "schema/purchase_product_schema.h"
#include "schema/purchase_schema.h"
#include "schema/record_map.h"
#include "schema/store_schema.h"
#include "schema/supplier_schema.h"
#include "schema/unit_schema.h"

#include <QJsonDocument>

#include <functional>

using vantro_test::await;

using RoundTrip = std::function<QVariantMap(const QVariantMap &)>;
// Registering the function type lets it be a QTest data column read with addColumn and QFETCH.
Q_DECLARE_METATYPE(RoundTrip)

namespace {
// Round trip for records whose row is written by toMap; records with a second writer use the named
// helpers below.
template<typename Record>
RoundTrip viaToMap()
{
    return [](const QVariantMap &m) { return Record::fromMap(m).toMap(); };
}

// A ProductSchema written as an invoice_products row through toLineMap instead of toMap.
QVariantMap invoiceLine(const QVariantMap &m)
{
    return ProductSchema::fromMap(m).toLineMap();
}
// One PurchaseProductSchema yields both rows: the purchases header here and the purchase_products
// line below.
QVariantMap purchaseHeader(const QVariantMap &m)
{
    return PurchaseProductSchema::fromMap(m).toPurchaseMap();
}
QVariantMap purchaseLine(const QVariantMap &m)
{
    return PurchaseProductSchema::fromMap(m).toLineMap();
}

// Gives fromMap the value types a JSON document carries: doubles, bools, nulls, nested maps and
// lists. Text that does not parse gives an empty map.
QVariantMap fromJson(const char *json)
{
    return QJsonDocument::fromJson(json).toVariant().toMap();
}

// The text fields of a product by their keys: the reading by name.
using ProductText = std::optional<QString> ProductSchema::*;
// views and url are not texts, so they are checked on their own with readInt and readBool.
const QList<std::pair<QString, ProductText>> kProductTexts{
    {"productID", &ProductSchema::productID},
    {"productName", &ProductSchema::productName},
    {"costPrice", &ProductSchema::costPrice},
    {"sellingPrice", &ProductSchema::sellingPrice},
    {"employeeID", &ProductSchema::employeeID},
    {"genInvoiceID", &ProductSchema::genInvoiceID},
    {"tax", &ProductSchema::tax},
    {"categoryID", &ProductSchema::categoryID},
    {"categoryName", &ProductSchema::categoryName},
    {"description", &ProductSchema::description},
    {"image", &ProductSchema::image},
    {"imageTwo", &ProductSchema::imageTwo},
    {"imageThree", &ProductSchema::imageThree},
    {"imageFour", &ProductSchema::imageFour},
    {"storeID", &ProductSchema::storeID},
    {"barcode", &ProductSchema::barcode},
    {"oldItemsLeft", &ProductSchema::oldItemsLeft},
    {"itemsLeft", &ProductSchema::itemsLeft},
    {"itemsSelected", &ProductSchema::itemsSelected},
    {"alertQuantity", &ProductSchema::alertQuantity},
    {"invoiceProductID", &ProductSchema::invoiceProductID},
    {"invoiceID", &ProductSchema::invoiceID},
    {"unit", &ProductSchema::unit},
    {"expiryDate", &ProductSchema::expiryDate},
    {"dateRecord", &ProductSchema::dateRecord},
    {"createdAt", &ProductSchema::createdAt},
    {"updatedAt", &ProductSchema::updatedAt},
};

// Sorted so the list compares equal to expected, which is sorted the same way.
QStringList sortedKeys(const QVariantMap &map)
{
    QStringList keys = map.keys();
    keys.sort();
    return keys;
}
} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void init() { vantro_test::resetData(); }

    void emptyRecordsHaveEveryFieldAbsent()
    {
        // Default records write empty maps: an unset field leaves out its key instead of writing a
        // null.
        QVERIFY(StoreSchema().toMap().isEmpty());
        QVERIFY(EmployeeSchema().toMap().isEmpty());
        QVERIFY(ProductSchema().toMap().isEmpty());
        QVERIFY(ProductSchema().toLineMap().isEmpty());
        QVERIFY(CategorySchema().toMap().isEmpty());
        QVERIFY(UnitSchema().toMap().isEmpty());
        QVERIFY(SupplierSchema().toMap().isEmpty());
        QVERIFY(CustomerSchema().toMap().isEmpty());
        QVERIFY(InvoiceSchema().toMap().isEmpty());
        QVERIFY(PurchaseProductSchema().toPurchaseMap().isEmpty());
        QVERIFY(PurchaseProductSchema().toLineMap().isEmpty());
        QVERIFY(BackupSchema().toMap().isEmpty());
        // Fields without a column are absent too.
        const StoreSchema store;
        QVERIFY(!store.employeeID && !store.logoFile && !store.updateCount && !store.version &&
                !store.jwt && !store.url);
        const EmployeeSchema employee;
        QVERIFY(!employee.profileImageFile && !employee.url && !employee.jwt);
        const ProductSchema product;
        QVERIFY(!product.categoryName && !product.imageFile && !product.imageFileFour &&
                !product.url);
        const InvoiceSchema invoice;
        QVERIFY(!invoice.customer && invoice.products.isEmpty() && !invoice.amount);
        QVERIFY(!CustomerSchema().isRegistered && !CategorySchema().url &&
                !PurchaseProductSchema().url);
        const MessageSchema message;
        QVERIFY(!message.senderType && !message.message && !message.viewed && !message.createdAt);
    }

    void newPurchaseHasEmptyTextsAndNoLines()
    {
        // PurchaseSchema differs: its texts start as "" rather than unset, while purchaseID and
        // supplier stay unset and products is empty.
        const PurchaseSchema p;
        QVERIFY(!p.purchaseID);
        QVERIFY(!p.supplier);
        for (const auto &field :
             {p.storeID, p.employeeID, p.supplierID, p.invoiceID, p.date, p.file, p.note, p.due}) {
            QVERIFY(field.has_value());
            QCOMPARE(*field, QString(""));
        }
        QVERIFY(p.products.isEmpty());
    }

    // Every record against the columns of its real table: what it writes is
    // exactly the table's columns (less those the record has no field for), the
    // table takes the row, and reading the row back gives the same map.
    void recordsMatchTheirTables_data()
    {
        // withoutField names the declared columns the record has no field for. For example, stores
        // lacks banner and isSynced, so neither may appear in what StoreSchema writes.
        QTest::addColumn<QString>("table");
        QTest::addColumn<RoundTrip>("roundTrip");
        QTest::addColumn<QStringList>("withoutField");
        QTest::newRow("stores") << "stores" << viaToMap<StoreSchema>()
                                << QStringList{"banner", "isSynced"};
        QTest::newRow("employees")
            << "employees" << viaToMap<EmployeeSchema>() << QStringList{"isSynced"};
        QTest::newRow("products") << "products" << viaToMap<ProductSchema>()
                                  << QStringList{"imageFive", "imageSix", "isSynced"};
        QTest::newRow("invoice lines")
            << "invoice_products" << RoundTrip(invoiceLine) << QStringList{"isSynced"};
        QTest::newRow("categories")
            << "categories" << viaToMap<CategorySchema>() << QStringList{"isSynced"};
        QTest::newRow("units") << "units" << viaToMap<UnitSchema>() << QStringList{"isSynced"};
        QTest::newRow("suppliers")
            << "suppliers" << viaToMap<SupplierSchema>() << QStringList{"isSynced"};
        QTest::newRow("customers")
            << "customers" << viaToMap<CustomerSchema>() << QStringList{"isSynced"};
        QTest::newRow("invoices") << "invoices" << viaToMap<InvoiceSchema>()
                                  << QStringList{"isSynced"};
        QTest::newRow("purchases")
            << "purchases" << RoundTrip(purchaseHeader) << QStringList{"isSynced"};
        QTest::newRow("purchase lines")
            << "purchase_products" << RoundTrip(purchaseLine) << QStringList{"isSynced"};
        QTest::newRow("backup history")
            << "backup_history" << viaToMap<BackupSchema>()
            << QStringList{"backupID", "action_name", "restore_date", "createdAt"};
    }
    void recordsMatchTheirTables()
    {
        QFETCH(QString, table);
        QFETCH(RoundTrip, roundTrip);
        QFETCH(QStringList, withoutField);

        const db_schema::Table *declared = db_schema::table(table);
        QVERIFY(declared);
        QVariantMap full;
        QStringList expected;
        // Fills every declared column. INTEGER columns get 7 and other columns get "t-<name>", for
        // example "t-productName". The invoice money columns get "12.5" because text such as
        // "t-amount" reads as no amount at all (see serviceValuesBecomeTheRecordsTypes) and would
        // drop the key.
        for (const auto &column : declared->columns) {
            if (column.type == "INTEGER")
                full.insert(column.name, 7);
            else if (QStringList{"amount", "totalPaid", "balanceLeft"}.contains(column.name))
                full.insert(column.name, "12.5");
            else
                full.insert(column.name, "t-" + column.name);
            // Expected keys are all declared columns except withoutField, so an extra key or a
            // missing column both fail the next check.
            if (!withoutField.contains(column.name))
                expected << column.name;
        }
        expected.sort();

        const QVariantMap written = roundTrip(full);
        QCOMPARE(sortedKeys(written), expected);
        // Compared as text, so 7 and "7" count as the same value.
        for (const QString &key : expected)
            QCOMPARE(written.value(key).toString(), full.value(key).toString());

        await(DBHelper::insert(table, written));
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM " + table));
        QCOMPARE(rows.size(), 1);
        // Feeding the stored row back through the same round trip must give the written map,
        // whatever types the table hands back.
        QCOMPARE(roundTrip(rows.first()), written);
    }

    void employeeNameIsTheColumnEmployee()
    {
        // The field employeeName is written under the column "employee" and read back from it; the
        // key "employeeName" itself is neither written nor read.
        EmployeeSchema e;
        e.employeeID = "e1";
        e.employeeName = "Ann Okafor";
        const QVariantMap row = e.toMap();
        QCOMPARE(row.value("employee").toString(), QString("Ann Okafor"));
        QVERIFY(!row.contains("employeeName"));
        await(DBHelper::insert("employees", row));
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM employees"));
        QCOMPARE(EmployeeSchema::fromMap(rows.first()).employeeName,
                 std::optional<QString>("Ann Okafor"));
        // A map keyed by the field's name is not the column.
        QVERIFY(!EmployeeSchema::fromMap({{"employeeName", "X"}}).employeeName);
    }

    void unitKeepsItsSaveTimeInCreatedAt()
    {
        // updatedAt in the input is dropped, so the unit's only time is createdAt, and the update
        // below must replace it.
        UnitSchema u = UnitSchema::fromMap({{"unitID", "u1"},
                                            {"unit", "kg"},
                                            {"createdAt", "2024-01-01 08:00:00"},
                                            {"updatedAt", "ignored"}});
        QVERIFY(!u.toMap().contains("updatedAt"));
        await(DBHelper::insert("units", u.toMap()));
        u.createdAt = "2024-02-02 09:30:00";
        // The where clause binds "u1" to its one placeholder.
        await(DBHelper::update("units", u.toMap(), "unitID = ?", {"u1"}));
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM units"));
        QCOMPARE(UnitSchema::fromMap(rows.first()).createdAt,
                 std::optional<QString>("2024-02-02 09:30:00"));
    }

    void invoiceAmountsAreRealsAndTheRowKeepsTheBuyersIdAndName()
    {
        // Values arrive mixed: amount as the number 1500, totalPaid as text, balanceLeft as a
        // number, and the nested products and customer as JSON objects.
        const QVariantMap fromService = fromJson(R"({
            "invoiceID": "i1", "amount": 1500, "totalPaid": "1000.5", "balanceLeft": 499.5,
            "seen": 1, "products": [{"productID": "p1", "itemsSelected": 2, "sellingPrice": 750}],
            "customer": {"customerID": "c1", "name": "Bola", "mobile": "0803", "debt": "20"}})");
        InvoiceSchema invoice = InvoiceSchema::fromMap(fromService);
        QCOMPARE(invoice.amount, Money::fromInt(1500));
        QCOMPARE(invoice.totalPaid, Money::parse("1000.5"));
        QCOMPARE(invoice.balanceLeft, Money::parse("499.5"));
        QCOMPARE(invoice.products.size(), 1);
        // Line numbers become text without a decimal part: 2 gives "2" and 750 gives "750".
        QCOMPARE(invoice.products[0].itemsSelected, std::optional<QString>("2"));
        QCOMPARE(invoice.products[0].sellingPrice, std::optional<QString>("750"));
        QVERIFY(invoice.customer);
        QCOMPARE(invoice.customer->mobile, std::optional<QString>("0803"));

        // toMap writes amounts as text, so 1500 becomes "1500.0". It keeps only the buyer's id and
        // name and writes no nested or customer-only keys.
        const QVariantMap row = invoice.toMap();
        QCOMPARE(row.value("amount"), QVariant("1500.0"));
        QCOMPARE(row.value("totalPaid"), QVariant("1000.5"));
        QCOMPARE(row.value("customerID"), QVariant("c1"));
        QCOMPARE(row.value("customerName"), QVariant("Bola"));
        for (const char *key : {"customer", "products", "mobile", "debt", "name"})
            QVERIFY2(!row.contains(key), key);

        await(DBHelper::insert("invoices", row));
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM invoices"));
        // The stored amount comes back as QString, so the table keeps the text rather than a real.
        QCOMPARE(rows.first().value("amount").typeId(), QMetaType::QString);
        const InvoiceSchema back = InvoiceSchema::fromMap(rows.first());
        QCOMPARE(back.amount, Money::fromInt(1500));
        QCOMPARE(back.balanceLeft, Money::parse("499.5"));
        QCOMPARE(back.customer->customerID, std::optional<QString>("c1"));
        QCOMPARE(back.customer->name, std::optional<QString>("Bola"));
        // mobile was never written, so the customer rebuilt from the row has no mobile.
        QVERIFY(!back.customer->mobile);
    }

    void invoiceRowWithoutBuyerHasNoCustomer()
    {
        await(DBHelper::insert("invoices", {{"invoiceID", "i2"}, {"amount", "10.0"}}));
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM invoices"));
        // The row has a customerID key holding null, and a null id must give no customer rather
        // than an empty one.
        QVERIFY(rows.first().contains("customerID"));
        QVERIFY(!InvoiceSchema::fromMap(rows.first()).customer);
    }

    void productKeepsItsValuesThroughARealRow()
    {
        ProductSchema p;
        p.productID = "p1";
        p.productName = "Rice 5kg";
        p.costPrice = "1200.5";
        p.sellingPrice = "1500.0";
        p.tax = "0";
        p.itemsLeft = "5";
        // Texts such as "-2", "2.5" and "1500.0" must come back exactly, not normalised to
        // numbers.
        p.oldItemsLeft = "-2";
        p.alertQuantity = "2.5";
        p.itemsSelected = "0";
        p.views = 3;
        p.expiryDate = "2025-01-31";
        p.description = "**Long grain**";
        // categoryName and url have no column, so neither is written or read back.
        p.categoryName = "not stored";
        p.url = true;
        await(DBHelper::insert("products", p.toMap()));
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM products"));
        const ProductSchema back = ProductSchema::fromMap(rows.first());
        QCOMPARE(back.productName, p.productName);
        QCOMPARE(back.costPrice, p.costPrice);
        QCOMPARE(back.sellingPrice, std::optional<QString>("1500.0"));
        QCOMPARE(back.tax, p.tax);
        QCOMPARE(back.itemsLeft, std::optional<QString>("5"));
        QCOMPARE(back.oldItemsLeft, std::optional<QString>("-2"));
        QCOMPARE(back.alertQuantity, std::optional<QString>("2.5"));
        QCOMPARE(back.itemsSelected, std::optional<QString>("0"));
        QCOMPARE(back.views, std::optional<qint64>(3));
        QCOMPARE(back.expiryDate, p.expiryDate);
        QCOMPARE(back.description, p.description);
        QVERIFY(!back.categoryName && !back.url);
    }

    void serviceValuesBecomeTheRecordsTypes()
    {
        // JSON numbers become text: 42 gives "42", 5 gives "5", 2.5 gives "2.5". null leaves the
        // field unset, and the text "12" reads as the whole number 12 for views.
        const QVariantMap json = fromJson(R"({
            "productID": 42, "sellingPrice": 5, "costPrice": 2.5, "tax": -0.75,
            "itemsLeft": "7", "alertQuantity": null, "views": "12", "url": true,
            "categoryName": "Grains"})");
        const ProductSchema p = ProductSchema::fromMap(json);
        QCOMPARE(p.productID, std::optional<QString>("42"));
        QCOMPARE(p.sellingPrice, std::optional<QString>("5"));
        QCOMPARE(p.costPrice, std::optional<QString>("2.5"));
        QCOMPARE(p.tax, std::optional<QString>("-0.75"));
        QCOMPARE(p.itemsLeft, std::optional<QString>("7"));
        QVERIFY(!p.alertQuantity);
        QCOMPARE(p.views, std::optional<qint64>(12));
        QCOMPARE(p.url, std::optional<bool>(true));
        QCOMPARE(p.categoryName, std::optional<QString>("Grains"));

        const EmployeeSchema e = EmployeeSchema::fromMap(
            fromJson(R"({"productPerm": "1", "storePerm": true, "backupPerm": 2.0,
                         "invoicePerm": "x", "supplierPerm": "1e30", "customerPerm": "nan",
                         "url": "false"})"));
        QCOMPARE(e.productPerm, std::optional<qint64>(1));
        QCOMPARE(e.storePerm, std::optional<qint64>(1));
        QCOMPARE(e.backupPerm, std::optional<qint64>(2));
        QVERIFY(!e.invoicePerm);
        QVERIFY(!e.supplierPerm);
        QVERIFY(!e.customerPerm);
        QCOMPARE(e.url, std::optional<bool>(false));

        const InvoiceSchema i =
            InvoiceSchema::fromMap(fromJson(R"({"amount": "nan", "totalPaid": "abc"})"));
        QVERIFY(!i.amount && !i.totalPaid);

        // The service key "count" fills updateCount, and the number 2.1 becomes the text "2.1" for
        // version.
        const StoreSchema s = StoreSchema::fromMap(fromJson(R"({"count": 10, "version": 2.1})"));
        QCOMPARE(s.updateCount, std::optional<qint64>(10));
        QCOMPARE(s.version, std::optional<QString>("2.1"));
    }

    // A product row is read in one walk over its keys: every field comes out
    // as its own key read by name does, whatever form the value takes, and
    // the count and the flag read as the service and the table give them.
    void productReadsEachKeyAsByName_data()
    {
        // Typed null variants, so both a null text and a null integer are tried.
        const QVariant nullText{QMetaType::fromType<QString>()};
        const QVariant nullWhole{QMetaType::fromType<qlonglong>()};
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QVariant>("views"); // none: absent
        QTest::addColumn<QVariant>("url");
        // An empty productName must stay "" rather than become unset, and an integer itemsLeft of
        // -3 reads as text. Keys with no field, such as imageFive and isSynced, are ignored.
        QTest::newRow("table row")
            << QVariantMap{{"productID", "p1"},          {"productName", ""},
                           {"costPrice", "12.50"},       {"itemsLeft", qlonglong(-3)},
                           {"alertQuantity", nullWhole}, {"description", nullText},
                           {"views", qlonglong(4)},      {"imageFive", "x"},
                           {"isSynced", "false"}}
            << QVariant(qint64(4)) << QVariant();
        // Keys match by exact case, so "ProductName", "URL" and "Views" are ignored, and views
        // comes from 12.0 and url from 1. Odd values such as 1e21, -0.0, a map and a list must
        // read exactly as readText reads them.
        QTest::newRow("service record")
            << fromJson(R"({"productID": 42, "costPrice": 2.50, "sellingPrice": 1e21,
                "tax": -0.0, "itemsLeft": "7", "alertQuantity": null, "storeID": true,
                "description": {"en": "x"}, "image": [1, 2], "categoryName": null,
                "category": "Grains", "views": 12.0, "url": 1, "ProductName": "case",
                "URL": false, "Views": 5, "unit": "", "extra": "x"})")
            << QVariant(qint64(12)) << QVariant(true);
        // Text is trimmed and read without regard to case: " TRUE " is true, and "5.0" counts 5.
        QTest::newRow("text forms") << QVariantMap{{"views", "5.0"}, {"url", " TRUE "}}
                                    << QVariant(qint64(5)) << QVariant(true);
        QTest::newRow("one as text")
            << QVariantMap{{"views", " 8 "}, {"url", "1"}} << QVariant(qint64(8)) << QVariant(true);
        // A word other than true or false, such as "yes", reads as false rather than unset.
        QTest::newRow("zero and no word") << QVariantMap{{"views", qlonglong(0)}, {"url", "yes"}}
                                          << QVariant(qint64(0)) << QVariant(false);
        // A bool as a count gives 1, and the number 0 as a flag gives false.
        QTest::newRow("flag as number")
            << QVariantMap{{"views", true}, {"url", 0}} << QVariant(qint64(1)) << QVariant(false);
        QTest::newRow("unreadable count")
            << QVariantMap{{"views", "abc"}, {"url", "0"}} << QVariant() << QVariant(false);
        QTest::newRow("empty flag")
            << QVariantMap{{"views", "-2"}, {"url", ""}} << QVariant(qint64(-2)) << QVariant(false);
        // 1e30 is outside qint64's range, so the count is unset instead of clamped.
        QTest::newRow("count out of range")
            << QVariantMap{{"views", 1e30}, {"url", "false"}} << QVariant() << QVariant(false);
        QTest::newRow("nulls") << QVariantMap{{"views", nullWhole},
                                              {"url", QVariant::fromValue(nullptr)}}
                               << QVariant() << QVariant();
        QTest::newRow("empty") << QVariantMap() << QVariant() << QVariant();
    }
    void productReadsEachKeyAsByName()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QVariant, views);
        QFETCH(QVariant, url);
        using namespace record_map;
        const ProductSchema p = ProductSchema::fromMap(row);
        // Each text field, reached through its member pointer, must equal readText for its key,
        // and a failure reports the key.
        for (const auto &[key, field] : kProductTexts)
            QVERIFY2(p.*field == readText(row, key), qPrintable(key));
        QCOMPARE(p.views, readInt(row, "views"));
        QCOMPARE(p.url, readBool(row, "url"));
        // The same values compared with the expected columns, with an unset field written as an
        // empty QVariant.
        QCOMPARE(p.views ? QVariant(*p.views) : QVariant(), views);
        QCOMPARE(p.url ? QVariant(*p.url) : QVariant(), url);
        // The image file fields are never filled from a row, whatever keys it holds.
        QVERIFY(!p.imageFile && !p.imageFileTwo && !p.imageFileThree && !p.imageFileFour);
    }
};

VANTRO_TEST_MAIN(TestRecords)
#include "test_records.moc"
