/*
 * Stores and reads sales invoices. A sale, a payment and a deletion each go to the web service
 * first; the local invoice, its lines, the product stock and the customer's totals are then
 * written in one batch, and a write the service did not take is queued for a later replay. Before
 * reading a stored row that a write builds on, a write waits out any running restore and records
 * that table's restore mark; if a restore moves the mark before the transaction, the payment and
 * the deletion rebuild their batch on the restored rows. Reads prefer the service's list and fall
 * back to local rows joined with the held customer. syncData rebuilds a queued invoice from its
 * stored rows for replay. The backup sources choose between the service's full lists and a local
 * query.
 */
#include "models/invoice_model.h"

#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/json_text.h"
#include "helper/khttp.h"
#include "helper/restore_marks.h"
#include "helper/settings.h"
#include "helper/stock_writes.h"
#include "helper/text_forms.h"
#include "helper/uuid.h"
#include "models/customer_model.h"
#include "models/record_access.h"
#include "schema/record_map.h"

#include <QDate>
#include <QMap>
#include <QSet>

#include <cmath>

namespace {

const QString kInvoices = QStringLiteral("invoices");
const QString kLines = QStringLiteral("invoice_products");
const QString kCustomers = QStringLiteral("customers");
// The key of one invoice; its arguments are always bound as {invoiceID, storeID}, in that order.
const QString kByInvoice = QStringLiteral("invoiceID = ? AND storeID = ?");
// The message carried by every restore check added here. It is reported when a restore moved the
// checked table's mark between the read and the transaction.
const QString kRestoredMeanwhile = QStringLiteral(
    "A backup was restored meanwhile, so the change was not saved. Please try again");
// The key of one customer; its arguments are bound as {customerID, storeID}.
const QString kByCustomer = QStringLiteral("customerID = ? AND storeID = ?");

// The invoice with the address and mobile of its customer when the device
// holds that customer. LEFT JOIN: walk-in sales and invoices of customers that
// were deleted stay listed. Rows come in the order they were stored.
const QString kInvoiceSelect =
    QStringLiteral("SELECT i.*, c.address AS customerAddress, c.mobile AS customerPhone "
                   "FROM invoices AS i LEFT JOIN customers AS c "
                   "ON c.customerID = i.customerID AND c.storeID = i.storeID ");

// The day a sale and its lines are recorded under, in the device's local calendar.
QString todayText()
{
    // Year, month and day, zero-padded and joined by hyphens, so stored dates sort as text.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Lets an absent field be sent and stored as an empty QString instead of being left out.
QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// A line value that must be a number; the sale and its replay fail on anything else.
double lineNumber(const std::optional<QString> &value, const QString &what)
{
    // An absent value leaves ok false, so a missing price fails just as bad text does.
    bool ok = false;
    // Trimming lets " 12.5 " parse as 12.5.
    const double number = value ? value->trimmed().toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(number))
        throw FormatError(QStringLiteral("%1 is not a number: %2").arg(what, text(value)));
    return number;
}

// A line's number in its text form to the last digit, as the service takes
// it: a price near the top of money's range is more than a double holds.
QByteArray lineNumberText(const std::optional<QString> &value, const QString &what)
{
    // This call only validates: bad text throws here, before any form is chosen.
    const double number = lineNumber(value, what);
    // The numeric form of the original text is preferred, so no digits are lost to a double. The
    // double's shortest text is used only when numberForm gives none.
    return textform::numberForm(text(value)).value_or(textform::ofDouble(number)).toUtf8();
}

qint64 lineCount(const std::optional<QString> &value)
{
    // toLongLong refuses "2.5" as well as an absent value. Negative counts are accepted as
    // written.
    bool ok = false;
    const qint64 count = value ? value->trimmed().toLongLong(&ok) : 0;
    if (!ok)
        throw FormatError(QStringLiteral("quantity is not a whole number: %1").arg(text(value)));
    return count;
}

// Each sold product with the quantity of all its lines together, in line order.
QList<QPair<QString, qint64>> quantitiesByProduct(const QList<ProductSchema> &lines)
{
    QList<QPair<QString, qint64>> sums;
    // Maps a product ID to its position in sums, so a repeated product adds to the pair it already
    // has.
    QHash<QString, qsizetype> index;
    for (const ProductSchema &line : lines) {
        const QString id = text(line.productID);
        // lineCount throws on the first bad quantity, so no partial list is returned.
        const qint64 count = lineCount(line.itemsSelected);
        if (index.contains(id)) {
            // For example, lines A×2, B×1 and A×3 give [(A,5),(B,1)]. This yields one stock update
            // per product.
            sums[index.value(id)].second += count;
        } else {
            index.insert(id, sums.size());
            sums.append({id, count});
        }
    }
    return sums;
}

// Appends a JSON object whose members keep the given order: text becomes a
// string, a double its shortest text ("1500.0"), bytes a number's text as
// they are, a whole number its digits.
void appendOrderedObject(QString &out, const QList<QPair<QString, QVariant>> &members)
{
    // A list of pairs is taken instead of a QVariantMap because a map would sort the keys.
    out += QLatin1Char('{');
    bool first = true;
    for (const auto &[key, value] : members) {
        // A comma goes before every member except the first.
        if (!first)
            out += QLatin1Char(',');
        first = false;
        json_text::appendString(out, key);
        out += QLatin1Char(':');
        // A double is written unquoted in its shortest text, for example 1500.0 as "1500.0".
        if (value.typeId() == QMetaType::Double)
            out += textform::ofDouble(value.toDouble());
        else if (value.typeId() == QMetaType::QByteArray)
            out += QString::fromUtf8(value.toByteArray());
        else if (value.typeId() == QMetaType::LongLong)
            out += textform::ofInt(value.toLongLong());
        else
            json_text::appendString(out, value.toString());
    }
    out += QLatin1Char('}');
}

// The identifiers shared by the invoice header and every one of its lines.
struct InvoiceKeys
{
    QString invoiceID;
    QString storeID;
    QString genInvoiceID;
};

// The lines as the service takes them; each gets an identifier of its own.
// Fails with FormatError on a price, tax or quantity that does not parse.
QString serviceLines(const QList<ProductSchema> &lines, const InvoiceKeys &keys)
{
    // The array opens with "[", so a size above 1 means an object has already been appended and a
    // comma is needed.
    QString objects = QStringLiteral("[");
    for (const ProductSchema &line : lines) {
        if (objects.size() > 1)
            objects += QLatin1Char(',');
        // Prices and tax are sent as unquoted numbers, the quantity as digits, and everything else
        // as strings. The first line that fails to parse throws, and no partial array is returned.
        appendOrderedObject(
            objects, {
                         {QStringLiteral("invoiceProductID"), UUID::getID()},
                         {QStringLiteral("invoiceID"), keys.invoiceID},
                         {QStringLiteral("storeID"), keys.storeID},
                         {QStringLiteral("productID"), text(line.productID)},
                         {QStringLiteral("productName"), text(line.productName)},
                         {QStringLiteral("sellingPrice"),
                          lineNumberText(line.sellingPrice, QStringLiteral("selling price"))},
                         {QStringLiteral("costPrice"),
                          lineNumberText(line.costPrice, QStringLiteral("cost price"))},
                         {QStringLiteral("genInvoiceID"), keys.genInvoiceID},
                         {QStringLiteral("tax"), lineNumberText(line.tax, QStringLiteral("tax"))},
                         {QStringLiteral("categoryID"), text(line.categoryID)},
                         {QStringLiteral("itemsSelected"),
                          QVariant::fromValue(lineCount(line.itemsSelected))},
                         {QStringLiteral("dateRecord"), text(line.dateRecord)},
                         {QStringLiteral("createdAt"), text(line.createdAt)},
                     });
    }
    return objects + QLatin1Char(']');
}

// The stored line keeps price, tax and quantity as the text it arrived with, not the normalised
// form sent to the service. The dates come from the caller so that the row matches the header.
QVariantMap localLine(const ProductSchema &line, const InvoiceKeys &keys, const QString &dateRecord,
                      const QString &createdAt)
{
    return {{QStringLiteral("invoiceProductID"), UUID::getID()},
            {QStringLiteral("invoiceID"), keys.invoiceID},
            {QStringLiteral("storeID"), keys.storeID},
            {QStringLiteral("productID"), text(line.productID)},
            {QStringLiteral("productName"), text(line.productName)},
            {QStringLiteral("sellingPrice"), text(line.sellingPrice)},
            {QStringLiteral("costPrice"), text(line.costPrice)},
            {QStringLiteral("genInvoiceID"), keys.genInvoiceID},
            {QStringLiteral("tax"), text(line.tax)},
            {QStringLiteral("categoryID"), text(line.categoryID)},
            {QStringLiteral("itemsSelected"), text(line.itemsSelected)},
            {QStringLiteral("dateRecord"), dateRecord},
            {QStringLiteral("createdAt"), createdAt}};
}

bool isWalkIn(const std::optional<CustomerSchema> &customer)
{
    // Any of these makes the sale a walk-in, and then no customer totals change. A missing
    // customer, a missing or empty ID, the walk-in name alone, or the walk-in ID each qualify.
    return !customer || !customer->customerID || customer->customerID->isEmpty() ||
           customer->name == InvoiceModel::kWalkInName ||
           customer->customerID == InvoiceModel::kWalkInID;
}

// The device's own row for the customer, if it holds one. Only the first matching row is used.
QCoro::Task<std::optional<QVariantMap>> storedCustomer(QString storeID, QString customerID)
{
    const QVariantList args{customerID, storeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM customers WHERE customerID = ? AND storeID = ?"), args);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

// The service's record of a customer the device does not hold.
QCoro::Task<std::optional<CustomerSchema>> serviceCustomer(QString storeID, QString customerID)
{
    // The service is asked only when the device lacks the customer. None results when the call
    // gives no list or an empty one.
    const std::optional<QList<QVariantMap>> rows =
        co_await CustomerModel::selectCustomer(storeID, customerID);
    if (!rows || rows->isEmpty())
        co_return std::nullopt;
    co_return CustomerSchema::fromMap(rows->first());
}

// What a sale, payment or deletion does to its customer's totals.
struct CustomerChange
{
    QString storeID;
    QString customerID;
    Money spent; // added to totalSpent
    Money debt;  // added to debt
    // Used when the device does not hold the customer; `fallbackChanged`: its
    // totals already include the change.
    std::optional<CustomerSchema> fallback;
    // This is set true by a sale, whose customer record arrives with the sale already counted. In
    // that case the deltas are not added a second time.
    bool fallbackChanged = false;
};

// Adds the customer's new totals and the queue entry to the batch: computed
// exactly from the stored row, else the fallback record is stored. Completes
// with the customer as it will be stored; none when there is nobody to change.
QCoro::Task<std::optional<CustomerSchema>> addCustomerChange(DbBatch *batch, CustomerChange change,
                                                             QList<restore_marks::Check> *checks)
{
    // The totals are written whole: they build on the customers as restored.
    if (DBHelper::restoreRunning())
        co_await DBHelper::restoreEnded();
    // The mark is recorded before the row is read. A restore that replaces customers between this
    // read and the transaction then makes the commit refuse the batch instead of writing totals
    // built on stale rows.
    checks->append({kCustomers, restore_marks::of(kCustomers), kRestoredMeanwhile});
    const std::optional<QVariantMap> row =
        co_await storedCustomer(change.storeID, change.customerID);
    CustomerSchema customer;
    if (row) {
        customer = CustomerSchema::fromMap(*row);
    } else if (change.fallback) {
        customer = *change.fallback;
        customer.customerID = change.customerID;
        customer.storeID = change.storeID;
    } else {
        co_return std::nullopt;
    }
    // Deltas always apply to a stored row. They apply to the fallback only when its totals do not
    // already include the change.
    const bool applies = row || !change.fallbackChanged;
    // Missing or non-numeric totals count as zero. For example, a stored totalSpent of 100 and
    // debt of 20 with a sale of 50 that leaves 30 owed become 150 and 50.
    const Money spent = Money::parse(record_access::numberOrZero(customer.totalSpent)) +
                        (applies ? change.spent : Money());
    const Money debt = Money::parse(record_access::numberOrZero(customer.debt)) +
                       (applies ? change.debt : Money());
    customer.totalSpent = spent.text();
    customer.debt = debt.text();
    customer.updatedAt = func_helper::nowText();
    // A held customer gets only its three total columns updated, so other fields edited meanwhile
    // are kept.
    if (row) {
        const QVariantMap totals{{QStringLiteral("totalSpent"), *customer.totalSpent},
                                 {QStringLiteral("debt"), *customer.debt},
                                 {QStringLiteral("updatedAt"), *customer.updatedAt}};
        batch->update(kCustomers, totals, kByCustomer, {change.customerID, change.storeID});
    } else {
        // An unheld customer is inserted whole from the fallback record. The map's isRegistered
        // key is left out of the row.
        QVariantMap full = customer.toMap();
        full.remove(QStringLiteral("isRegistered"));
        batch->insert(kCustomers, full);
    }
    // The customer is queued as an "update" whether it was updated or inserted, so the service
    // gets the device's totals.
    func_helper::setSync(*batch, kCustomers, change.customerID, QStringLiteral("update"));
    co_return customer;
}

// Runs the batch; a changed customer reaches the service through the queue,
// whose pass starts once the change is stored, unless the session the write
// began in (`session`) has ended meanwhile.
QCoro::Task<> commit(DbBatch batch, QList<restore_marks::Check> checks, bool customerQueued,
                     QString storeID, quint64 session)
{
    // If the transaction throws, for example because a restore check fails, the queue pass below
    // is never started.
    co_await restore_marks::transaction(batch, checks);
    // fireAndForget starts the pass without waiting for it, so the caller's write finishes without
    // network delay.
    if (customerQueued)
        fireAndForget(func_helper::syncData(storeID, session),
                      "queue pass after an invoice change");
}

struct Committed
{
    // When stored is false, the customer below is also reset, because nothing of the change was
    // written.
    bool stored = false; // false: a restore overtook the batch and nothing was run
    std::optional<CustomerSchema> customer;
};

// Adds the customer's change, when there is one, and runs the batch; a
// restore that overtakes it leaves nothing stored, for the caller to build
// the batch again on the rows the restore left.
QCoro::Task<Committed> commitUnlessRestored(DbBatch batch, QList<restore_marks::Check> checks,
                                            std::optional<CustomerChange> change, QString storeID,
                                            quint64 session)
{
    Committed done;
    if (change)
        done.customer = co_await addCustomerChange(&batch, *change, &checks);
    try {
        co_await commit(batch, checks, done.customer.has_value(), storeID, session);
        done.stored = true;
    } catch (const RestoredMeanwhileError &) {
        done.customer.reset();
    }
    co_return done;
}

// The customer of a stored or read invoice: the record's, else the row's.
QString customerIdOf(const InvoiceSchema &invoice, const std::optional<QVariantMap> &row)
{
    // The record's non-empty customer ID wins over the stored row's. An empty result means neither
    // has one.
    if (invoice.customer && invoice.customer->customerID &&
        !invoice.customer->customerID->isEmpty())
        return *invoice.customer->customerID;
    return row ? row->value(QStringLiteral("customerID")).toString() : QString();
}

QCoro::Task<std::optional<QVariantMap>> storedInvoiceRow(QString invoiceID, QString storeID)
{
    const QVariantList args{invoiceID, storeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM invoices WHERE invoiceID = ? AND storeID = ?"), args);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

// The invoice's row once the running restores have ended, with the check
// that no restore replaces it before the write built on it.
QCoro::Task<std::optional<QVariantMap>> invoiceAfterRestores(QString invoiceID, QString storeID,
                                                             QList<restore_marks::Check> *checks)
{
    // Waiting first means the row read below is the restored one, not a row a running restore is
    // about to replace.
    if (DBHelper::restoreRunning())
        co_await DBHelper::restoreEnded();
    // The mark must be recorded before the read. Recording it afterwards would miss a restore that
    // ran between the two.
    checks->append({kInvoices, restore_marks::of(kInvoices), kRestoredMeanwhile});
    co_return co_await storedInvoiceRow(invoiceID, storeID);
}

// The service's invoices when it answered with success and a list of
// objects; none otherwise, and the read takes the local rows.
std::optional<QList<QVariantMap>> serviceList(const QVariantMap &result)
{
    // Any failure, including an unreachable service, sends the caller to the local table.
    if (!KHTTP::isSuccess(result))
        return std::nullopt;
    return record_access::dataList(result);
}

// Invoice maps from stored rows: each with exactly its own lines and a customer
// map from the invoice's own columns (and the held customer's address and mobile).
QList<QVariantMap> invoiceMaps(const QList<QVariantMap> &rows, const QList<QVariantMap> &lines)
{
    // Lines are grouped once by invoice, so each invoice picks up its own lines without scanning
    // all of them.
    QHash<QString, QVariantList> linesOf;
    for (const QVariantMap &line : lines)
        linesOf[line.value(QStringLiteral("invoiceID")).toString()].append(line);
    QList<QVariantMap> maps;
    maps.reserve(rows.size());
    for (QVariantMap map : rows) {
        const QString id = map.value(QStringLiteral("invoiceID")).toString();
        // An invoice with no stored lines gets an empty list rather than no products key.
        map.insert(QStringLiteral("products"), linesOf.value(id));
        QVariantMap customer{
            {QStringLiteral("customerID"), map.value(QStringLiteral("customerID"))},
            {QStringLiteral("name"), map.value(QStringLiteral("customerName"))}};
        // take removes the joined columns from the top level, so they appear only inside the
        // customer map.
        const QVariant address = map.take(QStringLiteral("customerAddress"));
        const QVariant mobile = map.take(QStringLiteral("customerPhone"));
        // A LEFT JOIN that found no held customer gives null here. The address and mobile keys are
        // then left out instead of being set empty.
        if (!address.isNull())
            customer.insert(QStringLiteral("address"), address);
        if (!mobile.isNull())
            customer.insert(QStringLiteral("mobile"), mobile);
        map.insert(QStringLiteral("customer"), customer);
        maps.append(map);
    }
    return maps;
}

QCoro::Task<QList<QVariantMap>> localInvoices(QString where, QVariantList arguments)
{
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(kInvoiceSelect + where, arguments);
    // An empty result returns early, so no query for lines is made.
    if (rows.isEmpty())
        co_return QList<QVariantMap>{};
    QStringList ids;
    ids.reserve(rows.size());
    for (const QVariantMap &row : rows)
        ids.append(row.value(QStringLiteral("invoiceID")).toString());
    // Lines are looked up under the first row's store for all the invoices listed.
    const QString storeID = rows.first().value(QStringLiteral("storeID")).toString();
    const QList<QVariantMap> lines =
        co_await InvoiceModel::getProductByIDs(storeID, ids.join(QStringLiteral(", ")));
    co_return invoiceMaps(rows, lines);
}

// A stored amount as it is sent: its text to the last digit, one beyond
// what money holds too (a restored 1e13), so that its replay never sticks.
std::optional<StoredAmount> storedAmount(const QVariantMap &row, const QString &key)
{
    // A null column means no amount at all, not zero.
    const QVariant value = row.value(key);
    if (value.isNull())
        return std::nullopt;
    // This call only validates: non-numeric stored text throws FormatError and stops the replay.
    lineNumber(value.toString(), key);
    return record_map::readAmount(row, key);
}

// A stored total to compute with: absent or no number counts as 0; one
// beyond what money holds is refused (AmountError), never taken as 0.
Money heldTotal(const std::optional<StoredAmount> &amount)
{
    // For example, an absent totalPaid counts as 0, while a value past money's range throws
    // AmountError.
    return amount ? amount->money() : Money();
}

Money heldTotal(const QVariant &value)
{
    return heldTotal(StoredAmount::read(value));
}

} // namespace

// --- sale ---

QCoro::Task<int> InvoiceModel::insertDB(InvoicePtr invoice, QString genInvoiceID, QString invoiceID)
{
    // The session is captured before the network call. A queue pass started after the commit then
    // belongs to the session the sale began in.
    const quint64 session = func_helper::syncSession();
    const QString storeID = text(invoice->storeID);
    const InvoiceKeys keys{invoiceID, storeID, genInvoiceID};
    const QString today = todayText();
    const QString now = func_helper::nowText();
    const std::optional<CustomerSchema> &customer = invoice->customer;
    // Treats a missing or empty value alike, so a customer without a name is stored under the
    // walk-in name.
    const auto named = [](const std::optional<QString> &value, const QString &fallback) {
        return value && !value->isEmpty() ? *value : fallback;
    };

    QVariantMap header{
        {QStringLiteral("invoiceID"), invoiceID},
        {QStringLiteral("storeID"), storeID},
        {QStringLiteral("employeeID"), settings::value(settings::kId)},
        {QStringLiteral("genInvoiceID"), genInvoiceID},
        {QStringLiteral("amount"), invoice->amount.value_or(Money()).text()},
        {QStringLiteral("totalPaid"), invoice->totalPaid.value_or(Money()).text()},
        {QStringLiteral("balanceLeft"), invoice->balanceLeft.value_or(Money()).text()},
        {QStringLiteral("note"), text(invoice->note)},
        {QStringLiteral("customerName"),
         named(customer ? customer->name : std::nullopt, kWalkInName)},
        {QStringLiteral("customerID"),
         named(customer ? customer->customerID : std::nullopt, kWalkInID)},
        {QStringLiteral("dateRecord"), today},
        {QStringLiteral("createdAt"), now}};

    // Lines that do not parse fail here, before anything is sent or stored.
    QList<ProductSchema> dated = invoice->products;
    for (ProductSchema &line : dated) {
        line.dateRecord = today;
        line.createdAt = now;
    }
    // serviceLines and quantitiesByProduct both throw on bad lines before the post, so nothing is
    // sent or stored for a sale that cannot be parsed.
    const QVariantMap args{{QStringLiteral("products"), serviceLines(dated, keys)}};
    const QList<QPair<QString, qint64>> sold = quantitiesByProduct(dated);

    // The header goes in the post's fields and the lines JSON in its arguments.
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("add"), header, args);

    // From here on nothing waits for the network: the stored rows read below
    // are the ones the transaction changes.
    DbBatch batch;
    QList<restore_marks::Check> checks;
    QVariantMap row = header;
    // A new sale is stored with its status flags cleared.
    for (const char *flag : {"seen", "paid", "delivered", "dispatched"})
        row.insert(QLatin1String(flag), 0);
    batch.insert(kInvoices, row);
    for (const ProductSchema &line : std::as_const(dated))
        batch.insert(kLines, localLine(line, keys, today, now));
    for (const auto &[productID, quantity] : sold) {
        // SQLite evaluates both right-hand sides with the old value, so both columns get the same
        // result. For example, itemsLeft 10 with 3 sold sets both to 7, and a NULL itemsLeft with
        // 3 sold sets both to -3.
        batch.raw(QStringLiteral("UPDATE products SET itemsLeft = COALESCE(itemsLeft, 0) - ?, "
                                 "oldItemsLeft = COALESCE(itemsLeft, 0) - ? "
                                 "WHERE productID = ? AND storeID = ?"),
                  {quantity, quantity, productID, storeID});
    }
    // The insert is queued only when the service did not take it. Pictures::No is passed to this
    // call.
    record_access::queueUnlessTaken(batch, result, kInvoices, invoiceID, QStringLiteral("insert"),
                                    record_access::Pictures::No);

    std::optional<CustomerSchema> stored;
    if (!isWalkIn(customer)) {
        // The sale adds its full amount to totalSpent and its unpaid balance to debt. The passed
        // record stands in when the device does not hold the customer.
        const CustomerChange change{storeID,
                                    *customer->customerID,
                                    heldTotal(invoice->amount),
                                    heldTotal(invoice->balanceLeft),
                                    customer,
                                    true};
        stored = co_await addCustomerChange(&batch, change, &checks);
    }
    // A queue pass starts only when a customer was changed, because the customer change is always
    // queued.
    co_await commit(batch, checks, stored.has_value(), storeID, session);
    // Gives the caller the customer's totals as now stored.
    if (stored)
        invoice->customer = stored;
    // Always 1 once stored. Failures arrive as exceptions, not as another value.
    co_return 1;
}

// --- reads ---

QCoro::Task<QList<QVariantMap>> InvoiceModel::selectByLimit(QString storeID, int offset)
{
    // The service pages by offset alone. The store comes from the service's side of the call.
    const QVariantList params{offset};
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("invoice"), params);
    if (std::optional<QList<QVariantMap>> rows = serviceList(result))
        co_return *rows;
    // kPageSize rows from offset onwards. For example, an offset of 40 skips the store's first 40
    // stored rows.
    const QVariantList args{storeID, offset, kPageSize};
    // The page is found in the store index alone; only its rows are joined.
    const QList<QVariantMap> maps = co_await localInvoices(
        QStringLiteral("WHERE i.rowid IN (SELECT rowid FROM invoices WHERE storeID = ? "
                       "ORDER BY rowid LIMIT ?, ?) ORDER BY i.rowid"),
        args);
    // Rows keep stored order, so an offset always means the same position in the table.
    co_return maps;
}

QCoro::Task<QList<QVariantMap>> InvoiceModel::getProductByIDs(QString storeID, QString ids)
{
    // Turns the joined ID text back into a list.
    const QStringList list = record_access::splitIds(ids);
    // An empty list returns early, so the query below never has an empty IN list.
    if (list.isEmpty())
        co_return QList<QVariantMap>{};
    QStringList marks;
    QVariantList arguments;
    // One placeholder per ID, with the store bound last to match the query's order. Two IDs give
    // "IN (?,?) AND +storeID = ?" with arguments [id1, id2, store].
    for (const QString &id : list) {
        marks.append(QStringLiteral("?"));
        arguments.append(id);
    }
    arguments.append(storeID);
    // "+storeID" keeps SQLite on the invoice index: without it the planner
    // may take the store's index and read every line the store ever sold.
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM invoice_products WHERE invoiceID IN (%1) AND +storeID = ? "
                       "ORDER BY rowid")
            .arg(marks.join(QLatin1Char(','))),
        arguments);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> InvoiceModel::searchInvoice(QString storeID, QString text)
{
    // The search text goes to the service unchanged.
    const QVariantList params{text};
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("invoice/search"), params);
    if (std::optional<QList<QVariantMap>> rows = serviceList(result))
        co_return *rows;
    // LIKE matches the text anywhere in genInvoiceID. A % or _ typed by the user acts as a
    // wildcard.
    const QVariantList args{storeID, QLatin1Char('%') + text + QLatin1Char('%')};
    const QList<QVariantMap> maps = co_await localInvoices(
        QStringLiteral("WHERE i.storeID = ? AND i.genInvoiceID LIKE ? ORDER BY i.rowid"), args);
    co_return maps;
}

