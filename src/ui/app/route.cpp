#include "app/route.h"

#include "app/back_action.h"

#include "views/backup/screen/backup_screen.h"
#include "views/category/screen/category_edit_screen.h"
#include "views/category/screen/category_screen.h"
#include "views/customers/screen/customer_edit_screen.h"
#include "views/customers/screen/customers_screen.h"
#include "views/employees/screen/employee_edit_screen.h"
#include "views/employees/screen/employee_permission_screen.h"
#include "views/employees/screen/employee_screen.h"
#include "views/home/screen/dashboard.h"
#include "views/invoice/screen/invoice_detail_screen.h"
#include "views/invoice/screen/invoice_edit_screen.h"
#include "views/invoice/screen/invoice_screen.h"
#include "views/invoice/screen/order_detail_screen.h"
#include "views/invoice/screen/order_screen.h"
#include "views/message/screen/chat_box.h"
#include "views/message/screen/message.h"
#include "views/notification/screen/notification_screen.h"
#include "views/pos/screen/pos_screen.h"
#include "views/pos/screen/pos_search_screen.h"
#include "views/product_unit/screen/unit_edit_screen.h"
#include "views/products/screen/product_detail_screen.h"
#include "views/products/screen/product_edit_screen.h"
#include "views/products/screen/product_screen.h"
#include "views/products/screen/product_search_screen.h"
#include "views/purchases/screen/purchase_detail_screen.h"
#include "views/purchases/screen/purchase_edit_screen.h"
#include "views/purchases/screen/purchase_screen.h"
#include "views/statistics/screen/general_ledger_screen.h"
#include "views/statistics/screen/profit_and_loss_screen.h"
#include "views/statistics/screen/purchase_ledger_screen.h"
#include "views/statistics/screen/sales_ledger_screen.h"
#include "views/store/screen/store_edit_screen.h"
#include "views/store/screen/store_screen.h"
#include "views/supplier/screen/supplier_edit_screen.h"
#include "views/supplier/screen/suppliers_screen.h"

#include <QKeyEvent>
#include <QVBoxLayout>

