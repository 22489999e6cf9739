/*
 * Keeps purchases and their lines (`purchase_products`) on the device and the service, and keeps
 * the products' stock in step with them. Reads go through serviceOrLocal: the service answers, or
 * the same query runs on the local tables. Each write follows one order: check the input, read the
 * stored stock, store header, lines, stock moves and the sync-queue entry in one transaction, then
 * post to the service and settle the entry with its answer. Inserts and deletes are bracketed by a
 * StockWrite from before the stock read until after settling. The sync functions replay queued
 * entries, sending lines as the JSON text serviceLinesText builds.
 */
#include "models/purchase_model.h"

#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/json_text.h"
#include "helper/khttp.h"
#include "helper/stock_writes.h"
#include "helper/text_forms.h"
#include "helper/uuid.h"
#include "models/record_access.h"
#include "schema/record_map.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <algorithm>

using record_access::Pictures;
using record_access::putPresent;

namespace {

// Table names, used both for the DbBatch writes and for the StoredWrite entries; kImagePart is the
// multipart part name that carries the picture, whether it comes from a picked file or from stored
// text.
const QString kPurchases = QStringLiteral("purchases");
const QString kLines = QStringLiteral("purchase_products");
const QString kImagePart = QStringLiteral("imageFile");

// The keys of a service line and of a local line row, in their order.
const QStringList kLineKeys{QStringLiteral("ppID"),      QStringLiteral("storeID"),
                            QStringLiteral("genID"),     QStringLiteral("productID"),
                            QStringLiteral("available"), QStringLiteral("quantity"),
                            QStringLiteral("costPrice"), QStringLiteral("sellingPrice"),
                            QStringLiteral("tax"),       QStringLiteral("amountPaid")};

// The service's "products" text: one object per line with the values of
// kLineKeys, its members in name order, as QJsonDocument writes a QJsonObject.
QString serviceLinesText(const QList<QStringList> &lines)
{
    // Built once: the positions of kLineKeys sorted by key, so the members come out as amountPaid,
    // available, costPrice, genID, ppID, productID, quantity, sellingPrice, storeID, tax
    // (positions 9, 4, 6, 2, 0, 3, 5, 7, 1, 8).
    static const QList<qsizetype> byName = [] {
        QList<qsizetype> order;
        for (qsizetype i = 0; i < kLineKeys.size(); ++i)
            order.append(i);
        std::sort(order.begin(), order.end(),
                  [](qsizetype a, qsizetype b) { return kLineKeys.at(a) < kLineKeys.at(b); });
        return order;
    }();
    QString out = QStringLiteral("[");
    for (const QStringList &values : lines) {
        // Once anything follows the "[", a comma goes before each further object; no lines give
        // "[]".
        if (out.size() > 1)
            out += QLatin1Char(',');
        out += QLatin1Char('{');
        for (qsizetype i : byName) {
            // byName.first() is the position of "amountPaid", so every member after the first is
            // preceded by a comma.
            if (i != byName.first())
                out += QLatin1Char(',');
            json_text::appendString(out, kLineKeys.at(i));
            out += QLatin1Char(':');
            // Values are read by kLineKeys position and always written as JSON strings, numbers
            // included, so each list must hold the values in kLineKeys order.
            json_text::appendString(out, values.at(i));
        }
        out += QLatin1Char('}');
    }
    return out + QLatin1Char(']');
}

// Local-only read; record_access::rowsOrNone turns the query's rows into the MaybeRows the callers
// receive.
QCoro::Task<PurchaseModel::MaybeRows> localRows(QString sql, QVariantList arguments)
{
    QList<QVariantMap> rows = co_await DBHelper::rawQuery(sql, arguments);
    co_return record_access::rowsOrNone(std::move(rows));
}

using record_access::serviceOrLocal;

// An absent value becomes the empty text.
QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// A checked amount in the one text records keep ("1e3" and " 1000 " are "1000.0").
QString amountText(const std::optional<QString> &value)
{
    return textform::decimalText(value).text();
}

// A due in the plain decimal text records keep stays as it is, to the last
// decimal ("12.3456789", though money holds millionths); any other form
// (" 12 ", "1e3") becomes its amount's one text.
QString keptDue(const QString &due, Money amount)
{
    // Example: "12.50" and "-3" match and are kept as they are; ".5", "12." and " 12" do not, so
    // amount.text() replaces them.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(?:\\.[0-9]+)?$"));
    return plain.match(due).hasMatch() ? due : amount.text();
}

// The picked file goes as the part "imageFile"; without one, invoice image
// text (base64) is turned into a file for the request. A browser build sends
// the text itself.
QCoro::Task<QVariantMap> postPurchase(QString path, QVariantMap fields, QVariantMap args,
                                      std::optional<QString> fileText,
                                      std::optional<QString> imageFile)
{
    // Non-empty text is always offered as a web file, whichever branch below sends it.
    QList<QPair<QString, QString>> webFiles;
    if (fileText && !fileText->isEmpty())
        webFiles.append({kImagePart, *fileText});
    // A non-empty picked file wins; the invoice text then travels only as the web file.
    if (imageFile && !imageFile->isEmpty()) {
        const QList<QPair<QString, QString>> files{{kImagePart, *imageFile}};
        co_return co_await KHTTP::postWithFiles(path, fields, args, files, webFiles);
    }
    // With no picked file, the stored text (possibly absent or empty) goes to
    // postWithStoredPictures to become the image part.
    const QList<QPair<QString, std::optional<QString>>> images{{kImagePart, fileText}};
    co_return co_await record_access::postWithStoredPictures(path, fields, args, images, webFiles);
}

// The stored stock of the store's products among the identifiers; products
// not stored are missing from the answer.
QCoro::Task<QHash<QString, qint64>> localStock(QString storeID, QStringList productIDs)
{
    QHash<QString, qint64> stock;
    // Duplicates are dropped so each identifier binds one placeholder.
    productIDs.removeDuplicates();
    // No identifiers: no query runs and the answer is empty.
    if (productIDs.isEmpty())
        co_return stock;
    QStringList marks;
    QVariantList arguments;
    for (const QString &id : std::as_const(productIDs)) {
        marks.append(QStringLiteral("?"));
        arguments.append(id);
    }
    // The store binds last, matching the "?" after the IN list. Example: ids a, b give "IN (?,?)
    // AND +storeID = ?" with arguments a, b, storeID.
    arguments.append(storeID);
    // The identifiers lead: "+storeID" keeps the planner off the store-wide
    // indexes, which would walk every product of the store.
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral(
            "SELECT productID, itemsLeft FROM products WHERE productID IN (%1) AND +storeID = ?")
            .arg(marks.join(QLatin1Char(','))),
        arguments);
    // itemsLeft may be stored as text; textform::toInt reads it as a number.
    for (const QVariantMap &row : rows)
        stock.insert(row.value(QStringLiteral("productID")).toString(),
                     textform::toInt(row.value(QStringLiteral("itemsLeft"))));
    co_return stock;
}

