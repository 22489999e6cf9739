/*
 * Registers the invoice endpoints of the service double and keeps invoices in two tables of
 * service.records. addInvoiceEndpoints binds each path to a handler. Writes go through add, update
 * and remove. Invoice reads first gather the token's store invoices through storeInvoices, sorted
 * by their _order stamp, and served then attaches each invoice's lines and a customer object. The
 * statistics and line reads skip the headers and filter the line table directly by storeID and
 * day. In this file only add stamps _order, so an invoice's place in the paged reads is fixed when
 * it is added.
 */
#include "double_records.h"
#include "service_double.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

// Sales invoices: records["invoices"] by invoiceID (the header fields) and
// records["invoice_products"] by invoiceProductID (the lines, as sent in the
// "products" JSON). Reads serve the store that the token belongs to. Deleting
// an invoice puts its lines' quantities back on the double's product stock.
namespace {

using Request = ServiceDouble::Request;
using double_records::storeOf;
const QString kInvoices = QStringLiteral("invoices");
const QString kLines = QStringLiteral("invoice_products");

// Scans the whole line table and keeps the lines whose own invoiceID matches. Lines come out in
// the table's iteration order, not the order they were sent in. An unknown or empty id gives an
// empty list.
QVariantList linesOf(ServiceDouble &service, const QString &invoiceID)
{
    QVariantList lines;
    for (const QVariantMap &line : std::as_const(service.records[kLines])) {
        if (line.value(QStringLiteral("invoiceID")).toString() == invoiceID)
            lines.append(line);
    }
    return lines;
}

// The invoice as the service answers a read: with its lines and its buyer.
QVariantMap served(ServiceDouble &service, const QVariantMap &invoice)
{
    // Works on a copy, so the stored header never gains products or customer. The customer object
    // is rebuilt on each read from the flat customerID and customerName fields.
    QVariantMap answer = invoice;
    answer.insert(QStringLiteral("products"),
                  linesOf(service, invoice.value(QStringLiteral("invoiceID")).toString()));
    answer.insert(
        QStringLiteral("customer"),
        QVariantMap{{QStringLiteral("customerID"), invoice.value(QStringLiteral("customerID"))},
                    {QStringLiteral("name"), invoice.value(QStringLiteral("customerName"))}});
    return answer;
}

QList<QVariantMap> storeInvoices(ServiceDouble &service, const Request &request)
{
    QList<QVariantMap> rows;
    // The store comes from the token header, not from the form, so a read can only see invoices of
    // the token's store.
    const QString storeID = storeOf(service, request);
    for (const QVariantMap &invoice : std::as_const(service.records[kInvoices])) {
        if (invoice.value(QStringLiteral("storeID")).toString() == storeID)
            rows.append(invoice);
    }
    // In the order they were added.
    std::sort(rows.begin(), rows.end(), [](const QVariantMap &a, const QVariantMap &b) {
        // _order is the table size at insertion, so the first invoice added gets 0 and the second
        // 1. A row without _order reads as 0.
        return a.value(QStringLiteral("_order")).toLongLong() <
               b.value(QStringLiteral("_order")).toLongLong();
    });
    return rows;
}

// By the day a dateRecord starts with: one that carries a time still falls
// on its day.
bool inDays(const QVariantMap &row, const QStringList &params)
{
    // Keeps the first ten characters, so a dateRecord that carries a time after its day compares
    // as the day alone. The bounds are compared as strings, and a missing bound becomes an empty
    // string.
    const QString day = row.value(QStringLiteral("dateRecord")).toString().left(10);
    return day >= params.value(0) && day <= params.value(1);
}

QVariantMap add(ServiceDouble &service, const Request &request)
{
    const QString id = request.form.value(QStringLiteral("invoiceID")).toString();
    if (id.isEmpty())
        return ServiceDouble::refused(QStringLiteral("Invoice not added"));
    // A duplicate id is refused before anything is parsed, so a repeated add leaves the first
    // invoice and its lines as they were.
    if (service.records[kInvoices].contains(id))
        return ServiceDouble::refused(QStringLiteral("Invoice already exists"));
    // products arrives as JSON text in the form. Invalid text, or JSON that is not an array, is
    // refused before anything is stored.
    const QJsonDocument lines =
        QJsonDocument::fromJson(request.form.value(QStringLiteral("products")).toString().toUtf8());
    if (!lines.isArray())
        return ServiceDouble::refused(QStringLiteral("Invoice lines missing"));
    // The header keeps every other form field exactly as it was sent.
    QVariantMap invoice = request.form;
    invoice.remove(QStringLiteral("products"));
    invoice.remove(QStringLiteral("customer"));
    // The count is taken before the insert: with two invoices stored, the new one gets _order 2.
    invoice.insert(QStringLiteral("_order"), service.records[kInvoices].size());
    service.records[kInvoices].insert(id, invoice);
    // Each line is keyed by its own invoiceProductID, and a reused line id replaces the earlier
    // line. Unlike remove, add does not touch product stock.
    for (const QVariant &line : lines.array().toVariantList()) {
        const QVariantMap map = line.toMap();
        service.records[kLines].insert(map.value(QStringLiteral("invoiceProductID")).toString(),
                                       map);
    }
    return ServiceDouble::ok();
}

QVariantMap update(ServiceDouble &service, const Request &request)
{
    auto &invoices = service.records[kInvoices];
    const auto it = invoices.find(request.form.value(QStringLiteral("invoiceID")).toString());
    if (it == invoices.end())
        return ServiceDouble::refused(QStringLiteral("Invoice not found"));
    // Only totalPaid and balanceLeft change, and the store is not checked. A field missing from
    // the form is stored as an empty QVariant.
    it->insert(QStringLiteral("totalPaid"), request.form.value(QStringLiteral("totalPaid")));
    it->insert(QStringLiteral("balanceLeft"), request.form.value(QStringLiteral("balanceLeft")));
    return ServiceDouble::ok();
}

QVariantMap remove(ServiceDouble &service, const Request &request)
{
    const QString id = request.form.value(QStringLiteral("invoiceID")).toString();
    auto &invoices = service.records[kInvoices];
    const auto it = invoices.find(id);
    // The storeIDs are compared as QVariants, so an invoice of another store answers as not found,
    // the same as an unknown id.
    if (it == invoices.end() ||
        it->value(QStringLiteral("storeID")) != request.form.value(QStringLiteral("storeID")))
        return ServiceDouble::refused(QStringLiteral("Invoice not found"));
    // Erasing the header first still works, because linesOf finds the lines by their invoiceID in
    // the line table, not through the header.
    invoices.erase(it);
    // The device puts the sold stock back only locally: the service does
    // the same with its own count.
    auto &products = service.records[QStringLiteral("products")];
    // Example: a line with itemsSelected 3 for a product with itemsLeft 7 leaves 10. A line whose
    // product is not in the products table is still removed.
    for (const QVariant &item : linesOf(service, id)) {
        const QVariantMap line = item.toMap();
        service.records[kLines].remove(line.value(QStringLiteral("invoiceProductID")).toString());
        const auto product = products.find(line.value(QStringLiteral("productID")).toString());
        if (product != products.end())
            product->insert(QStringLiteral("itemsLeft"),
                            product->value(QStringLiteral("itemsLeft")).toLongLong() +
                                line.value(QStringLiteral("itemsSelected")).toLongLong());
    }
    return ServiceDouble::ok();
}

} // namespace

