#include "helper/sync_registry.h"
#include "models/category_model.h"
#include "models/customer_model.h"
#include "models/invoice_model.h"
#include "models/product_model.h"
#include "models/unit_model.h"

#include "models/employee_model.h"
#include "models/purchase_model.h"
#include "models/store_model.h"
#include "models/supplier_model.h"

// One line per kind of record whose writes can wait in the sync queue.
// Kept in one place so that a static build cannot drop a registration.
void registerModelReplays()
{
    sync_registry::add({QStringLiteral("categories")}, &CategoryModel::syncData);
    sync_registry::add({QStringLiteral("units")}, &UnitModel::syncData);
    sync_registry::add({QStringLiteral("products")}, &ProductModel::syncData);
    sync_registry::add({"stores"}, &StoreModel::syncData);
    sync_registry::add({"employees"}, &EmployeeModel::syncData);
    sync_registry::add({EmployeeModel::kProfileQueue}, &EmployeeModel::syncProfile);
    sync_registry::add({QStringLiteral("invoices")}, &InvoiceModel::syncData);
    sync_registry::add({InvoiceModel::kListedQueue}, &InvoiceModel::syncListedPayment);
    sync_registry::add({QStringLiteral("customers")}, &CustomerModel::syncData);
    sync_registry::add({"purchases", "purchase_products"}, &PurchaseModel::syncData);
    sync_registry::add({"suppliers"}, &SupplierModel::syncData);
}