// Lines of one product add up; products in order of first appearance.
QList<QPair<QString, qint64>> quantitiesByProduct(const PurchaseModel::Rows &lines)
{
    QList<QPair<QString, qint64>> sums;
    QHash<QString, qsizetype> index;
    for (const QVariantMap &line : lines) {
        const QString productID = line.value(QStringLiteral("productID")).toString();
        const qint64 quantity =
            textform::wholeText(record_map::readText(line, QStringLiteral("quantity")));
        // The first sight of a product fixes its slot. Example: lines p1:3, p2:1, p1:2 give [(p1,
        // 5), (p2, 1)].
        if (!index.contains(productID)) {
            index.insert(productID, sums.size());
            sums.append({productID, 0});
        }
        sums[index.value(productID)].second += quantity;
    }
    return sums;
}

// Stock given back must not leave a product below zero.
const QString kBelowZero = QStringLiteral("Not enough stock left to delete this purchase");
// Serves both as the response text and as the message a requireNone check raises, which updateDB
// compares against to tell this refusal from other store errors.
const QString kDeletedHere = QStringLiteral("This purchase was deleted on this device");

} // namespace

// --- reads ---

QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::selectDB(QString storeID)
{
    // The first page is the page at offset 0.
    co_return co_await selectByLimit(storeID, 0);
}

QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::selectByLimit(QString storeID, int offset)
{
    // The service gets only the offset; the local query's "LIMIT ?, ?" skips `offset` rows of the
    // store and takes kPageSize.
    const QVariantList params{offset};
    const QVariantList arguments{storeID, offset, kPageSize};
    co_return co_await serviceOrLocal(
        QStringLiteral("select_limited_store_purchases"), params,
        QStringLiteral("SELECT * FROM purchases WHERE storeID = ? LIMIT ?, ?"), arguments);
}

namespace {
// Shared by the list reads and the source reads, so both ask the service by the same path and fall
// back to the same local query.
const QString kAllPath = QStringLiteral("select_store_purchases");
const QString kAllSql = QStringLiteral("SELECT * FROM purchases WHERE storeID = ?");
const QString kAllLinesPath = QStringLiteral("select_store_purchase_products");
const QString kAllLinesSql = QStringLiteral("SELECT * FROM purchase_products WHERE storeID = ?");
} // namespace

QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::selectAllPurchases(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await serviceOrLocal(kAllPath, {}, kAllSql, arguments);
}

