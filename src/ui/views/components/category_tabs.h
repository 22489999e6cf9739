#pragma once

#include "controllers/category_provider.h"

#include <QCoro/QCoroTask>
#include <QTabWidget>

#include <functional>

class CategoryProductTab;
class Providers;

// The category tab strip of the catalogue and the point of sale: one tab per
// category, titled with its name, that reads its products when first shown.
// The screen says how a category's tab is made.
class CategoryTabs : public QTabWidget
{
    Q_OBJECT
public:
    using MakeTab = std::function<CategoryProductTab *(const QString &categoryID, QWidget *parent)>;

    explicit CategoryTabs(MakeTab makeTab, QWidget *parent = nullptr);

    // The request that reads the signed-in store's categories (for a
    // screen's guardedRequest).
    static std::function<QCoro::Task<CategoryRecords>()> categoryRead(Providers &providers);

    // Replaces the tabs by one per category, in the list's order.
    void setCategories(const CategoryRecords &categories);
    const CategoryRecords &categories() const { return m_categories; }
    CategoryProductTab *categoryTab(int index) const;
    // Every tab shows its category's list as the holder keeps it.
    void refreshTabs();

private:
    MakeTab m_makeTab;
    CategoryRecords m_categories;
};
