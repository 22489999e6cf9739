#include "views/invoice/screen/invoice_customer.h"

#include "controllers/customer_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "models/customer_model.h"

namespace invoice_customer {

namespace {
const QString kWalkIn = QStringLiteral("Walking Customer");
}

QCoro::Task<CustomerPtr> recordOf(Providers &providers, InvoicePtr invoice)
{
    if (!invoice || !invoice->customer || invoice->customer->name.value_or(QString()) == kWalkIn)
        co_return CustomerPtr();
    const QString customerID = invoice->customer->customerID.value_or(QString());
    if (customerID.isEmpty())
        co_return CustomerPtr();
    for (const CustomerPtr &held : providers.customerProvider().customers()) {
        if (held && held->customerID == customerID) {
            CustomerPtr found = held;
            co_return found;
        }
    }
    const QString storeID = invoice->storeID.value_or(
        providers.storeProvider().fetchCacheStore()->storeID.value_or(QString()));
    auto reading = CustomerModel::selectCustomer(storeID, customerID);
    const std::optional<CustomerModel::Rows> rows = co_await reading;
    if (!rows || rows->isEmpty())
        co_return CustomerPtr();
    co_return std::make_shared<CustomerSchema>(CustomerSchema::fromMap(rows->first()));
}

} // namespace invoice_customer
