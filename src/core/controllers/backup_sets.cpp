#include "controllers/backup_sets.h"

#include "controllers/category_provider.h"
#include "controllers/customer_provider.h"
#include "controllers/employee_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/statistic_provider.h"
#include "controllers/store_provider.h"
#include "controllers/supplier_provider.h"
#include "controllers/unit_provider.h"
#include "helper/backup_file.h"
#include "helper/db_helper.h"
#include "helper/db_schema.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/text_forms.h"
#include "models/record_access.h"
#include "schema/record_map.h"

#include "helper/sales_revision.h"
#include "models/category_model.h"
#include "models/customer_model.h"
#include "models/employee_model.h"
#include "models/invoice_model.h"
#include "models/purchase_model.h"
#include "models/store_model.h"
#include "models/supplier_model.h"
#include "models/unit_model.h"

#include <QHash>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <functional>

namespace backup {
namespace {

using backup_file::Table;
using Rows = QList<QVariantMap>;
using Values = QHash<QString, QString>;

QStringList keys(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list.append(QLatin1String(name));
    return list;
}

const QStringList &productKeys()
{
    static const QStringList k =
        keys({"productID",     "storeID",   "productName",  "categoryID", "description",
              "alertQuantity", "barcode",   "employeeID",   "image",      "imageTwo",
              "imageThree",    "imageFour", "oldItemsLeft", "itemsLeft",  "unit",
              "itemsSelected", "costPrice", "sellingPrice", "tax",        "views",
              "expiryDate",    "createdAt", "updatedAt"});
    return k;
}
const QStringList &categoryKeys()
{
    static const QStringList k = keys(
        {"categoryID", "storeID", "category", "image", "employeeID", "createdAt", "updatedAt"});
    return k;
}
const QStringList &unitKeys()
{
    static const QStringList k = keys({"unitID", "storeID", "unit", "description", "status",
                                       "employeeID", "createdAt", "updatedAt"});
    return k;
}
const QStringList &invoiceKeys()
{
    static const QStringList k =
        keys({"invoiceID", "storeID", "employeeID", "genInvoiceID", "amount", "totalPaid",
              "balanceLeft", "note", "customerName", "customerID", "seen", "paid", "delivered",
              "dispatched", "paymentRef", "orderStatusDate", "dateRecord", "createdAt"});
    return k;
}
const QStringList &invoiceLineKeys()
{
    static const QStringList k =
        keys({"invoiceProductID", "invoiceID", "storeID", "productID", "productName",
              "sellingPrice", "tax", "categoryID", "genInvoiceID", "costPrice", "dateRecord",
              "itemsSelected", "createdAt"});
    return k;
}
const QStringList &customerKeys()
{
    static const QStringList k =
        keys({"customerID", "employeeID", "storeID", "name", "mobile", "gender", "email", "address",
              "totalSpent", "debt", "createdAt", "updatedAt"});
    return k;
}
const QStringList &supplierKeys()
{
    static const QStringList k = keys({"supplierID", "employeeID", "storeID", "supplier", "mobile",
                                       "email", "address", "createdAt", "updatedAt"});
    return k;
}
const QStringList &purchaseKeys()
{
    static const QStringList k = keys(
        {"purchaseID", "storeID", "supplierID", "employeeID", "invoiceID", "date", "total", "genID",
         "due", "file", "amountPaid", "note", "dateRecord", "createdAt", "updatedAt"});
    return k;
}
const QStringList &purchaseLineKeys()
{
    static const QStringList k =
        keys({"ppID", "storeID", "genID", "productID", "available", "quantity", "costPrice",
              "sellingPrice", "tax", "amountPaid"});
    return k;
}
const QStringList &storeKeys()
{
    static const QStringList k =
        keys({"storeID",        "storeName", "storeSlug",      "address",     "country",
              "state",          "city",      "zipCode",        "currency",    "mobile",
              "owner",          "email",     "logo",           "banner",      "invoiceFooter",
              "deliveryPolicy", "about",     "paypalClientID", "paystackKey", "usePaypal",
              "usePaystack",    "password",  "gender",         "createdAt",   "updatedAt"});
    return k;
}
const QStringList &employeeKeys()
{
    static const QStringList k =
        keys({"employeeID",   "employee",     "storeID",      "password",     "mobile",
              "gender",       "email",        "address",      "profileImage", "lastLogin",
              "supplierPerm", "invoicePerm",  "purchasePerm", "productPerm",  "customerPerm",
              "categoryPerm", "employeePerm", "backupPerm",   "storePerm",    "createdAt",
              "updatedAt"});
    return k;
}

// ---- numbers ---------------------------------------------------------------
//
// The values a restore reads as numbers (a value that does not read fails the
// restore); every other value stays text.

const QStringList &invoiceAmounts()
{
    static const QStringList k = keys({"amount", "totalPaid", "balanceLeft"});
    return k;
}
// The amounts of every set, which a restore reads as it reads an invoice's.
const QStringList &restoredAmounts()
{
    static const QStringList k =
        invoiceAmounts() +
        keys({"totalSpent", "debt", "costPrice", "sellingPrice", "tax", "total", "amountPaid"});
    return k;
}
const QStringList &invoiceFlags()
{
    static const QStringList k = keys({"seen", "paid", "delivered", "dispatched"});
    return k;
}
const QStringList &storeFlags()
{
    static const QStringList k = keys({"usePaypal", "usePaystack"});
    return k;
}

enum class Number { Whole, Amount };
// The places in a key list of the values read as numbers.
using NumberPlaces = QList<std::pair<qsizetype, Number>>;

NumberPlaces numberPlaces(const QStringList &keys)
{
    QStringList wholes = invoiceFlags() + storeFlags();
    for (const EmployeeFlag &flag : employeeFlags())
        wholes.append(QLatin1String(flag.column));
    NumberPlaces places;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (wholes.contains(keys.at(i)))
            places.append({i, Number::Whole});
        else if (invoiceAmounts().contains(keys.at(i)))
            places.append({i, Number::Amount});
    }
    return places;
}

// A number a record lacks is written as Vantro reads it everywhere else, 0:
// the service leaves out the invoice flags (and may leave out an amount, the
// store's payment flags or an employee's rights), a local row may hold no
// value, and "null" would not restore.
QVariant absentNumber(Number number)
{
    return number == Number::Whole ? QVariant(qint64(0)) : QVariant(0.0);
}

// ---- export ----------------------------------------------------------------

QVariantList valuesOf(const QVariantMap &row, const QStringList &keys, const NumberPlaces &numbers)
{
    QVariantList values;
    values.reserve(keys.size());
    for (const QString &key : keys)
        values.append(row.value(key));
    for (const auto &[place, number] : numbers) {
        // A whole number as Vantro reads it ("1.0", true), so that the file
        // holds one the restore takes.
        if (number == Number::Whole)
            values[place] = record_map::readInt(row, keys.at(place)).value_or(0);
        else if (values.at(place).isNull())
            values[place] = absentNumber(number);
    }
    return values;
}

// A local row's whole number that SQLite did not keep as one (1.5, "1.0",
// text) as valuesOf reads it: 1.5 to the nearest, what does not read as 0.
qint64 localWhole(const DbValue &value, const QString &key)
{
    QVariant read;
    if (value.kind == DbValue::Kind::Real)
        read = value.real;
    else if (value.kind != DbValue::Kind::Null)
        read = QString::fromUtf8(value.bytes);
    return record_map::readInt({{key, read}}, key).value_or(0);
}

Table tableOf(const Rows &rows, const QStringList &keys)
{
    const NumberPlaces numbers = numberPlaces(keys);
    Table table{keys, {}};
    table.records.reserve(rows.size());
    for (const QVariantMap &row : rows)
        table.records.append(valuesOf(row, keys, numbers));
    return table;
}

// The row's `url` flag: absent is false; anything but true or false is an error.
bool urlFlag(const QVariantMap &row)
{
    const QVariant url = row.value(QStringLiteral("url"));
    if (!url.isValid() || url.isNull())
        return false;
    if (url.typeId() != QMetaType::Bool)
        throw FormatError(QStringLiteral("A backup row's url flag is not true or false"));
    return url.toBool();
}

QString text(const QVariantMap &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

// Replaces the image address under `key` by the base64 text of the image.
QCoro::Task<> embed(QVariantMap &row, QString key)
{
    const QByteArray bytes = co_await func_helper::downloadImage(row.value(key).toString());
    row.insert(key, QString::fromLatin1(bytes.toBase64()));
}

QCoro::Task<> embedProductImages(QVariantMap &row)
{
    if (!urlFlag(row))
        co_return;
    co_await embed(row, QStringLiteral("image"));
    for (const char *key : {"imageTwo", "imageThree", "imageFour"}) {
        const QVariant value = row.value(QLatin1String(key));
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            co_await embed(row, QLatin1String(key));
    }
}

QCoro::Task<> embedCategoryImage(QVariantMap &row)
{
    if (urlFlag(row))
        co_await embed(row, QStringLiteral("image"));
}

QCoro::Task<> embedStoreLogo(QVariantMap &row)
{
    if (text(row, "logo").contains(QLatin1String("https")))
        co_await embed(row, QStringLiteral("logo"));
}

QCoro::Task<> embedProfileImage(QVariantMap &row)
{
    if (urlFlag(row) && text(row, "profileImage").contains(QLatin1String("https")))
        co_await embed(row, QStringLiteral("profileImage"));
}

const QString kPassword = QStringLiteral("password");

// Only the stored form of a password reaches a file.
void storedPassword(QVariantMap &row)
{
    const QVariant value = row.value(kPassword);
    if (!value.isValid() || value.isNull())
        return;
    row.insert(kPassword, record_access::storedFormOf(value.toString()).value_or(QString()));
}

using Embed = QCoro::Task<> (*)(QVariantMap &);

QCoro::Task<Table> embeddedTable(Rows rows, QStringList keys, Embed rule)
{
    const NumberPlaces numbers = numberPlaces(keys);
    Table table{keys, {}};
    table.records.reserve(rows.size());
    for (QVariantMap &row : rows) {
        co_await rule(row);
        table.records.append(valuesOf(row, keys, numbers));
    }
    co_return table;
}

// The value of a nested map's key, else the row's own value under `own`.
QVariant nested(const QVariantMap &row, const char *map, const char *key, const char *own)
{
    const QVariant inner = row.value(QLatin1String(map)).toMap().value(QLatin1String(key));
    if (inner.isValid() && !inner.isNull())
        return inner;
    return row.value(QLatin1String(own));
}

Rows invoiceHeaders(Rows rows)
{
    for (QVariantMap &row : rows) {
        row.insert(QStringLiteral("storeID"), nested(row, "store", "storeID", "storeID"));
        row.insert(QStringLiteral("customerName"), nested(row, "customer", "name", "customerName"));
        row.insert(QStringLiteral("customerID"),
                   nested(row, "customer", "customerID", "customerID"));
    }
    return rows;
}

// One table of a streamed export: the service's rows, already as records, or
// the local statement read one row at a time, each row's values first made
// what the file holds by `localRow` when there is one.
struct Part
{
    QStringList keys;
    std::optional<Table> records;
    record_access::TableSource local;
    std::function<void(QList<DbValue> &values)> localRow = {};
};
using PartSource = std::function<QCoro::Task<Part>()>;

// Appends the part's records; completes with their number, or none when a
// record needs the encoded form.
QCoro::Task<std::optional<qint64>> writePart(backup_file::Writer &writer, const Part &part)
{
    QList<QByteArray> texts;
    if (part.records) {
        for (const QVariantList &record : part.records->records) {
            texts.clear();
            for (const QVariant &value : record)
                texts.append(backup_file::valueText(value).toUtf8());
            if (!writer.add(part.keys, texts))
                co_return std::nullopt;
        }
        co_return part.records->records.size();
    }
    bool fits = true;
    const NumberPlaces numbers = numberPlaces(part.keys);
    QList<DbValue> made;
    const std::function<void(const QList<DbValue> &)> visit = [&](const QList<DbValue> &read) {
        if (!fits)
            return;
        if (part.localRow) {
            made = read;
            part.localRow(made);
        }
        const QList<DbValue> &values = part.localRow ? made : read;
        texts.clear();
        for (const DbValue &value : values)
            texts.append(backup_file::valueUtf8(value));
        for (const auto &[place, number] : numbers) {
            const DbValue &value = values.at(place);
            if (number == Number::Whole && value.kind != DbValue::Kind::Integer)
                texts[place] = QByteArray::number(localWhole(value, part.keys.at(place)));
            else if (value.kind == DbValue::Kind::Null)
                texts[place] = backup_file::valueText(absentNumber(number)).toUtf8();
        }
        fits = writer.add(part.keys, texts);
    };
    auto read = DBHelper::readEach(part.local.sql, part.local.arguments, part.keys, visit);
    const qint64 rows = co_await std::move(read);
    if (!fits)
        co_return std::nullopt;
    co_return rows;
}

// Writes the file `name` from its tables in order, each source asked only
// once the tables before it have records; none (and no file) when a table has
// none. The plain form is tried first, the encoded one when a record needs it.
QCoro::Task<std::optional<QString>> streamedFile(QString name, QList<PartSource> sources)
{
    QList<Part> parts;
    for (const bool encoded : {false, true}) {
        backup_file::FileOutput output(name);
        backup_file::Writer writer(encoded, &output);
        bool fits = true;
        for (qsizetype t = 0; t < sources.size() && fits; ++t) {
            if (parts.size() == t) {
                auto fetch = sources[t]();
                parts.append(co_await std::move(fetch));
            }
            if (t)
                writer.divider();
            auto write = writePart(writer, parts[t]);
            const std::optional<qint64> rows = co_await std::move(write);
            if (!rows)
                fits = false;
            else if (*rows == 0)
                co_return std::nullopt;
        }
        if (fits) {
            writer.finish();
            co_return output.commit();
        }
    }
    throw FormatError(QStringLiteral("The backup file could not be encoded"));
}

QCoro::Task<std::optional<QString>> productFile(Providers &p, QString storeID, QString name)
{
    const PartSource products = [&p, storeID]() -> QCoro::Task<Part> {
        const record_access::TableSource source =
            co_await p.productProvider().allProductsSource(storeID);
        if (!source.serviceRows)
            co_return Part{productKeys(), std::nullopt, source};
        Table table =
            co_await embeddedTable(*source.serviceRows, productKeys(), &embedProductImages);
        co_return Part{productKeys(), table, {}};
    };
    auto file = streamedFile(name, {products});
    co_return co_await std::move(file);
}

QCoro::Task<std::optional<QString>> invoiceFile(Providers &p, QString storeID, QString name)
{
    const PartSource headers = [&p, storeID]() -> QCoro::Task<Part> {
        const record_access::TableSource source =
            co_await p.invoiceProvider().backupSource(storeID);
        if (!source.serviceRows)
            co_return Part{invoiceKeys(), std::nullopt, source};
        co_return Part{
            invoiceKeys(), tableOf(invoiceHeaders(*source.serviceRows), invoiceKeys()), {}};
    };
    const PartSource lines = [&p, storeID]() -> QCoro::Task<Part> {
        const record_access::TableSource source =
            co_await p.invoiceProvider().backupLinesSource(storeID);
        if (!source.serviceRows)
            co_return Part{invoiceLineKeys(), std::nullopt, source};
        co_return Part{invoiceLineKeys(), tableOf(*source.serviceRows, invoiceLineKeys()), {}};
    };
    auto file = streamedFile(name, {headers, lines});
    co_return co_await std::move(file);
}

// The part of a source: the service's rows as records, each made ready by
// `prepare` and its pictures embedded by `rule` when given, or the local
// statement.
using Prepare = void (*)(QVariantMap &);

QCoro::Task<Part> partOf(record_access::TableSource source, QStringList keys, Embed rule = nullptr,
                         Prepare prepare = nullptr)
{
    if (!source.serviceRows)
        co_return Part{keys, std::nullopt, source};
    if (prepare) {
        for (QVariantMap &row : *source.serviceRows)
            prepare(row);
    }
    if (!rule)
        co_return Part{keys, tableOf(*source.serviceRows, keys), {}};
    Table table = co_await embeddedTable(*source.serviceRows, keys, rule);
    co_return Part{keys, table, {}};
}

// A local row's password in its stored form, as storedPassword makes it.
std::function<void(QList<DbValue> &)> storedLocalPassword(const QStringList &keys)
{
    const qsizetype place = keys.indexOf(kPassword);
    return [place](QList<DbValue> &values) {
        DbValue &password = values[place];
        if (password.kind == DbValue::Kind::Null)
            return;
        const QString text = QString::fromUtf8(backup_file::valueUtf8(password));
        password = DbValue::text(record_access::storedFormOf(text).value_or(QString()).toUtf8());
    };
}

// The store's own record: the local table may hold other stores of the
// device, with their own password forms and payment keys.
QCoro::Task<Part> storePart(QString storeID)
{
    const std::optional<Rows> stored = co_await StoreModel::backupRows(storeID);
    Rows rows;
    for (QVariantMap row : stored.value_or(Rows())) {
        if (text(row, "storeID") != storeID)
            continue;
        for (const char *key : {"storeSlug", "banner"}) {
            const QVariant value = row.value(QLatin1String(key));
            if (!value.isValid() || value.isNull())
                row.insert(QLatin1String(key), QString());
        }
        storedPassword(row);
        rows.append(row);
    }
    Table table = co_await embeddedTable(rows, storeKeys(), &embedStoreLogo);
    co_return Part{storeKeys(), table, {}};
}

// The sources of a set's tables, in file order.
QList<PartSource> sourcesOf(DataSet set, QString storeID)
{
    using record_access::TableSource;
    using Source = QCoro::Task<TableSource> (*)(QString);
    const auto plain = [storeID](Source source, const QStringList &keys, Embed rule = nullptr,
                                 Prepare prepare = nullptr) -> PartSource {
        return [storeID, source, keys, rule, prepare]() -> QCoro::Task<Part> {
            const TableSource read = co_await source(storeID);
            co_return co_await partOf(read, keys, rule, prepare);
        };
    };
    switch (set) {
    case DataSet::Products:
    case DataSet::Invoices:
        break; // productFile, invoiceFile
    case DataSet::Categories:
        return {plain(&CategoryModel::selectSource, categoryKeys(), &embedCategoryImage)};
    case DataSet::Units:
        return {plain(&UnitModel::selectSource, unitKeys())};
    case DataSet::Customers:
        return {plain(&CustomerModel::selectAllSource, customerKeys())};
    case DataSet::Suppliers:
        return {plain(&SupplierModel::selectSource, supplierKeys())};
    case DataSet::Purchases:
        return {plain(&PurchaseModel::allPurchasesSource, purchaseKeys()),
                plain(&PurchaseModel::allLinesSource, purchaseLineKeys())};
    case DataSet::Store:
        return {[storeID] { return storePart(storeID); }};
    case DataSet::Employees: {
        const PartSource employees = [storeID]() -> QCoro::Task<Part> {
            const TableSource read = co_await EmployeeModel::selectSource(storeID);
            Part part = co_await partOf(read, employeeKeys(), &embedProfileImage, &storedPassword);
            part.localRow = storedLocalPassword(employeeKeys());
            co_return part;
        };
        return {employees};
    }
    }
    return {};
}

// ---- restore ---------------------------------------------------------------
//
// A restore runs on the database's restore connection, on a thread of its
// own (DBHelper::replaceStoreRows): the file is read a slice at a time and
// each record written as soon as it is read, in one transaction. Nothing here
// touches an object of the interface thread.

Values valueMap(const QList<QByteArray> &values, const QStringList &keys)
{
    Values map;
    for (qsizetype i = 0; i < keys.size(); ++i)
        map.insert(keys.at(i), QString::fromUtf8(values.at(i)));
    return map;
}

// The record as a column map of texts, for the schemas' fromMap.
QVariantMap textMap(const Values &values, const QStringList &keys)
{
    QVariantMap map;
    for (const QString &key : keys)
        map.insert(key, values.value(key));
    return map;
}

// A number the record lacked: files written before the export wrote such a
// number as 0 hold "null" there, and they restore as 0 too.
bool absentInEarlierFile(const QString &text)
{
    return text == QLatin1String("null");
}

qint64 wholeNumber(const QString &text, const QString &key)
{
    if (absentInEarlierFile(text))
        return 0;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("%1 is not a whole number in the backup file").arg(key));
    return number;
}

qint64 wholeNumber(const Values &values, const QString &key)
{
    return wholeNumber(values.value(key), key);
}

// An amount of the file in its documented text form, to its last digit
// ("null", one the record lacked, as 0); none when it is no number.
std::optional<QByteArray> restoredAmount(const QByteArray &text)
{
    const QString amount = QString::fromUtf8(text);
    if (absentInEarlierFile(amount))
        return QByteArrayLiteral("0.0");
    const std::optional<QString> form = textform::numberForm(amount);
    if (!form)
        return std::nullopt;
    return form->toUtf8();
}

enum class Blanks { Kept, Trimmed };

// The password of the file, as the sign-in compares it: an employee's
// without blanks at its ends (the employee sign-in trims what is typed), the
// owner's as it stands. "null" stood for none, as does an empty or absent
// one (accountRule keeps the stored form then).
std::optional<QString> filePassword(const Values &values, Blanks blanks)
{
    QString password = values.value(kPassword);
    if (blanks == Blanks::Trimmed)
        password = password.trimmed();
    if (password.isEmpty() || password == QLatin1String("null"))
        return std::nullopt;
    return password;
}

StoreSchema storeOf(const Values &v)
{
    QVariantMap map = textMap(v, storeKeys());
    map.remove(QStringLiteral("banner"));
    for (const QString &key : storeFlags())
        map.insert(key, wholeNumber(v, key));
    StoreSchema r = StoreSchema::fromMap(map);
    // Read, but not part of what a restore stores.
    r.deliveryPolicy.reset();
    r.about.reset();
    r.password = filePassword(v, Blanks::Kept);
    return r;
}

EmployeeSchema employeeOf(const Values &v)
{
    QVariantMap map = textMap(v, employeeKeys());
    for (const EmployeeFlag &flag : employeeFlags())
        map.insert(QLatin1String(flag.column), wholeNumber(v, QLatin1String(flag.column)));
    EmployeeSchema r = EmployeeSchema::fromMap(map);
    r.password = filePassword(v, Blanks::Trimmed);
    return r;
}

PurchaseProductSchema purchaseOf(const Values &v)
{
    PurchaseProductSchema r = PurchaseProductSchema::fromMap(textMap(v, purchaseKeys()));
    r.updatedAt.reset(); // read, not restored
    return r;
}

// How the records of one table of a file are stored: the values of a record
// (aligned with `keys`) become one row written through the restore's writer.
struct TableRule
{
    QStringList keys;
    std::function<void(const QList<QByteArray> &values, DbRowWriter &writer)> write;
    QStringList mayLack = {};              // keys a record may leave out
    std::optional<DbKeptColumn> kept = {}; // what the replaced rows hand on
};

// A record read into its schema and stored as the model's restore stores it.
template<typename Schema>
TableRule schemaRule(QString table, const QStringList &keys,
                     std::function<Schema(const Values &)> read, QVariantMap (*row)(const Schema &))
{
    return {keys, [table, keys, read, row](const QList<QByteArray> &values, DbRowWriter &writer) {
                writer.insert(table,
                              record_access::restoredRow(table, row(read(valueMap(values, keys)))));
            }};
}

// Stores and employees. The service never hands a password out, so a file
// made online holds none ("null"): such a record, or one whose password is
// empty or left out, keeps the stored form of the row it replaces, and the
// owner or employee can still sign in while the service is away. A password
// the file holds is stored in its stored form only: a whole stored form as
// it is, any other text hashed as the password it is (as the models' restore
// rows do), never the text itself.
//
// A device holds one row of its store: a later record of the store takes
// the place of an earlier one (a file exported where an earlier restore had
// left the row many times holds it as often). Two records of one employee
// fail the restore, as two of any other key do.
enum class Repeated { Fails, Replaces };

template<typename Schema>
TableRule accountRule(QString table, QString idKey, const QStringList &keys,
                      std::function<Schema(const Values &)> read,
                      QVariantMap (*row)(const Schema &), Repeated repeated)
{
    TableRule rule{keys,
                   [table, idKey, keys, read, row, repeated](const QList<QByteArray> &values,
                                                             DbRowWriter &writer) {
                       QVariantMap restored =
                           record_access::restoredRow(table, row(read(valueMap(values, keys))));
                       if (restored.value(kPassword).toString().isEmpty())
                           restored.insert(kPassword,
                                           writer.replacedValue(table, kPassword,
                                                                restored.value(idKey).toString()));
                       if (repeated == Repeated::Replaces)
                           writer.replace(table, restored);
                       else
                           writer.insert(table, restored);
                   },
                   {kPassword},
                   DbKeptColumn{table, idKey, kPassword}};
    return rule;
}

template<typename Schema>
TableRule plainRule(QString table, const QStringList &keys, QVariantMap (*row)(const Schema &))
{
    return schemaRule<Schema>(
        table, keys, [keys](const Values &v) { return Schema::fromMap(textMap(v, keys)); }, row);
}

// Products: every key's text, the views as a whole number (none when not
// one), the stock on hand also as the old stock, and no value for the other
// columns. A quantity written as null (one the record lacked) is no value
// again: its column holds whole numbers.
TableRule productRule()
{
    enum Source : int { None = -1, Views = -2, Stock = -3 };
    const QStringList &keys = productKeys();
    const QString table = QStringLiteral("products");
    QStringList columns;
    QList<int> sources;
    QList<bool> wholes;
    for (const db_schema::Column &column : db_schema::table(table)->columns) {
        const int key = int(keys.indexOf(column.name));
        if (column.autoIncrement && key < 0)
            continue;
        columns.append(column.name);
        wholes.append(column.type == QLatin1String("INTEGER"));
        if (column.name == QLatin1String("views"))
            sources.append(Views);
        else if (column.name == QLatin1String("oldItemsLeft"))
            sources.append(Stock);
        else
            sources.append(key < 0 ? None : key);
    }
    const int views = int(keys.indexOf(QStringLiteral("views")));
    const int stock = int(keys.indexOf(QStringLiteral("itemsLeft")));
    return {keys, [=](const QList<QByteArray> &record, DbRowWriter &writer) {
                QList<DbValue> out;
                out.reserve(sources.size());
                const auto value = [&](qsizetype c, const QByteArray &text) {
                    if (wholes.at(c) && text == "null")
                        return DbValue::null();
                    return DbValue::text(text);
                };
                for (qsizetype c = 0; c < sources.size(); ++c) {
                    switch (const int source = sources.at(c)) {
                    case None:
                        out.append(DbValue::null());
                        break;
                    case Views: {
                        bool ok = false;
                        const qint64 number = QString::fromUtf8(record.at(views)).toLongLong(&ok);
                        out.append(ok ? DbValue::whole(number) : DbValue::null());
                        break;
                    }
                    case Stock:
                        out.append(value(c, record.at(stock)));
                        break;
                    default:
                        out.append(value(c, record.at(source)));
                    }
                }
                writer.insert(table, columns, out);
            }};
}

// Invoices: texts (the amounts already in their text form), the flags as
// whole numbers; a payment reference is not kept. A flag that does not read
// fails with FormatError.
TableRule invoiceRule()
{
    const QStringList &keys = invoiceKeys();
    const QStringList &flags = invoiceFlags();
    QStringList columns;
    QList<std::pair<int, bool>> sources; // the key's place, and whether it is a flag
    for (const QString &key : keys) {
        if (key == QLatin1String("paymentRef"))
            continue;
        columns.append(key);
        sources.append({int(keys.indexOf(key)), flags.contains(key)});
    }
    return {keys, [=](const QList<QByteArray> &record, DbRowWriter &writer) {
                QList<DbValue> out;
                out.reserve(sources.size());
                for (qsizetype c = 0; c < sources.size(); ++c) {
                    const QByteArray &text = record.at(sources.at(c).first);
                    if (sources.at(c).second)
                        out.append(
                            DbValue::whole(wholeNumber(QString::fromUtf8(text), columns.at(c))));
                    else
                        out.append(DbValue::text(text));
                }
                writer.insert(QStringLiteral("invoices"), columns, out);
            }};
}

// Every key's text into the column of its name, the other columns left
// empty: invoice lines and suppliers (the sets of the largest files), written
// without a column map per record.
TableRule textRule(QString table, const QStringList &keys)
{
    return {keys, [table, keys](const QList<QByteArray> &record, DbRowWriter &writer) {
                QList<DbValue> out;
                out.reserve(record.size());
                for (const QByteArray &text : record)
                    out.append(DbValue::text(text));
                writer.insert(table, keys, out);
            }};
}

// The tables of a set, in file order, each with the rule of its records.
QList<std::pair<QString, TableRule>> rulesOf(DataSet set)
{
    switch (set) {
    case DataSet::Products:
        return {{QStringLiteral("products"), productRule()}};
    case DataSet::Categories:
        return {{QStringLiteral("categories"),
                 plainRule<CategorySchema>(QStringLiteral("categories"), categoryKeys(),
                                           &CategoryModel::restoreRow)}};
    case DataSet::Units:
        // updatedAt only ends createdAt: a unit has no such field.
        return {{QStringLiteral("units"), plainRule<UnitSchema>(QStringLiteral("units"), unitKeys(),
                                                                &UnitModel::restoreRow)}};
    case DataSet::Customers:
        return {{QStringLiteral("customers"),
                 plainRule<CustomerSchema>(QStringLiteral("customers"), customerKeys(),
                                           &CustomerModel::restoreRow)}};
    case DataSet::Suppliers:
        return {
            {QStringLiteral("suppliers"), textRule(QStringLiteral("suppliers"), supplierKeys())}};
    case DataSet::Invoices:
        return {{QStringLiteral("invoices"), invoiceRule()},
                {QStringLiteral("invoice_products"),
                 textRule(QStringLiteral("invoice_products"), invoiceLineKeys())}};
    case DataSet::Purchases:
        return {
            {QStringLiteral("purchases"),
             schemaRule<PurchaseProductSchema>(QStringLiteral("purchases"), purchaseKeys(),
                                               &purchaseOf, &PurchaseModel::restoreHeaderRow)},
            {QStringLiteral("purchase_products"),
             plainRule<PurchaseProductSchema>(QStringLiteral("purchase_products"),
                                              purchaseLineKeys(), &PurchaseModel::restoreLineRow)}};
    case DataSet::Store:
        return {{QStringLiteral("stores"),
                 accountRule<StoreSchema>(QStringLiteral("stores"), QStringLiteral("storeID"),
                                          storeKeys(), &storeOf, &StoreModel::restoreRow,
                                          Repeated::Replaces)}};
    case DataSet::Employees:
        return {{QStringLiteral("employees"),
                 accountRule<EmployeeSchema>(
                     QStringLiteral("employees"), QStringLiteral("employeeID"), employeeKeys(),
                     &employeeOf, &EmployeeModel::restoreRow, Repeated::Fails)}};
    }
    return {};
}

// How far the restore's thread is, read by the interface thread.
struct Counts
{
    std::atomic<qint64> records{0};
    std::atomic<qint64> bytes{0};
};

// The places of a table's amounts among its keys.
QList<qsizetype> amountPlaces(const QStringList &keys)
{
    QList<qsizetype> places;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (restoredAmounts().contains(keys.at(i)))
            places.append(i);
    }
    return places;
}

