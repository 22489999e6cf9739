#pragma once

#include "controllers/category_provider.h"
#include "controllers/product_provider.h"
#include "views/components/category_product_tab.h"
#include "views/components/category_tabs.h"
#include "views/components/grid_rule.h"
#include "views/components/record_list_model.h"
#include "views/components/screen.h"

#include <QFrame>
#include <QPointer>

class MyCircularProgressIndicator;
class ProductSellButton;
class QLabel;
class QStackedWidget;
class QToolButton;
class RecordGridView;
struct ThemeData;
class ThemeProvider;

namespace pos {

// The grid of a category tab: 1 column below 801, 2 below 1401, 3 from
// 1401; cells 120 high, 16 apart.
GridRule tabGridRule();
// The cart panel's grid: as the tabs', except 3 columns at exactly 801.
GridRule cartGridRule();

// One category's tab: its products as point-of-sale cells.
class TabViewList : public CategoryProductTab
{
    Q_OBJECT
public:
    TabViewList(Providers &providers, QString categoryID, QWidget *parent = nullptr);
};

// The cart over the tabs: a handle, and below it a cell per cart line. It
// slides between its closed and open heights (a click on the handle, or a
// drag of it).
class SlidingPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHandleHeight = 20;
    static constexpr int kGripSize = 16;
    static constexpr int kBottomMargin = 80;

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // The panel's height inside a body of that height.
    virtual int closedHeight(int bodyHeight) const = 0;
    virtual int openHeight(int bodyHeight) const = 0;
    int currentHeight(int bodyHeight) const;

    QToolButton *handle() const { return m_handle; }
    RecordGridView *grid() const { return m_grid; }
    RecordListModel<ProductSchema> *model() const { return m_model; }
    // Shows the cart as it stands.
    void refresh();

signals:
    void heightChanged();

protected:
    SlidingPanel(Providers &providers, QWidget *parent);
    // An open height of about `height` at which the list ends inside a line
    // rather than over an empty band: its whole lines, then at least
    // RecordGridView::kPeekHeight of the next, so that a line below shows
    // that there are more. A little taller where the room fell short of that.
    int withPartOfNextLine(int height) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The panel's colour.
    static QColor fill(const ThemeData &theme);
    // The cart's list shows while there are lines and room for one.
    void showGrid();

    Providers &m_providers;
    QToolButton *m_handle;
    RecordGridView *m_grid;
    RecordListModel<ProductSchema> *m_model;
    bool m_open = false;
    int m_dragFrom = -1;
    int m_dragHeight = -1;
};

// Desktop systems: 150 high when closed; open, half the body, between 150 and
// 500, and a little more where half would end the list over an empty band.
class DesktopSlidingPanel : public SlidingPanel
{
    Q_OBJECT
public:
    static constexpr int kClosed = 150;
    static constexpr int kOpen = 500;
    DesktopSlidingPanel(Providers &providers, QWidget *parent = nullptr);
    int closedHeight(int bodyHeight) const override;
    int openHeight(int bodyHeight) const override;
};

// Phones: a sheet that shows a quarter of the body and opens to 95 % of it.
class MobileSlidingPanel : public SlidingPanel
{
    Q_OBJECT
public:
    MobileSlidingPanel(Providers &providers, QWidget *parent = nullptr);
    int closedHeight(int bodyHeight) const override;
    int openHeight(int bodyHeight) const override;
};

// Shown while the categories load: "POS", a back button and a progress ring.
class LoadingScreen : public QWidget
{
    Q_OBJECT
public:
    LoadingScreen(const ThemeProvider &theme, ChangeRoute changeRoute, QWidget *parent = nullptr);
    QToolButton *backButton() const { return m_back; }

private:
    void applyTheme();

    const ThemeProvider &m_theme;
    QToolButton *m_back;
    MyCircularProgressIndicator *m_ring;
};

} // namespace pos

// The point of sale (route "/pos"): a tab per category with the products as
// cells, the cart panel over them and the sell bar along the bottom. Its back
// arrow to "/" shows at every width: the side bar does not list the sale.
class POSScreen : public Screen
{
    Q_OBJECT
public:
    POSScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    bool isLoading() const { return !m_loaded; }
    CategoryTabs *tabs() const { return m_tabs; }
    pos::TabViewList *tab(int index) const;
    pos::SlidingPanel *cartPanel() const { return m_panel; }
    ProductSellButton *sellBar() const { return m_sellBar; }
    pos::LoadingScreen *loadingScreen() const { return m_loading; }
    QToolButton *backButton() const { return m_back; }

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> load();
    void applyTheme();
    void placeLayers();

    QStackedWidget *m_stack;
    pos::LoadingScreen *m_loading;
    QWidget *m_page;
    QToolButton *m_back;
    QLabel *m_title;
    QToolButton *m_search;
    QWidget *m_body;
    CategoryTabs *m_tabs;
    pos::SlidingPanel *m_panel;
    ProductSellButton *m_sellBar;
    bool m_loaded = false;
};