// Found by invoiceID alone. The store comes from the row, and the lines are read under it.
QCoro::Task<std::optional<QVariantMap>> InvoiceModel::selectLocal(QString invoiceID)
{
    const QVariantList args{invoiceID};
    const QList<QVariantMap> maps =
        co_await localInvoices(QStringLiteral("WHERE i.invoiceID = ?"), args);
    if (maps.isEmpty())
        co_return std::nullopt;
    co_return maps.first();
}

// --- payment and deletion ---

QCoro::Task<QVariantMap> InvoiceModel::update(InvoicePtr invoice, Money payment,
                                              CustomerPtr customer)
{
    const quint64 session = func_helper::syncSession();
    const QString invoiceID = text(invoice->invoiceID);
    const QString storeID = text(invoice->storeID);
    // The payment is a delta. The stored totals are never replaced by the caller's.
    const Money amount = payment;
    // The new totals build on what is stored; the record stands in when the
    // device does not hold the invoice. A payment made while a restore runs
    // builds on the restored rows, and one that a restore overtakes before
    // it is sent is built again on them.
    std::optional<QVariantMap> before;
    // The loop repeats until a read starts and ends with no restore running and the invoice mark
    // unchanged. This keeps `before` from mixing rows from before and after a restore.
    for (;;) {
        if (DBHelper::restoreRunning())
            co_await DBHelper::restoreEnded();
        const quint64 mark = restore_marks::of(kInvoices);
        before = co_await storedInvoiceRow(invoiceID, storeID);
        if (!DBHelper::restoreRunning() && restore_marks::of(kInvoices) == mark)
            break;
    }
    // Example: a stored totalPaid of 30 and balanceLeft of 70 with a payment of 20 give 50 and 50.
    // The record's totals are used only when there is no stored row.
    const auto totalsFrom = [&](const std::optional<QVariantMap> &row) {
        const Money paid = row ? heldTotal(row->value(QStringLiteral("totalPaid")))
                               : heldTotal(invoice->totalPaid);
        const Money balance = row ? heldTotal(row->value(QStringLiteral("balanceLeft")))
                                  : heldTotal(invoice->balanceLeft);
        return QVariantMap{{QStringLiteral("totalPaid"), (paid + amount).text()},
                           {QStringLiteral("balanceLeft"), (balance - amount).text()}};
    };

    const QString customerID = customerIdOf(*invoice, before);
    const bool walkIn =
        isWalkIn(invoice->customer) || customerID.isEmpty() || customerID == kWalkInID;
    std::optional<CustomerSchema> fallback;
    // A caller's customer record is preferred as the fallback.
    if (customer)
        fallback = *customer;
    // The service is asked for the customer only when the device lacks it and the caller gave
    // none.
    if (!walkIn && !fallback && !(co_await storedCustomer(storeID, customerID)))
        fallback = co_await serviceCustomer(storeID, customerID);

    // What the service is told is kept, so it can be compared with what is finally stored.
    const QVariantMap sent = totalsFrom(before);
    const QVariantMap args{
        {QStringLiteral("invoiceID"), invoiceID},
        {QStringLiteral("customerID"), customerID.isEmpty() ? storeID : customerID}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("update"), sent, args);
    const bool accepted = KHTTP::isSuccess(result);

    // Once sent, the payment is stored: a restore that overtakes the send (or
    // this write) leaves its rows, the payment is added to them again, and
    // the service is brought to the device's totals through the queue.
    QVariantMap totals;
    std::optional<CustomerSchema> stored;
    for (;;) {
        QList<restore_marks::Check> checks;
        const std::optional<QVariantMap> row =
            co_await invoiceAfterRestores(invoiceID, storeID, &checks);
        // When the service refused and the device has no row, there is nothing to store or queue,
        // so an error is returned.
        if (!accepted && !row) {
            co_return QVariantMap{{QStringLiteral("status"), false},
                                  {QStringLiteral("response"),
                                   QStringLiteral("An error occured while updating invoice")}};
        }
        // Totals are rebuilt on the current row. After a restore they can differ from what the
        // service was sent.
        totals = row ? totalsFrom(row) : sent;
        DbBatch batch;
        if (row)
            batch.update(kInvoices, totals, kByInvoice, {invoiceID, storeID});
        // When the service took totals that the device no longer stores, an update is queued to
        // bring the service to the device's totals.
        if (accepted && totals != sent)
            func_helper::setSync(batch, kInvoices, invoiceID, QStringLiteral("update"), storeID);
        else
            record_access::queueUnlessTaken(batch, result, kInvoices, invoiceID,
                                            QStringLiteral("update"), record_access::Pictures::No);
        std::optional<CustomerChange> change;
        if (!walkIn)
            change =
                CustomerChange{storeID, customerID, Money(), Money() - amount, fallback, false};
        const Committed done =
            co_await commitUnlessRestored(batch, checks, change, storeID, session);
        // When not stored, a restore overtook the batch, and the next iteration reads the restored
        // rows with fresh checks.
        if (done.stored) {
            stored = done.customer;
            break;
        }
    }
    // The commit starts a queue pass only for a changed customer. Without one, the invoice update
    // queued above needs its own pass.
    if (accepted && totals != sent && !stored)
        fireAndForget(func_helper::syncData(storeID, session),
                      "queue pass after a restored invoice");

    // The caller's record takes the totals as stored, not the ones it came with.
    invoice->totalPaid = Money::parse(totals.value(QStringLiteral("totalPaid")));
    invoice->balanceLeft = Money::parse(totals.value(QStringLiteral("balanceLeft")));
    // The caller's customer is changed only when a customer row was written.
    if (customer && stored) {
        customer->totalSpent = stored->totalSpent;
        customer->debt = stored->debt;
        customer->updatedAt = stored->updatedAt;
    }
    co_return QVariantMap{{QStringLiteral("status"), true},
                          {QStringLiteral("response"), QString()}};
}

