/*
 * Declares the local database's tables once and answers questions about that one list: column
 * names, the key column, the CREATE statement, lookups by name, a query over the stores rows
 * belong to, and where a sync queue entry's record lives. make turns "name TYPE" pairs into a
 * Table, declare lists every table, and tables() builds that list on its first call and keeps it
 * for the program's life. table(), storesHeldQuery and queuedRecord all read from that same static
 * list, so the pointers table() returns stay valid until the program ends.
 */
#include "helper/db_schema.h"

namespace db_schema {
namespace {

// Builds a column list from "name TYPE" pairs; the key column is marked separately.
Table make(const QString &name, const QString &key, bool autoIncrement,
           std::initializer_list<std::pair<const char *, const char *>> columns)
{
    // Columns are appended in the order the pairs are listed, and that order is what columnNames
    // and createStatement give back.
    Table t{name, {}};
    for (const auto &[column, type] : columns) {
        Column c{QString::fromLatin1(column), QString::fromLatin1(type)};
        // A key of {} matches no column, since every listed name is non-empty; stores and login
        // therefore get no primary key.
        if (c.name == key) {
            c.primaryKey = true;
            // Only backup_history and sync_history pass true, and both keys are declared INTEGER,
            // which SQLite requires for AUTOINCREMENT.
            c.autoIncrement = autoIncrement;
        }
        t.columns.append(c);
    }
    return t;
}

// Called only through tables(), so the list is built once; the tables appear in the order they are
// listed here.
QList<Table> declare()
{
    // Both pointers stay valid, being string literals, and make copies them into QStrings through
    // fromLatin1.
    const char *T = "TEXT";
    const char *I = "INTEGER";
    return {
        make("stores", {}, false,
             {{"storeID", T},     {"storeName", T},     {"currency", T},    {"address", T},
              {"country", T},     {"state", T},         {"city", T},        {"zipCode", T},
              {"mobile", T},      {"owner", T},         {"email", T},       {"logo", T},
              {"banner", T},      {"invoiceFooter", T}, {"password", T},    {"paypalClientID", T},
              {"paystackKey", T}, {"usePaypal", I},     {"usePaystack", I}, {"deliveryPolicy", T},
              {"about", T},       {"storeSlug", T},     {"gender", T},      {"createdAt", T},
              {"isSynced", T},    {"updatedAt", T}}),
        make("suppliers", "supplierID", false,
             {{"supplierID", T},
              {"employeeID", T},
              {"isSynced", T},
              {"storeID", T},
              {"supplier", T},
              {"mobile", T},
              {"email", T},
              {"address", T},
              {"createdAt", T},
              {"updatedAt", T}}),
        make("customers", "customerID", false,
             {{"customerID", T},
              {"employeeID", T},
              {"storeID", T},
              {"name", T},
              {"mobile", T},
              {"gender", T},
              {"email", T},
              {"address", T},
              {"createdAt", T},
              {"totalSpent", T},
              {"debt", T},
              {"isSynced", T},
              {"updatedAt", T}}),
        make("categories", "categoryID", false,
             {{"categoryID", T},
              {"storeID", T},
              {"isSynced", T},
              {"category", T},
              {"image", T},
              {"employeeID", T},
              {"createdAt", T},
              {"updatedAt", T}}),
        make("invoices", "invoiceID", false,
             {{"invoiceID", T},
              {"storeID", T},
              {"employeeID", T},
              {"genInvoiceID", T},
              {"amount", T},
              {"totalPaid", T},
              {"balanceLeft", T},
              {"isSynced", T},
              {"note", T},
              {"customerName", T},
              {"customerID", T},
              {"dateRecord", T},
              {"seen", I},
              {"delivered", I},
              {"dispatched", I},
              {"paid", I},
              {"paymentRef", T},
              {"orderStatusDate", T},
              {"createdAt", T}}),
        make("invoice_products", "invoiceProductID", false,
             {{"invoiceProductID", T},
              {"invoiceID", T},
              {"storeID", T},
              {"productID", T},
              {"productName", T},
              {"sellingPrice", T},
              {"tax", T},
              {"categoryID", T},
              {"genInvoiceID", T},
              {"isSynced", T},
              {"costPrice", T},
              {"dateRecord", T},
              {"itemsSelected", T},
              {"createdAt", T}}),
        make("units", "unitID", false,
             {{"unitID", T},
              {"storeID", T},
              {"isSynced", T},
              {"unit", T},
              {"description", T},
              {"status", T},
              {"employeeID", T},
              {"createdAt", T}}),
        make("products", "productID", false,
             {{"productID", T},   {"storeID", T},       {"productName", T},  {"categoryID", T},
              {"description", T}, {"alertQuantity", I}, {"barcode", T},      {"employeeID", T},
              {"image", T},       {"imageTwo", T},      {"imageThree", T},   {"imageFour", T},
              {"imageFive", T},   {"imageSix", T},      {"oldItemsLeft", I}, {"itemsLeft", I},
              {"unit", T},        {"itemsSelected", I}, {"costPrice", T},    {"sellingPrice", T},
              {"tax", T},         {"expiryDate", T},    {"views", I},        {"isSynced", T},
              {"createdAt", T},   {"updatedAt", T}}),
        make("purchases", "purchaseID", false,
             {{"purchaseID", T},
              {"storeID", T},
              {"supplierID", T},
              {"employeeID", T},
              {"invoiceID", T},
              {"date", T},
              {"total", T},
              {"genID", T},
              {"due", T},
              {"file", T},
              {"isSynced", T},
              {"amountPaid", T},
              {"note", T},
              {"dateRecord", T},
              {"createdAt", T},
              {"updatedAt", T}}),
        make("purchase_products", "ppID", false,
             {{"ppID", T},
              {"storeID", T},
              {"genID", T},
              {"productID", T},
              {"available", T},
              {"quantity", T},
              {"costPrice", T},
              {"sellingPrice", T},
              {"isSynced", T},
              {"tax", T},
              {"amountPaid", T}}),
        make("employees", "employeeID", false,
             {{"employeeID", T},   {"employee", T},    {"storeID", T},      {"password", T},
              {"mobile", T},       {"gender", T},      {"email", T},        {"address", T},
              {"profileImage", T}, {"lastLogin", T},   {"supplierPerm", I}, {"invoicePerm", I},
              {"purchasePerm", I}, {"productPerm", I}, {"customerPerm", I}, {"categoryPerm", I},
              {"employeePerm", I}, {"isSynced", T},    {"backupPerm", I},   {"storePerm", I},
              {"createdAt", T},    {"updatedAt", T}}),
        make("backup_history", "backupID", true,
             {{"backupID", I},
              {"storeID", T},
              {"action_name", T},
              {"backup_date", T},
              {"restore_date", T},
              {"createdAt", T}}),
        make("sync_history", "syncID", true,
             {{"syncID", I},
              {"tableName", T},
              {"dataID", T},
              {"action", T},
              {"createdAt", T},
              {"storeID", T},
              {"waitsFor", T},
              {"notHeldBy", T}}),
        make("login", {}, false, {{"userType", T}, {"userID", T}, {"jwt", T}}),
        // Records deleted on this device, kept once their delete has gone:
        // no later edit or replay stores or sends them again.
        make("deleted_records", "dataID", false, {{"dataID", T}}),
        // Payments made here on invoices only the service holds (listed from
        // it, no row here), kept until the service has taken them: the totals
        // to send and the totalPaid the service was last seen to hold.
        make("listed_payments", "invoiceID", false,
             {{"invoiceID", T},
              {"storeID", T},
              {"customerID", T},
              {"totalPaid", T},
              {"balanceLeft", T},
              {"takenPaid", T}}),
        // Employees a restore brought back after this device had deleted
        // them, kept until the service is seen to hold them again: the
        // service lacks them for that delete, not for one made on another
        // device, so their next change goes to it as an add.
        make("restored_employees", "employeeID", false, {{"employeeID", T}}),
    };
}

} // namespace

// Gives the names in declared order; reserving first avoids regrowing the list while appending.
QStringList Table::columnNames() const
{
    QStringList names;
    names.reserve(columns.size());
    for (const Column &c : columns)
        names.append(c.name);
    return names;
}

// A linear, case-sensitive comparison: "storeid" is not found, although SQLite would accept it as
// a column name.
bool Table::hasColumn(const QString &column) const
{
    for (const Column &c : columns) {
        if (c.name == column)
            return true;
    }
    return false;
}

// For units this gives "CREATE TABLE IF NOT EXISTS units (unitID TEXT PRIMARY KEY, storeID TEXT,
// ...)", and for sync_history "syncID INTEGER PRIMARY KEY AUTOINCREMENT". Because of IF NOT
// EXISTS, a table already in the file is left as it is, and columns it lacks are not added by this
// statement.
QString Table::createStatement() const
{
    QStringList parts;
    for (const Column &c : columns) {
        QString part = c.name + QLatin1Char(' ') + c.type;
        if (c.primaryKey)
            part += c.autoIncrement ? QLatin1String(" PRIMARY KEY AUTOINCREMENT")
                                    : QLatin1String(" PRIMARY KEY");
        parts.append(part);
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(name, parts.join(QLatin1String(", ")));
}

// A function-local static is initialised once, on the first call, and C++ makes that
// initialisation thread-safe; every later call returns the same list.
const QList<Table> &tables()
{
    static const QList<Table> declared = declare();
    return declared;
}

// Builds one SELECT per table that has a storeID column, skipping blank and NULL values, for
// example "SELECT storeID FROM stores WHERE ... UNION SELECT storeID FROM suppliers WHERE ...".
// sync_history is left out, so the stores that queue entries are tagged with do not count as
// stores whose rows are held. The version 5 upgrade counts this query's rows to find a device that
// holds rows of a single store.
QString storesHeldQuery()
{
    QStringList held;
    for (const Table &t : tables()) {
        if (t.hasColumn(QStringLiteral("storeID")) && t.name != QLatin1String("sync_history"))
            held.append(
                QStringLiteral("SELECT storeID FROM %1 WHERE storeID IS NOT NULL AND storeID != ''")
                    .arg(t.name));
    }
    // UNION: each store once.
    return held.join(QStringLiteral(" UNION "));
}

// A linear search over the static list by exact name; the pointer it returns stays valid for the
// program's life.
const Table *table(const QString &name)
{
    for (const Table &t : tables()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// Gives the first column marked primaryKey. Column names within each table are unique, so make
// marks at most one column.
QString Table::keyColumn() const
{
    for (const Column &c : columns) {
        if (c.primaryKey)
            return c.name;
    }
    return {};
}

// The order of the checks matters: the two special queue names are answered before any table
// lookup. For the rest the name must be a declared table other than sync_history and must have a
// storeID column. This gives a record for backup_history and listed_payments too, and none for
// login, deleted_records, restored_employees, sync_history or unknown names.
std::optional<QueuedRecord> queuedRecord(const QString &queueName)
{
    if (queueName == QLatin1String(kEmployeeProfileQueue))
        return QueuedRecord{QStringLiteral("employees"), QStringLiteral("employeeID")};
    // A purchase line's entry names its purchase, whose replay sends the lines.
    if (queueName == QLatin1String("purchase_products"))
        return QueuedRecord{QStringLiteral("purchases"), QStringLiteral("purchaseID")};
    // Null for any name that is not a declared table.
    const Table *t = table(queueName);
    if (!t || t->name == QLatin1String("sync_history") || !t->hasColumn(QStringLiteral("storeID")))
        return std::nullopt;
    // The one store row has no declared key: it is known by its storeID.
    const QString key = t->keyColumn();
    // Only stores has a storeID column but no key, so its entries match dataID against storeID.
    return QueuedRecord{t->name, key.isEmpty() ? QStringLiteral("storeID") : key};
}

} // namespace db_schema
