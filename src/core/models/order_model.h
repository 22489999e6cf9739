#pragma once

#include "schema/invoice_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

// What the service said to a status change of an order: whether it took the
// change, and its message (what the screen shows when it did not).
struct OrderAnswer
{
    bool status = false;
    QString message;
};

// Data access of the web shop's orders. Orders live on the service only:
// nothing is written locally and nothing is queued for a later replay.
// Each request carries the moment it started (`nowMs`, milliseconds since
// the epoch, local clock), which gives its "orderStatusDate".
class OrderModel
{
public:
    OrderModel() = delete;

    // The service's order objects. A service that cannot be reached or
    // refuses fails with NetworkError carrying its message: the point of
    // sale's own invoices are never shown as orders. A "data" that is not a
    // list of objects fails with FormatError.
    static QCoro::Task<QList<QVariantMap>> orders(QString storeID);
    // The service's counts; 0 when it cannot be reached or refuses. A count
    // that is not a whole number fails with FormatError.
    static QCoro::Task<qint64> orderCount();
    static QCoro::Task<qint64> cartCount();

    static QCoro::Task<OrderAnswer> cancelOrder(InvoiceSchema order, qint64 nowMs);
    // paid 1 records the whole amount as paid; paid 0 reverses it (nothing
    // paid, the whole amount left).
    static QCoro::Task<OrderAnswer> markAsPaid(InvoiceSchema order, int paid, qint64 nowMs);
    static QCoro::Task<OrderAnswer> markAsDelivered(InvoiceSchema order, int delivered,
                                                    qint64 nowMs);
    static QCoro::Task<OrderAnswer> markAsDispatched(InvoiceSchema order, int dispatched,
                                                     qint64 nowMs);
    static QCoro::Task<OrderAnswer> markAsSeen(InvoiceSchema order, QString number, qint64 nowMs);
};
