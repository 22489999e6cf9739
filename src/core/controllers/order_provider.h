#pragma once

#include "controllers/change_notifier.h"
#include "models/order_model.h"
#include "schema/invoice_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// An order is shared: the list's card, the route data of the detail and its
// action bar hold the same record, so a status change shows everywhere.
using OrderPtr = std::shared_ptr<InvoiceSchema>;
using OrderList = QList<OrderPtr>;

// The web shop's orders: the two dashboard counts, the order list (read anew
// at every call) and the status changes. Screens ask again when they are
// shown; a read of the order list drops the kept order count and notifies,
// so that the orders badge follows new orders.
class OrderProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    explicit OrderProvider(QObject *parent = nullptr);

    // The last non-zero counts the service reported; 0 means "ask again".
    qint64 cachedOrderCount = 0;
    qint64 cachedCartCount = 0;

    QCoro::Task<qint64> selectOrderCount();
    QCoro::Task<qint64> selectCartCount();
    // Fails when the service cannot give the list (see OrderModel::orders).
    // Once read, the order count is asked again at its next use.
    QCoro::Task<OrderList> selectAllOrders(QString storeID);

    // The status changes leave the record as it is: the caller changes its
    // own flags once the service took the change.
    QCoro::Task<OrderAnswer> cancelOrder(InvoiceSchema order);
    QCoro::Task<OrderAnswer> markAsPaid(InvoiceSchema order, int paid);
    QCoro::Task<OrderAnswer> markAsDelivered(InvoiceSchema order, int delivered);
    QCoro::Task<OrderAnswer> markAsDispatched(InvoiceSchema order, int dispatched);
    // Gives the order a new order number on the service; the record keeps
    // the number it was loaded with.
    QCoro::Task<OrderAnswer> markAsSeen(InvoiceSchema order);

    // An order number: the store's first three characters, four random
    // characters and five digits of the current time, "abc-X1yZ-34567".
    QString orderNumber(const InvoiceSchema &order);
    // The four random characters of an order number.
    QString getRandomString();

    // One order object of the service as a record. Numbers may come as text
    // or as JSON numbers; a missing customer, store or product list reads as
    // empty, a missing seen flag as 0.
    static InvoiceSchema orderFromMap(const QVariantMap &map);

    // Tests fix the clock (milliseconds since the epoch) and the generator.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }
    void seedRandom(quint32 seed) { m_random.seed(seed); }

    void clearSession() override;

private:
    std::function<qint64()> m_nowMs;
    QRandomGenerator m_random;
};