// Every amount of the record in its text form; one that is no number fails
// the restore, naming the set, the record (its place in the file and its
// identifier) and the field. An empty one, which the record lacked (an
// export writes a row's empty text as it is, and files of earlier versions
// hold it), is left to the table's rule: a customer's total becomes 0, a
// price stays empty, as their readers take them. An invoice's own amount is
// never taken empty.
void readAmounts(QList<QByteArray> &values, const QList<qsizetype> &places, const QString &set,
                 qint64 record, const QStringList &keys)
{
    for (const qsizetype place : places) {
        if (values.at(place).isEmpty() && !invoiceAmounts().contains(keys.at(place)))
            continue;
        std::optional<QByteArray> form = restoredAmount(values.at(place));
        if (!form) {
            QString id = QString::fromUtf8(values.at(0));
            if (id.size() > 40)
                id = id.left(40) + QChar(0x2026);
            throw NotAnAmountError(QStringLiteral("%1 file, record %2 (%3): %4 is not a number")
                                       .arg(set)
                                       .arg(record)
                                       .arg(id, keys.at(place)));
        }
        values[place] = std::move(*form);
    }
}

// Writes the records of the file table by table (a divider row between the
// two tables of a two-table set). False for a file without records. Every
// record must belong to `storeID`; `set` names the file's set in a refusal.
bool writeRecords(backup_file::RecordReader &reader,
                  const QList<std::pair<QString, TableRule>> &rules, const QByteArray &storeID,
                  const QString &set, Counts &counts, DbRowWriter &writer)
{
    QList<QList<qsizetype>> amounts;
    for (const auto &rule : rules)
        amounts.append(amountPlaces(rule.second.keys));
    const QByteArray divider = backup_file::kDivider.toUtf8();
    const QString storeKey = QStringLiteral("storeID");
    qsizetype table = 0;
    qint64 inTable = 0;
    bool any = false;
    const auto incomplete = [] {
        return FormatError(QStringLiteral("The backup file lacks its divider, headers or lines"));
    };
    while (const std::optional<QByteArray> record = reader.next()) {
        any = true;
        counts.bytes = reader.bytesRead();
        if (rules.size() > 1 && *record == divider) {
            if (table + 1 >= rules.size())
                throw FormatError(QStringLiteral("The backup file holds two dividers"));
            if (inTable == 0)
                throw incomplete();
            ++table;
            inTable = 0;
            continue;
        }
        const TableRule &rule = rules.at(table).second;
        QList<QByteArray> values =
            backup_file::valuesUtf8(*record, rule.keys, reader.encoded(), rule.mayLack);
        if (values.at(rule.keys.indexOf(storeKey)) != storeID)
            throw OtherStoreError();
        readAmounts(values, amounts.at(table), set, counts.records + 1, rule.keys);
        rule.write(values, writer);
        ++inTable;
        ++counts.records;
    }
    counts.bytes = reader.bytesRead();
    if (!any)
        return false;
    if (table + 1 < rules.size() || inTable == 0)
        throw incomplete();
    return true;
}