QCoro::Task<record_access::TableSource> PurchaseModel::allPurchasesSource(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await record_access::serviceOrLocalSource(kAllPath, {}, kAllSql, arguments);
}

QCoro::Task<PurchaseModel::Rows> PurchaseModel::selectPurchaseInterval(QString storeID,
                                                                       QString from, QString to)
{
    const QVariantList params{from, to};
    const QVariantList arguments{storeID, from, to};
    const MaybeRows rows = co_await serviceOrLocal(
        QStringLiteral("select_store_purchases_by_date_interval"), params,
        QStringLiteral("SELECT * FROM purchases WHERE storeID = ? AND dateRecord BETWEEN ? AND ?"),
        arguments);
    // A failed read and a store with no purchases in the interval both come back as an empty list.
    co_return rows.value_or(Rows{});
}

QCoro::Task<PurchaseModel::Rows>
PurchaseModel::selectPurchaseAmountsInterval(QString storeID, QString from, QString to)
{
    const QVariantList params{from, to};
    const QVariantList arguments{storeID, from, to};
    // The service answers on the same path as selectPurchaseInterval; only the local fallback
    // groups, giving one row per distinct (total, due) pair with `n` its number of purchases.
    const MaybeRows rows = co_await serviceOrLocal(
        QStringLiteral("select_store_purchases_by_date_interval"), params,
        QStringLiteral("SELECT total, due, COUNT(*) AS n FROM purchases "
                       "WHERE storeID = ? AND dateRecord BETWEEN ? AND ? GROUP BY total, due"),
        arguments);
    co_return rows.value_or(Rows{});
}

QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::searchPurchase(QString storeID, QString text)
{
    // "%" and "_" keep their wildcard meaning; the text is bound, never spliced.
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    // The service receives the bare text; only the local query is given the "%…%" pattern.
    const QVariantList params{text};
    const QVariantList arguments{storeID, pattern};
    co_return co_await serviceOrLocal(
        QStringLiteral("search_store_purchase"), params,
        QStringLiteral("SELECT * FROM purchases WHERE storeID = ? AND invoiceID LIKE ?"),
        arguments);
}

QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::selectBySupplierID(QString supplierID)
{
    const QVariantList params{supplierID};
    // The local fallback filters by supplier alone, across stores.
    const QVariantList arguments{supplierID};
    co_return co_await serviceOrLocal(
        QStringLiteral("select_store_purchase_by_supplier_id"), params,
        QStringLiteral("SELECT * FROM purchases WHERE supplierID = ?"), arguments);
}

QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::selectPurchasedProductDB(QString storeID,
                                                                              QString genID)
{
    const QVariantList params{genID};
    const QVariantList arguments{storeID, genID};
    co_return co_await serviceOrLocal(
        QStringLiteral("select_store_purchase_products_by_id"), params,
        QStringLiteral("SELECT * FROM purchase_products WHERE storeID = ? AND genID = ?"),
        arguments);
}

// Local-only twin of selectPurchasedProductDB: the stock logic must see the lines this device
// stored, not the service's.
QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::selectPurchasedProductLocalDB(QString storeID,
                                                                                   QString genID)
{
    const QVariantList arguments{storeID, genID};
    co_return co_await localRows(
        QStringLiteral("SELECT * FROM purchase_products WHERE storeID = ? AND genID = ?"),
        arguments);
}

QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::selectAllProductPurchases(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await serviceOrLocal(kAllLinesPath, {}, kAllLinesSql, arguments);
}

QCoro::Task<record_access::TableSource> PurchaseModel::allLinesSource(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await record_access::serviceOrLocalSource(kAllLinesPath, {}, kAllLinesSql,
                                                           arguments);
}

// --- rows as records ---

PurchaseProductSchema PurchaseModel::headerRecord(const QVariantMap &row, const QString &storeID)
{
    // Whatever the row holds, the record carries the caller's store and no ppID, productName or
    // dateRecord.
    PurchaseProductSchema record = PurchaseProductSchema::fromMap(row);
    record.storeID = storeID;
    record.ppID.reset();
    record.productName.reset();
    record.dateRecord.reset();
    return record;
}

PurchaseProductSchema PurchaseModel::lineRecord(const QVariantMap &row)
{
    using record_map::readText;
    // Only the keys listed here are copied; every other field (purchaseID, ppID, total, due…)
    // stays unset.
    PurchaseProductSchema record;
    record.storeID = readText(row, QStringLiteral("storeID"));
    record.employeeID = readText(row, QStringLiteral("employeeID"));
    record.genID = readText(row, QStringLiteral("genID"));
    record.invoiceID = readText(row, QStringLiteral("invoiceID"));
    record.productID = readText(row, QStringLiteral("productID"));
    record.available = readText(row, QStringLiteral("available"));
    record.quantity = readText(row, QStringLiteral("quantity"));
    record.costPrice = readText(row, QStringLiteral("costPrice"));
    record.sellingPrice = readText(row, QStringLiteral("sellingPrice"));
    record.tax = readText(row, QStringLiteral("tax"));
    record.amountPaid = readText(row, QStringLiteral("amountPaid"));
    return record;
}

