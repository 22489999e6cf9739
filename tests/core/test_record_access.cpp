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

// A row with a value of its own in every declared column.
QVariantMap fullRow(const db_schema::Table &table, int n)
{
    QVariantMap row;
    for (const db_schema::Column &column : table.columns) {
        if (column.type == QLatin1String("INTEGER"))
            row.insert(column.name, qlonglong(n * 100 + row.size() + 1));
        else
            row.insert(column.name, QStringLiteral("%1-%2").arg(column.name).arg(n));
    }
    return row;
}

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

    void replaceTableKeepsEveryDeclaredColumn_data()
    {
        QTest::addColumn<QString>("table");
        for (const db_schema::Table &table : db_schema::tables())
            QTest::newRow(qPrintable(table.name)) << table.name;
    }
    void replaceTableKeepsEveryDeclaredColumn()
    {
        QFETCH(QString, table);
        const db_schema::Table &declared = *db_schema::table(table);
        await(record_access::replaceTable(table, {fullRow(declared, 9)}));
        const QList<QVariantMap> rows{fullRow(declared, 1), fullRow(declared, 2)};
        const QVariantList rowids = await(record_access::replaceTable(table, rows));
        QCOMPARE(rowids.size(), 2);
        const QList<QVariantMap> stored = allRows(table);
        QCOMPARE(stored.size(), 2); // the earlier row is gone
        for (int i = 0; i < 2; ++i) {
            for (const QString &column : declared.columnNames())
                QCOMPARE(stored[i].value(column).toString(), rows[i].value(column).toString());
        }
    }

    void replaceTableFillsAbsentColumnsAndRefusesUnknownOnes()
    {
        const QVariantMap first{{"unitID", "u1"}, {"unit", "kg"}};
        await(record_access::replaceTable("units", QList<QVariantMap>{first}));
        const QVariantMap stored = allRows("units").first();
        QCOMPARE(stored.value("unit").toString(), QString("kg"));
        QVERIFY(stored.value("description").isNull());
        QVERIFY(stored.contains("status"));

        // A key that is not a column fails the whole restore: the table stays.
        const QVariantMap good{{"unitID", "u2"}};
        const QVariantMap bad{{"unitID", "u3"}, {"colour", "red"}};
        const QList<QVariantMap> rows{good, bad};
        VERIFY_THROWS(await(record_access::replaceTable("units", rows)), DbError);
        VERIFY_THROWS(await(record_access::replaceTable("no_such_table", QList<QVariantMap>())),
                      DbError);
        const QList<QVariantMap> after = allRows("units");
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().value("unitID").toString(), QString("u1"));
    }

    void restoredProductKeepsEveryField()
    {
        // Every column a product record carries reaches the table.
        QVariantMap row = fullRow(*db_schema::table("products"), 1);
        row.remove("isSynced"); // local bookkeeping, not part of the record
        const ProductSchema product = ProductSchema::fromMap(row);
        await(ProductModel::restoreDB({product}));
        const QVariantMap stored = allRows("products").first();
        const QVariantMap carried = product.toMap();
        QVERIFY(carried.size() > 20);
        for (auto it = carried.cbegin(); it != carried.cend(); ++it) {
            const QString expected = it.key() == "oldItemsLeft" ? row.value("itemsLeft").toString()
                                                                : it.value().toString();
            QVERIFY2(stored.value(it.key()).toString() == expected, qPrintable(it.key()));
        }
    }

    void searchTextsNoNameHoldsFindNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lone NUL") << QString(QChar(u'\0'));
        QTest::newRow("NUL inside") << QString("Co") + QChar(u'\0') + "la";
        QTest::newRow("1 MB") << QString(1 << 20, QChar('a'));
        QTest::newRow("1 MB of wildcards") << QString(1 << 20, QChar('%'));
    }
    void searchTextsNoNameHoldsFindNothing()
    {
        QFETCH(QString, text);
        ProductSchema p;
        p.productID = "p1";
        p.storeID = "s1";
        p.productName = "Cola";
        await(ProductModel::restoreDB({p}));
        // Offline (no service set): the local table answers, without an SQL error.
        QCOMPARE(await(ProductModel::searchProductByName("s1", text)), QList<QVariantMap>());
        QCOMPARE(await(ProductModel::searchProductByName("s1", "ol")).size(), 1);
    }
};

VANTRO_TEST_MAIN(TestRecordAccess)
#include "test_record_access.moc"