QCoro::Task<> InvoiceModel::deleteDB(QString storeID, InvoiceSchema invoice)
{
    const quint64 session = func_helper::syncSession();
    const QString invoiceID = text(invoice.invoiceID);
    // Quantities that do not parse stop the deletion before the service is asked.
    const QList<QPair<QString, qint64>> restock = quantitiesByProduct(invoice.products);

    if (DBHelper::restoreRunning())
        co_await DBHelper::restoreEnded();
    const std::optional<QVariantMap> before = co_await storedInvoiceRow(invoiceID, storeID);
    const QString customerID = customerIdOf(invoice, before);
    const bool walkIn =
        isWalkIn(invoice.customer) || customerID.isEmpty() || customerID == kWalkInID;
    std::optional<CustomerSchema> fallback;
    // The service's record stands in only for a customer the device lacks.
    if (!walkIn && !(co_await storedCustomer(storeID, customerID)))
        fallback = co_await serviceCustomer(storeID, customerID);

    QStringList productIDs;
    for (const auto &restocked : restock)
        productIDs.append(restocked.first);
    const QStringList record{invoiceID};
    // Whether the invoice already waits in the sync queue is read before the post and passed to
    // queueDelete.
    const bool queuedBefore = co_await func_helper::syncQueued(record);
    // The StockWrite spans from before the post until after the stored write, where end() is
    // awaited.
    stock_writes::StockWrite stock(productIDs, storeID);
    const QVariantMap request{{QStringLiteral("storeID"), storeID},
                              {QStringLiteral("invoiceID"), invoiceID}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("invoice/delete"), request);

    // The customer's totals drop by what the stored invoice says it added,
    // read after a running restore; one that overtakes the write leaves its
    // rows, and the deletion is built again on them.
    for (;;) {
        QList<restore_marks::Check> checks;
        const std::optional<QVariantMap> row =
            co_await invoiceAfterRestores(invoiceID, storeID, &checks);
        // The stored amounts are preferred. Without a row, the record's are used, and an amount
        // held() cannot give counts as 0.
        const Money amount = row ? Money::parse(row->value(QStringLiteral("amount")))
                                 : invoice.amount.value_or(Money()).held().value_or(Money());
        const Money balance = row ? Money::parse(row->value(QStringLiteral("balanceLeft")))
                                  : invoice.balanceLeft.value_or(Money()).held().value_or(Money());

        DbBatch batch;
        // The local invoice and its lines are deleted whatever the service answered. queueDelete
        // is passed the service's result.
        batch.delete_(kInvoices, kByInvoice, {invoiceID, storeID});
        batch.delete_(kLines, kByInvoice, {invoiceID, storeID});
        for (const auto &[productID, quantity] : restock) {
            // This is the reverse of the sale's update. For example, itemsLeft 7 with 3 restocked
            // sets both columns to 10.
            batch.raw(QStringLiteral("UPDATE products SET itemsLeft = COALESCE(itemsLeft, 0) + ?, "
                                     "oldItemsLeft = COALESCE(itemsLeft, 0) + ? "
                                     "WHERE productID = ? AND storeID = ?"),
                      {quantity, quantity, productID, storeID});
        }
        record_access::queueDelete(batch, result, kInvoices, invoiceID, storeID, queuedBefore);
        record_access::queueStockAfter(batch, invoiceID, productIDs, storeID);
        std::optional<CustomerChange> change;
        if (!walkIn) {
            // Example: a deleted invoice of 50 that left 30 owed lowers totalSpent by 50 and debt
            // by 30.
            change = CustomerChange{storeID,           customerID, Money() - amount,
                                    Money() - balance, fallback,   false};
        }
        // An overtaking restore loops back to rebuild the whole deletion on the restored rows.
        if ((co_await commitUnlessRestored(batch, checks, change, storeID, session)).stored) {
            co_await stock.end();
            co_return;
        }
    }
}

