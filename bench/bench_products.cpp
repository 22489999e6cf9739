#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "models/product_model.h"
#include "views/components/record_grid_view.h"
#include "views/components/screen.h"
#include "views/products/screen/product_screen.h"
#include "views/products/screen/product_search_screen.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QString kSearchText = QStringLiteral("Milk"); // a tenth of the store's names

// The state holders of a signed-in store, made once: each run starts from
// empty category pages.
Providers &providers()
{
    static Providers *shared = [] {
        auto *made = new Providers;
        auto store = std::make_shared<StoreSchema>();
        store->storeID = bench::kStoreID;
        store->employeeID = bench::kStoreID;
        store->currency = QStringLiteral("$");
        made->storeProvider().store = store;
        return made;
    }();
    return *shared;
}

void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void showAndPaint(QWidget &widget, QWidget &painted)
{
    widget.resize(1280, 800);
    widget.show();
    // Delayed layouts run from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    painted.repaint();
}

// The baseline's screen: the rows' names and pictures as 100 plain labels in
// a grid of four columns.
void showPlainGrid(const QList<QVariantMap> &rows)
{
    QScrollArea area;
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    const int shown = int(qMin<qsizetype>(100, rows.size()));
    for (int i = 0; i < shown; ++i) {
        const QVariantMap &row = rows.at(i);
        auto *label = new QLabel(row.value(QStringLiteral("productName")).toString());
        const QString image = row.value(QStringLiteral("image")).toString();
        if (!image.isEmpty()) {
            QPixmap picture;
            if (picture.loadFromData(QByteArray::fromBase64(image.toLatin1())))
                label->setPixmap(picture.scaled(140, 140, Qt::KeepAspectRatio));
        }
        grid->addWidget(label, i / 4, i % 4);
    }
    area.setWidget(content);
    showAndPaint(area, *area.viewport());
    benchmark::DoNotOptimize(shown);
}

} // namespace

// A product tab's first 100 cards and a search screen answering a tenth of
// the store, each against the same read shown as a plain grid of 100 labels.
void registerProductBenchmarks()
{
    using namespace bench;
    // Category 0 holds the store's pictured products (every one of its cards
    // has a 50 KB picture, more than the store's usual tenth).
    const QString category = categoryID(0);
    const auto offline = [] { qunsetenv("VANTRO_SERVICE_URL"); };
    const auto freshPages = [offline] {
        offline();
        providers().productProvider().clearProductsByCategory();
    };

    const QString tabGroup = QStringLiteral("products/tab_first_100");
    setTarget(tabGroup, {2.0, 0.0, 20});
    const auto tab = [category] {
        products::TabViewList list(providers(), {}, category);
        list.resize(1280, 800);
        list.show();
        // The products screen refreshes its tabs as the holder's pages come.
        waitFor([&] {
            list.refresh();
            return list.isLoaded();
        });
        showAndPaint(list, *list.grid()->viewport());
        if (list.model()->rowCount() == 0)
            std::abort();
    };
    const auto plainTab = [category] {
        showPlainGrid(run(ProductModel::selectByCategoryDB(kStoreID, category)));
    };
    // The first window of a run pays for fonts and styles.
    freshPages();
    tab();
    plainTab();
    addPair(tabGroup, tab, plainTab, freshPages, offline);

    const QString searchGroup = QStringLiteral("products/search_10000");
    setTarget(searchGroup, {2.0, 0.0, 10});
    const auto search = [] {
        ProductSearchScreen screen(providers(), {});
        screen.resize(1280, 800);
        screen.show();
        screen.searchField()->setText(kSearchText);
        waitFor([&] { return screen.hasAnswer() && Screen::runningRequests() == 0; });
        showAndPaint(screen, *screen.grid()->viewport());
        if (screen.model()->rowCount() == 0)
            std::abort();
    };
    const auto plainSearch = [] {
        showPlainGrid(run(ProductModel::searchProductByName(kStoreID, kSearchText)));
    };
    offline();
    search();
    plainSearch();
    addPair(searchGroup, search, plainSearch, offline, offline);
}
