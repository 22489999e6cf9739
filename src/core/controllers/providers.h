#pragma once

#include <QObject>

#include <memory>

class ProductProvider;
class CategoryProvider;
class InvoiceProvider;
class StatisticProvider;
class OrderProvider;
class SupplierProvider;
class UnitProvider;
class CustomerProvider;
class EmployeeProvider;
class StoreProvider;
class PurchaseProvider;
class BackupProvider;
class LoginProvider;
class ThemeProvider;
class MessageProvider;

// The shared state holders of the run. Each is made on first use and lives as
// long as the registry; MyApp owns the one that screens receive, tests make
// their own.
class Providers : public QObject
{
    Q_OBJECT
public:
    explicit Providers(QObject *parent = nullptr);
    ~Providers() override;

    // Sign-out: every holder made so far drops what it cached for the session.
    void clearSession();

    ProductProvider &productProvider();
    CategoryProvider &categoryProvider();
    InvoiceProvider &invoiceProvider();
    StatisticProvider &statisticProvider();
    OrderProvider &orderProvider();
    SupplierProvider &supplierProvider();
    UnitProvider &unitProvider();
    CustomerProvider &customerProvider();
    EmployeeProvider &employeeProvider();
    StoreProvider &storeProvider();
    PurchaseProvider &purchaseProvider();
    BackupProvider &backupProvider();
    LoginProvider &loginProvider();
    ThemeProvider &themeProvider();
    MessageProvider &messageProvider();

private:
    std::unique_ptr<ProductProvider> m_productProvider;
    std::unique_ptr<CategoryProvider> m_categoryProvider;
    std::unique_ptr<InvoiceProvider> m_invoiceProvider;
    std::unique_ptr<StatisticProvider> m_statisticProvider;
    std::unique_ptr<OrderProvider> m_orderProvider;
    std::unique_ptr<SupplierProvider> m_supplierProvider;
    std::unique_ptr<UnitProvider> m_unitProvider;
    std::unique_ptr<CustomerProvider> m_customerProvider;
    std::unique_ptr<EmployeeProvider> m_employeeProvider;
    std::unique_ptr<StoreProvider> m_storeProvider;
    std::unique_ptr<PurchaseProvider> m_purchaseProvider;
    std::unique_ptr<BackupProvider> m_backupProvider;
    std::unique_ptr<LoginProvider> m_loginProvider;
    std::unique_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<MessageProvider> m_messageProvider;
};
