/*
 * Implements the purchase endpoints of the service double on top of the double_records helpers.
 * rowsOf and matching filter a table by the token's store, and applyForm copies form fields and
 * the image part into a header. Every write first consults scriptedRefusal, so a test can force a
 * refusal for a path before any state changes. add and remove keep the products table's itemsLeft
 * in step with the lines through moveStock, while update only rewrites header fields.
 */
#include "double_records.h"
#include "service_double.h"

#include "helper/text_forms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Purchases: headers in records["purchases"] by purchaseID, lines in
// records["purchase_products"] by ppID. Recording a purchase adds each line's
// quantity to the double's own product stock; deleting it takes it off again.
namespace {

using Request = ServiceDouble::Request;
using namespace double_records;

const QString kHeaders = QStringLiteral("purchases");
const QString kLines = QStringLiteral("purchase_products");
// The upload part named imageFile is stored as an address in the header's file column.
const QList<QPair<QString, QString>> kInvoiceImage{
    {QStringLiteral("imageFile"), QStringLiteral("file")}};

QString field(const Request &r, const char *name)
{
    // A missing form field gives an empty string.
    return r.form.value(QLatin1String(name)).toString();
}

// Moves a product's stock by the quantity (negative to take it off).
void moveStock(ServiceDouble &s, const QString &productID, qint64 quantity)
{
    auto &products = s.records[QStringLiteral("products")];
    // A product missing from the products table is left alone, and the purchase still goes ahead.
    if (!products.contains(productID))
        return;
    QVariantMap &product = products[productID];
    // itemsLeft and oldItemsLeft both get the new total: itemsLeft 5 with a quantity of -2 leaves
    // 3 in both.
    const qint64 left = textform::toInt(product.value(QStringLiteral("itemsLeft"))) + quantity;
    product.insert(QStringLiteral("itemsLeft"), left);
    product.insert(QStringLiteral("oldItemsLeft"), left);
}

QVariantList matching(ServiceDouble &s, const QString &table, const Request &r,
                      const std::function<bool(const QVariantMap &)> &keep)
{
    QVariantList rows;
    // Rows are first limited to the token's store, then passed through keep.
    for (const QVariant &row : rowsOf(s, table, storeOf(s, r))) {
        if (keep(row.toMap()))
            rows.append(row);
    }
    return rows;
}

QVariantMap add(ServiceDouble &s, const Request &r)
{
    // A scripted refusal comes before any check, so the named path refuses even a valid purchase.
    if (const auto refusal = scriptedRefusal(s, r))
        return *refusal;
    const QString purchaseID = field(r, "purchaseID");
    if (purchaseID.isEmpty())
        return ServiceDouble::refused(QStringLiteral("Purchase not added"));
    if (s.records[kHeaders].contains(purchaseID))
        return ServiceDouble::refused(QStringLiteral("Purchase already exists"));
    // Nothing has been stored when the products JSON fails to parse as an array.
    const QJsonDocument lines = QJsonDocument::fromJson(field(r, "products").toUtf8());
    if (!lines.isArray())
        return ServiceDouble::refused(QStringLiteral("Products missing"));
    QVariantMap header;
    // The header gets every form field plus the image address. The products text is dropped from
    // it afterwards, because the lines are stored separately.
    applyForm(header, r, kInvoiceImage);
    header.remove(QStringLiteral("products"));
    s.records[kHeaders].insert(purchaseID, header);
    // Each line is keyed by its ppID and raises its product's stock by its quantity.
    for (const QJsonValue &value : lines.array()) {
        const QVariantMap line = value.toObject().toVariantMap();
        s.records[kLines].insert(line.value(QStringLiteral("ppID")).toString(), line);
        moveStock(s, line.value(QStringLiteral("productID")).toString(),
                  textform::toInt(line.value(QStringLiteral("quantity"))));
    }
    return ServiceDouble::ok(header);
}

QVariantMap update(ServiceDouble &s, const Request &r)
{
    if (const auto refusal = scriptedRefusal(s, r))
        return *refusal;
    auto &headers = s.records[kHeaders];
    const QString purchaseID = field(r, "purchaseID");
    // The form's storeID must equal the stored one, so another store's purchase answers as not
    // found.
    if (!headers.contains(purchaseID) ||
        headers.value(purchaseID).value(QStringLiteral("storeID")).toString() !=
            field(r, "storeID"))
        return ServiceDouble::refused(QStringLiteral("Purchase not found"));
    // The update is applied in place: form fields overwrite, and fields the form leaves out keep
    // their values.
    applyForm(headers[purchaseID], r, kInvoiceImage);
    return ServiceDouble::ok(headers.value(purchaseID));
}

QVariantMap remove(ServiceDouble &s, const Request &r)
{
    if (const auto refusal = scriptedRefusal(s, r))
        return *refusal;
    // A delete matches on genID and storeID, not on purchaseID, so every header and line sharing
    // that genID in the store goes.
    const QString genID = field(r, "genID");
    const QString storeID = field(r, "storeID");
    const auto belongs = [&](const QVariantMap &row) {
        return row.value(QStringLiteral("genID")).toString() == genID &&
               row.value(QStringLiteral("storeID")).toString() == storeID;
    };
    bool found = false;
    // Each matching line takes its quantity back off stock: quantity 4 on itemsLeft 10 leaves 6.
    for (auto &table : {kHeaders, kLines}) {
        auto &rows = s.records[table];
        for (auto it = rows.begin(); it != rows.end();) {
            if (!belongs(*it)) {
                ++it;
                continue;
            }
            found = true;
            if (table == kLines)
                moveStock(s, it->value(QStringLiteral("productID")).toString(),
                          -textform::toInt(it->value(QStringLiteral("quantity"))));
            // erase returns the next position, so the loop advances without ++ after a removal.
            it = rows.erase(it);
        }
    }
    // One matching row in either table is enough for success.
    return found ? ServiceDouble::ok()
                 : ServiceDouble::refused(QStringLiteral("Purchase not found"));
}

} // namespace