// --- replay ---

QCoro::Task<bool> InvoiceModel::syncData(QString action, QString dataID)
{
    // Rows are read by invoiceID alone, whatever the store.
    const QList<QVariantMap> rows = co_await syncGetInvoice(dataID);
    if (rows.isEmpty()) {
        // A deleted invoice has no rows left: the delete goes for the store it
        // was made in. Anything else has nothing left to send.
        if (action == QLatin1String("delete"))
            co_return co_await syncDelete(func_helper::syncStoreID(), dataID);
        // true marks the entry done, since an insert or update of a vanished invoice has nothing
        // left to send.
        co_return true;
    }
    const QVariantMap &row = rows.first();
    if (action == QLatin1String("delete"))
        co_return co_await syncDelete(row.value(QStringLiteral("storeID")).toString(), dataID);
    // An unknown action returns false, so the entry is not reported as done.
    if (action != QLatin1String("insert") && action != QLatin1String("update"))
        co_return false;

    InvoiceSchema invoice = InvoiceSchema::fromMap(row);
    // storedAmount keeps each amount's exact stored text. A non-numeric amount throws FormatError,
    // and the replay stops.
    invoice.amount = storedAmount(row, QStringLiteral("amount"));
    invoice.totalPaid = storedAmount(row, QStringLiteral("totalPaid"));
    invoice.balanceLeft = storedAmount(row, QStringLiteral("balanceLeft"));
    invoice.products = setProduct(co_await syncGetInvoiceProduct(dataID), dataID);
    // The customer is built from the invoice's own customer columns.
    CustomerSchema customer = setCustomer(rows);
    if (customer.customerID) {
        const std::optional<QVariantMap> held =
            co_await storedCustomer(text(invoice.storeID), *customer.customerID);
        if (held) {
            CustomerSchema full = CustomerSchema::fromMap(*held);
            // The held customer's record is used in full, but the name the invoice was stored
            // under wins when it has one.
            full.name = customer.name ? customer.name : full.name;
            customer = full;
        }
    }
    // With neither an ID nor a name, the replay sends no customer at all.
    if (customer.customerID || customer.name)
        invoice.customer = customer;
    else
        invoice.customer.reset();
    co_return co_await record_access::replayWrite<InvoiceModel>(action, invoice);
}