PurchaseProductSchema PurchaseModel::replayRecord(const QVariantMap &row)
{
    // Used by syncData to turn the queued header row into the record replayed; everything but ppID
    // and productName is kept.
    PurchaseProductSchema record = PurchaseProductSchema::fromMap(row);
    record.ppID.reset();
    record.productName.reset();
    return record;
}

// --- writes ---

PurchaseModel::Totals PurchaseModel::checkLines(const QList<PurchaseProductSchema> &lines)
{
    // Prices, tax and payments are never below 0; they become the product's
    // prices for good. Sums beyond what money holds are refused (AmountError).
    const auto amount = [](const std::optional<QString> &text) {
        // A negative amount throws FormatError before anything is summed or stored.
        const Money value = textform::decimalText(text);
        if (value < Money())
            throw FormatError(QStringLiteral("Invalid amount: \"%1\"").arg(*text));
        return value;
    };
    Totals totals;
    Money tax;
    for (const PurchaseProductSchema &line : lines) {
        totals.amountPaid += amount(line.amountPaid);
        const Money quantity = textform::decimalText(line.quantity);
        // Example: quantity 3 at costPrice 2.5 adds 7.5 to the total.
        totals.total += quantity.times(amount(line.costPrice));
        // The selling price is only checked, not summed.
        amount(line.sellingPrice);
        tax += amount(line.tax);
    }
    // The purchase's sheet shows these sums: a purchase must open once saved.
    (void)(totals.amountPaid + tax);
    (void)(totals.total + tax);
    // Second pass: `available` must read as a whole number and `quantity` as a whole number not
    // below 0.
    for (const PurchaseProductSchema &line : lines) {
        textform::wholeText(line.available);
        if (textform::wholeText(line.quantity) < 0)
            throw FormatError(QStringLiteral("Invalid whole number: \"%1\"").arg(*line.quantity));
    }
    return totals;
}

