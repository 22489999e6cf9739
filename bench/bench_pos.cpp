/*
 * Times one press of a product cell's plus button on the point-of-sale screen, for a store of
 * three 300-product tabs with a 50-line cart against a store of one 30-product tab. seedStore
 * makes sure each store's rows are in the database. Till::open then builds a till's state holders,
 * loads every category's pages, fills the cart, shows the screen and waits for the first cell of
 * tab 0. plus clicks that cell's button and drains the event queue, and reset returns the cart to
 * its start before each run. Both tills are opened once at registration and kept for the rest of
 * the process.
 */
#include "bench_harness.h"
#include "bench_util.h"
#include "product_fixture.h"
#include "ui_actions.h"

#include "controllers/category_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "views/components/record_grid_view.h"
#include "views/pos/item/product_item.h"
#include "views/pos/screen/pos_screen.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QToolButton>

#include <cstdlib>
#include <memory>

namespace {

// Each store has its own ID, so seeding and its deletes touch only that store's products and
// categories.
const QString kLargeStore = QStringLiteral("bench-pos-large");
const QString kSmallStore = QStringLiteral("bench-pos-small");

// A category ID is the store ID plus -c and the index, e.g. bench-pos-large-c2; seedStore's
// product IDs then add -p and the position, e.g. bench-pos-large-c2-p17.
QString categoryOf(const QString &store, int index)
{
    return store + QStringLiteral("-c") + QString::number(index);
}

// The stores of this pair, written once into the bench database: three
// categories of 300 products, and one of 30.
void seedStore(const QString &store, int categories, int perCategory)
{
    // Nothing is rewritten when both counts match exactly: the large store needs 900 products (3 ×
    // 300) and 3 categories. Any other count, such as a half-written seed, falls through to a
    // delete and a full rewrite.
    const auto counted = bench::run(DBHelper::rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM products WHERE storeID = ?"), {store}));
    const auto named = bench::run(DBHelper::rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM categories WHERE storeID = ?"), {store}));
    if (!counted.isEmpty() && !named.isEmpty() &&
        counted.first().value(QStringLiteral("n")).toInt() == categories * perCategory &&
        named.first().value(QStringLiteral("n")).toInt() == categories)
        return;
    // The deletes are limited to the store's own rows, so the batch inserts below start with none
    // of them present.
    for (const QString &table : {QStringLiteral("products"), QStringLiteral("categories")})
        bench::run(DBHelper::delete_(table, QStringLiteral("storeID = ?"), {store}));
    QList<QVariantMap> rows;
    QList<QVariantMap> tabs;
    for (int c = 0; c < categories; ++c) {
        tabs.append({{QStringLiteral("categoryID"), categoryOf(store, c)},
                     {QStringLiteral("storeID"), store},
                     {QStringLiteral("category"), QStringLiteral("Tab %1").arg(c)}});
        for (int i = 0; i < perCategory; ++i) {
            const QString id = categoryOf(store, c) + QStringLiteral("-p") + QString::number(i);
            QVariantMap row = vantro_test::productRow(
                id, categoryOf(store, c), QStringLiteral("Product %1").arg(i),
                QStringLiteral("100000"), QStringLiteral("2.5"));
            // productRow takes no store, so the store ID is set on each row here.
            row.insert(QStringLiteral("storeID"), store);
            rows.append(row);
        }
    }
    // Categories go in before the products that name them.
    bench::run(DBHelper::batchInsert(QStringLiteral("categories"), tabs));
    bench::run(DBHelper::batchInsert(QStringLiteral("products"), rows));
}

// One point of sale: its own state holders, the screen with its tabs loaded
// and the cart filled, and the cell whose plus is pressed.
struct Till
{
    // Declared before the screen, which is built on *providers: members are destroyed in reverse
    // order, so the screen goes first.
    std::unique_ptr<Providers> providers;
    std::unique_ptr<POSScreen> screen;
    // Not owned: it is a card inside the screen's grid, found once the first tab has loaded.
    pos::ProductItem *cell = nullptr;

    void open(const QString &store, int categories, int perCategory, int cartLines)
    {
        providers = std::make_unique<Providers>();
        auto record = std::make_shared<StoreSchema>();
        record->storeID = store;
        record->currency = QStringLiteral("$");
        providers->storeProvider().store = record;
        ProductProvider &products = providers->productProvider();
        for (int c = 0; c < categories; ++c) {
            auto category = std::make_shared<CategorySchema>();
            category->categoryID = categoryOf(store, c);
            category->category = QStringLiteral("Tab %1").arg(c);
            providers->categoryProvider().categories().append(category);
            // Fetches the first page of each category, then the following ones at offsets 100, 200
            // and so on below perCategory. For 300 products that means 100 and 200; for 30 the
            // loop does not run.
            bench::run(products.fetchProductsByCategory(store, categoryOf(store, c)));
            for (int offset = 100; offset < perCategory; offset += 100)
                bench::run(
                    products.fetchProductsByCategoryByLimit(store, categoryOf(store, c), offset));
        }
        // The cart takes the first category's products from the back: 50 lines are positions 299
        // down to 250. cartLines must not exceed the list's size, or at() goes out of range.
        const ProductList &first = products.productsByCategory().value(categoryOf(store, 0));
        for (int i = 0; i < cartLines; ++i)
            products.addToCart(1, first.at(first.size() - 1 - i));
        // The screen's callback does nothing here.
        screen =
            std::make_unique<POSScreen>(*providers, [](const QString &, const QVariantMap &) {});
        // A fixed size keeps the grid's layout the same for both tills.
        screen->resize(1280, 800);
        screen->show();
        // Polls until tab 0 reports loaded and the card for its first row casts to a ProductItem,
        // with 60000 as the limit. A null cast just keeps the wait going.
        vantro_test::waitUntil(
            [&] {
                pos::TabViewList *tab = screen->tab(0);
                if (tab && tab->isLoaded())
                    cell = qobject_cast<pos::ProductItem *>(
                        tab->grid()->cardFor(tab->model()->index(0)));
                return cell != nullptr;
            },
            60000);
        // A till without its cell, or whose cart does not hold exactly cartLines lines, is
        // reported with the tab's state and the process aborts, so no measure runs on it.
        if (!cell || products.cart().size() != cartLines) {
            pos::TabViewList *tab = screen->tab(0);
            qCritical("point-of-sale bench: store %s did not open (cell %d, %d cart lines, tab "
                      "%d, %d rows, %d loaded)",
                      qPrintable(store), cell != nullptr, int(products.cart().size()),
                      tab != nullptr, tab ? tab->model()->rowCount() : -1,
                      tab ? int(tab->isLoaded()) : -1);
            std::abort();
        }
    }

    // The cell's product back at a quantity of `quantity` (0: out of the cart).
    void reset(int quantity)
    {
        ProductProvider &products = providers->productProvider();
        // With quantity 0 and an empty cart there is nothing to take out, so no removal is made.
        // The small till's first reset meets this case.
        if (quantity > 0 || !products.cart().isEmpty())
            products.removeFromCart(quantity, cell->product());
        settle();
    }

    void plus()
    {
        // Clicks the real button, so the measure covers the whole path from the button to the cart
        // panel and the total.
        cell->countInput()->plusButton()->click();
        settle();
    }

    static void settle()
    {
        // The second pass handles events the first one posted, such as delayed layouts.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Kept to the end of the process: widgets must not outlive the application
// object in a static destructor.
Till &g_large = *new Till;
Till &g_small = *new Till;

} // namespace

// A plus step, from the click until the cell, the cart panel and the total
// have settled: three tabs of 300 products with a 50-line cart, against one
// tab of 30 products and an empty cart.
void registerPosBenchmarks()
{
    using namespace bench;
    // With the service URL unset, the tills work on the local database only, as the other benches'
    // offline step does.
    qunsetenv("VANTRO_SERVICE_URL");
    // Seeding must come before open, which reads the pages from the database.
    seedStore(kLargeStore, 3, 300);
    seedStore(kSmallStore, 1, 30);
    g_large.open(kLargeStore, 3, 300, 50);
    g_small.open(kSmallStore, 1, 30, 0);
    const QString group = QStringLiteral("pos/plus_step");
    setTarget(group, {4.0, 16.0, 200});
    // The large till's plus is measured against the small till's. The last two lambdas are their
    // resets: they put the large till's cell product back at quantity 1 and take the small till's
    // out of the cart.
    addPair(
        group, [] { g_large.plus(); }, [] { g_small.plus(); }, [] { g_large.reset(1); },
        [] { g_small.reset(0); });
}