// The holders that keep records of a set's tables, or figures made from
// them. Product lists carry the name of their category.
QList<ChangeNotifier *> holdersFedBy(Providers &p, DataSet set)
{
    switch (set) {
    case DataSet::Products:
        return {&p.productProvider()};
    case DataSet::Categories:
        return {&p.categoryProvider(), &p.productProvider()};
    case DataSet::Units:
        return {&p.unitProvider()};
    case DataSet::Customers:
        return {&p.customerProvider()};
    case DataSet::Suppliers:
        return {&p.supplierProvider()};
    case DataSet::Invoices:
        return {&p.invoiceProvider()};
    case DataSet::Purchases:
        return {&p.purchaseProvider()};
    case DataSet::Employees:
        return {&p.employeeProvider()};
    case DataSet::Store:
        break; // the current store is read again instead
    }
    return {};
}

// Nothing a holder kept of the replaced rows outlives the restore; every
// restore drops the dashboard's sales figures, as a sale does.
QCoro::Task<> forgetRestored(Providers &p, DataSet set)
{
    for (ChangeNotifier *holder : holdersFedBy(p, set))
        holder->forgetRestored();
    p.statisticProvider().clearCaches();
    sales_revision::bump();
    if (set == DataSet::Store)
        co_await p.storeProvider().fetchStore();
}

