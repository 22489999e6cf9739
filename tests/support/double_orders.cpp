/*
 * Serves the web-shop order endpoints of the service double. Reads keep the orders whose nested
 * store.storeID equals the token's user. The count endpoints let a test pin a value through the
 * counts table. Each status path is built by statusPost from the list of form fields it copies
 * onto the order. Every status path also copies orderStatusDate and answers with the updated
 * order.
 */
#include "service_double.h"

// The web shop's orders: records["orders"] keyed by invoiceID, each an order
// object as the service sends it (with "store": {"storeID"}). Reads serve the
// store of the token. The counts come from records["counts"]["orders"] and
// records["counts"]["carts"] ("value"); without one, the order count is the
// number of the store's orders and the cart count 0.
namespace {

using Request = ServiceDouble::Request;

QString storeOf(ServiceDouble &service, const Request &request)
{
    return service.tokenUser(request.header(QStringLiteral("token")));
}

QString orderStore(const QVariantMap &order)
{
    // A missing store object or storeID gives an empty string.
    return order.value(QStringLiteral("store")).toMap().value(QStringLiteral("storeID")).toString();
}

QVariantList ordersOf(ServiceDouble &service, const QString &storeID)
{
    QVariantList orders;
    for (const QVariantMap &order : std::as_const(service.records[QStringLiteral("orders")])) {
        if (orderStore(order) == storeID)
            orders.append(order);
    }
    return orders;
}

QVariant countOf(ServiceDouble &service, const QString &key, const QVariant &fallback)
{
    const auto &counts = service.records[QStringLiteral("counts")];
    // An entry under the key wins even when it has no value field; the answer is then an empty
    // QVariant, not the fallback.
    return counts.contains(key) ? counts.value(key).value(QStringLiteral("value")) : fallback;
}

// A status post: the named flags (and amounts) of the store's order change.
ServiceDouble::Handler statusPost(QStringList fields)
{
    // The field list is captured by value, so it stays with the handler after statusPost returns.
    return [fields](ServiceDouble &service, const Request &request, const QStringList &) {
        auto &orders = service.records[QStringLiteral("orders")];
        const auto it = orders.find(request.form.value(QStringLiteral("invoiceID")).toString());
        // Three checks must pass: the order exists, it belongs to the token's store, and the
        // form's storeID agrees with it.
        if (it == orders.end() || orderStore(*it) != storeOf(service, request) ||
            request.form.value(QStringLiteral("storeID")).toString() != orderStore(*it))
            return ServiceDouble::refused(QStringLiteral("Order not found"));
        // A listed field that is missing from the form overwrites the order's value with an empty
        // QVariant.
        for (const QString &field : fields)
            it->insert(field, request.form.value(field));
        it->insert(QStringLiteral("orderStatusDate"),
                   request.form.value(QStringLiteral("orderStatusDate")));
        return ServiceDouble::ok(*it);
    };
}

} // namespace

void addOrderEndpoints(ServiceDouble &service)
{
    service.on(QStringLiteral("GET"), QStringLiteral("order/store"),
               [](ServiceDouble &s, const Request &request, const QStringList &) {
                   return ServiceDouble::ok(ordersOf(s, storeOf(s, request)));
               });
    service.on(QStringLiteral("GET"), QStringLiteral("order/store/count"),
               [](ServiceDouble &s, const Request &request, const QStringList &) {
                   // The stored count is worked out on every call, even when the counts table
                   // overrides it.
                   const qint64 stored = ordersOf(s, storeOf(s, request)).size();
                   return ServiceDouble::ok(countOf(s, QStringLiteral("orders"), stored));
               });
    service.on(QStringLiteral("GET"), QStringLiteral("cart/store/count"),
               [](ServiceDouble &s, const Request &, const QStringList &) {
                   // The cart count does not look at the token's store.
                   return ServiceDouble::ok(countOf(s, QStringLiteral("carts"), qint64(0)));
               });
    service.on(QStringLiteral("POST"), QStringLiteral("order/cancel"), statusPost({"paid"}));
    service.on(QStringLiteral("POST"), QStringLiteral("order/paid"),
               statusPost({"paid", "totalPaid", "balanceLeft"}));
    service.on(QStringLiteral("POST"), QStringLiteral("order/delivered"),
               statusPost({"delivered"}));
    service.on(QStringLiteral("POST"), QStringLiteral("order/dispatched"),
               statusPost({"dispatched"}));
    service.on(QStringLiteral("POST"), QStringLiteral("order/seen"),
               statusPost({"seen", "genInvoiceID"}));
}