QCoro::Task<QVariantList>
PurchaseModel::insertDB(QString storeID, QString employeeID, QString supplierID, QString genID,
                        QString invoiceID, QString date, QList<PurchaseProductSchema> lines,
                        QString fileText, std::optional<QString> imageFile, QString note,
                        Money total, Money amountPaid)
{
    // Throws before any read, store or post when a line fails the checks.
    checkLines(lines);
    // A fresh purchaseID for each insert; `genID` is the caller's, and it ties the lines to the
    // header and keys deletes.
    const QString purchaseID = UUID::getID();
    // `due` is derived from the amounts given, not from the lines. Example: total 100 and
    // amountPaid 40 store a due of 60.
    QVariantMap header{{QStringLiteral("purchaseID"), purchaseID},
                       {QStringLiteral("storeID"), storeID},
                       {QStringLiteral("employeeID"), employeeID},
                       {QStringLiteral("supplierID"), supplierID},
                       {QStringLiteral("invoiceID"), invoiceID},
                       {QStringLiteral("genID"), genID},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("total"), total.text()},
                       {QStringLiteral("amountPaid"), amountPaid.text()},
                       {QStringLiteral("due"), (total - amountPaid).text()},
                       {QStringLiteral("note"), note},
                       {QStringLiteral("dateRecord"), QDate::currentDate().toString(Qt::ISODate)},
                       {QStringLiteral("createdAt"), record_access::nowText()}};

    // `available` is the count stored when the purchase is saved, not the one
    // the form loaded; a product this device does not hold keeps the form's.
    QStringList productIDs;
    for (const PurchaseProductSchema &line : std::as_const(lines))
        productIDs.append(text(line.productID));
    // Opened before the stock read and closed by moved.end() after the service's answer is
    // settled, so it spans the whole stock change of these products.
    stock_writes::StockWrite moved(productIDs, storeID);
    const QHash<QString, qint64> stock = co_await localStock(storeID, productIDs);

    QList<QVariantMap> lineRows;
    QList<QStringList> serviceLines;
    for (const PurchaseProductSchema &line : std::as_const(lines)) {
        const QString productID = text(line.productID);
        // Example: the form loaded 10 but a sale since left 8 stored: the line keeps "8".
        const QString available = stock.contains(productID)
                                      ? QString::number(stock.value(productID))
                                      : text(line.available).trimmed();
        // A fresh ppID per line; the values follow kLineKeys order, which serviceLinesText and the
        // row below both rely on.
        const QStringList values{UUID::getID(),
                                 storeID,
                                 genID,
                                 productID,
                                 available,
                                 text(line.quantity),
                                 amountText(line.costPrice),
                                 amountText(line.sellingPrice),
                                 amountText(line.tax),
                                 amountText(line.amountPaid)};
        QVariantMap row;
        for (int i = 0; i < kLineKeys.size(); ++i)
            row.insert(kLineKeys.at(i), values.at(i));
        lineRows.append(row);
        serviceLines.append(values);
    }

    // The service's fields carry no "file": the picture travels as a multipart part instead.
    QVariantMap fields = header;
    fields.insert(QStringLiteral("products"), serviceLinesText(serviceLines));

    // Stored with its queue entry and the stock it moves, then sent.
    QVariantMap row = header;
    // Only the local row keeps the invoice text; a replay sends it from there.
    row.insert(QStringLiteral("file"), fileText);
    DbBatch batch;
    batch.insert(kPurchases, row);
    for (const QVariantMap &line : std::as_const(lineRows)) {
        batch.insert(kLines, line);
        // Relative to the stored count, so that a sale since the form loaded
        // its products is kept; lines of one product add up.
        const qint64 quantity =
            textform::wholeText(line.value(QStringLiteral("quantity")).toString());
        // Both right-hand sides read the count from before this statement, so itemsLeft and
        // oldItemsLeft end up equal. Example: stored 8, quantity 5 give 13 and 13. The line's
        // prices overwrite the product's; a product with no stored row is left untouched.
        batch.raw(QStringLiteral("UPDATE products SET costPrice = ?, sellingPrice = ?, tax = ?, "
                                 "itemsLeft = COALESCE(CAST(itemsLeft AS INTEGER), 0) + ?, "
                                 "oldItemsLeft = COALESCE(CAST(itemsLeft AS INTEGER), 0) + ? "
                                 "WHERE productID = ? AND storeID = ?"),
                  {line.value(QStringLiteral("costPrice")),
                   line.value(QStringLiteral("sellingPrice")), line.value(QStringLiteral("tax")),
                   quantity, quantity, line.value(QStringLiteral("productID")), storeID});
    }
    // The queue entry joins the same batch, and the products' counts are queued behind it, so
    // header, lines, stock and queue are stored together or not at all.
    record_access::StoredWrite entry(batch, kPurchases, purchaseID, QStringLiteral("insert"));
    entry.queueStockAfter(batch, productIDs, storeID);
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    // Posted only after storing: a service that does not answer leaves the write queued for
    // replay.
    const QVariantMap answer = co_await postPurchase(QStringLiteral("purchase/add"), fields,
                                                     QVariantMap(), fileText, imageFile);
    // The answer decides what becomes of the queued entry.
    co_await entry.settle(answer, Pictures::Yes);
    co_await moved.end();
    // The caller gets the transaction's results, not the service's answer.
    co_return results;
}

