/*
 * Holds one instance of each provider, each made on first request by its accessor and kept for the
 * holder's life. clearSession goes through the providers already made: it first ends each one's
 * pending loads through session_guard, then clears that provider's session state. It leaves the
 * instances in place, so references handed out earlier stay valid. The statistic provider is built
 * with a pointer to the store provider, so asking for it makes the store provider too.
 */
#include "controllers/providers.h"

#include "controllers/backup_provider.h"
#include "controllers/category_provider.h"
#include "controllers/customer_provider.h"
#include "controllers/employee_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/login_provider.h"
#include "controllers/message_provider.h"
#include "controllers/order_provider.h"
#include "controllers/product_provider.h"
#include "controllers/purchase_provider.h"
#include "controllers/session_guard.h"
#include "controllers/statistic_provider.h"
#include "controllers/store_provider.h"
#include "controllers/supplier_provider.h"
#include "controllers/theme_provider.h"
#include "controllers/unit_provider.h"

// Makes no provider: each one is created by its accessor on first request.
Providers::Providers(QObject *parent)
    : QObject(parent)
{
}

// Defined here, where every provider header is included, so the owned providers' types are
// complete where they are destroyed.
Providers::~Providers() = default;

void Providers::clearSession()
{
    // Read from the members rather than the accessors, so clearing a session never makes a
    // provider that was never asked for.
    const QList<ChangeNotifier *> made{
        m_productProvider.get(),   m_categoryProvider.get(), m_invoiceProvider.get(),
        m_statisticProvider.get(), m_orderProvider.get(),    m_supplierProvider.get(),
        m_unitProvider.get(),      m_customerProvider.get(), m_employeeProvider.get(),
        m_storeProvider.get(),     m_purchaseProvider.get(), m_backupProvider.get(),
        m_loginProvider.get(),     m_themeProvider.get(),    m_messageProvider.get()};
    for (ChangeNotifier *holder : made) {
        // A null entry is a provider not made yet, which holds no session state to clear.
        if (!holder)
            continue;
        // Loads still under way belong to the session that ends here.
        session_guard::end(holder);
        holder->clearSession();
    }
}

ProductProvider &Providers::productProvider()
{
    // Made once, on the first call; later calls return the same object, and clearSession empties
    // it without replacing it.
    if (!m_productProvider)
        m_productProvider = std::make_unique<ProductProvider>();
    return *m_productProvider;
}

CategoryProvider &Providers::categoryProvider()
{
    if (!m_categoryProvider)
        m_categoryProvider = std::make_unique<CategoryProvider>();
    return *m_categoryProvider;
}

InvoiceProvider &Providers::invoiceProvider()
{
    if (!m_invoiceProvider)
        m_invoiceProvider = std::make_unique<InvoiceProvider>();
    return *m_invoiceProvider;
}

StatisticProvider &Providers::statisticProvider()
{
    // storeProvider() makes the store provider first when it is missing; that provider stays owned
    // by this holder, not by the statistic provider.
    if (!m_statisticProvider)
        m_statisticProvider = std::make_unique<StatisticProvider>(&storeProvider());
    return *m_statisticProvider;
}

OrderProvider &Providers::orderProvider()
{
    if (!m_orderProvider)
        m_orderProvider = std::make_unique<OrderProvider>();
    return *m_orderProvider;
}

SupplierProvider &Providers::supplierProvider()
{
    if (!m_supplierProvider)
        m_supplierProvider = std::make_unique<SupplierProvider>();
    return *m_supplierProvider;
}

UnitProvider &Providers::unitProvider()
{
    if (!m_unitProvider)
        m_unitProvider = std::make_unique<UnitProvider>();
    return *m_unitProvider;
}

CustomerProvider &Providers::customerProvider()
{
    if (!m_customerProvider)
        m_customerProvider = std::make_unique<CustomerProvider>();
    return *m_customerProvider;
}

EmployeeProvider &Providers::employeeProvider()
{
    if (!m_employeeProvider)
        m_employeeProvider = std::make_unique<EmployeeProvider>();
    return *m_employeeProvider;
}

StoreProvider &Providers::storeProvider()
{
    // This provider may already exist here when statisticProvider() was called first.
    if (!m_storeProvider)
        m_storeProvider = std::make_unique<StoreProvider>();
    return *m_storeProvider;
}

PurchaseProvider &Providers::purchaseProvider()
{
    if (!m_purchaseProvider)
        m_purchaseProvider = std::make_unique<PurchaseProvider>();
    return *m_purchaseProvider;
}

BackupProvider &Providers::backupProvider()
{
    if (!m_backupProvider)
        m_backupProvider = std::make_unique<BackupProvider>();
    return *m_backupProvider;
}

LoginProvider &Providers::loginProvider()
{
    if (!m_loginProvider)
        m_loginProvider = std::make_unique<LoginProvider>();
    return *m_loginProvider;
}

ThemeProvider &Providers::themeProvider()
{
    if (!m_themeProvider)
        m_themeProvider = std::make_unique<ThemeProvider>();
    return *m_themeProvider;
}

MessageProvider &Providers::messageProvider()
{
    if (!m_messageProvider)
        m_messageProvider = std::make_unique<MessageProvider>();
    return *m_messageProvider;
}
