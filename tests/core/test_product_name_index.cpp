#include "await.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/db_indexes.h"
#include "helper/errors.h"
#include "models/product_model.h"
#include "schema/product_schema.h"

#include <QScopeGuard>

using vantro_test::await;

// The local name search through the trigram index gives exactly the rows of
// the plain LIKE rule, and the index stays true to the products table.
namespace {

const QString kStore = QStringLiteral("s1");
const QString kTrigrams = QString::fromLatin1(db_schema::kProductNameTrigrams);

// Names inserted out of alphabetical order, so that a result in name order
// (the name index's order) differs from table order.
const QList<QPair<QString, QString>> kNames{
    {"p01", "Rice 12"},     {"p02", "Juice 123"},   {"p03", "Basmati rice"},
    {"p04", "50% off tea"}, {"p05", "50 percent"},  {"p06", "a_b tea"},
    {"p07", "axb tea"},     {"p08", "back\\slash"}, {"p09", "say \"hi\" mug"},
    {"p10", "it's ok"},     {"p11", "Äpfel"},       {"p12", "äpfel"},
    {"p13", "Straße"},      {"p14", "🍎x apple"},    {"p15", "RICE 1"},
    {"p16", "%%% sale"},    {"p17", "abc"},
};

QVariantMap productRow(const QString &id, const QString &store, const QVariant &name)
{
    return {{"productID", id}, {"storeID", store}, {"productName", name}, {"itemsLeft", 5}};
}

void insertFixture()
{
    QList<QVariantMap> rows;
    for (const auto &[id, name] : kNames)
        rows.append(productRow(id, kStore, name));
    // Another store's products must never show, nor a product without a name.
    rows.append(productRow("o1", "s2", "Rice 12"));
    rows.append(productRow("o2", "s2", "abc"));
    rows.append(productRow("n1", kStore, QVariant()));
    await(DBHelper::batchInsert("products", rows));
}

// The rule the search keeps: every column, table order, the text anywhere in
// the name with "%", "_" and "\" literal.
QList<QVariantMap> likeRule(const QString &store, const QString &text)
{
    QString pattern = text;
    pattern.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    return await(DBHelper::rawQuery("SELECT * FROM products WHERE storeID = ? AND productName LIKE "
                                    "? ESCAPE '\\' ORDER BY rowid",
                                    {store, "%" + pattern + "%"}));
}

QStringList idsOf(const QList<QVariantMap> &rows)
{
    QStringList ids;
    for (const QVariantMap &row : rows)
        ids.append(row.value("productID").toString());
    return ids;
}

// Removes the index the way a file of an earlier build is: no table, no triggers.
void makeEarlierBuildFile()
{
    await(DBHelper::rawQuery("DROP TRIGGER products_name_insert"));
    await(DBHelper::rawQuery("DROP TRIGGER products_name_update"));
    await(DBHelper::rawQuery("DROP TRIGGER products_name_delete"));
    await(DBHelper::rawQuery("DROP TABLE " + kTrigrams));
}

// Empty when the index holds every product's name under its rowid and
// nothing else, and FTS5 finds its index structures true to that content.
QString indexFault()
{
    const auto mismatch = await(DBHelper::rawQuery(
        QStringLiteral(
            "SELECT p.rowid FROM products p LEFT JOIN %1 t ON t.rowid = p.rowid "
            "WHERE t.rowid IS NULL OR t.productName IS NOT p.productName "
            "UNION ALL SELECT t.rowid FROM %1 t LEFT JOIN products p ON p.rowid = t.rowid "
            "WHERE p.rowid IS NULL")
            .arg(kTrigrams)));
    if (!mismatch.isEmpty())
        return QStringLiteral("%1 rows differ, the first at rowid %2")
            .arg(mismatch.size())
            .arg(mismatch.first().value("rowid").toLongLong());
    try {
        await(DBHelper::rawQuery(
            QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(kTrigrams)));
    } catch (const DbError &e) {
        return QString::fromUtf8(e.what());
    }
    // Each name is found through the index itself.
    for (const auto &row :
         await(DBHelper::rawQuery("SELECT productID, storeID, productName "
                                  "FROM products WHERE length(productName) >= 3"))) {
        const QString name = row.value("productName").toString();
        const auto found =
            await(ProductModel::searchProductByName(row.value("storeID").toString(), name));
        if (!idsOf(found).contains(row.value("productID").toString()))
            return QStringLiteral("\"%1\" is not found by its own name").arg(name);
    }
    return {};
}

ProductSchema named(const QString &id, const QString &name)
{
    ProductSchema p;
    p.productID = id;
    p.storeID = kStore;
    p.productName = name;
    p.categoryID = "c1";
    p.itemsLeft = "4";
    return p;
}

} // namespace