QCoro::Task<QVariantMap> PurchaseModel::updateDB(QString storeID, QString employeeID,
                                                 QString purchaseID, QString genID,
                                                 QString invoiceID, std::optional<QString> total,
                                                 QString due, QString note, QString supplierID,
                                                 QString date, std::optional<QString> fileText,
                                                 std::optional<QString> imageFile)
{
    // An absent total counts as 0, so any due above 0 is then refused. Example: total "100", due
    // "30" store an amountPaid of 70.
    const Money totalAmount = textform::decimalText(total.value_or(QStringLiteral("0")));
    const Money dueAmount = textform::decimalText(due);
    // More due than the total would store a payment below 0, whoever asks.
    if (dueAmount > totalAmount)
        throw FormatError(
            QStringLiteral("The amount left to be paid is above the purchase's total"));
    QVariantMap header{{QStringLiteral("storeID"), storeID},
                       {QStringLiteral("employeeID"), employeeID},
                       {QStringLiteral("invoiceID"), invoiceID},
                       {QStringLiteral("note"), note},
                       {QStringLiteral("supplierID"), supplierID},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("due"), keptDue(due, dueAmount)},
                       {QStringLiteral("amountPaid"), (totalAmount - dueAmount).text()},
                       {QStringLiteral("updatedAt"), record_access::nowText()}};
    const QVariantMap ids{{QStringLiteral("purchaseID"), purchaseID},
                          {QStringLiteral("storeID"), storeID}};
    QVariantMap row = header;
    row.insert(QStringLiteral("file"), fileText.value_or(QString()));
    // The answer for a purchase deleted on this device.
    const QVariantMap deletedHere{{QStringLiteral("status"), false},
                                  {QStringLiteral("response"), kDeletedHere}};
    // Deleted here (its delete, keyed by its genID, queued or taken):
    // nothing is stored or sent. Checked again inside the store, which a
    // delete stored meanwhile would otherwise follow.
    const QStringList deletes{genID};
    // First check, before any store work.
    if (co_await func_helper::deletedHere(deletes))
        co_return deletedHere;
    // The stock of its lines queued behind the purchase's add keeps waiting
    // for the purchase's entry, which this change replaces (its replay may
    // still be the add that moves the service's stock).
    DbBatch batch;
    // The query yields a row exactly when notDeletedHere fails for this genID, and the transaction
    // then fails with kDeletedHere.
    batch.requireNone(QStringLiteral("SELECT 1 WHERE NOT (%1)").arg(func_helper::notDeletedHere()),
                      {genID}, kDeletedHere);
    // The position of the update's result in `results`: the check's statements come before it.
    const qsizetype updated = batch.statements().size();
    batch.update(kPurchases, row, QStringLiteral("purchaseID = ? AND storeID = ?"),
                 {purchaseID, storeID});
    record_access::StoredWrite entry(batch, kPurchases, purchaseID, QStringLiteral("update"));
    QVariantList results;
    try {
        results = co_await DBHelper::transaction(batch);
    } catch (const DbError &e) {
        // Only the deleted-here refusal is absorbed, leaving `results` empty; any other store
        // error propagates.
        if (e.message() != kDeletedHere)
            throw;
    }
    if (results.isEmpty())
        co_return deletedHere;
    entry.stored(results);
    const QVariantMap reply =
        co_await postPurchase(QStringLiteral("purchase/update"), header, ids, fileText, imageFile);
    const bool taken = co_await entry.settle(reply, Pictures::Yes);
    // The change counts as written if the service took it or the local update reported a row.
    // Example: the service refused and no local row matched: status false with the error text.
    const bool written = taken || results.value(updated).toInt() > 0;
    co_return QVariantMap{
        {QStringLiteral("status"), written},
        {QStringLiteral("response"),
         written ? QString() : QStringLiteral("An error occured while updating purchase")}};
}