SetInfo make(const char *title, const char *action, const char *suffix, const char *progressName,
             const char *done, const char *nothing, const char *restored, bool ownerOnly = false)
{
    const QString name = QLatin1String(progressName);
    return SetInfo{QLatin1String(title),
                   QLatin1String(action),
                   QLatin1String(suffix),
                   name + QStringLiteral(" data backup in progress..."),
                   name + QStringLiteral(" data restore in progress..."),
                   QLatin1String(done),
                   QLatin1String(nothing),
                   QLatin1String(restored),
                   ownerOnly};
}

} // namespace

const SetInfo &info(DataSet set)
{
    static const QHash<DataSet, SetInfo> infos{
        {DataSet::Categories, make("Categories", "categories", "_categories.csv", "Category",
                                   "Categories backup successful", "No categories data available",
                                   "Categories restore successful")},
        {DataSet::Customers,
         make("Customers", "customers", "_customers.csv", "Customer", "Customers backup successful",
              "No customer data available", "Customers restore successful")},
        {DataSet::Employees,
         make("Employees", "employees", "_employees.csv", "Employee", "Employees Backup successful",
              "No employee data available", "Employees restore successful", true)},
        {DataSet::Invoices,
         make("Invoices", "invoice", "_invoice.csv", "Invoice", "Invoice backup successful",
              "No invoice data available", "Invoice restore successful")},
        {DataSet::Products,
         make("Products", "products", "_products.csv", "Product", "Products backup successful",
              "No products data available", "Products restore successful")},
        {DataSet::Purchases, make("Stock History", "purchases", "_stock_history.csv",
                                  "Stock History", "Purchase backup successful",
                                  "No purchase data available", "Purchase restore successful")},
        {DataSet::Store,
         make("Store", "stores", "_store.csv", "Store", "Store details backup successful",
              "No store data available", "Store Details restore successful", true)},
        {DataSet::Suppliers,
         make("Suppliers", "suppliers", "_suppliers.csv", "Supplier", "Suppliers backup successful",
              "No suppliers data available", "Suppliers restore successful")},
        {DataSet::Units,
         make("Product Unit", "unit", "_unit.csv", "Product Unit", "Unit backup successful",
              "No unit data available", "Unit restore successful")},
    };
    return *infos.find(set);
}

