/*
 * Turns the service's order maps into InvoiceSchema records and forwards each status change to
 * OrderModel, stamped with the injected clock. The order and cart counts are kept through
 * cachedCount: a reply is stored only while the session that asked still stands, and
 * selectAllOrders and clearSession reset the stored counts to zero. Order numbers come from
 * record_number, using the provider's own generator and clock, so tests can fix both.
 */
#include "controllers/order_provider.h"

#include "controllers/session_guard.h"
#include "helper/record_number.h"
#include "helper/text_forms.h"
#include "schema/record_map.h"

#include <QDateTime>

using namespace record_map;

namespace {

QVariantMap objectOf(const QVariantMap &map, const QString &key)
{
    return map.value(key).toMap(); // absent or not an object: empty
}

// A line's number as the service sent it, in text form; absent is "null".
std::optional<QString> numberText(const QVariantMap &map, const QString &key)
{
    return textform::of(map.value(key));
}

// Reads one product line of an order: the name and date as text, and every figure in its text
// form.
ProductSchema lineFromMap(const QVariantMap &map)
{
    ProductSchema line;
    line.productName = readText(map, QStringLiteral("productName"));
    line.costPrice = numberText(map, QStringLiteral("costPrice"));
    line.sellingPrice = numberText(map, QStringLiteral("sellingPrice"));
    line.itemsSelected = numberText(map, QStringLiteral("itemsSelected"));
    line.itemsLeft = numberText(map, QStringLiteral("itemsLeft"));
    line.tax = numberText(map, QStringLiteral("tax"));
    line.dateRecord = readText(map, QStringLiteral("dateRecord"));
    return line;
}

// The kept count, or the one read, kept while the holder's session lasts.
QCoro::Task<qint64> cachedCount(const OrderProvider *holder, qint64 *cache,
                                QCoro::Task<qint64> (*read)())
{
    // Any positive kept count answers at once. A zero means "read again", so a count the service
    // reports as 0 is asked for again at each call.
    if (*cache > 0)
        co_return *cache;
    // Taken before the await, so a sign-out during the read keeps that count out of the next
    // session's cache.
    const session_guard::Guard session = session_guard::take(holder);
    const qint64 count = co_await read();
    if (!session)
        co_return 0; // the count of a session that ended
    *cache = count;
    co_return count;
}

} // namespace

