#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class CustomerProvider;
class SupplierProvider;

// The store page's supplier and customer counts, each on the page's own holder.
namespace store_counts {

QCoro::Task<int> suppliers(SupplierProvider &holder, QString storeID);
QCoro::Task<int> customers(CustomerProvider &holder, QString storeID);

} // namespace store_counts
