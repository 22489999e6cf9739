#include "bench_harness.h"

#include "schema/product_schema.h"
#include "views/components/grid_rule.h"
#include "views/components/record_grid_view.h"
#include "views/components/record_list_model.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstdlib>
#include <memory>

namespace {

using ProductPtr = std::shared_ptr<ProductSchema>;
using ProductListModel = RecordListModel<ProductSchema>;

// One category of the store's size, held in memory: the page source of both
// sides, so that the pair measures the views and not the database.
QList<ProductPtr> &category()
{
    static QList<ProductPtr> products;
    return products;
}

void fillCategory()
{
    QList<ProductPtr> &products = category();
    products.clear();
    products.reserve(bench::size().products);
    for (int i = 0; i < bench::size().products; ++i) {
        auto p = std::make_shared<ProductSchema>();
        p->productID = QStringLiteral("product-%1").arg(i);
        p->productName = QStringLiteral("Product %1").arg(i);
        p->sellingPrice = QString::number(100 + i % 900) + QStringLiteral(".50");
        p->itemsLeft = QString::number(i % 70);
        products.append(std::move(p));
    }
}

// The baseline's model: the same first hundred records, their names as text.
class PlainModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(qMin<qsizetype>(100, category().size()));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return category().at(index.row())->productName.value_or(QString());
    }
};

void showAndPaint(QAbstractItemView &view)
{
    view.resize(1280, 800);
    view.show();
    // Delayed layouts and the first fetch-more run from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}

} // namespace

// The first 100 cards of a large category in the shared grid view (paged
// model, grid layout by the catalogue's column rule), against a plain
// QListView over the same hundred rows.
void registerListBenchmarks()
{
    using namespace bench;
    fillCategory();
    const QString group = QStringLiteral("list/first_100_of_category");
    setTarget(group, {2.0, 0.0, 50});
    const auto grid = [] {
        ProductListModel model(
            [](const ProductSchema &p) { return p.productID.value_or(QString()); });
        model.setTextOf([](const ProductSchema &p) { return p.productName.value_or(QString()); });
        model.setPageCallback([](int offset, int limit, ProductListModel::PageReply reply) {
            reply(category().mid(offset, limit));
        });
        RecordGridView view;
        view.setLogicalWidthSource([] { return 1280; });
        view.setRule(
            {grid_columns::catalogue(), WidthTable::constant(24), WidthTable::constant(281), 5});
        view.setModel(&model);
        showAndPaint(view);
        if (model.rowCount() != qMin<qsizetype>(100, category().size()))
            std::abort();
        benchmark::DoNotOptimize(model.rowCount());
    };
    const auto plain = [] {
        PlainModel model;
        QListView view;
        view.setModel(&model);
        showAndPaint(view);
        benchmark::DoNotOptimize(model.rowCount());
    };
    // The first window of a run pays for fonts and styles: both views are
    // shown once before either is measured.
    grid();
    plain();
    addPair(group, grid, plain);
}
