#include "models/statistic_model.h"

#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/khttp.h"

#include <algorithm>

namespace {

// The service's rows of a two-day read, or none when it did not answer with
// success.
QCoro::Task<std::optional<QList<QVariantMap>>> serviceRows(QString path, QString from, QString to)
{
    const QVariantList params{from, to};
    const QVariantMap result = co_await KHTTP::getData(path, params);
    if (!KHTTP::isSuccess(result))
        co_return std::nullopt;
    const QVariant data = result.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantList)
        throw FormatError(QStringLiteral("%1: the answer holds no list").arg(path));
    QList<QVariantMap> rows;
    for (const QVariant &element : data.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            throw FormatError(QStringLiteral("%1: a row is not an object").arg(path));
        rows.append(element.toMap());
    }
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> read(QString path, QString sql, QString storeID, QString from,
                                     QString to)
{
    std::optional<QList<QVariantMap>> rows = co_await serviceRows(path, from, to);
    if (rows)
        co_return *rows;
    const QVariantList arguments{storeID, from, to};
    co_return co_await DBHelper::rawQuery(sql, arguments);
}

} // namespace

QCoro::Task<QList<QVariantMap>> StatisticModel::selectSalesInterval(QString from, QString to)
{
    std::optional<QList<QVariantMap>> service =
        co_await serviceRows(QStringLiteral("invoice"), from, to);
    if (service)
        co_return *service;
    // A LEFT JOIN: invoices of customers without a local row (the walk-in
    // customer has none) still count. The buyer comes from the invoice's own
    // columns, never from the join.
    const QVariantList arguments{m_storeID, from, to};
    QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT i.*, c.address AS customerAddress, NULL AS customer "
                       "FROM invoices AS i "
                       "LEFT JOIN customers AS c ON c.customerID = i.customerID "
                       "WHERE i.storeID = ? AND i.dateRecord BETWEEN ? AND ?"),
        arguments);
    fillCustomers(rows);
    co_return rows;
}

void StatisticModel::fillCustomers(QList<QVariantMap> &rows)
{
    if (rows.isEmpty())
        return;
    // Every row has the same keys in the same order (the "customer" column is
    // there, empty): the three fields are found once, by their place. A year
    // of invoices is mostly the same few buyers, so consecutive rows of one
    // buyer share one map.
    const QVariantMap &first = rows.constFirst();
    const auto place = [&first](const QString &key) {
        return std::distance(first.constBegin(), first.constFind(key));
    };
    const qsizetype customer = place(QStringLiteral("customer"));
    const qsizetype id = place(QStringLiteral("customerID"));
    const qsizetype name = place(QStringLiteral("customerName"));
    const qsizetype end = first.size();
    if (customer == end || id == end || name == end)
        return;
    const qsizetype last = std::max({customer, id, name});
    QVariant shared;
    QVariant sharedID;
    QVariant sharedName;
    for (QVariantMap &row : rows) {
        auto field = row.begin();
        QVariantMap::iterator fields[3];
        for (qsizetype i = 0; i <= last; ++i, ++field) {
            if (i == customer)
                fields[0] = field;
            else if (i == id)
                fields[1] = field;
            else if (i == name)
                fields[2] = field;
        }
        const QVariant &rowID = fields[1].value();
        const QVariant &rowName = fields[2].value();
        if (!shared.isValid() || rowID != sharedID || rowName != sharedName) {
            sharedID = rowID;
            sharedName = rowName;
            shared = QVariantMap{{QStringLiteral("name"), rowName},
                                 {QStringLiteral("customerID"), rowID}};
        }
        fields[0].value() = shared;
    }
}

QCoro::Task<QList<QVariantMap>> StatisticModel::selectSalesForProfitInterval(QString from,
                                                                             QString to)
{
    co_return co_await read(
        QStringLiteral("store/profit"),
        QStringLiteral("SELECT genInvoiceID, costPrice, itemsSelected, dateRecord, sellingPrice "
                       "FROM invoice_products WHERE storeID = ? AND dateRecord BETWEEN ? AND ?"),
        m_storeID, from, to);
}

QCoro::Task<QList<QVariantMap>> StatisticModel::selectMostSoldProducts(QString from, QString to)
{
    co_return co_await read(
        QStringLiteral("store/sold_product"),
        QStringLiteral("SELECT l.productID, p.productName, l.costPrice, l.sellingPrice, "
                       "l.itemsSelected, l.tax, l.dateRecord FROM invoice_products AS l "
                       "JOIN products AS p ON p.productID = l.productID "
                       "WHERE l.storeID = ? AND l.dateRecord BETWEEN ? AND ?"),
        m_storeID, from, to);
}

QCoro::Task<QList<QVariantMap>> StatisticModel::selectAllCostPrice(QString from, QString to)
{
    co_return co_await read(
        QStringLiteral("invoice/products"),
        QStringLiteral(
            "SELECT costPrice, itemsSelected, COUNT(*) AS n FROM invoice_products "
            "WHERE storeID = ? AND dateRecord BETWEEN ? AND ? GROUP BY costPrice, itemsSelected"),
        m_storeID, from, to);
}

QCoro::Task<QList<QVariantMap>> StatisticModel::selectSalesAmounts(QString from, QString to)
{
    co_return co_await read(
        QStringLiteral("invoice"),
        QStringLiteral("SELECT totalPaid, amount, balanceLeft, COUNT(*) AS n FROM invoices "
                       "WHERE storeID = ? AND dateRecord BETWEEN ? AND ? "
                       "GROUP BY totalPaid, amount, balanceLeft"),
        m_storeID, from, to);
}
