#pragma once

#include "helper/db_helper.h"
#include "helper/row_fields.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

// Data access behind the sales figures: the invoices or invoice lines of a
// range of days ("yyyy-MM-dd", both days included). The service is asked
// first; when it does not answer with success the local tables answer, for
// the given store only. Rows come in the source's order. Never writes.
//
// A service answer whose "data" is not a list of objects fails with
// FormatError; a failing local statement fails with DbError.
class StatisticModel
{
public:
    explicit StatisticModel(QString storeID)
        : m_storeID(std::move(storeID))
    {
    }

    // One row per invoice, each with a "customer" map ("customerID", "name"
    // and, from the service, "email"). Local rows keep invoices of customers
    // without a local row, the walk-in customer among them.
    QCoro::Task<QList<QVariantMap>> selectSalesInterval(QString from, QString to);
    // The same rows, each handed to `visit` as it comes (a local row as soon
    // as it is read) and none kept: for work that needs each invoice once.
    QCoro::Task<> visitSalesInterval(QString from, QString to, RowVisit visit);
    // One row per invoice line: genInvoiceID, costPrice, itemsSelected,
    // dateRecord, sellingPrice.
    QCoro::Task<QList<QVariantMap>> selectSalesForProfitInterval(QString from, QString to);
    // One row per invoice line whose product still exists, with its name:
    // productID, productName, costPrice, sellingPrice, itemsSelected, tax, dateRecord.
    QCoro::Task<QList<QVariantMap>> selectMostSoldProducts(QString from, QString to);
    // costPrice and itemsSelected of the invoice lines of the range. Local
    // rows are grouped by equal values and carry their count as "n"; a row
    // without "n" stands for one line.
    QCoro::Task<QList<QVariantMap>> selectAllCostPrice(QString from, QString to);
    // "totalPaid", "amount" and "balanceLeft" of the invoices of the range,
    // from the same reads as selectSalesInterval; local rows grouped with "n"
    // as above.
    QCoro::Task<QList<QVariantMap>> selectSalesAmounts(QString from, QString to);

private:
    // Gives each local invoice row, as it is read, the service's "customer"
    // object. A year of invoices is mostly the same few buyers: each buyer's
    // rows share one map.
    class CustomerFill
    {
    public:
        void operator()(QVariantMap &row);

    private:
        struct Buyer
        {
            QVariant id;
            QVariant name;
            QVariant map;
        };
        RowFields<3> m_fields{{QStringLiteral("customer"), QStringLiteral("customerID"),
                               QStringLiteral("customerName")}};
        QHash<QString, Buyer> m_buyers;
    };

    static const QString kSalesIntervalSql;
    QString m_storeID;
};
