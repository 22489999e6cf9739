#pragma once

#include "controllers/category_provider.h"
#include "controllers/product_provider.h"
#include "views/components/category_product_tab.h"
#include "views/components/category_tabs.h"
#include "views/components/grid_rule.h"
#include "views/components/list_screen.h"
#include "views/components/record_list_model.h"

#include <QPointer>

class MyCircularProgressIndicator;
class QLabel;
class QStackedWidget;
class QToolButton;
class RecordGridView;

namespace products {

class AddProductButton;

// The grid rule of the catalogue's product grids (list and search).
GridRule productGridRule(int margin);

// One category's tab of the products screen: catalogue cards that open the
// product.
class TabViewList : public CategoryProductTab
{
    Q_OBJECT
public:
    TabViewList(Providers &providers, ChangeRoute changeRoute, QString categoryID,
                QWidget *parent = nullptr);
};

} // namespace products

// The catalogue's entry page (route "/product"): a tab per category, each a
// grid of product cards, with search and "Add" in the title bar.
class ProductScreen : public ListScreen
{
    Q_OBJECT
public:
    ProductScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    bool isLoading() const { return !m_loaded; }
    CategoryTabs *tabs() const { return m_tabs; }
    products::TabViewList *tab(int index) const;

protected:
    void refresh() override;
    void applyTheme() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> add();

    QToolButton *m_search;
    products::AddProductButton *m_add;
    CategoryTabs *m_tabs;
    bool m_loaded = false;
};