QList<DataSet> allSets()
{
    return {DataSet::Categories, DataSet::Customers, DataSet::Employees,
            DataSet::Invoices,   DataSet::Products,  DataSet::Purchases,
            DataSet::Store,      DataSet::Suppliers, DataSet::Units};
}

QList<QStringList> keysOf(DataSet set)
{
    switch (set) {
    case DataSet::Products:
        return {productKeys()};
    case DataSet::Categories:
        return {categoryKeys()};
    case DataSet::Units:
        return {unitKeys()};
    case DataSet::Customers:
        return {customerKeys()};
    case DataSet::Suppliers:
        return {supplierKeys()};
    case DataSet::Invoices:
        return {invoiceKeys(), invoiceLineKeys()};
    case DataSet::Purchases:
        return {purchaseKeys(), purchaseLineKeys()};
    case DataSet::Store:
        return {storeKeys()};
    case DataSet::Employees:
        return {employeeKeys()};
    }
    return {};
}

QCoro::Task<std::optional<QString>> exportSet(Providers &providers, DataSet set, QString storeID,
                                              QString storeName, QDate date)
{
    const QString name = backup_file::fileName(date, storeName, info(set).suffix);
    if (set == DataSet::Products || set == DataSet::Invoices) {
        auto write = set == DataSet::Products ? productFile(providers, storeID, name)
                                              : invoiceFile(providers, storeID, name);
        co_return co_await std::move(write);
    }
    auto write = streamedFile(name, sourcesOf(set, storeID));
    co_return co_await std::move(write);
}