void addPurchaseEndpoints(ServiceDouble &service)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.on(get, QStringLiteral("select_limited_store_purchases"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   // An offset that is not a number reads as 0. mid returns an empty list when the
                   // offset is past the end.
                   const int offset = params.value(0).toInt();
                   const QVariantList rows = rowsOf(s, kHeaders, storeOf(s, r));
                   return ServiceDouble::ok(rows.mid(offset, 100));
               });
    service.on(get, QStringLiteral("select_store_purchases"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   return ServiceDouble::ok(rowsOf(s, kHeaders, storeOf(s, r)));
               });
    service.on(get, QStringLiteral("select_store_purchases_by_date_interval"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   return ServiceDouble::ok(matching(s, kHeaders, r, [&](const QVariantMap &row) {
                       // The whole dateRecord is compared as a string, so a value that carries a
                       // time sorts above a bare end bound of the same day.
                       const QString day = row.value(QStringLiteral("dateRecord")).toString();
                       return day >= params.value(0) && day <= params.value(1);
                   }));
               });
    service.on(
        get, QStringLiteral("search_store_purchase"),
        [](ServiceDouble &s, const Request &r, const QStringList &params) {
            return ServiceDouble::ok(matching(s, kHeaders, r, [&](const QVariantMap &row) {
                // The substring match on invoiceID is case-sensitive.
                return row.value(QStringLiteral("invoiceID")).toString().contains(params.value(0));
            }));
        });
    service.on(get, QStringLiteral("select_store_purchase_by_supplier_id"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   return ServiceDouble::ok(matching(s, kHeaders, r, [&](const QVariantMap &row) {
                       return row.value(QStringLiteral("supplierID")).toString() == params.value(0);
                   }));
               });
    service.on(get, QStringLiteral("select_store_purchase_products_by_id"),
               [](ServiceDouble &s, const Request &r, const QStringList &params) {
                   return ServiceDouble::ok(matching(s, kLines, r, [&](const QVariantMap &row) {
                       // Lines are picked by genID within the token's store.
                       return row.value(QStringLiteral("genID")).toString() == params.value(0);
                   }));
               });
    service.on(get, QStringLiteral("select_store_purchase_products"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   return ServiceDouble::ok(rowsOf(s, kLines, storeOf(s, r)));
               });
    service.on(post, QStringLiteral("purchase/add"),
               [](ServiceDouble &s, const Request &r, const QStringList &) { return add(s, r); });
    service.on(
        post, QStringLiteral("purchase/update"),
        [](ServiceDouble &s, const Request &r, const QStringList &) { return update(s, r); });
    service.on(
        post, QStringLiteral("delete_store_purchase"),
        [](ServiceDouble &s, const Request &r, const QStringList &) { return remove(s, r); });
}
