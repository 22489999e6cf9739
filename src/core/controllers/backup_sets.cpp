#include "controllers/backup_sets.h"

#include "controllers/category_provider.h"
#include "controllers/customer_provider.h"
#include "controllers/employee_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/store_provider.h"
#include "controllers/supplier_provider.h"
#include "controllers/unit_provider.h"
#include "helper/backup_file.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "models/record_access.h"

#include <QHash>

#include <cmath>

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

// ---- export ----------------------------------------------------------------

QVariantList valuesOf(const QVariantMap &row, const QStringList &keys)
{
    QVariantList values;
    values.reserve(keys.size());
    for (const QString &key : keys)
        values.append(row.value(key));
    return values;
}

Table tableOf(const Rows &rows, const QStringList &keys)
{
    Table table{keys, {}};
    table.records.reserve(rows.size());
    for (const QVariantMap &row : rows)
        table.records.append(valuesOf(row, keys));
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

// Only the stored form of a password reaches a file.
void storedPassword(QVariantMap &row)
{
    const QVariant value = row.value(QStringLiteral("password"));
    if (!value.isValid() || value.isNull())
        return;
    row.insert(QStringLiteral("password"),
               record_access::storedFormOf(value.toString()).value_or(QString()));
}

using Embed = QCoro::Task<> (*)(QVariantMap &);

QCoro::Task<Table> embeddedTable(Rows rows, QStringList keys, Embed rule)
{
    Table table{keys, {}};
    table.records.reserve(rows.size());
    for (QVariantMap &row : rows) {
        co_await rule(row);
        table.records.append(valuesOf(row, keys));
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

QCoro::Task<QList<Table>> tablesOf(Providers &p, DataSet set, QString storeID)
{
    switch (set) {
    case DataSet::Products: {
        const Rows rows = co_await p.productProvider().selectAllProducts(storeID);
        if (rows.isEmpty())
            co_return {};
        Table table = co_await embeddedTable(rows, productKeys(), &embedProductImages);
        co_return QList<Table>{table};
    }
    case DataSet::Categories: {
        const auto rows = co_await p.categoryProvider().selectAllCategories(storeID);
        if (!rows || rows->isEmpty())
            co_return {};
        Table table = co_await embeddedTable(*rows, categoryKeys(), &embedCategoryImage);
        co_return QList<Table>{table};
    }
    case DataSet::Units: {
        const auto rows = co_await p.unitProvider().selectAllUnits(storeID);
        if (!rows || rows->isEmpty())
            co_return {};
        co_return {tableOf(*rows, unitKeys())};
    }
    case DataSet::Customers: {
        const auto rows = co_await p.customerProvider().selectAllCustomers(storeID);
        if (!rows || rows->isEmpty())
            co_return {};
        co_return {tableOf(*rows, customerKeys())};
    }
    case DataSet::Suppliers: {
        const auto rows = co_await p.supplierProvider().selectAllSuppliers(storeID);
        if (!rows || rows->isEmpty())
            co_return {};
        co_return {tableOf(*rows, supplierKeys())};
    }
    case DataSet::Invoices: {
        const Rows headers = co_await p.invoiceProvider().selectAllForBackup(storeID);
        if (headers.isEmpty())
            co_return {};
        const Rows lines = co_await p.invoiceProvider().selectAllProductForBackup(storeID);
        if (lines.isEmpty())
            co_return {};
        co_return {tableOf(invoiceHeaders(headers), invoiceKeys()),
                   tableOf(lines, invoiceLineKeys())};
    }
    case DataSet::Purchases: {
        const auto headers = co_await p.purchaseProvider().selectAllPurchases(storeID);
        if (!headers || headers->isEmpty())
            co_return {};
        const auto lines = co_await p.purchaseProvider().selectAllProductPurchases(storeID);
        if (!lines || lines->isEmpty())
            co_return {};
        co_return {tableOf(*headers, purchaseKeys()), tableOf(*lines, purchaseLineKeys())};
    }
    case DataSet::Store: {
        // The current store only: the local table may hold other stores of
        // the device, with their own password forms and payment keys.
        const Rows stored = co_await p.storeProvider().selectStore();
        Rows rows;
        for (QVariantMap row : stored) {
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
        if (rows.isEmpty())
            co_return {};
        Table table = co_await embeddedTable(rows, storeKeys(), &embedStoreLogo);
        co_return QList<Table>{table};
    }
    case DataSet::Employees: {
        auto rows = co_await p.employeeProvider().selectAllSellers(storeID);
        if (!rows || rows->isEmpty())
            co_return {};
        for (QVariantMap &row : *rows)
            storedPassword(row);
        Table table = co_await embeddedTable(*rows, employeeKeys(), &embedProfileImage);
        co_return QList<Table>{table};
    }
    }
    co_return {};
}

// ---- restore ---------------------------------------------------------------

Values valueMap(const QString &record, const QStringList &keys, bool encoded)
{
    const QStringList values = backup_file::valuesOf(record, keys, encoded);
    Values map;
    for (qsizetype i = 0; i < keys.size(); ++i)
        map.insert(keys.at(i), values.at(i));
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

qint64 wholeNumber(const Values &values, const QString &key)
{
    bool ok = false;
    const qint64 number = values.value(key).toLongLong(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("%1 is not a whole number in the backup file").arg(key));
    return number;
}

double decimal(const Values &values, const QString &key)
{
    bool ok = false;
    const double number = values.value(key).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw FormatError(QStringLiteral("%1 is not a number in the backup file").arg(key));
    return number;
}

// A password of the file goes back as it is; "null" stood for none.
std::optional<QString> filePassword(const Values &values)
{
    const QString password = values.value(QStringLiteral("password"));
    if (password == QLatin1String("null"))
        return std::nullopt;
    return password;
}

template<typename Record, typename Build>
QList<Record> recordsOf(const QStringList &fields, const QStringList &keys, bool encoded,
                        Build build)
{
    QList<Record> records;
    records.reserve(fields.size());
    for (const QString &field : fields)
        records.append(build(valueMap(field, keys, encoded)));
    return records;
}

ProductSchema productOf(const Values &v)
{
    ProductSchema r = ProductSchema::fromMap(textMap(v, productKeys()));
    bool ok = false;
    const qint64 views = v.value(QStringLiteral("views")).toLongLong(&ok);
    r.views = ok ? std::optional<qint64>(views) : std::nullopt;
    return r;
}

InvoiceSchema invoiceOf(const Values &v)
{
    QVariantMap map = textMap(v, invoiceKeys());
    map.remove(QStringLiteral("paymentRef"));
    for (const char *key : {"amount", "totalPaid", "balanceLeft"})
        map.insert(QLatin1String(key), decimal(v, QLatin1String(key)));
    for (const char *key : {"seen", "paid", "delivered", "dispatched"})
        map.insert(QLatin1String(key), wholeNumber(v, QLatin1String(key)));
    InvoiceSchema r = InvoiceSchema::fromMap(map);
    CustomerSchema customer;
    customer.name = v.value(QStringLiteral("customerName"));
    customer.customerID = v.value(QStringLiteral("customerID"));
    r.customer = customer;
    return r;
}

StoreSchema storeOf(const Values &v)
{
    QVariantMap map = textMap(v, storeKeys());
    map.remove(QStringLiteral("banner"));
    for (const char *key : {"usePaypal", "usePaystack"})
        map.insert(QLatin1String(key), wholeNumber(v, QLatin1String(key)));
    StoreSchema r = StoreSchema::fromMap(map);
    // Read, but not part of what a restore stores.
    r.deliveryPolicy.reset();
    r.about.reset();
    r.password = filePassword(v);
    return r;
}

EmployeeSchema employeeOf(const Values &v)
{
    QVariantMap map = textMap(v, employeeKeys());
    for (const char *key :
         {"supplierPerm", "invoicePerm", "purchasePerm", "productPerm", "customerPerm",
          "categoryPerm", "employeePerm", "backupPerm", "storePerm"})
        map.insert(QLatin1String(key), wholeNumber(v, QLatin1String(key)));
    EmployeeSchema r = EmployeeSchema::fromMap(map);
    r.password = filePassword(v);
    return r;
}

PurchaseProductSchema purchaseOf(const Values &v)
{
    PurchaseProductSchema r = PurchaseProductSchema::fromMap(textMap(v, purchaseKeys()));
    r.updatedAt.reset(); // read, not restored
    return r;
}

template<typename Schema>
Schema plainOf(const Values &v, const QStringList &keys)
{
    return Schema::fromMap(textMap(v, keys));
}

QCoro::Task<> restoreRecords(Providers &p, DataSet set, backup_file::Contents file)
{
    const bool enc = file.encoded;
    const QStringList &fields = file.records;
    switch (set) {
    case DataSet::Products: {
        auto records = recordsOf<ProductSchema>(fields, productKeys(), enc, &productOf);
        co_await p.productProvider().restore(records);
        co_return;
    }
    case DataSet::Categories: {
        auto records = recordsOf<CategorySchema>(fields, categoryKeys(), enc, [](const Values &v) {
            return plainOf<CategorySchema>(v, categoryKeys());
        });
        co_await p.categoryProvider().restore(records);
        co_return;
    }
    case DataSet::Units: {
        // updatedAt only ends createdAt: a unit has no such field.
        auto records = recordsOf<UnitSchema>(fields, unitKeys(), enc, [](const Values &v) {
            return plainOf<UnitSchema>(v, unitKeys());
        });
        co_await p.unitProvider().restore(records);
        co_return;
    }
    case DataSet::Customers: {
        auto records = recordsOf<CustomerSchema>(fields, customerKeys(), enc, [](const Values &v) {
            return plainOf<CustomerSchema>(v, customerKeys());
        });
        co_await p.customerProvider().restore(records);
        co_return;
    }
    case DataSet::Suppliers: {
        auto records = recordsOf<SupplierSchema>(fields, supplierKeys(), enc, [](const Values &v) {
            return plainOf<SupplierSchema>(v, supplierKeys());
        });
        co_await p.supplierProvider().restore(records);
        co_return;
    }
    case DataSet::Invoices: {
        const backup_file::TwoTables two = backup_file::splitAtDivider(fields);
        auto invoices = recordsOf<InvoiceSchema>(two.headers, invoiceKeys(), enc, &invoiceOf);
        auto lines =
            recordsOf<ProductSchema>(two.lines, invoiceLineKeys(), enc, [](const Values &v) {
                return plainOf<ProductSchema>(v, invoiceLineKeys());
            });
        co_await p.invoiceProvider().restore(invoices, lines);
        co_return;
    }
    case DataSet::Purchases: {
        const backup_file::TwoTables two = backup_file::splitAtDivider(fields);
        auto headers =
            recordsOf<PurchaseProductSchema>(two.headers, purchaseKeys(), enc, &purchaseOf);
        auto lines = recordsOf<PurchaseProductSchema>(
            two.lines, purchaseLineKeys(), enc,
            [](const Values &v) { return plainOf<PurchaseProductSchema>(v, purchaseLineKeys()); });
        co_await p.purchaseProvider().restore(headers, lines);
        co_return;
    }
    case DataSet::Store: {
        auto records = recordsOf<StoreSchema>(fields, storeKeys(), enc, &storeOf);
        co_await p.storeProvider().restore(records);
        co_return;
    }
    case DataSet::Employees: {
        auto records = recordsOf<EmployeeSchema>(fields, employeeKeys(), enc, &employeeOf);
        co_await p.employeeProvider().restore(records);
        co_return;
    }
    }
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
    const QList<Table> tables = co_await tablesOf(providers, set, storeID);
    if (tables.isEmpty())
        co_return std::nullopt;
    const QByteArray bytes = backup_file::fileBytes(tables);
    co_return co_await backup_file::writeFile(name, bytes);
}

QCoro::Task<bool> restoreSet(Providers &providers, DataSet set, QString path)
{
    const backup_file::Contents file = backup_file::contentsOf(backup_file::readFile(path));
    if (file.records.isEmpty())
        co_return false;
    co_await restoreRecords(providers, set, file);
    co_return true;
}

} // namespace backup
