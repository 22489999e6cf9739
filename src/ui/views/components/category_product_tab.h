#pragma once

#include "controllers/product_provider.h"
#include "views/components/grid_rule.h"
#include "views/components/record_list_model.h"

#include <QWidget>

#include <functional>

class MyCircularProgressIndicator;
class Providers;
class QLabel;
class QStackedWidget;
class QTabWidget;
class RecordGridView;

// One category's tab of products: its products in pages of 100, the next
// page read as the grid reaches its end; a ring until the first page is in,
// "Empty product list" for a category without products. Nothing is read
// before the tab is first shown (start()). The catalogue and the point of
// sale differ only in their names, grid rule and cells.
class CategoryProductTab : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QString tabName;  // object name of the tab
        QString gridName; // object name of its grid
        GridRule rule;
    };
    using MakeCell = std::function<QWidget *(QWidget *parent)>;
    using ShowProduct = std::function<void(QWidget *cell, const ProductPtr &product)>;

    CategoryProductTab(Providers &providers, QString categoryID, const Look &look,
                       MakeCell makeCell, ShowProduct showProduct, QWidget *parent = nullptr);

    const QString &categoryID() const { return m_categoryID; }
    RecordGridView *grid() const { return m_grid; }
    RecordListModel<ProductSchema> *model() const { return m_model; }
    bool isLoaded() const { return m_loaded; }
    // "Empty product list" while it is shown, else empty.
    QString emptyText() const;

    // Rebuilds from the list that ProductProvider keeps for the category.
    void refresh();
    // The tab is shown (also called by its first show): its first page is
    // read unless ProductProvider holds it.
    void start();
    bool isStarted() const { return m_started; }
    // Starts each category tab of `tabs` when it becomes the current one.
    static void startWhenShown(QTabWidget *tabs);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<ProductList> loadPage(int offset);

    Providers &m_providers;
    QString m_categoryID;
    QString m_storeID;
    QStackedWidget *m_body;
    MyCircularProgressIndicator *m_ring;
    QLabel *m_empty;
    RecordGridView *m_grid;
    RecordListModel<ProductSchema> *m_model;
    bool m_loaded = false;
    bool m_started = false;
};