class TestProductNameIndex : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        vantro_test::resetData();
        qunsetenv("VANTRO_SERVICE_URL"); // the local table answers
    }

    void searchGivesTheLikeRulesRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QList<std::tuple<const char *, QString, QStringList>> texts{
            {"selective", "ice 12", {"p01", "p02"}},
            {"common, any case", "rice", {"p01", "p03", "p15"}},
            {"upper case", "RICE", {"p01", "p03", "p15"}},
            {"one character", "x", {"p07", "p14"}},
            {"two characters", "ri", {"p01", "p03", "p15"}},
            {"percent literal", "50%", {"p04"}},
            {"underscore literal", "a_b", {"p06"}},
            {"backslash", "\\", {"p08"}},
            {"backslash among three", "k\\s", {"p08"}},
            {"double quote", "\"hi\"", {"p09"}},
            {"lone double quote", "\"", {"p09"}},
            {"single quote", "t's", {"p10"}},
            {"wildcards only", "%%%", {"p16"}},
            // LIKE folds ASCII letters only: the index's wider folding must not leak.
            {"non-ASCII, exact case", "Äpf", {"p11"}},
            {"non-ASCII, other case", "äpf", {"p12"}},
            {"sharp s", "aße", {"p13"}},
            // Two characters, three UTF-16 units: shorter than a trigram.
            {"emoji and a letter", "🍎x", {"p14"}},
            {"emoji in three", "🍎x ", {"p14"}},
            {"whole name", "abc", {"p17"}},
            {"no such name", "zzz", {}},
            {"empty text", "", {}},
            {"NUL inside", QString("ric") + QChar(u'\0') + "e", {}},
            {"longer than any name", QString(60000, QChar('a')), {}},
        };
        for (const char *file : {"fresh", "earlier build"}) {
            for (const auto &[name, text, expected] : texts) {
                QStringList ids = expected;
                // The empty text finds every named product, as LIKE '%%' does.
                if (text.isEmpty()) {
                    for (const auto &[id, productName] : kNames)
                        ids.append(id);
                }
                QTest::addRow("%s, %s", file, name) << QString(file) << text << ids;
            }
        }
    }
    void searchGivesTheLikeRulesRows()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        if (file == "fresh") {
            insertFixture();
        } else {
            makeEarlierBuildFile();
            insertFixture();
            DBHelper::closeForTesting(); // the next read opens the file as this build
        }
        const QList<QVariantMap> found = await(ProductModel::searchProductByName(kStore, text));
        QCOMPARE(idsOf(found), expected);
        if (!text.contains(QChar(u'\0')) && text.size() < 50000)
            QCOMPARE(found, likeRule(kStore, text));
        QCOMPARE(indexFault(), QString());
    }

    void longTextsAreAnsweredByTheIndex()
    {
        insertFixture();
        QString plan;
        const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(kTrigrams);
        for (const auto &row : await(DBHelper::rawQuery("EXPLAIN QUERY PLAN " + sql,
                                                        {*db_schema::trigramQuery("ice")})))
            plan += row.value("detail").toString();
        QVERIFY2(plan.contains("VIRTUAL TABLE"), qPrintable(plan));
        // The index is filled: its own search finds the rows without LIKE.
        QCOMPARE(await(DBHelper::rawQuery(sql, {*db_schema::trigramQuery("ice 12")})).size(), 3);
        QVERIFY(!db_schema::trigramQuery("ri").has_value());
    }

    void writesKeepTheIndexTrue()
    {
        insertFixture();
        QCOMPARE(indexFault(), QString());

        QVERIFY(await(ProductModel::insertDB(named("w1", "Green tea"))).value("status").toBool());
        QCOMPARE(indexFault(), QString());
        QCOMPARE(idsOf(await(ProductModel::searchProductByName(kStore, "een t"))),
                 QStringList{"w1"});

        QVERIFY(await(ProductModel::updateDB(named("w1", "Black coffee"), ""))
                    .value("status")
                    .toBool());
        QCOMPARE(indexFault(), QString());
        QCOMPARE(idsOf(await(ProductModel::searchProductByName(kStore, "een t"))), QStringList());
        QCOMPARE(idsOf(await(ProductModel::searchProductByName(kStore, "coffee"))),
                 QStringList{"w1"});

        // A stock write leaves the name, and the index, as they were.
        await(DBHelper::update("products", {{"itemsLeft", 3}}, "productID = ?", {"w1"}));
        QCOMPARE(indexFault(), QString());

        QVERIFY(await(ProductModel::deleteDB(kStore, "w1")));
        QCOMPARE(indexFault(), QString());
        QCOMPARE(idsOf(await(ProductModel::searchProductByName(kStore, "coffee"))), QStringList());

        // A restore replaces the store's rows on a connection of its own.
        DbStoreRows restore;
        restore.tables = {"products"};
        restore.storeID = kStore;
        restore.write = [](DbRowWriter &writer) {
            for (const ProductSchema &p : {named("r1", "Rice 12"), named("r2", "Lemon tea")})
                writer.insert("products", p.toMap());
            return true;
        };
        QVERIFY(await(DBHelper::replaceStoreRows(restore)));
        QCOMPARE(indexFault(), QString());
        QCOMPARE(idsOf(await(ProductModel::searchProductByName(kStore, "ice 12"))),
                 QStringList{"r1"});

        // A transaction that fails after renaming, inserting and deleting
        // leaves the index as it left the products.
        DbBatch failing;
        failing.update("products", {{"productName", "Renamed"}}, "productID = ?", {"r1"});
        failing.insert("products", productRow("r3", kStore, "Rolled back"));
        failing.delete_("products", "productID = ?", {"r2"});
        failing.insert("products", {{"noSuchColumn", 1}});
        QVERIFY_THROWS_EXCEPTION(DbError, await(DBHelper::transaction(failing)));
        QCOMPARE(indexFault(), QString());
        QCOMPARE(idsOf(await(ProductModel::searchProductByName(kStore, "Rolled"))), QStringList());
        QCOMPARE(idsOf(await(ProductModel::searchProductByName(kStore, "Lemon"))),
                 QStringList{"r2"});
        QCOMPARE(idsOf(await(ProductModel::searchProductByName(kStore, "ice 12"))),
                 QStringList{"r1"});

        // Clearing every product (as a sign-out does) empties the index too.
        await(DBHelper::delete_("products"));
        QCOMPARE(await(DBHelper::rawQuery("SELECT rowid FROM " + kTrigrams)).size(), 0);
    }

    // A restore leaves the index in one piece without the replaced rows'
    // entries: a selective search once read them all after every restore and
    // took five times as long.
    void restoreLeavesTheIndexCompact()
    {
        QList<QVariantMap> rows;
        for (int i = 0; i < 400; ++i)
            rows.append(productRow(QStringLiteral("p%1").arg(i), kStore,
                                   QStringLiteral("Juice %1 bottle").arg(i)));
        for (const QVariantMap &row : std::as_const(rows))
            await(DBHelper::insert("products", row));
        const auto pieces = [] {
            return await(DBHelper::rawQuery("SELECT COUNT(*) AS n, SUM(length(block)) AS bytes "
                                            "FROM " +
                                            kTrigrams + "_data"))
                .first();
        };
        DbStoreRows restore;
        restore.tables = {"products"};
        restore.storeID = kStore;
        restore.write = [rows](DbRowWriter &writer) {
            for (const QVariantMap &row : rows)
                writer.insert("products", row);
            return true;
        };
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(await(DBHelper::replaceStoreRows(restore)));
        const QVariantMap restored = pieces();
        await(DBHelper::rawQuery(
            QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')").arg(kTrigrams)));
        QCOMPARE(restored, pieces());
        QCOMPARE(indexFault(), QString());
        QCOMPARE(await(ProductModel::searchProductByName(kStore, "ice 123 b")).size(), 1);
    }

    // The tidy-up after a restore only speeds searches: when it fails, the
    // restored rows are stored and found all the same.
    void restoreKeepsItsRowsWhenTheTidyUpFails()
    {
        await(DBHelper::insert("products", productRow("old", kStore, "Old stock")));
        DbStoreRows restore;
        restore.tables = {"products"};
        restore.storeID = kStore;
        restore.write = [](DbRowWriter &writer) {
            writer.insert("products", productRow("p1", kStore, "Mango nectar"));
            writer.insert("products", productRow("p2", kStore, "Papaya juice"));
            return true;
        };
        DBHelper::setRestoreTidyUpForTesting([] { throw DbError("database or disk is full"); });
        const auto unhook = qScopeGuard([] { DBHelper::setRestoreTidyUpForTesting({}); });
        QVERIFY(await(DBHelper::replaceStoreRows(restore)));
        QCOMPARE(
            await(DBHelper::rawQuery("SELECT productID FROM products ORDER BY productID")).size(),
            2);
        QCOMPARE(await(ProductModel::searchProductByName(kStore, "nectar")).size(), 1);
        QCOMPARE(await(ProductModel::searchProductByName(kStore, "Old stock")).size(), 0);
        QCOMPARE(indexFault(), QString());
    }

    void earlierBuildFileIsFilledOnceOnFirstOpen()
    {
        makeEarlierBuildFile();
        insertFixture();
        DBHelper::closeForTesting();
        QCOMPARE(indexFault(), QString());
        // A later open adds nothing: the same rows, once each.
        DBHelper::closeForTesting();
        QCOMPARE(indexFault(), QString());
        QCOMPARE(await(DBHelper::rawQuery("SELECT rowid FROM " + kTrigrams)).size(),
                 await(DBHelper::rawQuery("SELECT rowid FROM products")).size());
    }
};

VANTRO_TEST_MAIN(TestProductNameIndex)
#include "test_product_name_index.moc"
