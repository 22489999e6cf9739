#pragma once

#include "models/record_access.h"
#include "schema/customer_schema.h"
#include "schema/invoice_schema.h"
#include "schema/product_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

struct DbStoreRows;

using InvoicePtr = std::shared_ptr<InvoiceSchema>;
using CustomerPtr = std::shared_ptr<CustomerSchema>;

// Data access of sales invoices and their lines (`invoices`,
// `invoice_products`): the service first, the local tables as fallback and
// always for writes. A sale, a later payment and a deletion each change the
// invoice, the stock of its products, the customer's totals and the sync
// queue in one local transaction. Keeps nothing between calls.
class InvoiceModel
{
public:
    // The customer of a sale made without a chosen one.
    static inline const QString kWalkInName = QStringLiteral("Walking Customer");
    static inline const QString kWalkInID = QStringLiteral("1c973630a00311eb9497f785aa161222");
    static constexpr int kPageSize = 100;
    // The queue of payments on invoices only the service holds; a row of
    // `listed_payments` each, by invoiceID.
    static inline const QString kListedQueue = QStringLiteral("listed_payments");

    // Records a sale under the given number and identifier: posts "add", then
    // stores the invoice, its lines, the sold stock, the customer's totals and
    // the queue entries together. The invoice's customer gets the stored totals
    // back, and its queuedProducts the sold products whose change was queued
    // then (the sale's queue entry of each took it in). Completes with 1; a
    // line that does not parse fails with FormatError before anything is
    // sent, a failed transaction with DbError (nothing stored), a customer
    // deleted on this device with DeletedHereError (nothing stored or sent).
    // A payment or a deletion never brings such a customer back.
    static QCoro::Task<int> insertDB(InvoicePtr invoice, QString genInvoiceID, QString invoiceID);

    // Reads: invoice maps with "products" (line rows) and "customer".
    static QCoro::Task<QList<QVariantMap>> selectByLimit(QString storeID, int offset);
    // `ids`: invoice identifiers joined by ", ".
    static QCoro::Task<QList<QVariantMap>> getProductByIDs(QString storeID, QString ids);
    static QCoro::Task<QList<QVariantMap>> searchInvoice(QString storeID, QString text);
    // The stored invoice of that identifier, as an invoice map with its lines;
    // none when it is not held.
    static QCoro::Task<std::optional<QVariantMap>> selectLocal(QString invoiceID);

    // A later payment. {"status": bool, "response": text}. It is stored with
    // its queue entry, then sent. On an invoice only the service holds (listed
    // from it) the payment is kept (kListedQueue) until the service takes it;
    // status false when the service answers that it holds no such invoice
    // (the payment is then undone) or the invoice was deleted on this device
    // (nothing stored). `invoice` and `customer` receive the stored totals.
    static QCoro::Task<QVariantMap> update(InvoicePtr invoice, Money payment, CustomerPtr customer);
    // Deletes the invoice, gives its stock back and lowers its customer's totals.
    // A quantity that does not parse fails with FormatError before the service is
    // asked; a failed transaction with DbError.
    static QCoro::Task<> deleteDB(QString storeID, InvoiceSchema invoice);

    // Replay of a queued write; true when nothing more needs sending.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    // Replay of a kept payment on an invoice only the service holds.
    static QCoro::Task<bool> syncListedPayment(QString action, QString dataID);
    static QCoro::Task<QList<QVariantMap>> syncGetInvoice(QString dataID);
    static QCoro::Task<QList<QVariantMap>> syncGetInvoiceProduct(QString dataID);
    static QCoro::Task<record_access::Sent> syncInsert(InvoiceSchema invoice);
    static QCoro::Task<record_access::Sent> syncUpdate(InvoiceSchema invoice);
    static QCoro::Task<bool> syncDelete(QString storeID, QString invoiceID);
    static QList<ProductSchema> setProduct(const QList<QVariantMap> &lines,
                                           const QString &invoiceID);
    static CustomerSchema setCustomer(const QList<QVariantMap> &rows);

    // Backup: every invoice and line of the store (service first).
    static QCoro::Task<QList<QVariantMap>> selectAllInvoice(QString storeID);
    static QCoro::Task<QList<QVariantMap>> selectAllProductInvoice(QString storeID);
    // Where their rows come from, for reading them one at a time.
    static QCoro::Task<record_access::TableSource> allInvoicesSource(QString storeID);
    static QCoro::Task<record_access::TableSource> allLinesSource(QString storeID);
    // A restore of the store's invoices keeps each payment queued on a row it
    // removes as one on an invoice only the service holds (kListedQueue), so
    // that it still reaches the service's invoice.
    static void keepPaymentsOfRemovedRows(DbStoreRows &job);
};
