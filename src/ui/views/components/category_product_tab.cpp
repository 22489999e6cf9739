#include "views/components/category_product_tab.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "views/components/record_grid_view.h"
#include "widget/my_circular_progress_indicator.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

CategoryProductTab::CategoryProductTab(Providers &providers, QString categoryID, const Look &look,
                                       MakeCell makeCell, ShowProduct showProduct, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_categoryID(std::move(categoryID))
    , m_body(new QStackedWidget(this))
    , m_ring(new MyCircularProgressIndicator(m_body))
    , m_empty(new QLabel(QStringLiteral("Empty product list"), m_body))
    , m_grid(new RecordGridView(m_body))
    , m_model(new RecordListModel<ProductSchema>(
          [](const ProductSchema &p) { return p.productID.value_or(QString()); }, this))
{
    setObjectName(look.tabName);
    m_empty->setObjectName(QStringLiteral("emptyProductList"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    theme_style::setFont(m_empty, 22);

    m_grid->setObjectName(look.gridName);
    m_grid->setAccessibleName(QStringLiteral("Products"));
    m_grid->setRule(look.rule);
    m_grid->setModel(m_model);
    m_grid->setCardWidgets(std::move(makeCell), [this, show = std::move(showProduct)](
                                                    QWidget *cell, const QModelIndex &index) {
        show(cell, m_model->record(index));
    });
    auto *more = new MyCircularProgressIndicator;
    more->setObjectName(QStringLiteral("moreProductsIndicator"));
    m_grid->setEndCell(more);

    m_body->addWidget(m_ring);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(m_body);

    const auto store = providers.storeProvider().fetchCacheStore();
    m_storeID = store ? store->storeID.value_or(QString()) : QString();
    refresh();
}

QString CategoryProductTab::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

QCoro::Task<ProductList> CategoryProductTab::loadPage(int offset)
{
    ProductProvider &holder = m_providers.productProvider();
    const QString storeID = m_storeID;
    const QString categoryID = m_categoryID;
    if (offset == 0)
        co_return co_await holder.fetchProductsByCategory(storeID, categoryID);
    co_return co_await holder.fetchProductsByCategoryByLimit(storeID, categoryID, offset);
}

void CategoryProductTab::start()
{
    if (m_started)
        return;
    m_started = true;
    refresh();
}

void CategoryProductTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void CategoryProductTab::startWhenShown(QTabWidget *tabs)
{
    const auto startAt = [tabs](int index) {
        if (auto *tab = qobject_cast<CategoryProductTab *>(tabs->widget(index)))
            tab->start();
    };
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, startAt);
    startAt(tabs->currentIndex());
}

void CategoryProductTab::refresh()
{
    const ProductProvider &holder = m_providers.productProvider();
    const auto &cached = holder.productsByCategory();
    const auto entry = cached.constFind(m_categoryID);
    if (entry == cached.constEnd()) {
        // Not loaded, or dropped by a write: the first page is read (again)
        // once the tab is shown.
        m_loaded = false;
        m_body->setCurrentWidget(m_ring);
        if (!m_started)
            return;
        if (!m_model->hasPageLoader() || !m_model->records().isEmpty() || m_model->atEnd()) {
            m_model->setPageTask([this](int offset, int) { return loadPage(offset); });
            m_model->clear();
        }
        if (m_model->canFetchMore({}))
            m_model->fetchMore({});
        return;
    }
    if (m_model->isLoading())
        return; // the page's arrival shows it
    const ProductList &list = *entry;
    if (list != m_model->records()) {
        // Only a short page read ends the category: a product deleted or moved
        // here changes the list's length, not what is left to read.
        m_model->setRecords(list, holder.isCategoryComplete(m_categoryID));
    }
    m_loaded = true;
    m_body->setCurrentWidget(list.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}
