#include "models/order_model.h"

#include "helper/errors.h"
#include "helper/khttp.h"
#include "helper/settings.h"
#include "helper/text_forms.h"

#include <QDateTime>

namespace {

const QString kFallbackMessage = QStringLiteral("An error occurred");

// The fields every status post starts with.
QVariantMap baseForm(const InvoiceSchema &order, qint64 nowMs)
{
    return {{QStringLiteral("invoiceID"), order.invoiceID.value_or(QString())},
            {QStringLiteral("storeID"), order.storeID.value_or(QString())},
            {QStringLiteral("employeeID"), settings::value(settings::kId)},
            {QStringLiteral("orderStatusDate"),
             QDateTime::fromMSecsSinceEpoch(nowMs).date().toString(QStringLiteral("yyyy-MM-dd"))}};
}

QString messageOf(const QVariantMap &result)
{
    const QVariant message = result.value(QStringLiteral("message"));
    if (message.typeId() == QMetaType::QString && !message.toString().trimmed().isEmpty())
        return message.toString();
    return kFallbackMessage;
}

QCoro::Task<OrderAnswer> send(QString path, QVariantMap form)
{
    const QVariantMap result = co_await KHTTP::post(path, form);
    OrderAnswer answer;
    answer.status = KHTTP::isSuccess(result);
    if (!answer.status)
        answer.message = messageOf(result);
    co_return answer;
}

QCoro::Task<qint64> count(QString path)
{
    const QVariantMap result = co_await KHTTP::getData(path);
    if (!KHTTP::isSuccess(result))
        co_return 0;
    const QVariant data = result.value(QStringLiteral("data"));
    if (data.isNull() || (data.typeId() == QMetaType::QVariantList && data.toList().isEmpty()))
        co_return 0; // the client turns a null "data" into an empty list
    bool ok = false;
    const double real = data.toDouble(&ok);
    if (data.typeId() == QMetaType::QString || !ok || real != qint64(real))
        throw FormatError(QStringLiteral("the count of %1 is not a whole number").arg(path));
    co_return qint64(real);
}

} // namespace

QCoro::Task<QList<QVariantMap>> OrderModel::orders(QString storeID)
{
    Q_UNUSED(storeID); // the service knows the store from the token
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("order/store"));
    if (!KHTTP::isSuccess(result))
        throw NetworkError(messageOf(result));
    const QVariant data = result.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantList)
        throw FormatError(QStringLiteral("the orders are not a list"));
    QList<QVariantMap> rows;
    for (const QVariant &element : data.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            throw FormatError(QStringLiteral("an order is not an object"));
        rows.append(element.toMap());
    }
    co_return rows;
}

QCoro::Task<qint64> OrderModel::orderCount()
{
    return count(QStringLiteral("order/store/count"));
}

QCoro::Task<qint64> OrderModel::cartCount()
{
    return count(QStringLiteral("cart/store/count"));
}

QCoro::Task<OrderAnswer> OrderModel::cancelOrder(InvoiceSchema order, qint64 nowMs)
{
    QVariantMap form = baseForm(order, nowMs);
    form.insert(QStringLiteral("paid"), QStringLiteral("1"));
    return send(QStringLiteral("order/cancel"), form);
}

QCoro::Task<OrderAnswer> OrderModel::markAsPaid(InvoiceSchema order, int paid, qint64 nowMs)
{
    const QString amount = order.amount.value_or(Money()).text();
    const QString none = Money().text();
    QVariantMap form = baseForm(order, nowMs);
    form.insert(QStringLiteral("paid"), textform::ofInt(paid));
    // A reversed payment leaves the whole amount owed.
    form.insert(QStringLiteral("totalPaid"), paid ? amount : none);
    form.insert(QStringLiteral("balanceLeft"), paid ? none : amount);
    return send(QStringLiteral("order/paid"), form);
}

QCoro::Task<OrderAnswer> OrderModel::markAsDelivered(InvoiceSchema order, int delivered,
                                                     qint64 nowMs)
{
    QVariantMap form = baseForm(order, nowMs);
    form.insert(QStringLiteral("delivered"), textform::ofInt(delivered));
    return send(QStringLiteral("order/delivered"), form);
}

QCoro::Task<OrderAnswer> OrderModel::markAsDispatched(InvoiceSchema order, int dispatched,
                                                      qint64 nowMs)
{
    QVariantMap form = baseForm(order, nowMs);
    form.insert(QStringLiteral("dispatched"), textform::ofInt(dispatched));
    return send(QStringLiteral("order/dispatched"), form);
}

QCoro::Task<OrderAnswer> OrderModel::markAsSeen(InvoiceSchema order, QString number, qint64 nowMs)
{
    QVariantMap form = baseForm(order, nowMs);
    form.insert(QStringLiteral("genInvoiceID"), number);
    form.insert(QStringLiteral("seen"), QStringLiteral("1"));
    return send(QStringLiteral("order/seen"), form);
}