QCoro::Task<bool> restoreSet(Providers &providers, DataSet set, QString storeID, QString path,
                             std::function<void(RestoreProgress)> progress)
{
    // Opened here: what is not a regular file is refused before anything else.
    auto reader = std::make_shared<backup_file::RecordReader>(path);
    auto counts = std::make_shared<Counts>();
    const qint64 size = reader->size();
    const QList<std::pair<QString, TableRule>> rules = rulesOf(set);
    DbStoreRows job;
    for (const auto &rule : rules) {
        job.tables.append(rule.first);
        if (rule.second.kept)
            job.kept.append(*rule.second.kept);
    }
    job.storeID = storeID;
    if (set == DataSet::Invoices)
        InvoiceModel::keepPaymentsOfRemovedRows(job);
    job.write = [reader, counts, rules, store = storeID.toUtf8(),
                 title = info(set).title](DbRowWriter &writer) {
        return writeRecords(*reader, rules, store, title, *counts, writer);
    };
    QTimer ticker;
    const auto report = [progress, counts, size] {
        if (progress)
            progress({counts->records.load(), counts->bytes.load(), size});
    };
    QObject::connect(&ticker, &QTimer::timeout, &ticker, report);
    ticker.start(kProgressInterval);
    const bool stored = co_await DBHelper::replaceStoreRows(std::move(job));
    ticker.stop();
    report();
    if (!stored)
        co_return false;
    co_await forgetRestored(providers, set);
    co_return true;
}

} // namespace backup
