#include "await.h"
#include "earlier_file.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/db_schema.h"
#include "helper/errors.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>
#include <atomic>

using vantro_test::await;

class TestDbHelper : public QObject
{
    Q_OBJECT

    static QVariantMap product(const QString &id, int stock)
    {
        return {
            {"productID", id}, {"storeID", "s1"}, {"productName", "P " + id}, {"itemsLeft", stock}};
    }
    static int count(const QString &table)
    {
        return await(DBHelper::rawQuery("SELECT COUNT(*) AS n FROM " + table))
            .first()
            .value("n")
            .toInt();
    }

private slots:
    void init() { vantro_test::resetData(); }

    void freshFileHasDeclaredTablesAndVersion()
    {
        QVERIFY(!QFile::exists(DBHelper::databasePath()));
        await(DBHelper::rawQuery("SELECT 1"));
        QVERIFY(QFile::exists(DBHelper::databasePath()));
        QCOMPARE(QFileInfo(DBHelper::databasePath()).fileName(), QString("kelvatrond_db7"));

        const auto tables = await(DBHelper::rawQuery(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' "
            "AND name NOT GLOB 'product_name_trigrams*' ORDER BY rowid")); // the name index is no
                                                                           // record table
        QStringList names;
        for (const auto &row : tables)
            names << row.value("name").toString();
        QCOMPARE(names, QStringList({"stores", "suppliers", "customers", "categories", "invoices",
                                     "invoice_products", "units", "products", "purchases",
                                     "purchase_products", "employees", "backup_history",
                                     "sync_history", "login", "deleted_records", "listed_payments",
                                     "restored_employees"}));
        // Columns and types as SQLite itself reports them.
        for (const auto &table : db_schema::tables()) {
            const auto info = await(DBHelper::rawQuery("PRAGMA table_info(" + table.name + ")"));
            QCOMPARE(info.size(), table.columns.size());
            for (int i = 0; i < info.size(); ++i) {
                QCOMPARE(info[i].value("name").toString(), table.columns[i].name);
                QCOMPARE(info[i].value("type").toString(), table.columns[i].type);
                QCOMPARE(info[i].value("pk").toInt() > 0, table.columns[i].primaryKey);
            }
        }
        QCOMPARE(db_schema::table("stores")->columns.size(), 26);
        QCOMPARE(db_schema::table("products")->columns.size(), 26);
        QCOMPARE(db_schema::table("employees")->columns.size(), 22);
        QCOMPARE(
            await(DBHelper::rawQuery("PRAGMA user_version")).first().value("user_version").toInt(),
            db_schema::kVersion);
        // FULL (2): a finished write survives a power cut.
        QCOMPARE(
            await(DBHelper::rawQuery("PRAGMA synchronous")).first().value("synchronous").toInt(),
            2);
    }

    void secondOpenKeepsDataAndRunsNoCreation()
    {
        await(DBHelper::insert("units", {{"unitID", "u1"}, {"unit", "kg"}}));
        // A table the creation would not make again proves nothing was recreated.
        await(DBHelper::rawQuery("DROP TABLE backup_history"));
        DBHelper::closeForTesting();
        QCOMPARE(count("units"), 1);
        QVERIFY(await(DBHelper::rawQuery(
                          "SELECT name FROM sqlite_master WHERE name = 'backup_history'"))
                    .isEmpty());
    }

    // An open finds the indexes, the name index and its triggers in place and
    // leaves them be; one of them missing (a file from an older build, or a
    // dropped index) is made again, and a missing name index is filled.
    void missingIndexesAreMadeAgainOnOpen()
    {
        await(DBHelper::insert("products", {{"productID", "p1"}, {"productName", "Cola"}}));
        const QString objects = "SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                "OR name = 'product_name_trigrams' ORDER BY name";
        const auto names = [&] {
            QStringList list;
            for (const auto &row : await(DBHelper::rawQuery(objects)))
                list << row.value("name").toString();
            return list;
        };
        const QStringList made = names();
        QVERIFY(made.contains("products_store_name"));
        QVERIFY(made.contains("products_name_update"));

        DBHelper::closeForTesting();
        QCOMPARE(names(), made);

        await(DBHelper::rawQuery("DROP INDEX products_store_name"));
        await(DBHelper::rawQuery("DROP TABLE product_name_trigrams"));
        DBHelper::closeForTesting();
        QCOMPARE(names(), made);
        QCOMPARE(await(DBHelper::rawQuery("SELECT rowid FROM product_name_trigrams "
                                          "WHERE product_name_trigrams MATCH 'ola'"))
                     .size(),
                 1);
    }