// By default the clock reads the current time in milliseconds since the epoch, and the generator
// is securely seeded. setClock and seedRandom replace them.
OrderProvider::OrderProvider(QObject *parent)
    : ChangeNotifier(parent)
    , m_nowMs([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_random(QRandomGenerator::securelySeeded())
{
}

QCoro::Task<qint64> OrderProvider::selectOrderCount()
{
    // The coroutine writes through this member pointer after its await, so the provider must
    // outlive the task.
    return cachedCount(this, &cachedOrderCount, &OrderModel::orderCount);
}

QCoro::Task<qint64> OrderProvider::selectCartCount()
{
    return cachedCount(this, &cachedCartCount, &OrderModel::cartCount);
}

QCoro::Task<OrderList> OrderProvider::selectAllOrders(QString storeID)
{
    const session_guard::Guard session = session_guard::take(this);
    const QList<QVariantMap> rows = co_await OrderModel::orders(storeID);
    OrderList orders;
    // After a sign-out the list is empty, the kept count is left alone and listeners are not told.
    if (!session)
        co_return orders;
    orders.reserve(rows.size());
    for (const QVariantMap &row : rows)
        orders.append(std::make_shared<InvoiceSchema>(orderFromMap(row)));
    // The list may hold orders the kept count does not know: it is asked again.
    cachedOrderCount = 0;
    // Listeners ask for the count again and get a fresh read, because it was just reset to zero.
    notifyListeners();
    co_return orders;
}

QCoro::Task<OrderAnswer> OrderProvider::cancelOrder(InvoiceSchema order)
{
    // The clock is read once, when the call is made, and its value is passed on as the change's
    // time.
    return OrderModel::cancelOrder(std::move(order), m_nowMs());
}

QCoro::Task<OrderAnswer> OrderProvider::markAsPaid(InvoiceSchema order, int paid)
{
    return OrderModel::markAsPaid(std::move(order), paid, m_nowMs());
}

QCoro::Task<OrderAnswer> OrderProvider::markAsDelivered(InvoiceSchema order, int delivered)
{
    return OrderModel::markAsDelivered(std::move(order), delivered, m_nowMs());
}

QCoro::Task<OrderAnswer> OrderProvider::markAsDispatched(InvoiceSchema order, int dispatched)
{
    return OrderModel::markAsDispatched(std::move(order), dispatched, m_nowMs());
}

QCoro::Task<OrderAnswer> OrderProvider::markAsSeen(InvoiceSchema order)
{
    // The number is made before `order` is moved into the call, because the order in which the
    // arguments are evaluated is unspecified.
    const QString number = orderNumber(order);
    return OrderModel::markAsSeen(std::move(order), number, m_nowMs());
}

QString OrderProvider::orderNumber(const InvoiceSchema &order)
{
    // An order without a `storeID` makes its number from an empty store prefix.
    return record_number::make(order.storeID.value_or(QString()), m_random, m_nowMs(),
                               QStringLiteral("-"));
}

QString OrderProvider::getRandomString()
{
    return record_number::randomPart(m_random);
}

InvoiceSchema OrderProvider::orderFromMap(const QVariantMap &map)
{
    InvoiceSchema order;
    order.invoiceID = readText(map, QStringLiteral("invoiceID"));
    order.genInvoiceID = readText(map, QStringLiteral("genInvoiceID"));
    order.employeeID = readText(map, QStringLiteral("employeeID"));
    order.amount = readAmount(map, QStringLiteral("amount"));
    order.totalPaid = readAmount(map, QStringLiteral("totalPaid"));
    order.balanceLeft = readAmount(map, QStringLiteral("balanceLeft"));
    order.dateRecord = readText(map, QStringLiteral("dateRecord"));
    order.note = readText(map, QStringLiteral("note"));
    // Only `seen` falls back to 0. An absent paid, delivered or dispatched flag stays unset.
    order.seen = readInt(map, QStringLiteral("seen")).value_or(0);
    order.paid = readInt(map, QStringLiteral("paid"));
    order.delivered = readInt(map, QStringLiteral("delivered"));
    order.dispatched = readInt(map, QStringLiteral("dispatched"));
    order.paymentRef = readText(map, QStringLiteral("paymentRef"));
    order.orderStatusDate = readText(map, QStringLiteral("orderStatusDate"));
    order.createdAt = readText(map, QStringLiteral("createdAt"));
    // The store ID is read from the nested "store" object, not from the top level of the map.
    order.storeID = readText(objectOf(map, QStringLiteral("store")), QStringLiteral("storeID"));

    // A customer is always attached; without a "customer" object its fields are read from an empty
    // map.
    const QVariantMap buyer = objectOf(map, QStringLiteral("customer"));
    CustomerSchema customer;
    customer.customerID = readText(buyer, QStringLiteral("customerID"));
    customer.name = readText(buyer, QStringLiteral("name"));
    customer.address = readText(buyer, QStringLiteral("address"));
    customer.mobile = readText(buyer, QStringLiteral("mobile"));
    order.customer = customer;

    // An entry in "products" that is not an object becomes a line read from an empty map.
    for (const QVariant &line : map.value(QStringLiteral("products")).toList())
        order.products.append(lineFromMap(line.toMap()));
    return order;
}

void OrderProvider::clearSession()
{
    // Zeroed counts are read again on their next use in the next session.
    cachedOrderCount = 0;
    cachedCartCount = 0;
}
