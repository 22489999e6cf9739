#pragma once

#include "controllers/change_notifier.h"
#include "helper/db_helper.h"
#include "models/invoice_model.h"
#include "schema/invoice_schema.h"
#include "schema/product_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class ProductProvider;

using InvoiceList = QList<InvoicePtr>;

// The store's sales invoices: the page cache that the invoice list and the
// dashboard show, and the invoices recorded since start. Records are shared:
// the list, the detail screen and the payment form hold the same object.
class InvoiceProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    explicit InvoiceProvider(QObject *parent = nullptr);

    // The page cache; the invoice list removes a deleted invoice from it.
    InvoiceList &invoices() { return m_invoices; }
    // Invoices recorded since start; the order action bar empties it.
    InvoiceList &newInvoices() { return m_newInvoices; }
    void clearSession() override;
    // The page cache and the invoices recorded since start go as at sign-out.
    void forgetRestored() override { clearSession(); }

    // Tests fix the generator and the clock of the invoice number.
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }
    void setClock(std::function<qint64()> millisSinceEpoch)
    {
        m_clock = std::move(millisSinceEpoch);
    }

    // --- sale ---
    // Records the sale under a new identifier and number and lists it as
    // stored. Completes with 1; fails with the error when nothing was stored.
    QCoro::Task<int> insert(InvoicePtr invoice);
    // Four characters of "AaBb...Zz1234567890".
    QString getRandomString();

    // --- reads ---
    // Offset 0: the cache, read once. Above 0: the page after the invoices
    // already read, appended to the cache. Completes with the whole cache.
    QCoro::Task<InvoiceList> fetchByLimit(QString storeID, int offset);
    // Invoices whose number holds the text; not cached.
    QCoro::Task<InvoiceList> search(QString storeID, QString text);
    // Invoice maps as records. An amount or flag that does not read as a
    // number fails with FormatError.
    static InvoiceList setInvoice(const QList<QVariantMap> &maps);

    // --- payment and deletion ---
    // True when the payment was stored (or taken by the service). The invoice
    // and the customer record receive the new totals.
    QCoro::Task<bool> update(InvoicePtr invoice, Money payment, CustomerPtr customer);
    // Deletes the invoice with its effects on stock and customer undone; the
    // catalogue's lists are read again. False when the local change failed.
    QCoro::Task<bool> delete_(InvoicePtr invoice, ProductProvider &productProvider);

    // --- backup ---
    QCoro::Task<QList<QVariantMap>> selectAllForBackup(QString storeID);
    QCoro::Task<QList<QVariantMap>> selectAllProductForBackup(QString storeID);
    // Where those rows come from, for reading them one at a time.
    QCoro::Task<record_access::TableSource> backupSource(QString storeID);
    QCoro::Task<record_access::TableSource> backupLinesSource(QString storeID);

signals:
    // A page read has ended (with rows, with an error or with the session):
    // callers that found it on its way look again.
    void pageSettled();

private:
    InvoiceList cache() const;

    InvoiceList m_newInvoices;
    InvoiceList m_invoices;
    QRandomGenerator m_random;
    std::function<qint64()> m_clock;
    bool m_loaded = false; // the first page has been read
    int m_appended = 0;    // sales added to the cache since it was read
    QSet<int> m_reading;   // offsets of the pages being read
};