    void olderVersionIsRaisedWithTablesUnchanged()
    {
        await(DBHelper::insert("units", {{"unitID", "u1"}}));
        await(DBHelper::rawQuery("PRAGMA user_version = 3"));
        DBHelper::closeForTesting();
        QCOMPARE(
            await(DBHelper::rawQuery("PRAGMA user_version")).first().value("user_version").toInt(),
            db_schema::kVersion);
        QCOMPARE(count("units"), 1);
    }

    // A file of version 4 with a long offline queue (1,500 purchases stored
    // with two lines each, each followed by its two products' changes, and
    // 200 sale deletions among them: 4,700 entries) upgrades in one pass over
    // the queue; searching the whole queue for each queued product took
    // 19 to 30 s here. Each product waits for its own purchase, then every
    // sale deletion in queue order.
    void aLongQueueUpgradesInOnePass()
    {
        vantro_test::writeEarlierFile(4, vantro_test::longQueue(1500, 200));
        QElapsedTimer opening;
        opening.start();
        QCOMPARE(count("sync_history"), 4700);
        // Generous for a busy machine: the pass takes a fraction of a second.
        QVERIFY2(opening.elapsed() < 8000, qPrintable(QString::number(opening.elapsed())));

        QStringList sales;
        for (int i = 1; i <= 200; ++i)
            sales << QString("I%1").arg(i);
        const auto waits = [](const QString &product) {
            return await(DBHelper::rawQuery("SELECT waitsFor FROM sync_history WHERE dataID = ?",
                                            {product}))
                .first()
                .value("waitsFor")
                .toString();
        };
        QCOMPARE(waits("P1"), (QStringList{"PU1"} + sales).join(", "));
        QCOMPARE(waits("P3000"), (QStringList{"PU1500"} + sales).join(", "));
        QCOMPARE(await(DBHelper::rawQuery("SELECT COUNT(*) AS n FROM sync_history WHERE "
                                          "tableName = 'products' AND waitsFor LIKE '%I200%'"))
                     .first()
                     .value("n")
                     .toInt(),
                 3000);
    }

    void rowsComeBackInDeclaredColumnOrder()
    {
        await(DBHelper::insert("products", product("p1", 5)));
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM products"));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0].contains("imageFive") && rows[0].value("imageFive").isNull());
        QCOMPARE(rows[0].value("itemsLeft").toInt(), 5);
        await(DBHelper::insert("units", {{"unitID", "u1"}}));
        QVERIFY(!await(DBHelper::rawQuery("SELECT * FROM units")).first().contains("updatedAt"));
        // Column affinity: a number in a TEXT column is stored as its text.
        await(DBHelper::insert("products",
                               {{"productID", "p2"}, {"sellingPrice", 2.5}, {"itemsLeft", "7"}}));
        const auto p2 = await(DBHelper::rawQuery(
            "SELECT sellingPrice, itemsLeft FROM products WHERE productID = ?", {"p2"}));
        QCOMPARE(p2[0].value("sellingPrice").typeId(), QMetaType::QString);
        QCOMPARE(p2[0].value("itemsLeft").toLongLong(), 7);
    }

