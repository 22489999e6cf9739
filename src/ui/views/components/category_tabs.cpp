#include "views/components/category_tabs.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "views/components/category_product_tab.h"

#include <QTabBar>

CategoryTabs::CategoryTabs(MakeTab makeTab, QWidget *parent)
    : QTabWidget(parent)
    , m_makeTab(std::move(makeTab))
{
    setObjectName(QStringLiteral("categoryTabs"));
    setAccessibleName(QStringLiteral("Categories"));
    setDocumentMode(true);
    tabBar()->setExpanding(false);
    setUsesScrollButtons(true);
    CategoryProductTab::startWhenShown(this);
}

std::function<QCoro::Task<CategoryRecords>()> CategoryTabs::categoryRead(Providers &providers)
{
    CategoryProvider *holder = &providers.categoryProvider();
    const auto store = providers.storeProvider().fetchCacheStore();
    const QString storeID = store ? store->storeID.value_or(QString()) : QString();
    return [holder, storeID] { return holder->fetchCacheCategories(storeID); };
}

void CategoryTabs::setCategories(const CategoryRecords &categories)
{
    m_categories = categories;
    while (count() > 0) {
        QWidget *page = widget(0);
        removeTab(0);
        page->deleteLater();
    }
    for (const CategoryPtr &category : std::as_const(m_categories)) {
        if (!category)
            continue;
        CategoryProductTab *tab = m_makeTab(category->categoryID.value_or(QString()), this);
        addTab(tab, category->category.value_or(QString()));
    }
}

CategoryProductTab *CategoryTabs::categoryTab(int index) const
{
    return qobject_cast<CategoryProductTab *>(widget(index));
}

void CategoryTabs::refreshTabs()
{
    for (int i = 0; i < count(); ++i) {
        if (CategoryProductTab *tab = categoryTab(i))
            tab->refresh();
    }
}
