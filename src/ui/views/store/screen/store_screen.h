#pragma once

#include "schema/store_schema.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class CustomerProvider;
class EmployeeProvider;
class ProductProvider;
class QLabel;
class QScrollArea;
class QScrollBar;
class QToolButton;
class QPushButton;
class StoreLogo;
class StorePage;
class SupplierProvider;
class ToggleSwitch;

// "/store": the store under a collapsing header with a back arrow to "/",
// its name and logo, "Edit" (the store form, for those holding "Store") and
// sign-out. The
// page's counts come from holders of its own, which go with the screen.
class StoreScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 220;
    static constexpr int kCollapsedHeight = 56;
    // How long the page must rest before a scroll counts as ended.
    static constexpr std::chrono::milliseconds kSnapDelay{150};

    StoreScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    StorePage *page() const { return m_page; }
    int headerHeight() const;
    QScrollBar *scrollBar() const;

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> edit();
    QCoro::Task<> logout();
    void onScrolled(int value);
    void setHeaderExtent(int extent);
    void snapHeader();

    // Shared with the counts still running when the screen goes.
    std::shared_ptr<EmployeeProvider> m_employees;
    std::shared_ptr<SupplierProvider> m_suppliers;
    std::shared_ptr<CustomerProvider> m_customers;
    std::shared_ptr<ProductProvider> m_products;
    std::shared_ptr<StoreSchema> m_store;

    QWidget *m_header;
    StoreLogo *m_logo = nullptr;
    QToolButton *m_back;
    QLabel *m_title;
    QToolButton *m_logout;
    QPushButton *m_edit;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    StorePage *m_page;
    int m_headerExtent = kHeaderHeight;
    int m_lastScroll = 0;
    int m_scrollSteps = 0;
    bool m_scrollingDown = false;
};

// The part below the header: the signed-in user, the store's phone and
// address, the four counts and the theme switch. None of it reacts to a tap.
class StorePage : public QWidget
{
    Q_OBJECT
public:
    StorePage(Providers &providers, std::shared_ptr<StoreSchema> store,
              std::shared_ptr<EmployeeProvider> employees,
              std::shared_ptr<SupplierProvider> suppliers,
              std::shared_ptr<CustomerProvider> customers,
              std::shared_ptr<ProductProvider> products, QWidget *parent = nullptr);

    // Shows the fields of this record (the counts stay those of the first).
    void setStore(std::shared_ptr<StoreSchema> store);
    // Street, city, state and country, those not empty joined by ", ".
    static QString setAddress(const StoreSchema &store);
    // The counts arrived so far.
    int countsArrived() const { return m_countsArrived; }
    void applyTheme();

private:
    QLabel *tile(const QString &name, int icon);
    QLabel *countCard(const QString &name, int icon, int width, QWidget *row);
    QCoro::Task<> loadCount(QLabel *card, QString noun, QCoro::Task<int> count);
    void showFields();

    Providers &m_providers;
    std::shared_ptr<StoreSchema> m_store;
    QList<QPair<QWidget *, int>> m_icons;
    QLabel *m_user;
    QLabel *m_email;
    QLabel *m_phone;
    QLabel *m_address;
    QLabel *m_employeeCount;
    QLabel *m_supplierCount;
    QLabel *m_customerCount;
    QLabel *m_productCount;
    QLabel *m_themeLabel;
    ToggleSwitch *m_theme;
    int m_countsArrived = 0;
};