QCoro::Task<QList<QVariantMap>> InvoiceModel::syncGetInvoice(QString dataID)
{
    const QVariantList args{dataID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM invoices WHERE invoiceID = ?"), args);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> InvoiceModel::syncGetInvoiceProduct(QString dataID)
{
    const QVariantList args{dataID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM invoice_products WHERE invoiceID = ? ORDER BY rowid"), args);
    co_return rows;
}

QCoro::Task<record_access::Sent> InvoiceModel::syncInsert(InvoiceSchema invoice)
{
    const auto amount = [](const std::optional<StoredAmount> &value) {
        // An absent amount is sent as "0", not as an empty string.
        return value ? value->text() : QStringLiteral("0");
    };
    const std::optional<CustomerSchema> &customer = invoice.customer;
    const QString name =
        customer && customer->name && !customer->name->isEmpty() ? *customer->name : kWalkInName;
    const QVariantMap header{{QStringLiteral("invoiceID"), text(invoice.invoiceID)},
                             {QStringLiteral("storeID"), text(invoice.storeID)},
                             {QStringLiteral("employeeID"), text(invoice.employeeID)},
                             {QStringLiteral("genInvoiceID"), text(invoice.genInvoiceID)},
                             {QStringLiteral("amount"), amount(invoice.amount)},
                             {QStringLiteral("totalPaid"), amount(invoice.totalPaid)},
                             {QStringLiteral("balanceLeft"), amount(invoice.balanceLeft)},
                             {QStringLiteral("note"), text(invoice.note)},
                             {QStringLiteral("customerName"), name},
                             {QStringLiteral("customerID"), customer && customer->customerID
                                                                ? *customer->customerID
                                                                : QStringLiteral("0")},
                             {QStringLiteral("dateRecord"), text(invoice.dateRecord)},
                             {QStringLiteral("createdAt"), text(invoice.createdAt)}};
    // Without a customer, an empty object is sent.
    QString customerJson = QStringLiteral("{}");
    if (customer) {
        customerJson.clear();
        appendOrderedObject(
            customerJson,
            {
                {QStringLiteral("customerName"), name},
                {QStringLiteral("mobile"), text(customer->mobile)},
                {QStringLiteral("address"), text(customer->address)},
                {QStringLiteral("gender"), text(customer->gender)},
                {QStringLiteral("email"), text(customer->email)},
                {QStringLiteral("totalSpent"), record_access::numberOrZero(customer->totalSpent)},
                {QStringLiteral("debt"), record_access::numberOrZero(customer->debt)},
                {QStringLiteral("employeeID"), text(customer->employeeID)},
                {QStringLiteral("updatedAt"), func_helper::nowText()},
            });
    }
    const InvoiceKeys keys{text(invoice.invoiceID), text(invoice.storeID),
                           text(invoice.genInvoiceID)};
    // Stored lines that no longer parse throw FormatError here, before anything is posted.
    const QVariantMap args{{QStringLiteral("products"), serviceLines(invoice.products, keys)},
                           {QStringLiteral("customer"), customerJson}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("add"), header, args);
    // The service's answer is turned into the replay result, labelled "Invoice".
    co_return record_access::sentOf(result, u"Invoice");
}

QCoro::Task<record_access::Sent> InvoiceModel::syncUpdate(InvoiceSchema invoice)
{
    const std::optional<QString> customerID =
        invoice.customer ? invoice.customer->customerID : std::nullopt;
    // The record's full totals are sent, not a delta, so repeating a replay leaves the service's
    // totals the same.
    const QVariantMap fields{
        {QStringLiteral("totalPaid"), invoice.totalPaid.value_or(Money()).text()},
        {QStringLiteral("balanceLeft"), invoice.balanceLeft.value_or(Money()).text()},
        {QStringLiteral("invoiceID"), text(invoice.invoiceID)},
        {QStringLiteral("customerID"),
         customerID && !customerID->isEmpty() ? *customerID : text(invoice.storeID)}};
    const QVariantMap args{{QStringLiteral("storeID"), text(invoice.storeID)}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("update"), fields, args);
    co_return record_access::sentOf(result, u"Invoice");
}

QCoro::Task<bool> InvoiceModel::syncDelete(QString storeID, QString invoiceID)
{
    const QVariantMap request{{QStringLiteral("storeID"), storeID},
                              {QStringLiteral("invoiceID"), invoiceID}};
    co_return co_await record_access::replayDelete(QStringLiteral("invoice/delete"), request,
                                                   QStringLiteral("Invoice"));
}

QList<ProductSchema> InvoiceModel::setProduct(const QList<QVariantMap> &lines,
                                              const QString &invoiceID)
{
    // The replay sends each line as it was stored: its cost price and dates too.
    QList<ProductSchema> products;
    products.reserve(lines.size());
    for (const QVariantMap &row : lines) {
        ProductSchema line;
        // A null column stays absent. Anything else becomes its text form, so numbers are sent as
        // they were stored.
        const auto field = [&row](const char *key) -> std::optional<QString> {
            const QVariant value = row.value(QLatin1String(key));
            if (value.isNull())
                return std::nullopt;
            return textform::of(value);
        };
        line.productID = field("productID");
        line.productName = field("productName");
        line.categoryID = field("categoryID");
        line.storeID = field("storeID");
        line.createdAt = field("createdAt");
        line.dateRecord = field("dateRecord");
        // Every line takes the invoice ID of the replay, not its own column.
        line.invoiceID = invoiceID;
        line.sellingPrice = field("sellingPrice");
        line.costPrice = field("costPrice");
        line.itemsSelected = field("itemsSelected");
        line.tax = field("tax");
        // The stock columns are not read from the row and are set to "0".
        line.oldItemsLeft = QStringLiteral("0");
        line.itemsLeft = QStringLiteral("0");
        products.append(line);
    }
    return products;
}

CustomerSchema InvoiceModel::setCustomer(const QList<QVariantMap> &rows)
{
    CustomerSchema customer;
    // No rows gives a customer with every field absent.
    if (rows.isEmpty())
        return customer;
    const QVariantMap &row = rows.first();
    // A null column becomes an absent field, not an empty string.
    const auto field = [&row](const char *key) -> std::optional<QString> {
        const QVariant value = row.value(QLatin1String(key));
        return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
    };
    customer.customerID = field("customerID");
    customer.name = field("customerName");
    customer.address = field("customerAddress");
    customer.mobile = field("customerPhone");
    return customer;
}

// --- backup ---

QCoro::Task<record_access::TableSource> InvoiceModel::allInvoicesSource(QString storeID)
{
    // The service call takes no store. storeID binds only the local query.
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("store_invoices"));
    if (std::optional<QList<QVariantMap>> rows = serviceList(result))
        co_return record_access::TableSource{std::move(rows), {}, {}};
    const QVariantList arguments{storeID};
    // No service rows: the caller reads the store's invoices locally, in stored order.
    co_return record_access::TableSource{
        std::nullopt, QStringLiteral("SELECT * FROM invoices WHERE storeID = ? ORDER BY rowid"),
        arguments};
}

QCoro::Task<record_access::TableSource> InvoiceModel::allLinesSource(QString storeID)
{
    // As with the invoices, only the local query is bound to the store.
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("invoice/products"));
    if (std::optional<QList<QVariantMap>> rows = serviceList(result))
        co_return record_access::TableSource{std::move(rows), {}, {}};
    const QVariantList arguments{storeID};
    co_return record_access::TableSource{
        std::nullopt,
        QStringLiteral("SELECT * FROM invoice_products WHERE storeID = ? ORDER BY rowid"),
        arguments};
}

namespace {
QCoro::Task<QList<QVariantMap>> rowsOf(record_access::TableSource source)
{
    // Service rows are returned as they are, without touching the local table.
    if (source.serviceRows)
        co_return *source.serviceRows;
    // Runs the fallback query with its bound arguments.
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(source.sql, source.arguments);
    co_return rows;
}
} // namespace

QCoro::Task<QList<QVariantMap>> InvoiceModel::selectAllInvoice(QString storeID)
{
    // The whole source is read into memory in one list.
    const record_access::TableSource source = co_await allInvoicesSource(storeID);
    const QList<QVariantMap> rows = co_await rowsOf(source);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> InvoiceModel::selectAllProductInvoice(QString storeID)
{
    // The whole source is read into memory in one list, as for the invoices.
    const record_access::TableSource source = co_await allLinesSource(storeID);
    const QList<QVariantMap> rows = co_await rowsOf(source);
    co_return rows;
}
