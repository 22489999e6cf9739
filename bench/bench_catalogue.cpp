#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "helper/db_helper.h"
#include "models/product_model.h"

#include <QDate>

#include <benchmark/benchmark.h>

// Catalogue reads through ProductModel with the service unreachable, against
// the same SQL through the sqlite3 C API.
void registerCatalogueBenchmarks()
{
    using namespace bench;
    static RawDatabase *raw = nullptr;
    if (!raw) {
        run(DBHelper::rawQuery(
            QStringLiteral("SELECT 1"))); // indexes exist before the baseline reads
        raw = new RawDatabase(DBHelper::databasePath());
    }
    const QString category = categoryID(size().categories / 2);
    const QString expiryDay = QDate::currentDate().addDays(10).toString(Qt::ISODate);
    const Target read{1.5, 20.0};
    // The service is unreachable for these reads: no address.
    const auto offline = [] { qunsetenv("VANTRO_SERVICE_URL"); };

    setTarget(QStringLiteral("catalogue/page_of_100"), read);
    addPair(
        QStringLiteral("catalogue/page_of_100"),
        [category] {
            auto rows = run(ProductModel::selectByCategoryDB(kStoreID, category));
            benchmark::DoNotOptimize(rows);
        },
        [category] {
            auto rows =
                raw->query("SELECT products.*, categories.category FROM products "
                           "INNER JOIN categories ON products.categoryID = categories.categoryID "
                           "WHERE products.storeID = ? AND products.categoryID = ? LIMIT ?, ?",
                           {kStoreID, category, 0, 100});
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);

    // Name search against the plain LIKE scan of every name. A selective text
    // comes from the trigram index: a tenth of the raw scan at most, under 1 ms.
    const auto nameScan = [](const QString &text) {
        return raw->query("SELECT * FROM products WHERE rowid IN (SELECT rowid FROM products "
                          "WHERE storeID = ? AND productName LIKE ? ESCAPE '\\')",
                          {kStoreID, QStringLiteral("%%1%").arg(text)});
    };
    const auto search = [](const QString &text) {
        auto rows = run(ProductModel::searchProductByName(kStoreID, text));
        benchmark::DoNotOptimize(rows);
    };
    setTarget(QStringLiteral("catalogue/name_search"), {0.1, 1.0});
    addPair(
        QStringLiteral("catalogue/name_search"), [search] { search(QStringLiteral("ice 123")); },
        [nameScan] {
            auto rows = nameScan(QStringLiteral("ice 123"));
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);
    // A text held by a tenth of the store (10,000 names, whose common
    // trigrams make long index lists): the index must not be slower than the
    // scan. Both sides read their rows through DBHelper, so that the pair
    // compares the two ways of finding them.
    setTarget(QStringLiteral("catalogue/name_search_10000"), {1.0, 0.0, 20});
    addPair(
        QStringLiteral("catalogue/name_search_10000"), [search] { search(QStringLiteral("Milk")); },
        [] {
            auto rows = run(DBHelper::rawQuery(
                QStringLiteral("SELECT * FROM products WHERE rowid IN (SELECT rowid FROM products "
                               "WHERE storeID = ? AND productName LIKE ? ESCAPE '\\')"),
                {kStoreID, QStringLiteral("%Milk%")}));
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);

    setTarget(QStringLiteral("catalogue/count"), read);
    addPair(
        QStringLiteral("catalogue/count"),
        [] {
            auto count = run(ProductModel::getProductCount(kStoreID));
            benchmark::DoNotOptimize(count);
        },
        [] {
            auto rows =
                raw->query("SELECT COUNT(*) AS count FROM products WHERE storeID = ?", {kStoreID});
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);

    setTarget(QStringLiteral("catalogue/expiry_list"), read);
    addPair(
        QStringLiteral("catalogue/expiry_list"),
        [expiryDay] {
            auto rows = run(ProductModel::selectExpiryProducts(kStoreID, expiryDay));
            benchmark::DoNotOptimize(rows);
        },
        [expiryDay] {
            auto rows = raw->query(
                "SELECT products.*, categories.category FROM products "
                "INNER JOIN categories ON products.categoryID = categories.categoryID "
                "WHERE products.storeID = ? AND ((products.expiryDate > '' AND products.expiryDate "
                "< ?) OR "
                "COALESCE(products.itemsLeft, 0) - COALESCE(products.alertQuantity, 0) <= 0)",
                {kStoreID, expiryDay});
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);
}
