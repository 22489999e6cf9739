#include "views/store/screen/store_counts.h"

#include "controllers/customer_provider.h"
#include "controllers/supplier_provider.h"

namespace store_counts {

QCoro::Task<int> suppliers(SupplierProvider &holder, QString storeID)
{
    Q_UNUSED(holder);
    Q_UNUSED(storeID);
    co_return 0;
}

QCoro::Task<int> customers(CustomerProvider &holder, QString storeID)
{
    Q_UNUSED(holder);
    Q_UNUSED(storeID);
    co_return 0;
}

} // namespace store_counts