QCoro::Task<bool> PurchaseModel::localStockCovers(QString storeID, QString genID)
{
    const MaybeRows lines = co_await selectPurchasedProductLocalDB(storeID, genID);
    const auto sums = quantitiesByProduct(lines.value_or(Rows{}));
    QStringList productIDs;
    for (const auto &[productID, quantity] : sums)
        productIDs.append(productID);
    const QHash<QString, qint64> stock = co_await localStock(storeID, productIDs);
    for (const auto &[productID, quantity] : sums) {
        if (stock.contains(productID) && stock.value(productID) < quantity)
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PurchaseModel::deleteDB(QString storeID, QString genID)
{
    const QVariantMap form{{QStringLiteral("storeID"), storeID}, {QStringLiteral("genID"), genID}};
    // The products whose stock moves, read before the StockWrite opens.
    QStringList moving;
    for (const QVariantMap &line :
         (co_await selectPurchasedProductLocalDB(storeID, genID)).value_or(Rows{}))
        moving.append(line.value(QStringLiteral("productID")).toString());
    const QVariantList purchase{genID, storeID};
    // The genID and every purchaseID carrying it, so a queued header entry under either key
    // counts.
    QStringList queuedIDs{genID};
    for (const QVariantMap &row : co_await DBHelper::rawQuery(
             QStringLiteral("SELECT purchaseID FROM purchases WHERE genID = ? AND storeID = ?"),
             purchase))
        queuedIDs.append(row.value(QStringLiteral("purchaseID")).toString());
    // Read before anything is stored; it decides keepWhenTaken below.
    const bool queuedBefore = co_await func_helper::syncQueued(queuedIDs);
    stock_writes::StockWrite moved(moving, storeID);

    // The lines are read again, now inside the StockWrite, and summed per product for the stock
    // moves.
    const MaybeRows lines = co_await selectPurchasedProductLocalDB(storeID, genID);
    DbBatch batch;
    QStringList productIDs;
    for (const auto &[productID, quantity] : quantitiesByProduct(lines.value_or(Rows{}))) {
        productIDs.append(productID);
        // Each product loses the purchase's summed quantity; the check after it fails the whole
        // transaction with kBelowZero when a count would go under 0, so nothing is deleted.
        // Example: stored 4, sum 5 give -1: refused.
        batch.raw(QStringLiteral("UPDATE products SET "
                                 "itemsLeft = COALESCE(CAST(itemsLeft AS INTEGER), 0) - ?, "
                                 "oldItemsLeft = COALESCE(CAST(itemsLeft AS INTEGER), 0) - ? "
                                 "WHERE productID = ? AND storeID = ?"),
                  {quantity, quantity, productID, storeID});
        batch.requireNone(QStringLiteral("SELECT 1 FROM products WHERE productID = ? AND "
                                         "storeID = ? AND CAST(itemsLeft AS INTEGER) < 0"),
                          {productID, storeID}, kBelowZero);
    }
    // The delete, keyed by genID, replaces the header's own entries. A header
    // whose add is still queued may be on the service all the same (an add
    // taken whose answer was lost), or reach it after this delete (its replay
    // under way): the delete stays queued even once the service took it.
    batch.raw(QStringLiteral("DELETE FROM sync_history WHERE dataID IN "
                             "(SELECT purchaseID FROM purchases WHERE genID = ? AND storeID = ?)"),
              {genID, storeID});
    // Header and lines go in the same transaction as the stock moves and the queue entry.
    batch.delete_(kPurchases, QStringLiteral("genID = ? AND storeID = ?"), {genID, storeID});
    batch.delete_(kLines, QStringLiteral("genID = ? AND storeID = ?"), {genID, storeID});
    // The delete's entry is keyed by genID and carries the store it was made in.
    record_access::StoredWrite entry(batch, kPurchases, genID, QStringLiteral("delete"), storeID);
    entry.queueStockAfter(batch, productIDs, storeID);
    if (queuedBefore)
        entry.keepWhenTaken();
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    // Posted only after storing; settle then decides what becomes of the queued delete.
    const QVariantMap answer = co_await KHTTP::post(QStringLiteral("delete_store_purchase"), form);
    co_await entry.settle(answer, Pictures::Yes);
    co_await moved.end();
    // A refused batch surfaces as the error thrown by the transaction, so reaching here means the
    // delete was stored.
    co_return true;
}

QVariantMap PurchaseModel::restoreHeaderRow(const PurchaseProductSchema &header)
{
    // Fixed column list: keys missing from toPurchaseMap become null values, and any key not
    // listed is dropped.
    static const QStringList headerColumns{
        QStringLiteral("purchaseID"), QStringLiteral("storeID"),   QStringLiteral("employeeID"),
        QStringLiteral("supplierID"), QStringLiteral("invoiceID"), QStringLiteral("genID"),
        QStringLiteral("date"),       QStringLiteral("total"),     QStringLiteral("amountPaid"),
        QStringLiteral("due"),        QStringLiteral("file"),      QStringLiteral("note"),
        QStringLiteral("dateRecord"), QStringLiteral("createdAt")};
    const QVariantMap values = header.toPurchaseMap();
    QVariantMap row;
    for (const QString &column : headerColumns)
        row.insert(column, values.value(column));
    return row;
}

QVariantMap PurchaseModel::restoreLineRow(const PurchaseProductSchema &line)
{
    // A line row holds exactly the kLineKeys columns.
    const QVariantMap values = line.toLineMap();
    QVariantMap row;
    for (const QString &column : kLineKeys)
        row.insert(column, values.value(column));
    return row;
}

// --- replay ---

QCoro::Task<bool> PurchaseModel::syncData(QString action, QString dataID)
{
    // A queued delete is keyed by `genID` and its rows are gone: it goes for
    // the store it was made in.
    const MaybeRows rows = co_await syncGetPurchaseByID(dataID);
    // For an insert or update, `rows` holds the header under its purchaseID; replayRecord turns it
    // into the record sent.
    co_return co_await record_access::replayQueued<PurchaseModel, PurchaseProductSchema>(
        action, dataID, rows, &PurchaseModel::replayRecord);
}

QCoro::Task<PurchaseModel::MaybeRows> PurchaseModel::syncGetPurchaseByID(QString dataID)
{
    const QVariantList arguments{dataID};
    co_return co_await localRows(QStringLiteral("SELECT * FROM purchases WHERE purchaseID = ?"),
                                 arguments);
}

QCoro::Task<record_access::Sent> PurchaseModel::syncInsert(PurchaseProductSchema record)
{
    QVariantMap fields;
    // putPresent adds only fields the record holds, so absent values are left out rather than sent
    // empty.
    putPresent(fields, QStringLiteral("purchaseID"), record.purchaseID);
    putPresent(fields, QStringLiteral("storeID"), record.storeID);
    putPresent(fields, QStringLiteral("employeeID"), record.employeeID);
    putPresent(fields, QStringLiteral("supplierID"), record.supplierID);
    putPresent(fields, QStringLiteral("invoiceID"), record.invoiceID);
    putPresent(fields, QStringLiteral("genID"), record.genID);
    putPresent(fields, QStringLiteral("date"), record.date);
    putPresent(fields, QStringLiteral("total"), record.total);
    putPresent(fields, QStringLiteral("amountPaid"), record.amountPaid);
    putPresent(fields, QStringLiteral("due"), record.due);
    putPresent(fields, QStringLiteral("note"), record.note);
    putPresent(fields, QStringLiteral("dateRecord"), record.dateRecord);
    putPresent(fields, QStringLiteral("createdAt"), record.createdAt);

    // The lines are read from the local table at send time, so the service receives the lines
    // stored now.
    const QVariantList arguments{text(record.storeID), text(record.genID)};
    const QList<QVariantMap> lines = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM purchase_products WHERE storeID = ? AND genID = ?"),
        arguments);
    QList<QStringList> serviceLines;
    QStringList productIDs;
    for (const QVariantMap &line : lines) {
        QStringList values;
        // Each line's values are placed in kLineKeys order, as serviceLinesText reads them.
        for (const QString &key : kLineKeys)
            values.append(text(record_map::readText(line, key)));
        serviceLines.append(values);
        productIDs.append(line.value(QStringLiteral("productID")).toString());
    }
    fields.insert(QStringLiteral("products"), serviceLinesText(serviceLines));
    // The service's add moves its own count, which the device's may not hold
    // (a purchase a restore brought back moved no stock here): the device's
    // count of its products is queued behind the purchase's entry before the
    // add goes, so that it follows the purchase however the add's answer
    // goes (an add taken whose answer was lost leaves the entry for an
    // update the service takes). Once taken, it goes in the pass asked for.
    // A count waiting for the purchase already is left as it is: queued
    // again, it would move behind the pass reading it, at every add refused.
    const QVariantList purchase{text(record.purchaseID)};
    QStringList waiting;
    // Padding with ", " matches whole identifiers only. Example: waitsFor "p1, p2" becomes ", p1,
    // p2, ", which contains ", p2, " but not ", p, ".
    for (const QVariantMap &entry : co_await DBHelper::rawQuery(
             QStringLiteral("SELECT dataID FROM sync_history WHERE tableName = 'products' AND "
                            "INSTR(', ' || waitsFor || ', ', ', ' || ? || ', ') > 0"),
             purchase))
        waiting.append(entry.value(QStringLiteral("dataID")).toString());
    productIDs.removeDuplicates();
    DbBatch stock;
    for (const QString &productID : std::as_const(productIDs)) {
        // Each product's count is queued behind this purchase unless it already waits for it.
        if (!waiting.contains(productID))
            func_helper::setSyncIfQueued(stock, QStringLiteral("products"), productID,
                                         QStringLiteral("update"), text(record.storeID),
                                         text(record.purchaseID));
    }
    // Stored in its own transaction before the post, so the counts stay queued whatever the add's
    // answer.
    if (!stock.isEmpty())
        co_await DBHelper::transaction(stock);
    stock_writes::StockWrite moved(productIDs, text(record.storeID));
    // No picked file on replay: the stored invoice text becomes the image part.
    const QVariantMap result = co_await postPurchase(QStringLiteral("purchase/add"), fields,
                                                     QVariantMap(), record.file, std::nullopt);
    const record_access::Sent sent = record_access::sentOf(result, u"Purchase");
    // Only an add the service took marks the stock as overtaken.
    if (sent.taken)
        moved.overtaken();
    co_await moved.end();
    co_return sent;
}

QCoro::Task<record_access::Sent> PurchaseModel::syncUpdate(PurchaseProductSchema record)
{
    QVariantMap fields;
    putPresent(fields, QStringLiteral("storeID"), record.storeID);
    putPresent(fields, QStringLiteral("invoiceID"), record.invoiceID);
    putPresent(fields, QStringLiteral("note"), record.note);
    putPresent(fields, QStringLiteral("supplierID"), record.supplierID);
    putPresent(fields, QStringLiteral("employeeID"), record.employeeID);
    putPresent(fields, QStringLiteral("date"), record.date);
    putPresent(fields, QStringLiteral("due"), record.due);
    putPresent(fields, QStringLiteral("amountPaid"), record.amountPaid);
    putPresent(fields, QStringLiteral("updatedAt"), record.updatedAt);
    QVariantMap ids;
    putPresent(ids, QStringLiteral("purchaseID"), record.purchaseID);
    putPresent(ids, QStringLiteral("storeID"), record.storeID);
    // An update sends no lines and moves no stock, only the header fields the record holds.
    const QVariantMap result = co_await postPurchase(QStringLiteral("purchase/update"), fields, ids,
                                                     record.file, std::nullopt);
    co_return record_access::sentOf(result, u"Purchase");
}

QCoro::Task<bool> PurchaseModel::syncDelete(QString storeID, QString genID)
{
    const QVariantMap form{{QStringLiteral("storeID"), storeID}, {QStringLiteral("genID"), genID}};
    // The delete is replayed by storeID and genID alone, since the local rows are gone.
    co_return co_await record_access::replayDelete(QStringLiteral("delete_store_purchase"), form,
                                                   QStringLiteral("Purchase"));
}
