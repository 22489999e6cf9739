#include "models/statistic_model.h"

#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/khttp.h"
#include "helper/row_fields.h"
#include "models/record_access.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace {

// The local reads take whole days: a dateRecord may carry a time after its
// day ("2024-03-02 10:00:00"), which as text sorts after "2024-03-02". So a
// range ends before the day after `to`, which the store-and-day indexes still
// serve. A `to` that is no day takes every text that starts with it.
QVariantList dayRange(const QString &storeID, const QString &from, const QString &to)
{
    const QDate day = QDate::fromString(to.left(10), Qt::ISODate);
    const QString end = day.isValid() ? day.addDays(1).toString(Qt::ISODate) : to + QChar(0xFFFF);
    return {storeID, from, end};
}

// The service's rows of a two-day read, or none when it did not answer with
// success.
QCoro::Task<std::optional<QList<QVariantMap>>> serviceRows(QString path, QString from, QString to)
{
    const QVariantList params{from, to};
    const QVariantMap result = co_await KHTTP::getData(path, params);
    if (!KHTTP::isSuccess(result))
        co_return std::nullopt;
    // Another shape counts as a refusal: the local rows stand in.
    co_return record_access::dataList(result);
}

QCoro::Task<QList<QVariantMap>> read(QString path, QString sql, QString storeID, QString from,
                                     QString to)
{
    std::optional<QList<QVariantMap>> rows = co_await serviceRows(path, from, to);
    if (rows)
        co_return *rows;
    const QVariantList arguments = dayRange(storeID, from, to);
    co_return co_await DBHelper::rawQuery(sql, arguments);
}

} // namespace

// A LEFT JOIN: invoices of customers without a local row (the walk-in
// customer has none) still count. The buyer comes from the invoice's own
// columns, never from the join: each row gets its "customer" as it is read,
// while it is still in the cache.
const QString StatisticModel::kSalesIntervalSql =
    QStringLiteral("SELECT i.*, c.address AS customerAddress, NULL AS customer "
                   "FROM invoices AS i "
                   "LEFT JOIN customers AS c ON c.customerID = i.customerID "
                   "WHERE i.storeID = ? AND i.dateRecord >= ? AND i.dateRecord < ?");

QCoro::Task<QList<QVariantMap>> StatisticModel::selectSalesInterval(QString from, QString to)
{
    std::optional<QList<QVariantMap>> service =
        co_await serviceRows(QStringLiteral("invoice"), from, to);
    if (service)
        co_return *service;
    const QVariantList arguments = dayRange(m_storeID, from, to);
    CustomerFill fill;
    const RowVisit finish = [&fill](QVariantMap &row) { fill(row); };
    auto read = DBHelper::rawQuery(kSalesIntervalSql, arguments, finish);
    co_return co_await read;
}

QCoro::Task<> StatisticModel::visitSalesInterval(QString from, QString to, RowVisit visit)
{
    std::optional<QList<QVariantMap>> service =
        co_await serviceRows(QStringLiteral("invoice"), from, to);
    if (service) {
        for (QVariantMap &row : *service)
            visit(row);
        co_return;
    }
    const QVariantList arguments = dayRange(m_storeID, from, to);
    CustomerFill fill;
    const RowVisit finish = [&fill, &visit](QVariantMap &row) {
        fill(row);
        visit(row);
    };
    auto read = DBHelper::visitRows(kSalesIntervalSql, arguments, finish);
    co_await read;
}

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(a.constData()) ==
               *static_cast<const QString *>(b.constData());
    return a == b;
}

} // namespace

void StatisticModel::CustomerFill::operator()(QVariantMap &row)
{
    const auto [customer, id, name] = m_fields.find(row);
    if (!customer || !id || !name)
        return;
    Buyer &buyer = m_buyers[id->toString()];
    // The name is the invoice's own: a buyer renamed between invoices gets a
    // map of the new name from then on.
    if (!buyer.map.isValid() || !sameValue(buyer.name, *name) || !sameValue(buyer.id, *id)) {
        buyer.name = *name;
        buyer.id = *id;
        buyer.map =
            QVariantMap{{QStringLiteral("name"), *name}, {QStringLiteral("customerID"), *id}};
    }
    *customer = buyer.map;
}

QCoro::Task<QList<QVariantMap>> StatisticModel::selectSalesForProfitInterval(QString from,
                                                                             QString to)
{
    co_return co_await read(
        QStringLiteral("store/profit"),
        QStringLiteral(
            "SELECT genInvoiceID, costPrice, itemsSelected, dateRecord, sellingPrice "
            "FROM invoice_products WHERE storeID = ? AND dateRecord >= ? AND dateRecord < ?"),
        m_storeID, from, to);
}

QCoro::Task<QList<QVariantMap>> StatisticModel::selectMostSoldProducts(QString from, QString to)
{
    co_return co_await read(
        QStringLiteral("store/sold_product"),
        QStringLiteral("SELECT l.productID, p.productName, l.costPrice, l.sellingPrice, "
                       "l.itemsSelected, l.tax, l.dateRecord FROM invoice_products AS l "
                       "JOIN products AS p ON p.productID = l.productID "
                       "WHERE l.storeID = ? AND l.dateRecord >= ? AND l.dateRecord < ?"),
        m_storeID, from, to);
}

QCoro::Task<QList<QVariantMap>> StatisticModel::selectAllCostPrice(QString from, QString to)
{
    co_return co_await read(
        QStringLiteral("invoice/products"),
        QStringLiteral("SELECT costPrice, itemsSelected, COUNT(*) AS n FROM invoice_products "
                       "WHERE storeID = ? AND dateRecord >= ? AND dateRecord < ? "
                       "GROUP BY costPrice, itemsSelected"),
        m_storeID, from, to);
}

QCoro::Task<QList<QVariantMap>> StatisticModel::selectSalesAmounts(QString from, QString to)
{
    co_return co_await read(
        QStringLiteral("invoice"),
        QStringLiteral("SELECT totalPaid, amount, balanceLeft, COUNT(*) AS n FROM invoices "
                       "WHERE storeID = ? AND dateRecord >= ? AND dateRecord < ? "
                       "GROUP BY totalPaid, amount, balanceLeft"),
        m_storeID, from, to);
}
