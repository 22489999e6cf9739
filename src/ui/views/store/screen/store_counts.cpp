/*
 * Reads a store's supplier and customer counts through the provider passed in, awaiting each
 * provider's count task; the customer count arrives as a 64-bit value and is narrowed to int.
 */
#include "views/store/screen/store_counts.h"

#include "controllers/customer_provider.h"
#include "controllers/supplier_provider.h"

namespace store_counts {

QCoro::Task<int> suppliers(SupplierProvider &holder, QString storeID)
{
    auto pending = holder.getSupplierCount(storeID);
    co_return co_await pending;
}

QCoro::Task<int> customers(CustomerProvider &holder, QString storeID)
{
    auto pending = holder.getCustomerCount(storeID);
    const qint64 count = co_await pending;
    co_return int(count);
}

} // namespace store_counts