    // Every field of every row as QtSql reads it: texts that repeat from row
    // to row, stop repeating, come back, long texts, other scripts, empty
    // texts, nulls, numbers, blobs.
    void rowsMatchWhatQtSqlReads()
    {
        const QString longText = QString("long ").repeated(20);
        for (int i = 0; i < 24; ++i) {
            QVariantMap row{{"productID", QString("p%1").arg(i, 2, 10, QChar('0'))},
                            {"storeID", "s1"},
                            {"productName", i % 2 ? QString("Çay %1 ☕").arg(i) : QString("Tea")},
                            {"categoryID", i < 12 ? QString("c%1").arg(i) : QString("same")},
                            {"description", i % 5 ? longText : longText + "!"},
                            {"unit", i % 3 ? QVariant(QString()) : QVariant("")},
                            {"itemsLeft", i * 1000000007LL},
                            {"sellingPrice", i % 4 ? QVariant(1.5 * i) : QVariant()},
                            {"image", QByteArray("\0\1\2", 3) + QByteArray::number(i)}};
            await(DBHelper::insert("products", row));
        }
        await(DBHelper::rawQuery("UPDATE products SET views = 2.5 WHERE productID = 'p03'"));
        const QString sql = "SELECT * FROM products ORDER BY productID";
        // Twice: the second read comes from the kept statement.
        for (int pass = 0; pass < 2; ++pass) {
            const auto rows = await(DBHelper::rawQuery(sql));
            QSqlQuery reference(DBHelper::database());
            QVERIFY(reference.exec(sql));
            int n = 0;
            while (reference.next()) {
                const QSqlRecord record = reference.record();
                const QVariantMap &row = rows.at(n++);
                QCOMPARE(row.size(), record.count());
                for (int c = 0; c < record.count(); ++c) {
                    const QVariant expected = record.value(c);
                    const QVariant actual = row.value(record.fieldName(c));
                    QVERIFY2(expected.isNull() ? actual.isNull() : actual == expected,
                             qPrintable(QString("row %1, %2").arg(n).arg(record.fieldName(c))));
                }
            }
            QCOMPARE(n, rows.size());
        }
        // A name given twice keeps its first column.
        const auto twice =
            await(DBHelper::rawQuery("SELECT productName AS a, storeID AS a FROM products"));
        QCOMPARE(twice.first().value("a").toString(), QString("Tea"));
    }

