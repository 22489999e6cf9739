/*
 * Registers the customer routes on a ServiceDouble. Every read goes through customersOf, which
 * keeps only the rows belonging to the caller's store. The full list and the three writes come
 * from double_records::addListAndWrites. The paged read, the single lookup and the name search are
 * written here.
 */
#include "double_records.h"

// Customers, kept in records["customers"]: pages of 100 from an offset, the
// whole list, one customer, a search by name, and the three writes.
namespace {

using Request = ServiceDouble::Request;
using double_records::rowsOf;
using double_records::storeOf;

const double_records::Kind kCustomers{
    QStringLiteral("customers"), QStringLiteral("customerID"), QStringLiteral("Customer"), {}};

QVariantList customersOf(ServiceDouble &service, const Request &request)
{
    return rowsOf(service, kCustomers.table, storeOf(service, request));
}

} // namespace

void addCustomerEndpoints(ServiceDouble &service)
{
    const QString get = QStringLiteral("GET");
    double_records::addListAndWrites(
        service, kCustomers, QStringLiteral("select_all_store_customers"),
        QStringLiteral("add_customer"), QStringLiteral("update_customer"),
        QStringLiteral("delete_customer"));
    service.on(get, QStringLiteral("select_store_customers"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   bool ok = false;
                   // Exactly one numeric segment is required. With 250 customers, offset 200
                   // answers the last 50. An offset past the end answers an empty list.
                   const int offset = params.value(0).toInt(&ok);
                   if (params.size() != 1 || !ok || offset < 0)
                       return ServiceDouble::refused(QStringLiteral("Bad offset"));
                   return ServiceDouble::ok(customersOf(s, r).mid(offset, 100));
               });
    service.on(get, QStringLiteral("select_store_customer"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   for (const QVariant &row : customersOf(s, r)) {
                       // The first matching row is answered as a single map, not as a list as the
                       // product lookup answers. An id from another store is not found.
                       if (row.toMap().value(QStringLiteral("customerID")) == params.value(0))
                           return ServiceDouble::ok(row);
                   }
                   return ServiceDouble::refused(QStringLiteral("Customer not found"));
               });
    service.on(get, QStringLiteral("search_store_customers"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   QVariantList found;
                   for (const QVariant &row : customersOf(s, r)) {
                       // The match is a case-insensitive substring test on the name, so an empty
                       // term returns all of the store's customers.
                       if (row.toMap()
                               .value(QStringLiteral("name"))
                               .toString()
                               .contains(params.value(0), Qt::CaseInsensitive))
                           found.append(row);
                   }
                   return ServiceDouble::ok(found);
               });
}
