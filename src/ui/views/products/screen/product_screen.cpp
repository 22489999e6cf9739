#include "views/products/screen/product_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/components/record_grid_view.h"
#include "views/products/item/product_item.h"
#include "widget/app_icons.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace products {

GridRule productGridRule(int margin)
{
    GridRule rule;
    rule.columns = grid_columns::catalogue();
    // 24 between cells on windows wider than 1200, else 12.
    rule.spacing = WidthTable{{{0, 1201, 12}}, 24};
    rule.cellHeight = WidthTable::constant(ProductItem::kHeight);
    rule.margin = margin;
    return rule;
}

TabViewList::TabViewList(Providers &providers, ChangeRoute changeRoute, QString categoryID,
                         QWidget *parent)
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
    setObjectName(QStringLiteral("productTab"));
    m_empty->setObjectName(QStringLiteral("emptyProductList"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    theme_style::setFont(m_empty, 22);

    m_model->setTextOf([](const ProductSchema &p) { return p.productName.value_or(QString()); });
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_grid->setAccessibleName(QStringLiteral("Products"));
    m_grid->setRule(productGridRule(12));
    m_grid->setModel(m_model);
    m_grid->setCardWidgets(
        [&providers, changeRoute](QWidget *parent) -> QWidget * {
            return new ProductItem(providers, changeRoute, parent);
        },
        [this](QWidget *card, const QModelIndex &index) {
            static_cast<ProductItem *>(card)->setProduct(m_model->record(index));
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

QString TabViewList::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

QCoro::Task<ProductList> TabViewList::loadPage(int offset)
{
    ProductProvider &holder = m_providers.productProvider();
    const QString storeID = m_storeID;
    const QString categoryID = m_categoryID;
    if (offset == 0)
        co_return co_await holder.fetchProductsByCategory(storeID, categoryID);
    co_return co_await holder.fetchProductsByCategoryByLimit(storeID, categoryID, offset);
}

void TabViewList::refresh()
{
    const auto &cached = m_providers.productProvider().productsByCategory();
    const auto entry = cached.constFind(m_categoryID);
    if (entry == cached.constEnd()) {
        // Not loaded, or dropped by a write: the first page is read (again).
        m_loaded = false;
        m_body->setCurrentWidget(m_ring);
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
        // A list that is not a whole number of pages holds the category's last product.
        const bool complete = list.size() % RecordListModelBase::kPageSize != 0 || list.isEmpty();
        m_model->setRecords(list, complete);
    }
    m_loaded = true;
    m_body->setCurrentWidget(list.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

} // namespace products

ProductScreen::ProductScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : ListScreen(providers, std::move(changeRoute), QStringLiteral("Products"),
                 QMargins(16, 8, 16, 8), parent)
    , m_search(new QToolButton(this))
    , m_add(new products::AddProductButton(providers.themeProvider(), this))
    , m_tabs(new QTabWidget(body()))
{
    setObjectName(QStringLiteral("productScreen"));
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setToolTip(QStringLiteral("Search"));
    m_search->setAutoRaise(true);
    connect(m_search, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/product_search"), {}); });
    connect(m_add, &QPushButton::clicked, this,
            [this] { fireAndForget(add(), "adding a product"); });
    titleBar()->addWidget(m_search);
    titleBar()->addSpacing(24);
    titleBar()->addWidget(m_add);
    titleBar()->addSpacing(24);

    m_tabs->setObjectName(QStringLiteral("categoryTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Categories"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    body()->addWidget(m_tabs);

    watch(m_providers.productProvider());
    applyTheme();
    refresh();
    fireAndForget(load(), "loading the categories");
}

products::TabViewList *ProductScreen::tab(int index) const
{
    return qobject_cast<products::TabViewList *>(m_tabs->widget(index));
}

QCoro::Task<> ProductScreen::load()
{
    QPointer<ProductScreen> self(this);
    CategoryProvider &holder = m_providers.categoryProvider();
    const auto store = m_providers.storeProvider().fetchCacheStore();
    const QString storeID = store ? store->storeID.value_or(QString()) : QString();
    const auto send = [&holder, storeID] { return holder.fetchCacheCategories(storeID); };
    auto request = guardedRequest("loading the categories", send);
    const auto answer = co_await request;
    if (!self)
        co_return;
    m_loaded = true;
    if (answer)
        m_shown = *answer;
    buildTabs();
    refresh();
}

void ProductScreen::buildTabs()
{
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->deleteLater();
    }
    for (const CategoryPtr &category : std::as_const(m_shown)) {
        auto *list = new products::TabViewList(m_providers, m_changeRoute,
                                               category->categoryID.value_or(QString()), m_tabs);
        m_tabs->addTab(list, category->category.value_or(QString()));
    }
}

void ProductScreen::refresh()
{
    body()->setCurrentWidget(m_loaded ? static_cast<QWidget *>(m_tabs) : ring());
    for (int i = 0; i < m_tabs->count(); ++i)
        tab(i)->refresh();
}

QCoro::Task<> ProductScreen::add()
{
    QPointer<ProductScreen> self(this);
    QCoro::Task<bool> asking = permitted(PermissionHelper::kProduct, PermissionHelper::Action::Add);
    const bool granted = co_await asking;
    if (!self || !granted)
        co_return;
    m_changeRoute(QStringLiteral("/product_edit_screen"),
                  {{QStringLiteral("page"), QStringLiteral("product")},
                   {QStringLiteral("product"), QVariant()}});
}

void ProductScreen::applyTheme()
{
    ListScreen::applyTheme();
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    const QColor icon = theme.dark ? theme.iconColor : theme.primaryIconColor;
    m_search->setIcon(app_icons::icon(app_icons::Role::Search, icon));
    theme_style::setBackground(this, theme_style::pageColor(theme));
}