RouteScope::RouteScope(QWidget *screen, BackTarget back, ChangeRoute changeRoute, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
    , m_back(std::move(back))
    , m_changeRoute(std::move(changeRoute))
{
    setObjectName(QStringLiteral("routeScope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
}

void RouteScope::goBack()
{
    if (m_changeRoute)
        m_changeRoute(m_back.route, m_back.data);
}

void RouteScope::keyPressEvent(QKeyEvent *event)
{
    if (back_action::isBackEvent(event)) {
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

using Make = QWidget *(*)(Providers &, const ChangeRoute &, const QVariantMap &);
using Back = BackTarget (*)(const QVariantMap &);

struct Row
{
    const char *route;
    bool receivesData;
    Make make;
    Back back;
};

template<typename Screen>
QWidget *plain(Providers &providers, const ChangeRoute &changeRoute, const QVariantMap &)
{
    return new Screen(providers, changeRoute);
}

template<typename Screen>
QWidget *withData(Providers &providers, const ChangeRoute &changeRoute, const QVariantMap &data)
{
    return new Screen(providers, changeRoute, data);
}

template<const char *Target>
BackTarget to(const QVariantMap &)
{
    return {QString::fromLatin1(Target), {}};
}

// A key that holds a value (an absent key and a null value both count as none).
bool holds(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    return value.isValid() && !value.isNull();
}

QString page(const QVariantMap &data)
{
    return data.value(QStringLiteral("page")).toString();
}

QVariantMap productOnly(const QVariantMap &data)
{
    QVariantMap result;
    if (holds(data, QStringLiteral("product")))
        result.insert(QStringLiteral("product"), data.value(QStringLiteral("product")));
    return result;
}

BackTarget supplierEditBack(const QVariantMap &data)
{
    if (page(data) == QLatin1String("supplier"))
        return {QStringLiteral("/suppliers"), {}};
    // The purchase in progress goes back with it, as the form's own back arrow does.
    QVariantMap back;
    if (holds(data, QStringLiteral("purchase")))
        back.insert(QStringLiteral("purchase"), data.value(QStringLiteral("purchase")));
    return {QStringLiteral("/purchase_edit_screen"), back};
}

BackTarget productDetailBack(const QVariantMap &data)
{
    if (page(data) == QLatin1String("notification"))
        return {QStringLiteral("/notification"), {}};
    return {QStringLiteral("/product"), {}};
}

BackTarget productEditBack(const QVariantMap &data)
{
    if (page(data) == QLatin1String("purchase"))
        return {QStringLiteral("/purchase_edit_screen"), {}};
    if (!holds(data, QStringLiteral("product")))
        return {QStringLiteral("/product"), {}};
    return {QStringLiteral("/product_detail"), productOnly(data)};
}

// The unit form always returns to the product form, with the product in progress.
BackTarget unitEditBack(const QVariantMap &data)
{
    return {QStringLiteral("/product_edit_screen"), productOnly(data)};
}

BackTarget categoryEditBack(const QVariantMap &data)
{
    if (page(data) == QLatin1String("product"))
        return {QStringLiteral("/product_edit_screen"), productOnly(data)};
    return {QStringLiteral("/category"), {}};
}

constexpr char kHome[] = "/";
constexpr char kSuppliers[] = "/suppliers";
constexpr char kProduct[] = "/product";
constexpr char kPos[] = "/pos";
constexpr char kInvoice[] = "/invoice";
constexpr char kOrder[] = "/order";
constexpr char kCustomers[] = "/customers";
constexpr char kEmployees[] = "/employees";
constexpr char kPurchase[] = "/purchase";
constexpr char kMessage[] = "/message";

// In matching order; the first equal name wins.
const Row kRows[] = {
    {"/suppliers", false, plain<SuppliersScreen>, to<kHome>},
    {"/supplier_edit_screen", true, withData<SupplierEditScreen>, supplierEditBack},
    {"/invoice", false, plain<InvoiceScreen>, to<kHome>},
    {"/order", false, plain<OrderScreen>, to<kHome>},
    {"/unit_edit_screen", true, withData<UnitEditScreen>, unitEditBack},
    {"/product", false, plain<ProductScreen>, to<kHome>},
    {"/product_detail", true, withData<ProductDetailScreen>, productDetailBack},
    {"/product_edit_screen", true, withData<ProductEditScreen>, productEditBack},
    {"/product_search", false, plain<ProductSearchScreen>, to<kProduct>},
    {"/pos", false, plain<POSScreen>, to<kHome>},
    {"/pos_search", false, plain<POSSearchScreen>, to<kPos>},
    {"/invoice_detail", true, withData<InvoiceDetailScreen>, to<kInvoice>},
    {"/order_detail", true, withData<OrderDetailScreen>, to<kOrder>},
    {"/invoice_edit_screen", true, withData<InvoiceEditScreen>, to<kInvoice>},
    {"/category", false, plain<CategoryScreen>, to<kHome>},
    {"/category_edit_screen", true, withData<CategoryEditScreen>, categoryEditBack},
    {"/customers", false, plain<CustomersScreen>, to<kHome>},
    {"/customer_edit_screen", true, withData<CustomerEditScreen>, to<kCustomers>},
    {"/employees", false, plain<EmployeeScreen>, to<kHome>},
    {"/employee_edit_screen", true, withData<EmployeeEditScreen>, to<kEmployees>},
    {"/employee_permission_screen", true, withData<EmployeePermissionScreen>, to<kEmployees>},
    {"/store", false, plain<StoreScreen>, to<kHome>},
    {"/store_edit_screen", false, plain<StoreEditScreen>, to<kHome>},
    {"/purchase", false, plain<PurchaseScreen>, to<kHome>},
    {"/purchase_edit_screen", true, withData<PurchaseEditScreen>, to<kPurchase>},
    {"/purchase_detail", true, withData<PurchaseDetailScreen>, to<kPurchase>},
    {"/statistics/general_ledger", false, plain<GeneralLedgerScreen>, to<kHome>},
    {"/statistics/purchase_ledger", false, plain<PurchaseLedgerScreen>, to<kHome>},
    {"/statistics/sales_ledger", false, plain<SalesLedgerScreen>, to<kHome>},
    {"/statistics/profit_loss", false, plain<ProfitAndLossScreen>, to<kHome>},
    {"/backup", false, plain<BackupScreen>, to<kHome>},
    {"/notification", false, plain<NotificationScreen>, to<kHome>},
    {"/message", false, plain<Message>, to<kHome>},
    {"/chatbox", true, withData<ChatBox>, to<kMessage>},
};

// Every name the table does not list, "/" among them.
const Row kDashboard{"/", false, plain<Dashboard>, to<kHome>};

const Row &rowFor(const QString &route)
{
    for (const Row &row : kRows) {
        if (route == QLatin1String(row.route))
            return row;
    }
    return kDashboard;
}

} // namespace

RouteScope *MRoute::setScreen(Providers &providers, const QString &route,
                              const RouteCallbacks &callbacks, const QVariantMap &data,
                              QWidget *parent)
{
    const Row &row = rowFor(route);
    static const QVariantMap none;
    QWidget *screen = row.make(providers, callbacks.changeRoute, row.receivesData ? data : none);
    return new RouteScope(screen, row.back(data), callbacks.changeRoute, parent);
}

BackTarget MRoute::backTarget(const QString &route, const QVariantMap &data)
{
    return rowFor(route).back(data);
}

QStringList MRoute::routes()
{
    QStringList names;
    for (const Row &row : kRows)
        names << QString::fromLatin1(row.route);
    return names;
}

bool MRoute::receivesRouteData(const QString &route)
{
    return rowFor(route).receivesData;
}