    // Texts come back as stored, whichever conversion they take: ASCII, and
    // other characters at the start, inside or at the end of the text.
    void textsComeBackAsStored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString("");
        QTest::newRow("one letter") << QString("a");
        QTest::newRow("eight ascii") << QString("12345678");
        QTest::newRow("long ascii") << QString("year-invoice-000364 July 5, 2023 3:04 PM");
        QTest::newRow("accent first") << QString("é-1234567890");
        QTest::newRow("accent at eight") << QString("1234567é");
        QTest::newRow("accent after eight") << QString("123456789ab ÿ12345");
        QTest::newRow("emoji in a long text") << QString("Tea leaves, loose ☕ 500 g");
        QTest::newRow("control byte") << QString("tab\there\x01");
    }
    void textsComeBackAsStored()
    {
        QFETCH(QString, text);
        await(DBHelper::insert("units", {{"unitID", "u1"}, {"unit", text}}));
        const auto rows = await(DBHelper::rawQuery("SELECT unit FROM units"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("unit").toString(), text);
    }

    // The work given to a read sees every row as it comes, in order, and
    // what it changes is in the rows the read gives.
    void finishRowSeesEachRowAsRead()
    {
        for (int i = 1; i <= 3; ++i)
            await(DBHelper::insert("units", {{"unitID", QString("u%1").arg(i)}, {"unit", "kg"}}));
        QStringList seen;
        const RowVisit finish = [&seen](QVariantMap &row) {
            seen << row.value("unitID").toString();
            row.insert("unit", row.value("unit").toString() + "!");
        };
        const auto rows = await(DBHelper::rawQuery(
            "SELECT unitID, unit FROM units WHERE unit = ? ORDER BY unitID", {"kg"}, finish));
        QCOMPARE(seen, QStringList({"u1", "u2", "u3"}));
        QCOMPARE(rows.size(), 3);
        for (const QVariantMap &row : rows)
            QCOMPARE(row.value("unit").toString(), QString("kg!"));

        // A visiting read hands over the same rows and keeps none.
        QList<QVariantMap> visited;
        const RowVisit visit = [&visited](QVariantMap &row) { visited << row; };
        const qint64 count = await(DBHelper::visitRows(
            "SELECT unitID, unit FROM units WHERE unit = ? ORDER BY unitID", {"kg"}, visit));
        QCOMPARE(count, 3);
        QCOMPARE(visited.size(), 3);
        QCOMPARE(visited.at(2).value("unitID").toString(), QString("u3"));
        QCOMPARE(visited.at(2).value("unit").toString(), QString("kg"));
        QCOMPARE(
            await(DBHelper::visitRows("SELECT unitID FROM units WHERE unit = ?", {"g"}, visit)), 0);
    }

    // A kept statement is compiled again by SQLite after a change of its
    // table; its rows then have the new columns.
    void keptReadsFollowAChangedTable()
    {
        await(DBHelper::insert("units", {{"unitID", "u1"}, {"unit", "kg"}}));
        const QString all = "SELECT * FROM units";
        QVERIFY(!await(DBHelper::rawQuery(all)).first().contains("note"));
        await(DBHelper::rawQuery("ALTER TABLE units ADD COLUMN note TEXT DEFAULT 'x'"));
        const auto rows = await(DBHelper::rawQuery(all));
        QCOMPARE(rows.first().value("note").toString(), QString("x"));
        QCOMPARE(rows.first().value("unit").toString(), QString("kg"));
        // The file put back by a restore is read, not the statements of the one before.
        DBHelper::closeForTesting();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(DBHelper::databasePath() + suffix);
        QVERIFY(await(DBHelper::rawQuery(all)).isEmpty());
    }

    // A written value is stored as QtSql stores it: null texts, byte arrays,
    // dates and times as NULL, empty ones as such, numbers of every width,
    // dates and times in their text forms.
    void writtenValuesMatchWhatQtSqlStores_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("no value") << QVariant();
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("text") << QVariant(QString("Çay ☕ 'x'"));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1a", 3));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("int") << QVariant(-7);
        QTest::newRow("uint") << QVariant(4000000000u);
        QTest::newRow("qint64") << QVariant(qint64(1) << 40);
        QTest::newRow("quint64") << QVariant(quint64(1) << 63);
        QTest::newRow("short") << QVariant::fromValue(short(-3));
        QTest::newRow("long") << QVariant::fromValue(long(12));
        QTest::newRow("double") << QVariant(2.5);
        QTest::newRow("float") << QVariant::fromValue(1.25f);
        QTest::newRow("null date") << QVariant(QDate());
        QTest::newRow("date") << QVariant(QDate(2024, 1, 2));
        QTest::newRow("invalid date-time") << QVariant(QDateTime());
        QTest::newRow("date-time")
            << QVariant(QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7, 12), Qt::UTC));
        QTest::newRow("invalid time") << QVariant(QTime(25, 0));
        QTest::newRow("time") << QVariant(QTime(9, 5, 7, 12));
        QTest::newRow("string list") << QVariant(QStringList{"a", "b"});
    }
    void writtenValuesMatchWhatQtSqlStores()
    {
        QFETCH(QVariant, value);
        await(DBHelper::rawQuery("CREATE TABLE written (way TEXT, v)"));
        DbBatch batch;
        batch.raw("INSERT INTO written (way, v) VALUES ('batch', ?)", {value});
        await(DBHelper::transaction(batch));
        await(DBHelper::insert("units", {{"unitID", "u1"}, {"unit", value}}));
        QSqlQuery reference(DBHelper::database());
        QVERIFY(reference.prepare("INSERT INTO written (way, v) VALUES ('qtsql', ?)"));
        reference.addBindValue(value);
        QVERIFY(reference.exec());
        QVERIFY(reference.prepare("INSERT INTO units (unitID, unit) VALUES ('u2', ?)"));
        reference.addBindValue(value);
        QVERIFY(reference.exec());

        const auto stored = [](const QString &sql) {
            return await(DBHelper::rawQuery(sql)).first().value("q").toString();
        };
        QCOMPARE(
            stored("SELECT typeof(v) || ' ' || quote(v) AS q FROM written WHERE way = 'batch'"),
            stored("SELECT typeof(v) || ' ' || quote(v) AS q FROM written WHERE way = 'qtsql'"));
        QCOMPARE(
            stored("SELECT typeof(unit) || ' ' || quote(unit) AS q FROM units WHERE unitID = 'u1'"),
            stored(
                "SELECT typeof(unit) || ' ' || quote(unit) AS q FROM units WHERE unitID = 'u2'"));
    }

    void writesReportWhatTheyChanged()
    {
        QCOMPARE(await(DBHelper::insert("sync_history", {{"tableName", "units"}, {"dataID", "a"}})),
                 1);
        QCOMPARE(await(DBHelper::insert("sync_history", {{"tableName", "units"}, {"dataID", "b"}})),
                 2);
        await(DBHelper::insert("products", product("p1", 1)));
        await(DBHelper::insert("products", product("p2", 2)));
        QCOMPARE(await(DBHelper::update("products", {{"itemsLeft", 9}}, "storeID = ?", {"s1"})), 2);
        QCOMPARE(await(DBHelper::update("products", {{"itemsLeft", 3}}, "productID = ?", {"nope"})),
                 0);
        QCOMPARE(await(DBHelper::delete_("products", "productID = ?", {"p1"})), 1);
        QCOMPARE(await(DBHelper::delete_("sync_history")), 2);
        QCOMPARE(count("sync_history"), 0);
    }

    void refusedWritesChangeNothing()
    {
        await(DBHelper::insert("products", product("p1", 5)));
        VERIFY_THROWS(await(DBHelper::insert("products", product("p1", 9))), DbError);
        VERIFY_THROWS(await(DBHelper::insert("products", {})), DbError);
        VERIFY_THROWS(await(DBHelper::update("products", {}, "productID = ?", {"p1"})), DbError);
        // A text of two statements is refused whole, never run in part.
        DbBatch twoInOne;
        twoInOne.raw("UPDATE products SET itemsLeft = 7; DELETE FROM products");
        VERIFY_THROWS(await(DBHelper::transaction(twoInOne)), DbError);
        QCOMPARE(count("products"), 1);
        QCOMPARE(await(DBHelper::rawQuery("SELECT itemsLeft FROM products"))
                     .first()
                     .value("itemsLeft")
                     .toInt(),
                 5);
    }

    void unknownNamesAreRefusedBeforeAnySql_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("unknown table") << "products; DROP TABLE stores"
                                       << "productID";
        QTest::newRow("unknown column") << "products"
                                        << "productID) VALUES ('x'); --";
        QTest::newRow("column of another table") << "products"
                                                 << "supplier";
    }
    void unknownNamesAreRefusedBeforeAnySql()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        const QVariantMap row{{column, "x"}};
        VERIFY_THROWS(await(DBHelper::insert(table, row)), DbError);
        VERIFY_THROWS(await(DBHelper::update(table, row, "1 = 1", {})), DbError);
        VERIFY_THROWS(await(DBHelper::batchInsert(table, {row})), DbError);
        VERIFY_THROWS(await(DBHelper::delete_(table == "products" ? "nope" : table)), DbError);
        QCOMPARE(count("stores"), 0);
        QCOMPARE(count("products"), 0);
    }

    void batchesAreAllOrNothing()
    {
        QCOMPARE(await(DBHelper::batchInsert("products", {})), QVariantList());
        QCOMPARE(await(DBHelper::batchInsert("products", {product("a", 1), product("b", 2)})),
                 QVariantList());
        QCOMPARE(count("products"), 2);
        // The third row repeats a key: none of the batch lands.
        VERIFY_THROWS(await(DBHelper::batchInsert(
                          "products", {product("c", 1), product("d", 1), product("a", 1)})),
                      DbError);
        QCOMPARE(count("products"), 2);

        DbBatch batch;
        batch.delete_("products")
            .insert("products", product("e", 1))
            .insert("products", product("e", 2));
        VERIFY_THROWS(await(DBHelper::transaction(batch)), DbError);
        QCOMPARE(count("products"), 2);
        DbBatch good;
        good.delete_("products").insert("products", product("e", 1));
        const QVariantList results = await(DBHelper::transaction(good));
        QCOMPARE(results, QVariantList({2, 1}));
        QCOMPARE(count("products"), 1);
    }

    void batchUpdateTakesConditionsOutOfTheCallersMaps()
    {
        await(DBHelper::batchInsert("products", {product("a", 1), product("b", 2)}));
        QList<QVariantMap> rows{
            {{"itemsLeft", 10},
             {"oldItemsLeft", 10},
             {"where", "productID = ? AND storeID = ?"},
             {"whereArgs", QVariantList{"a", "s1"}}},
            {{"itemsLeft", 20},
             {"where", "productID = ? AND storeID = ?"},
             {"whereArgs", QVariantList{"b", "s1"}}},
        };
        await(DBHelper::batchUpdate(rows));
        for (const auto &row : rows)
            QVERIFY(!row.contains("where") && !row.contains("whereArgs"));
        const auto stock = await(
            DBHelper::rawQuery("SELECT productID, itemsLeft FROM products ORDER BY productID"));
        QCOMPARE(stock[0].value("itemsLeft").toInt(), 10);
        QCOMPARE(stock[1].value("itemsLeft").toInt(), 20);

        // One map without a condition fails the whole batch.
        QList<QVariantMap> bad{
            {{"itemsLeft", 1}, {"where", "productID = ?"}, {"whereArgs", QVariantList{"a"}}},
            {{"itemsLeft", 2}},
        };
        VERIFY_THROWS(await(DBHelper::batchUpdate(bad)), DbError);
        QVERIFY(!bad[0].contains("where"));
        QCOMPARE(await(DBHelper::rawQuery("SELECT itemsLeft FROM products WHERE productID = 'a'"))
                     .first()
                     .value("itemsLeft")
                     .toInt(),
                 10);
    }

    void backToBackOperationsRunInOrder()
    {
        await(DBHelper::insert("sync_history", {{"dataID", "x"}, {"action", "insert"}}));
        // Started without waiting: the delete must run before the insert.
        auto first = DBHelper::delete_("sync_history", "dataID = ?", {"x"});
        auto second = DBHelper::insert("sync_history", {{"dataID", "x"}, {"action", "update"}});
        QCOMPARE(await(std::move(first)), 1);
        await(std::move(second));
        const auto rows = await(DBHelper::rawQuery("SELECT action FROM sync_history"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("action").toString(), QString("update"));
    }

    void valuesAreBoundNotSpliced()
    {
        const QString hostile = "x'); DROP TABLE products; --";
        await(DBHelper::insert("products", {{"productID", hostile}, {"productName", "50%_off"}}));
        const auto rows = await(
            DBHelper::rawQuery("SELECT productID FROM products WHERE productID = ?", {hostile}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(count("products"), 1);
    }
    // Whole tables: a streamed read gives each value as SQLite holds it, and a
    // replacement is all or nothing.
    void readEachGivesStoredValues()
    {
        await(DBHelper::rawQuery("INSERT INTO products (productID, storeID, productName, "
                                 "itemsLeft, costPrice, description) VALUES ('p1', 's1', "
                                 "'Tea é', 7, 2.5, NULL)"));
        QList<QList<DbValue>> rows;
        const std::function<void(const QList<DbValue> &)> visit = [&](const QList<DbValue> &row) {
            QList<DbValue> copy = row;
            for (DbValue &value : copy)
                value.bytes = QByteArray(value.bytes.constData(), value.bytes.size());
            rows.append(copy);
        };
        const qint64 count = await(DBHelper::readEach(
            "SELECT * FROM products WHERE storeID = ?", {"s1"},
            {"productName", "itemsLeft", "costPrice", "description", "notAColumn"}, visit));
        QCOMPARE(count, 1);
        QCOMPARE(rows.size(), 1);
        const QList<DbValue> &row = rows.first();
        QCOMPARE(row[0].kind, DbValue::Kind::Text);
        QCOMPARE(row[0].bytes, QByteArray("Tea \xC3\xA9"));
        QCOMPARE(row[1].kind, DbValue::Kind::Integer);
        QCOMPARE(row[1].integer, 7);
        QCOMPARE(row[2].kind, DbValue::Kind::Text); // a TEXT column keeps "2.5" as text
        QCOMPARE(row[2].bytes, QByteArray("2.5"));
        QCOMPARE(row[3].kind, DbValue::Kind::Null);
        QCOMPARE(row[4].kind, DbValue::Kind::Null);
    }

    // A store's restore writes on its own connection and thread: the
    // interface thread keeps running its events meanwhile; only that store's
    // rows are replaced, all or nothing.
    void replaceStoreRowsRunsBesideTheInterface()
    {
        for (const auto &[id, store] : {std::pair{"a1", "a"}, {"a2", "a"}, {"b1", "b"}})
            await(DBHelper::insert("units", {{"unitID", id}, {"storeID", store}}));
        const auto ids = [](const char *store) {
            QStringList list;
            for (const QVariantMap &row : await(DBHelper::rawQuery(
                     "SELECT unitID FROM units WHERE storeID = ? ORDER BY unitID", {store})))
                list.append(row.value("unitID").toString());
            return list;
        };

        std::atomic<bool> writing{false};
        std::atomic<bool> interfaceRan{false};
        QThread *writer = nullptr;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            if (writing)
                interfaceRan = true;
        });
        tick.start(5);
        DbStoreRows job{{"units"}, "a", [&](DbRowWriter &rows) {
                            writer = QThread::currentThread();
                            rows.insert("units", QVariantMap{{"unitID", "a3"}, {"storeID", "a"}});
                            rows.insert("units", {"unitID", "storeID"},
                                        {DbValue::text("a4"), DbValue::text("a")});
                            writing = true;
                            QDeadlineTimer limit(20000);
                            while (!interfaceRan && !limit.hasExpired())
                                QThread::msleep(2);
                            return true;
                        }};
        QVERIFY(await(DBHelper::replaceStoreRows(job)));
        QVERIFY(interfaceRan);
        QVERIFY(writer && writer != QThread::currentThread());
        QCOMPARE(ids("a"), QStringList({"a3", "a4"}));
        QCOMPARE(ids("b"), QStringList{"b1"});

        // A throw, a failing row or "nothing to store" leave every row as it was.
        job.write = [](DbRowWriter &rows) -> bool {
            rows.insert("units", QVariantMap{{"unitID", "a9"}, {"storeID", "a"}});
            throw FormatError("stop");
        };
        QVERIFY_THROWS_EXCEPTION(FormatError, await(DBHelper::replaceStoreRows(job)));
        job.write = [](DbRowWriter &rows) {
            rows.insert("units", QVariantMap{{"unitID", "a9"}, {"storeID", "a"}});
            rows.insert("units", QVariantMap{{"unitID", "a9"}, {"storeID", "a"}});
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(DbError, await(DBHelper::replaceStoreRows(job)));
        job.write = [](DbRowWriter &rows) {
            rows.insert("units", QVariantMap{{"noSuchColumn", "x"}});
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(DbError, await(DBHelper::replaceStoreRows(job)));
        job.write = [](DbRowWriter &) { return false; };
        QVERIFY(!await(DBHelper::replaceStoreRows(job)));
        QCOMPARE(ids("a"), QStringList({"a3", "a4"}));
        QCOMPARE(ids("b"), QStringList{"b1"});
    }
};

VANTRO_TEST_MAIN(TestDbHelper)
#include "test_db_helper.moc"
