#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "controllers/product_provider.h"
#include "helper/text_forms.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The baseline's data: the same hundred products as plain values.
struct PlainProduct
{
    std::string id;
    qint64 priceCents;
    qint64 stock;
    qint64 selected = 0;
    qint64 left = 0;
};

ProductProvider *g_provider = nullptr;
ProductList g_page;
std::vector<PlainProduct> g_plain;

void emptyCart()
{
    // A new holder with the same loaded page: each run starts on an empty cart.
    delete g_provider;
    g_provider = new ProductProvider();
    g_page = bench::run(g_provider->fetchProductsByCategory(bench::kStoreID, bench::categoryID(0)));
}

} // namespace

// Adding the hundred products of a loaded page to the cart and taking the
// total, against a plain loop over the same data.
void registerCartBenchmarks()
{
    using namespace bench;
    qunsetenv("VANTRO_SERVICE_URL");
    emptyCart();
    for (const ProductPtr &p : std::as_const(g_page)) {
        g_plain.push_back({p->productID.value_or(QString()).toStdString(),
                           Money::parse(p->sellingPrice.value_or(QString())).micros(),
                           textform::toInt(p->itemsLeft.value_or(QString()))});
    }

    // The cart's target is its time (under 1 ms); the ratio shows what the
    // shared records and exact money cost over bare numbers.
    setTarget(QStringLiteral("cart/add_100_and_total"), {0.0, 1.0});
    addPair(
        QStringLiteral("cart/add_100_and_total"),
        [] {
            for (const ProductPtr &product : std::as_const(g_page))
                g_provider->addToCart(1, product);
            auto total = g_provider->getSalesDetails();
            benchmark::DoNotOptimize(total);
        },
        [] {
            std::vector<PlainProduct *> cart;
            for (PlainProduct &p : g_plain) {
                if (p.stock < 1)
                    continue;
                p.selected = 1;
                p.left = p.stock - 1;
                cart.push_back(&p);
            }
            qint64 total = 0;
            for (const PlainProduct *p : cart)
                total += p->priceCents * p->selected;
            benchmark::DoNotOptimize(total);
        },
        [] { emptyCart(); }, [] { qunsetenv("VANTRO_SERVICE_URL"); });
}
