#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "helper/db_helper.h"
#include "models/product_model.h"

#include <QDate>

#include <tuple>

#include <benchmark/benchmark.h>

// Catalogue reads through ProductModel with the service unreachable, against
// the same SQL through the sqlite3 C API.
void registerCatalogueBenchmarks()
{
    using namespace bench;
    static RawDatabase *raw = nullptr;
    if (!raw) {
        run(DBHelper::rawQuery(QStringLiteral("SELECT 1"))); // indexes exist before the baseline reads
        raw = new RawDatabase(DBHelper::databasePath());
    }
    const QString category = categoryID(size().categories / 2);
    const QString expiryDay = QDate::currentDate().addDays(10).toString(Qt::ISODate);
    const Target read{1.5, 20.0};
    // The service is unreachable for these reads: no address.
    const auto offline = [] { qunsetenv("VANTRO_SERVICE_URL"); };

    setTarget(QStringLiteral("catalogue/page_of_100"), read);
    addPair(QStringLiteral("catalogue/page_of_100"),
        [category] {
            auto rows = run(ProductModel::selectByCategoryDB(kStoreID, category));
            benchmark::DoNotOptimize(rows);
        },
        [category] {
            auto rows = raw->query("SELECT products.*, categories.category FROM products "
                                   "INNER JOIN categories ON products.categoryID = categories.categoryID "
                                   "WHERE products.storeID = ? AND products.categoryID = ? LIMIT ?, ?",
                                   {kStoreID, category, 0, 100});
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);

    // Name search against the plain LIKE scan of every name: a selective text
    // must come from the trigram index (a tenth of the scan at most, under
    // 1 ms); a text held by a tenth of the store (10,000 names) no slower.
    const auto nameScan = [](const QString &text) {
        return raw->query("SELECT * FROM products WHERE rowid IN (SELECT rowid FROM products "
                          "WHERE storeID = ? AND productName LIKE ? ESCAPE '\\')",
                          {kStoreID, QStringLiteral("%%1%").arg(text)});
    };
    const QList<std::tuple<QString, QString, Target>> searches{
        {QStringLiteral("catalogue/name_search"), QStringLiteral("ice 123"), {0.1, 1.0}},
        {QStringLiteral("catalogue/name_search_10000"), QStringLiteral("Milk"), {1.0, 0.0}},
    };
    for (const auto &[group, text, target] : searches) {
        setTarget(group, target);
        addPair(group,
            [text] {
                auto rows = run(ProductModel::searchProductByName(kStoreID, text));
                benchmark::DoNotOptimize(rows);
            },
            [text, nameScan] {
                auto rows = nameScan(text);
                benchmark::DoNotOptimize(rows);
            },
            offline, offline);
    }

    setTarget(QStringLiteral("catalogue/count"), read);
    addPair(QStringLiteral("catalogue/count"),
        [] {
            auto count = run(ProductModel::getProductCount(kStoreID));
            benchmark::DoNotOptimize(count);
        },
        [] {
            auto rows = raw->query("SELECT COUNT(*) AS count FROM products WHERE storeID = ?", {kStoreID});
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);

    setTarget(QStringLiteral("catalogue/expiry_list"), read);
    addPair(QStringLiteral("catalogue/expiry_list"),
        [expiryDay] {
            auto rows = run(ProductModel::selectExpiryProducts(kStoreID, expiryDay));
            benchmark::DoNotOptimize(rows);
        },
        [expiryDay] {
            auto rows = raw->query(
                "SELECT products.*, categories.category FROM products "
                "INNER JOIN categories ON products.categoryID = categories.categoryID "
                "WHERE products.storeID = ? AND ((products.expiryDate > '' AND products.expiryDate < ?) OR "
                "COALESCE(products.itemsLeft, 0) - COALESCE(products.alertQuantity, 0) <= 0)",
                {kStoreID, expiryDay});
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);
}
