#include "views/products/screen/product_screen.h"

#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/components/category_tabs.h"
#include "views/components/record_grid_view.h"
#include "views/products/item/product_item.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/my_circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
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
    : CategoryProductTab(
          providers, std::move(categoryID),
          {QStringLiteral("productTab"), QStringLiteral("productGrid"), productGridRule(12)},
          [&providers, changeRoute](QWidget *parent) -> QWidget * {
              return new ProductItem(providers, changeRoute, parent);
          },
          [](QWidget *cell, const ProductPtr &product) {
              static_cast<ProductItem *>(cell)->setProduct(product);
          },
          parent)
{
    model()->setTextOf([](const ProductSchema &p) { return p.productName.value_or(QString()); });
}

} // namespace products

ProductScreen::ProductScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : ListScreen(providers, std::move(changeRoute), QStringLiteral("Products"),
                 QMargins(16, 8, 16, 8), parent)
    , m_search(new QToolButton(this))
    , m_add(new products::AddProductButton(this))
    , m_tabs(new CategoryTabs(
          [this](const QString &categoryID, QWidget *parent) -> CategoryProductTab * {
              return new products::TabViewList(m_providers, m_changeRoute, categoryID, parent);
          },
          body()))
{
    setObjectName(QStringLiteral("productScreen"));
    m_search->setObjectName(QStringLiteral("searchButton"));
    controls::setSearchToggle(m_search, false);
    connect(m_search, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/product_search"), {}); });
    connect(m_add, &QPushButton::clicked, this,
            [this] { fireAndForget(add(), "adding a product"); });
    titleBar()->addWidget(m_search);
    titleBar()->addSpacing(24);
    titleBar()->addWidget(m_add);
    titleBar()->addSpacing(24);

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
    const auto send = CategoryTabs::categoryRead(m_providers);
    auto request = guardedRequest("loading the categories", send);
    const auto answer = co_await request;
    if (!self)
        co_return;
    m_loaded = true;
    m_tabs->setCategories(answer.value_or(m_tabs->categories()));
    refresh();
}

void ProductScreen::refresh()
{
    body()->setCurrentWidget(m_loaded ? static_cast<QWidget *>(m_tabs) : ring());
    m_tabs->refreshTabs();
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
    theme_style::setBackground(this, theme_style::pageColor(theme));
}
