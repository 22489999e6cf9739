/*
 * Tests two behaviours against a database that init resets before each test.
 * record_access::restoredRow fills a map out to a table's declared columns.
 * ProductModel::searchProductByName searches the local products table and must handle NUL
 * characters and very long input.
 */
#include "await.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/db_schema.h"
#include "helper/errors.h"
#include "models/product_model.h"
#include "models/record_access.h"
#include "schema/product_schema.h"

using vantro_test::await;

namespace {

// Returns every row in insertion order by rowid. The table name is spliced straight into the SQL
// text.
QList<QVariantMap> allRows(const QString &table)
{
    return await(DBHelper::rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)));
}

} // namespace

class TestRecordAccess : public QObject
{
    Q_OBJECT

private slots:
    void init() { vantro_test::resetData(); }

    // A restored row holds every declared column, an absent one as null; a
    // key that is not a column stays in, so that its insert is refused.
    void restoredRowFillsAbsentColumnsAndKeepsUnknownOnes()
    {
        const QVariantMap row = record_access::restoredRow(
            "units", {{"unitID", "u1"}, {"unit", "kg"}, {"colour", "red"}});
        for (const db_schema::Column &column : db_schema::table("units")->columns)
            QVERIFY2(column.autoIncrement || row.contains(column.name), qPrintable(column.name));
        QVERIFY(row.value("description").isNull());
        QCOMPARE(row.value("unit").toString(), QString("kg"));
        // The kept "colour" key makes the insert fail with DbError, and the next line shows that
        // no row was left behind.
        VERIFY_THROWS(await(DBHelper::insert("units", row)), DbError);
        QVERIFY(allRows("units").isEmpty());
        // An unknown table throws instead of yielding an empty row.
        VERIFY_THROWS(record_access::restoredRow("no_such_table", {}), DbError);
    }

    void searchTextsNoNameHoldsFindNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lone NUL") << QString(QChar(u'\0'));
        QTest::newRow("NUL inside") << QString("Co") + QChar(u'\0') + "la";
        // 1 << 20 is 1,048,576 characters. "Cola" holds no '%', so a run of '%' must find nothing
        // rather than match every name.
        QTest::newRow("1 MB") << QString(1 << 20, QChar('a'));
        QTest::newRow("1 MB of wildcards") << QString(1 << 20, QChar('%'));
    }
    void searchTextsNoNameHoldsFindNothing()
    {
        QFETCH(QString, text);
        await(DBHelper::insert("products",
                               {{"productID", "p1"}, {"storeID", "s1"}, {"productName", "Cola"}}));
        // Offline (no service set): the local table answers, without an SQL error.
        QCOMPARE(await(ProductModel::searchProductByName("s1", text)), QList<QVariantMap>());
        // "ol" lies inside "Cola", so after the odd inputs a plain substring still finds the one
        // product.
        QCOMPARE(await(ProductModel::searchProductByName("s1", "ol")).size(), 1);
    }
};

VANTRO_TEST_MAIN(TestRecordAccess)
#include "test_record_access.moc"
