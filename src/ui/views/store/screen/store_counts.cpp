#include "views/store/screen/store_counts.h"

#include "controllers/customer_provider.h"
#include "controllers/supplier_provider.h"

namespace store_counts {

QCoro::Task<int> suppliers(SupplierProvider &holder, QString storeID)
{
    co_return co_await holder.getSupplierCount(storeID);
}

QCoro::Task<int> customers(CustomerProvider &holder, QString storeID)
{
    const qint64 count = co_await holder.getCustomerCount(storeID);
    co_return int(count);
}

} // namespace store_counts