void addInvoiceEndpoints(ServiceDouble &service)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.on(post, QStringLiteral("add"),
               [](ServiceDouble &s, const Request &r, const QStringList &) { return add(s, r); });
    service.on(
        post, QStringLiteral("update"),
        [](ServiceDouble &s, const Request &r, const QStringList &) { return update(s, r); });
    service.on(
        post, QStringLiteral("invoice/delete"),
        [](ServiceDouble &s, const Request &r, const QStringList &) { return remove(s, r); });
    // "invoice/<offset>": a page of 100; "invoice/<from>/<to>": the days' invoices.
    service.on(get, QStringLiteral("invoice"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   QVariantList rows;
                   const QList<QVariantMap> invoices = storeInvoices(s, r);
                   // Exactly two params mean a day range; any other count is read as an offset.
                   if (params.size() == 2) {
                       for (const QVariantMap &invoice : invoices) {
                           if (inDays(invoice, params))
                               rows.append(served(s, invoice));
                       }
                       return ServiceDouble::ok(rows);
                   }
                   bool ok = false;
                   // The offset indexes the list sorted by _order. With 250 invoices, offset 100
                   // returns rows 100 to 199. An offset past the end gives an empty page, and text
                   // that is not a number, or a negative number, is refused.
                   const int offset = params.value(0).toInt(&ok);
                   if (!ok || offset < 0)
                       return ServiceDouble::refused(QStringLiteral("Bad offset"));
                   for (qsizetype i = offset; i < invoices.size() && rows.size() < 100; ++i)
                       rows.append(served(s, invoices.at(i)));
                   return ServiceDouble::ok(rows);
               });
    service.on(get, QStringLiteral("invoice/search"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   QVariantList rows;
                   for (const QVariantMap &invoice : storeInvoices(s, r)) {
                       // The match is a case-insensitive substring of genInvoiceID, and an empty
                       // search term matches every invoice of the store.
                       if (invoice.value(QStringLiteral("genInvoiceID"))
                               .toString()
                               .contains(params.value(0), Qt::CaseInsensitive))
                           rows.append(served(s, invoice));
                   }
                   return ServiceDouble::ok(rows);
               });
    service.on(get, QStringLiteral("store_invoices"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   QVariantList rows;
                   // Unlike the other invoice reads, these rows go out as stored, without products
                   // or customer.
                   for (const QVariantMap &invoice : storeInvoices(s, r))
                       rows.append(invoice);
                   return ServiceDouble::ok(rows);
               });
    // The statistics reads: the store's lines of two days.
    for (const QString &path :
         {QStringLiteral("store/profit"), QStringLiteral("store/sold_product")}) {
        // One handler serves both statistics paths. Lines are filtered by their own storeID and
        // dateRecord, so a line that lacks either field is not returned.
        service.on(get, path, [](ServiceDouble &s, const Request &r, const QStringList &params) {
            QVariantList rows;
            const QString storeID = storeOf(s, r);
            for (const QVariantMap &line : std::as_const(s.records[kLines])) {
                if (line.value(QStringLiteral("storeID")).toString() == storeID &&
                    inDays(line, params))
                    rows.append(line);
            }
            return ServiceDouble::ok(rows);
        });
    }
    // "invoice/products": every line of the store; with two days, those days' lines.
    service.on(get, QStringLiteral("invoice/products"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   QVariantList rows;
                   const QString storeID = storeOf(s, r);
                   for (const QVariantMap &line : std::as_const(s.records[kLines])) {
                       // When the params count is not two, the day test is skipped, so zero, one
                       // or three params all return every line of the store.
                       if (line.value(QStringLiteral("storeID")).toString() == storeID &&
                           (params.size() != 2 || inDays(line, params)))
                           rows.append(line);
                   }
                   return ServiceDouble::ok(rows);
               });
}
