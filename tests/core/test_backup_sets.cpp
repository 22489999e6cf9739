/*
 * Checks that backup export and restore bring each data set back exactly. Helpers seed rows into
 * the local database through DBHelper, or put records into the service double. The `exportSet`
 * method writes the store's file, then a test changes tables or the file's bytes, runs
 * `backup::restoreSet` and compares rows, queued changes, sign-ins or what the providers show.
 * `init` starts a fresh service double and `Providers` before each test slot, and `cleanup`
 * deletes both after it. Tests that call `goOffline` make the export read local rows; the others
 * read the service's records.
 */
#include "await.h"
#include "employee_fixture.h"
#include "picture_host.h"
#include "product_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/backup_provider.h"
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
#include "helper/passwords.h"
#include "helper/picked_picture.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using backup::DataSet;
using vantro_test::await;

// Registers `backup::DataSet` with Qt's meta-type system so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(backup::DataSet)

namespace {

// The divider and the one line of invoice i9, after its invoice record.
const QByteArray kInvoiceI9Line =
    "\r\n{divider-divider: divider-divider}\r\n"
    "\"{invoiceProductID: L, invoiceID: i9, storeID: store-1, productID: p, "
    "productName: n, sellingPrice: 1, tax: 0, categoryID: c, "
    "genInvoiceID: 9, costPrice: 1, dateRecord: d, itemsSelected: "
    "1, createdAt: d}\"";

// The store that every export and restore here works for; `exportSet` always passes it, and a
// file's records name it unless a test changes them.
const QString kStore = QStringLiteral("store-1");
// A second store whose rows a restore of `kStore`'s file must leave exactly as they were.
const QString kOther = QStringLiteral("store-2");
// The date passed to every export, so the file name is known in advance: "2023-07-05-Corner_Shop"
// followed by the set's suffix.
const QDate kDay(2023, 7, 5);

// Columns a restore does not write (or writes empty by design).
const QStringList kNotRestored{"isSynced",       "imageFive", "imageSix",   "banner",
                               "deliveryPolicy", "about",     "paymentRef", "views"};

// The tables a set covers, header table first and lines second. Tests index `backup::keysOf(set)`
// in step with this list and write hand-made files table by table in this order, so the two must
// stay aligned.
QStringList tablesOf(DataSet set)
{
    // Each enumerator has its own case, so adding a set without a case here leaves its tables
    // empty and the tests for it compare nothing.
    switch (set) {
    case DataSet::Products:
        return {"products"};
    case DataSet::Categories:
        return {"categories"};
    case DataSet::Units:
        return {"units"};
    case DataSet::Customers:
        return {"customers"};
    case DataSet::Suppliers:
        return {"suppliers"};
    case DataSet::Invoices:
        return {"invoices", "invoice_products"};
    case DataSet::Purchases:
        return {"purchases", "purchase_products"};
    case DataSet::Store:
        return {"stores"};
    case DataSet::Employees:
        return {"employees"};
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

// The amounts of every set: a restore takes nothing else in them.
const QStringList kAmounts{"amount",    "totalPaid",    "balanceLeft", "totalSpent", "debt",
                           "costPrice", "sellingPrice", "tax",         "total",      "amountPaid"};

// A row of every restored column, with values that the plain form of the
// file cannot hold where a table has an address.
QVariantMap seedRow(const QString &table, const QString &store, int n)
{
    // Values are built from the schema, so a column added to a table is seeded without changing
    // this helper.
    QVariantMap row;
    // Columns in `kNotRestored` and the purchases' `updatedAt` get no value, because `differences`
    // skips the same columns and a restore would not bring them back.
    for (const db_schema::Column &c : db_schema::table(table)->columns) {
        if (kNotRestored.contains(c.name) || (table == "purchases" && c.name == "updatedAt"))
            continue;
        // Each INTEGER column gets n, except `storePerm`, which stays 0. Each text column gets its
        // name and n; for example `unit` with n = 2 becomes "unit 2", and `queuedDelete` tests
        // rely on a key reading as "<key> 1".
        if (c.type == "INTEGER")
            row.insert(c.name, c.name == "storePerm" ? 0 : n);
        else
            row.insert(c.name, QStringLiteral("%1 %2").arg(c.name).arg(n));
    }
    // The store is set after the loop so it overrides the "storeID n" text the loop gave it.
    row.insert("storeID", store);
    // Amounts are text that reads as a number, so a restore's amount rule accepts them and the
    // comparisons see 12.5.
    for (const QString &money : kAmounts)
        if (row.contains(money))
            row.insert(money, QStringLiteral("12.5"));
    // The address mixes the file's own field separator, a key and a closing brace with a line end,
    // so the row can only go out in the encoded form of the file.
    if (row.contains("address"))
        row.insert("address", QStringLiteral(" Main St, storePerm: 1}\n"));
    // Stored as a hash from `passwords::hash`, so each n has its own stored form, as a sign-in
    // would leave it.
    if (row.contains("password"))
        row.insert("password", passwords::hash(QStringLiteral("pw-%1").arg(n)));
    // Matches the store name that `exportSet` passes, so a store restore gives back the same name.
    if (table == "stores")
        row.insert("storeName", QStringLiteral("Corner Shop"));
    return row;
}

// A record as the service may hold it, or a local row with no value in its
// optional columns: every other column is left out (the identifier, the
// store and a store's names aside), numbers come as text and amounts with
// more decimals than they need (the first record has all three).
QVariantMap partialRow(const QString &table, int n)
{
    // Each record omits about half of the optional columns, chosen by position, so the export and
    // restore must cope with absent values.
    QVariantMap row;
    const QList<db_schema::Column> &columns = db_schema::table(table)->columns;
    // Starts at 1 because column 0 is the identifier, which is always set below.
    for (qsizetype i = 1; i < columns.size(); ++i) {
        const db_schema::Column &c = columns.at(i);
        const bool amount = kAmounts.contains(c.name);
        // A column is dropped when i + n is even, which alternates between the two records. For
        // example, column 3 is dropped for n = 1 (4 is even) and kept for n = 2. Amounts are never
        // dropped for n = 1, and passwords never go in.
        if (kNotRestored.contains(c.name) || c.name == "password" ||
            ((i + n) % 2 == 0 && !(amount && n == 1)))
            continue;
        // INTEGER values are text ("1"), and amounts carry a trailing zero: for n = 1, 1499 + 1
        // gives "1500.50", which must come back as the number 1500.5.
        if (c.type == "INTEGER")
            row.insert(c.name, QString::number(n));
        else if (amount)
            row.insert(c.name, QStringLiteral("%1.50").arg(1499 + n));
        else
            row.insert(c.name, QStringLiteral("%1 %2").arg(c.name).arg(n));
    }
    // The identifier reads as "<table>-<n>", for example "customers-1", so rows sort and match by
    // it in `differences`.
    row.insert(columns.first().name, QStringLiteral("%1-%2").arg(table).arg(n));
    row.insert("storeID", kStore);
    // A store record needs its name and slug whatever the parity rule dropped.
    if (table == "stores") {
        row.insert("storeName", QStringLiteral("Corner Shop"));
        row.insert("storeSlug", QStringLiteral("corner-shop"));
    }
    // A restore takes the stock on hand as the old stock as well.
    if (table == "products")
        row.insert("oldItemsLeft", row.value("itemsLeft"));
    // The returned map is both what is stored or served and what `differences` expects to come
    // back.
    return row;
}

// Where the restored rows of a table differ from those that went out, by
// the set's keys: each value as the file writes it ("null" for none), an
// amount by its value (none as 0), a flag of an invoice, the store or an
// employee that the record lacks as off (0); a whole-number column holds a
// whole number or nothing.
QStringList differences(const QString &table, const QStringList &keys, QList<QVariantMap> restored,
                        QList<QVariantMap> sent)
{
    // Rows are matched by the first schema column, the identifier.
    const QString id = db_schema::table(table)->columns.first().name;
    // Both lists are sorted by the identifier's text, so neither database order nor insertion
    // order affects the pairing.
    const auto byID = [&id](const QVariantMap &a, const QVariantMap &b) {
        return a.value(id).toString() < b.value(id).toString();
    };
    std::sort(restored.begin(), restored.end(), byID);
    std::sort(sent.begin(), sent.end(), byID);
    // A row count mismatch returns a single message, for example "customers: 1 rows restored of
    // 2", because pairing rows would then be meaningless.
    if (restored.size() != sent.size())
        return {QStringLiteral("%1: %2 rows restored of %3")
                    .arg(table)
                    .arg(restored.size())
                    .arg(sent.size())};
    QStringList found;
    for (qsizetype r = 0; r < sent.size(); ++r) {
        // Only the set's file keys are compared; columns a restore does not write are skipped, as
        // in `seedRow`.
        for (const db_schema::Column &c : db_schema::table(table)->columns) {
            if (!keys.contains(c.name) || kNotRestored.contains(c.name) ||
                (table == "purchases" && c.name == "updatedAt"))
                continue;
            const QVariant got = restored.at(r).value(c.name);
            QVariant want = sent.at(r).value(c.name);
            const bool whole = c.type == "INTEGER";
            // An absent whole-number value is expected back as 0, except in products, where it
            // stays null.
            if (whole && want.isNull() && table != "products")
                want = 0;
            // Each finding starts with the table, identifier and column, for example "customers
            // customers-2 debt: ".
            const QString where =
                QStringLiteral("%1 %2 %3: ").arg(table, sent.at(r).value(id).toString(), c.name);
            // A whole-number column must come back as a 64-bit integer or null; text such as "1"
            // fails here even when it reads as a number.
            if (whole && !got.isNull() && got.typeId() != QMetaType::LongLong)
                found.append(where + backup_file::valueText(got) + " is not a whole number");
            else if (kAmounts.contains(c.name)) {
                // `read` reports whether the restored text parses at all, so a non-number fails
                // even when both values would read as 0.
                bool read = false;
                got.toString().toDouble(&read);
                if (!read || got.toString().toDouble() != want.toString().toDouble())
                    found.append(where + got.toString() + " for " + backup_file::valueText(want));
            } else if (backup_file::valueText(got) != backup_file::valueText(want))
                found.append(where + backup_file::valueText(got) + " for " +
                             backup_file::valueText(want));
        }
    }
    // An empty list means the restore matched on every key.
    return found;
}

// One record of `keys` in the file's plain form: "1" for every value but
// the store's and those given.
QByteArray fileRecord(const QStringList &keys, const QHash<QString, QString> &given)
{
    // The store key always gets `kStore`, so the record belongs to the store being restored.
    QStringList pairs;
    for (const QString &key : keys)
        pairs.append(key + ": " + (key == "storeID" ? kStore : given.value(key, "1")));
    // For example, keys {unitID, storeID, unit} with unitID given as R1 give "{unitID: R1,
    // storeID: store-1, unit: 1}" in double quotes.
    return "\"{" + pairs.join(", ").toUtf8() + "}\"";
}

// Reads every store's rows, ordered by the identifier, so before/after snapshots compare in a
// stable order.
QList<QVariantMap> rowsOf(const QString &table)
{
    // The identifier is the first schema column, as in `differences`.
    const QString key = db_schema::table(table)->columns.first().name;
    return await(
        DBHelper::rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key)));
}

// Inserts `count` rows numbered from `from`; for example, seed(t, kStore, 1, 2) adds rows 1 and 2,
// each built by `seedRow`.
void seed(const QString &table, const QString &store, int from, int count)
{
    for (int n = from; n < from + count; ++n)
        await(DBHelper::insert(table, seedRow(table, store, n)));
}

// Drops the columns a restore does not write from each row, so exported and restored rows can be
// compared whole.
QList<QVariantMap> restoredColumns(QList<QVariantMap> rows)
{
    for (QVariantMap &row : rows)
        for (const QString &column : kNotRestored)
            row.remove(column);
    return rows;
}

// One store's rows in insertion order (rowid), used to show that the other store's rows stay
// untouched.
QList<QVariantMap> storeRows(const QString &table, const QString &store)
{
    return await(DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM %1 WHERE storeID = ? ORDER BY rowid").arg(table), {store}));
}

// A JPEG of `size` bytes that the pick keeps as it is: a small picture made
// long by application segments, which readers skip, as a phone's photo
// carries its data. `n` tells pictures apart.
QByteArray keptPicture(qint64 size, int n)
{
    // A small 16 by 16 picture; its hue depends on `n`, so each picture's JPEG bytes differ.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(n * 60, 200, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // The result is exactly `size` bytes: the JPEG's first two bytes, then filler segments, then
    // the rest of the JPEG.
    QByteArray bytes(size, '\0');
    char *out = bytes.data();
    // The first two bytes of the JPEG go first, so the filler segments follow them.
    out = std::copy_n(jpeg.constData(), 2, out); // the start of image
    // `rest` is the space the filler segments must take, since the JPEG's own bytes fill the
    // remainder of `size`.
    qint64 rest = size - jpeg.size();
    while (rest > 0) {
        // Each segment is a 4-byte header (marker and a 2-byte length) plus data. The length
        // counts itself, so the data is at most 65533 bytes.
        qint64 data = qMin<qint64>(65533, rest - 4);
        // If this segment would leave only 1 to 3 bytes, too few for a header, it is made 4 bytes
        // shorter. For example, rest = 65540 gives data 65533, which would leave 3; data becomes
        // 65529 and the last segment holds 3 bytes.
        if (rest - 4 - data > 0 && rest - 4 - data < 4)
            data -= 4; // leave room for a last segment
        *out++ = char(0xFF);
        *out++ = char(0xEF);
        *out++ = char((data + 2) >> 8);
        *out++ = char((data + 2) & 0xFF);
        // The filler follows a pattern shifted by `n`, so pictures of the same size still differ
        // byte by byte.
        for (qint64 i = 0; i < data; ++i)
            *out++ = char(i * 7 + n);
        // Subtracts the header and data just written; the loop ends with `rest` at exactly 0.
        rest -= 4 + data;
    }
    // The JPEG's remaining bytes close the buffer, ending exactly at `size`.
    std::copy_n(jpeg.constData() + 2, jpeg.size() - 2, out);
    return bytes;
}

// Writes a hand-made backup file under the test home, replacing any earlier file of that name, and
// returns its path for `restoreSet`.
QString writeBytes(const QString &name, const QByteArray &bytes)
{
    const QString path = vantro_test::homePath() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// The process's memory figures from /proc/self/status, in MiB: "VmRSS:" now,
// "VmHWM:" its peak since resetPeakMemory.
double statusMb(const char *field)
{
    // Linux only: when the file cannot be opened, the figure is 0.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A missing field also gives 0.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// Returns false when the peak cannot be reset; the memory test then skips instead of measuring
// from process start.
bool resetPeakMemory()
{
    // Writing "5" to clear_refs resets the process's peak resident size, so VmHWM then counts only
    // from this point.
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// Each private slot is a test; `init` and `cleanup` run around every slot and every data row, so
// no service record, provider cache or pointer carries over.
class TestBackupSets : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    // Created in `init` with the test object as parent and deleted in `cleanup`, so each test
    // starts with empty provider caches.
    Providers *m_providers = nullptr;

    // Tests call this before exporting so that the export takes its offline path and reads the
    // local rows instead of the service double's records.
    void goOffline() { qunsetenv("VANTRO_SERVICE_URL"); }

    // Exports for `kStore`, named "Corner Shop" and dated `kDay`; returns nullopt when there is
    // nothing to write.
    std::optional<QString> exportSet(DataSet set)
    {
        return await(backup::exportSet(*m_providers, set, kStore, "Corner Shop", kDay));
    }

    // Local records n = from... of the set; for the store, its one row the
    // first time and a new name (also in memory, as a profile save leaves it)
    // the next.
    void seedSet(DataSet set, int from, int count)
    {
        // Products need a category, `c1`, which `figure` also reads by.
        if (set == DataSet::Products) {
            // The category is made only on the first call, so a second seeding does not insert it
            // twice.
            if (from == 1)
                vantro_test::seedCategory(nullptr, "c1", "Fruit");
            for (int n = from; n < from + count; ++n)
                vantro_test::seedProduct(
                    nullptr, vantro_test::productRow(QString("p%1").arg(n), "c1", "Tea", 0, "2"));
        } else if (set == DataSet::Store && from > 1) {
            await(DBHelper::update("stores", {{"storeName", "Renamed"}}, "storeID = ?", {kStore}));
            m_providers->storeProvider().store->storeName = "Renamed";
        } else {
            // Other sets get `count` rows in each of their tables; the store table only ever gets
            // one.
            for (const QString &table : tablesOf(set))
                seed(table, kStore, from, set == DataSet::Store ? 1 : count);
        }
    }
    // What the set's holder shows, read the way its screens read it.
    QString figure(DataSet set)
    {
        // Each case reads through the provider the app uses for that set, so a cache left stale by
        // a restore shows in the result.
        Providers &p = *m_providers;
        // Reduces a fetched list to its size as text.
        const auto number = [](const auto &list) { return QString::number(list.size()); };
        switch (set) {
        case DataSet::Categories:
            return number(await(p.categoryProvider().fetchCacheCategories(kStore)));
        case DataSet::Customers:
            return number(await(p.customerProvider().fetchCacheCustomers(kStore)));
        case DataSet::Employees:
            return number(await(p.employeeProvider().fetchCacheSellers(kStore)));
        case DataSet::Invoices:
            return number(await(p.invoiceProvider().fetchByLimit(kStore, 0)));
        case DataSet::Purchases:
            return number(await(p.purchaseProvider().fetchCachePurchases(kStore)));
        case DataSet::Suppliers:
            return number(await(p.supplierProvider().fetchCacheSuppliers(kStore)));
        case DataSet::Units:
            // When the unit provider already holds units in memory, those are counted without a
            // fetch, so a kept list would show here.
            return p.unitProvider().units().isEmpty()
                       ? number(await(p.unitProvider().fetchUnits(kStore)))
                       : number(p.unitProvider().units());
        case DataSet::Store:
            // The store case reports the name of the provider's cached store, empty when it has
            // none.
            return p.storeProvider().fetchCacheStore()->storeName.value_or(QString());
        case DataSet::Products: {
            ProductProvider &products = p.productProvider();
            // A missing count shows as -1. The four figures are the product count, the picker
            // list, expiry alerts before 2024-01-01 and category `c1`'s page.
            const qint64 count = await(products.getProductCount(kStore)).value_or(-1);
            return QString("count %1, picker %2, alerts %3, page %4")
                .arg(count)
                .arg(await(products.fetchAllProducts(kStore)).size())
                .arg(await(products.selectExpiryProducts(kStore, "2024-01-01")).size())
                .arg(await(products.fetchProductsByCategory(kStore, "c1")).size());
        }
        }
        // Reached only for a value outside the listed enumerators.
        return {};
    }

private slots:
    void init()
    {
        // The service double is started for `kStore`; tests that skip `goOffline` export from its
        // `records`.
        m_service = vantro_test::startService(this, kStore);
        // Fresh providers for each test, so cached lists from an earlier test do not reach a
        // figure.
        m_providers = new Providers(this);
    }
    void cleanup()
    {
        // Providers are deleted before the service double they may still reach.
        delete m_providers;
        delete m_service;
    }

    void everySetComesBackExactly_data()
    {
        // One data row per set, named by the set's action text.
        QTest::addColumn<DataSet>("set");
        for (DataSet set : backup::allSets())
            QTest::newRow(qPrintable(backup::info(set).action)) << set;
    }
    // Offline: the store's local rows go to the file; a restore leaves exactly
    // them in every table of the set, and another store's rows as they were.
    void everySetComesBackExactly()
    {
        // The set under test, from the data row.
        QFETCH(DataSet, set);
        goOffline();
        for (const QString &table : tablesOf(set))
            seed(table, kStore, 1, set == DataSet::Store ? 1 : 2); // one row of a store
        // Snapshot of the exported state, taken after seeding; at this point only `kStore` has
        // rows.
        QMap<QString, QList<QVariantMap>> before;
        for (const QString &table : tablesOf(set))
            before[table] = rowsOf(table);
        // A history row exists before the export, so the count at the end shows that the export
        // and restore together still leave one.
        await(DBHelper::insert("backup_history", {{"storeID", kStore}, {"action_name", "x"}}));

        const std::optional<QString> path = exportSet(set);
        QVERIFY(path);
        // The store name's blank becomes an underscore in the file name, after the date of `kDay`.
        QCOMPARE(QFileInfo(*path).fileName(), "2023-07-05-Corner_Shop" + backup::info(set).suffix);

        // After the export, another store gains row 7 and a delete by the identifier changes the
        // store's rows, so only a restore can bring back the snapshot.
        for (const QString &table : tablesOf(set)) {
            seed(table, kOther, 7, 1);
            await(DBHelper::delete_(table, db_schema::table(table)->columns.first().name + " = ?",
                                    {before[table].first().first()}));
        }
        // What the other store holds just before the restore, compared again after it.
        QMap<QString, QList<QVariantMap>> others;
        for (const QString &table : tablesOf(set))
            others[table] = storeRows(table, kOther);
        QVERIFY(await(backup::restoreSet(*m_providers, set, kStore, *path)));
        for (const QString &table : tablesOf(set)) {
            // Columns a restore does not write are removed from both sides before comparing.
            QCOMPARE(restoredColumns(storeRows(table, kStore)), restoredColumns(before[table]));
            QCOMPARE(storeRows(table, kOther), others[table]);
            // Guards the previous check: the other store really has its one row, so the check did
            // not compare two empty lists.
            QCOMPARE(others[table].size(), 1);
        }
        // Still one history row after the restore.
        QCOMPARE(rowsOf("backup_history").size(), 1);
    }

    void aRestoredRecordsQueuedDeleteSendsIt_data()
    {
        QTest::addColumn<DataSet>("set");
        for (DataSet set : backup::allSets()) {
            // The store set is left out because a store is never deleted.
            if (set != DataSet::Store) // never deleted
                QTest::newRow(qPrintable(backup::info(set).action)) << set;
        }
    }
    // A record of the file whose delete is still queued comes back as no
    // longer deleted here, and its delete becomes the change that sends it
    // (an employee's add; a purchase's delete, kept under its genID, then
    // names the purchase). The delete of a record the file lacks stays.
    void aRestoredRecordsQueuedDeleteSendsIt()
    {
        QFETCH(DataSet, set);
        goOffline();
        for (const QString &table : tablesOf(set))
            seed(table, kStore, 1, 2);
        const std::optional<QString> path = exportSet(set);
        QVERIFY(path);
        const QString table = tablesOf(set).first();
        // The key column the sync queue names records by, which may differ from the first schema
        // column.
        const QString key = db_schema::table(table)->keyColumn();
        const QString restored = key + " 1"; // as seedRow names it
        // A purchase's queued delete is named by its genID, not by its purchaseID.
        const QString deleted = table == "purchases" ? "genID 1" : restored;
        // The record is gone locally, as a delete would leave it, but the file still holds it.
        await(DBHelper::delete_(table, key + " = ?", {restored}));
        // Queues deletes for the restored record and for "gone", which the file lacks.
        for (const QString &id : {deleted, QStringLiteral("gone")})
            QVERIFY(await(func_helper::setSync(table, id, "delete", kStore)));
        // Both are marked as deleted on this device before the restore.
        QVERIFY(await(func_helper::deletedHere({deleted})));

        QVERIFY(await(backup::restoreSet(*m_providers, set, kStore, *path)));
        // An employee comes back as an insert to send; the other sets as an update.
        const QString sent = set == DataSet::Employees ? "insert" : "update";
        // The restored record's queued delete turned into its change, under its key; the delete of
        // "gone" stays as it was.
        QCOMPARE(vantro_test::queuedEntries(),
                 QStringList({table + "/" + restored + "/" + sent, table + "/gone/delete"}));
        // The restored record is no longer marked deleted, under either name.
        QVERIFY(!await(func_helper::deletedHere({deleted, restored})));
        QVERIFY(await(func_helper::deletedHere({"gone"})));
    }

    void aCountWaitingForARestoredPurchaseWaitsForIt_data()
    {
        // The waits-for list before the restore, as the queued count holds it.
        QTest::addColumn<QString>("waitsFor");
        // The list expected after the restore.
        QTest::addColumn<QString>("after");
        // A genID the file holds becomes its purchaseID.
        QTest::newRow("its genID") << "genID 1"
                                   << "purchaseID 1";
        // Other entries keep their places around the changed one.
        QTest::newRow("among others") << "X, genID 1, Y"
                                      << "X, purchaseID 1, Y";
        QTest::newRow("two purchases") << "genID 2, genID 1"
                                       << "purchaseID 2, purchaseID 1";
        // When purchaseID 1 is already listed, genID 1 is dropped rather than listed twice,
        // wherever the two stand.
        QTest::newRow("the purchase already, first") << "purchaseID 1, genID 1"
                                                     << "purchaseID 1";
        QTest::newRow("the purchase already, last") << "genID 1, purchaseID 1"
                                                    << "purchaseID 1";
        // genID 3 is not in the file (only purchases 1 and 2 were seeded), so it stays.
        QTest::newRow("one the file lacks") << "genID 3, genID 1"
                                            << "genID 3, purchaseID 1";
        QTest::newRow("nothing restored") << "X, genID 3"
                                          << "X, genID 3";
    }
    // A count queued behind a purchase's delete waits for its genID; once a
    // restore makes that delete the change that names the purchase, the
    // count waits for the purchase, and for whatever else it waited for.
    void aCountWaitingForARestoredPurchaseWaitsForIt()
    {
        QFETCH(QString, waitsFor);
        QFETCH(QString, after);
        goOffline();
        for (const QString &table : tablesOf(DataSet::Purchases))
            seed(table, kStore, 1, 2);
        const std::optional<QString> path = exportSet(DataSet::Purchases);
        QVERIFY(path);
        // All purchases are deleted locally, so the restore brings back purchases 1 and 2 from the
        // file.
        await(DBHelper::delete_("purchases"));
        // Deletes of all three genIDs are queued; only the first two name purchases in the file.
        for (const QString genID : {"genID 1", "genID 2", "genID 3"})
            QVERIFY(await(func_helper::setSync("purchases", genID, "delete", kStore)));
        // A queued products change waiting for the list under test; its waits-for text is read
        // back after the restore.
        await(DBHelper::insert("sync_history", {{"tableName", "products"},
                                                {"dataID", "A"},
                                                {"action", "update"},
                                                {"storeID", kStore},
                                                {"waitsFor", waitsFor}}));

        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Purchases, kStore, *path)));
        // Reads the count's waits-for text after the restore.
        QCOMPARE(await(DBHelper::rawQuery("SELECT waitsFor FROM sync_history WHERE dataID = 'A'"))
                     .value(0)
                     .value("waitsFor")
                     .toString(),
                 after);
    }

    void everySetRestoresWhatItExported_data()
    {
        QTest::addColumn<DataSet>("set");
        QTest::addColumn<bool>("online");
        // Each set runs twice: once exporting from the service double, once from local rows.
        for (DataSet set : backup::allSets()) {
            for (const bool online : {true, false})
                QTest::newRow(
                    qPrintable(backup::info(set).action + (online ? " online" : " offline")))
                    << set << online;
        }
    }
    // Online the service's records go to the file, offline the local rows,
    // both without values the service may leave out (the invoice flags, the
    // store's and employees' flags) and with numbers as text: the file
    // restores, and gives back every row that went out.
    void everySetRestoresWhatItExported()
    {
        QFETCH(DataSet, set);
        QFETCH(bool, online);
        // Offline, the records go into the local tables; online they go into the service double.
        if (!online)
            goOffline();
        else if (set != DataSet::Store) // the account the employees' read belongs to
            m_service->records["stores"][kStore] = {{"storeID", kStore}};
        QMap<QString, QList<QVariantMap>> sent;
        for (const QString &table : tablesOf(set)) {
            // Two partial records per table (one for the store), so each optional column is
            // present in one and absent in the other.
            for (int n = 1; n <= (set == DataSet::Store ? 1 : 2); ++n) {
                const QVariantMap row = partialRow(table, n);
                const QString id =
                    row.value(db_schema::table(table)->columns.first().name).toString();
                // Service records are keyed by the identifier, as the service double looks them
                // up.
                if (online)
                    m_service->records[table].insert(id, row);
                else
                    await(DBHelper::insert(table, row));
                // `sent` keeps each row as it went out, for comparison after the restore.
                sent[table].append(row);
            }
        }
        const std::optional<QString> path = exportSet(set);
        QVERIFY(path);
        // All rows are deleted, so every row after the restore comes from the file.
        for (const QString &table : tablesOf(set))
            await(DBHelper::delete_(table));
        // A refusal is reported with its message instead of an unexplained failure.
        try {
            QVERIFY(await(backup::restoreSet(*m_providers, set, kStore, *path)));
        } catch (const VantroError &error) {
            QFAIL(qPrintable("the exported file does not restore: " + error.message()));
        }
        // `keysOf(set)` is indexed in step with `tablesOf(set)`, so each table is compared by its
        // own file keys.
        for (qsizetype t = 0; t < tablesOf(set).size(); ++t) {
            const QString table = tablesOf(set).at(t);
            const QStringList found =
                differences(table, backup::keysOf(set).at(t), rowsOf(table), sent[table]);
            QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
        }
    }

    // Files of several megabytes go out piece by piece; a record that needs
    // the encoded form after the first pieces are out starts the file again.
    void largeFilesComeBackExactly_data()
    {
        // Whether the last product needs the encoded form.
        QTest::addColumn<bool>("hostileLast");
        QTest::newRow("plain") << false;
        QTest::newRow("encoded after the first pieces") << true;
    }
    void largeFilesComeBackExactly()
    {
        QFETCH(bool, hostileLast);
        goOffline();
        // The download folder is cleared, so the listing check below sees only what this export
        // left.
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + "/vantro_backup";
        QDir(folder).removeRecursively();
        // Five products, each with a 1.5 MiB image of one repeated letter, make a file of several
        // megabytes.
        for (int n = 1; n <= 5; ++n) {
            QVariantMap row = seedRow("products", kStore, n);
            row.insert("image", QString(1536 * 1024, QChar('A' + n)));
            // Only the last record holds text that looks like a separator and a key, so the need
            // for the encoded form appears after earlier pieces have been written.
            if (hostileLast && n == 5)
                row.insert("description", ", barcode: 9");
            await(DBHelper::insert("products", row));
        }
        const QList<QVariantMap> before = rowsOf("products");
        const QString path = *exportSet(DataSet::Products);
        // Only the file that had to restart in the encoded form begins with the marker.
        QCOMPARE(backup_file::readFile(path).startsWith("{vantro-backup: 2}"), hostileLast);
        // Exactly one file, hidden ones included, is left: no piece or partial file stays beside
        // it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});

        await(DBHelper::delete_("products"));
        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Products, kStore, path)));
        // The rows restored from the restarted file match the original rows.
        QCOMPARE(restoredColumns(rowsOf("products")), restoredColumns(before));
    }

    void everySetIsWrittenAPieceAtATime_data()
    {
        QTest::addColumn<DataSet>("set");
        // Each row names the set and a text column that carries the large value in the first
        // table.
        QTest::addColumn<QString>("column"); // a long text in every row of the set's first table
        QTest::newRow("categories") << DataSet::Categories << "image";
        QTest::newRow("units") << DataSet::Units << "description";
        QTest::newRow("customers") << DataSet::Customers << "address";
        QTest::newRow("suppliers") << DataSet::Suppliers << "address";
        QTest::newRow("stock history") << DataSet::Purchases << "file";
        QTest::newRow("employees") << DataSet::Employees << "profileImage";
    }
    // An export holds a few copies of its largest record, not the file: a
    // stock history of purchases each with a photo of its invoice is written
    // while memory grows by far less than the file.
    void everySetIsWrittenAPieceAtATime()
    {
#ifdef __SANITIZE_ADDRESS__
        // Under AddressSanitizer the peak memory figure is meaningless, so the test is skipped.
        QSKIP("AddressSanitizer keeps freed memory aside: the peak says nothing here");
#endif
        QFETCH(DataSet, set);
        QFETCH(QString, column);
        goOffline();
        // 2 << 20 is 2,097,152 characters, about 2 MiB of text per row.
        const QString photo = QString(2 << 20, QChar('P'));
        const QStringList tables = tablesOf(set);
        QString password; // hashed once: it is slow
        // 24 rows of about 2 MiB each make a file over 48 MiB; the number appended keeps every
        // value distinct.
        for (int n = 1; n <= 24; ++n) {
            QVariantMap row = seedRow(tables.first(), kStore, n);
            row.insert(column, photo + QString::number(n));
            // Employees carry a password, hashed only once because hashing is slow.
            if (row.contains("password")) {
                if (password.isEmpty())
                    password = passwords::hash("pw");
                row.insert("password", password);
            }
            await(DBHelper::insert(tables.first(), row));
            // Two-table sets also get one line row per record.
            if (tables.size() > 1)
                await(DBHelper::insert(tables.last(), seedRow(tables.last(), kStore, n)));
        }
        // The peak is reset just before the export, so VmHWM measures only the export.
        if (!resetPeakMemory())
            QSKIP("the peak memory cannot be reset here");
        const double before = statusMb("VmRSS:");
        const std::optional<QString> path = exportSet(set);
        // `grown` is the export's peak above the memory in use before it.
        const double grown = statusMb("VmHWM:") - before;
        QVERIFY(path);
        const double fileMb = double(QFileInfo(*path).size()) / (1 << 20);
        // The file must be large enough, over 48 MiB, for the memory bound to mean anything.
        QVERIFY2(fileMb > 48, qPrintable(QString::number(fileMb)));
        const double recordMb = 2;
        // The growth must stay below 16 records' worth (32 MiB), less than the file itself.
        QVERIFY2(grown < 16 * recordMb,
                 qPrintable(QString("%1 MiB for a file of %2 MiB").arg(grown).arg(fileMb)));
    }

    // A product with four photos as large as the pick keeps them (a record of
    // some 85 MiB) exports and restores, every picture to its last byte.
    void largestPicturesComeBack()
    {
        goOffline();
        // The four picture columns of a product, filled in this order.
        const QStringList columns{"image", "imageTwo", "imageThree", "imageFour"};
        QList<QByteArray> stored; // the pictures' base64 texts, as the product form keeps them
        for (int n = 0; n < columns.size(); ++n) {
            // Sizes are the limit minus 0, 1000, 2000 and 3000 bytes, so each picture is near the
            // largest the pick allows.
            const QByteArray picture = keptPicture(func_helper::kMaxImageBytes - n * 1000, n);
            // The pick must take the picture and keep it byte for byte, so what is stored is the
            // original.
            const picked_picture::Picked picked = picked_picture::fit(picture);
            QVERIFY2(picked.taken(), qPrintable(picked.error));
            QVERIFY(picked.bytes == picture);
            // Stored as base64 text, the form the product keeps.
            stored.append(picked.bytes.toBase64());
        }
        QVariantMap row = seedRow("products", kStore, 1);
        for (int n = 0; n < columns.size(); ++n)
            row.insert(columns.at(n), QString::fromLatin1(stored.at(n)));
        await(DBHelper::insert("products", row));
        // The local copy of the row is cleared before the export.
        row.clear();
        const QString path = *exportSet(DataSet::Products);
        await(DBHelper::delete_("products"));

        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Products, kStore, path)));
        QList<bool> same;
        // `readEach` calls this once per row with the values of `columns`, in order; each picture
        // is compared by its bytes.
        const auto compare = [&](const QList<DbValue> &values) {
            for (int n = 0; n < columns.size(); ++n)
                same.append(values.at(n).bytes == stored.at(n));
        };
        // `readEach` returns the number of rows read: one product here.
        QCOMPARE(await(DBHelper::readEach("SELECT * FROM products WHERE storeID = ?", {kStore},
                                          columns, compare)),
                 qint64(1));
        // All four pictures must match.
        QCOMPARE(same, QList<bool>(columns.size(), true));
    }

    void storeRestoreLeavesProfileTextsEmpty()
    {
        goOffline();
        QVariantMap row = seedRow("stores", kStore, 1);
        // `about` and `banner` are columns a restore does not write.
        row.insert("about", "About us");
        row.insert("banner", "b64");
        await(DBHelper::insert("stores", row));
        // A second store's row, with n = 2, must stay out of the file and on the device.
        seed("stores", kOther, 2, 1); // another store of the device stays out of the file
        const QString path = *exportSet(DataSet::Store);
        // The other store's identifier does not appear anywhere in the file.
        QVERIFY(!backup_file::readFile(path).contains("store-2"));
        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Store, kStore, path)));
        const QList<QVariantMap> rows = storeRows("stores", kStore);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(storeRows("stores", kOther).size(), 1); // the other store's row stays
        // The profile texts come back null, not as they were before the export.
        QVERIFY(rows.first().value("about").isNull());
        QVERIFY(rows.first().value("banner").isNull());
        // The password column comes back as the same stored form that was seeded.
        QCOMPARE(rows.first().value("password"), row.value("password"));
    }

    // A local flag SQLite did not keep as a whole number is written as one,
    // as the rest of Vantro reads it (1.5 to the nearest, text that does not
    // read as 0), so the file restores.
    void localFlagsAreWrittenWhole()
    {
        goOffline();
        QVariantMap row = seedRow("employees", kStore, 1);
        // A real number where a whole number is expected.
        row.insert("supplierPerm", 1.5);
        // Text in a flag column.
        row.insert("invoicePerm", "on");
        await(DBHelper::insert("employees", row));
        const QString path = *exportSet(DataSet::Employees);
        const QByteArray exported = backup_file::readFile(path);
        // 1.5 is written as 2 and "on" as 0; the export is printed if a check fails.
        QVERIFY2(exported.contains("supplierPerm: 2,"), exported.constData());
        QVERIFY2(exported.contains("invoicePerm: 0,"), exported.constData());
        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Employees, kStore, path)));
        const QList<QVariantMap> rows = storeRows("employees", kStore);
        QCOMPARE(rows.size(), 1);
        // The restored flags are whole numbers with those values.
        QCOMPARE(rows.first().value("supplierPerm").toLongLong(), qint64(2));
        QCOMPARE(rows.first().value("invoicePerm").toLongLong(), qint64(0));
    }

    // A file holding the store's record many times (exported where an
    // earlier restore had left as many rows) restores as one row, the last
    // record's, and a later restore finds that one row to replace.
    void aStoreIsOneRow()
    {
        goOffline();
        await(DBHelper::insert("stores", seedRow("stores", kStore, 1)));
        const QByteArray exported = backup_file::readFile(*exportSet(DataSet::Store));
        // The marker line that opens a file in the encoded form.
        const QByteArray marker = backup_file::kEncodedMarker.toUtf8() + "\r\n";
        // The export may be plain or encoded; the copies below keep whichever form it has.
        const bool encoded = exported.startsWith(marker);
        const QByteArray record = encoded ? exported.mid(marker.size()) : exported;
        // The name must appear as plain text for the replacements below to find it.
        QVERIFY2(record.contains("storeName: Corner Shop,"), record.constData());
        QByteArray bytes = encoded ? marker : QByteArray();
        // Eight copies named "Copy 1" to "Copy 8", joined by CRLF with no line end after the last.
        for (int n = 1; n <= 8; ++n) {
            bytes += QByteArray(record).replace("storeName: Corner Shop,",
                                                "storeName: Copy " + QByteArray::number(n) + ",");
            if (n < 8)
                bytes += "\r\n";
        }
        const QString path = writeBytes("copies.csv", bytes);
        // Restored twice: the first restore leaves one row from eight records, and the second
        // finds and replaces that row.
        for (int restore = 0; restore < 2; ++restore) {
            QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Store, kStore, path)));
            const QList<QVariantMap> rows = storeRows("stores", kStore);
            QCOMPARE(rows.size(), 1);
            // The last record's name wins.
            QCOMPARE(rows.first().value("storeName").toString(), QString("Copy 8"));
        }
    }

    void accountRestoreKeepsOfflineSignIn_data()
    {
        QTest::addColumn<DataSet>("set");
        QTest::addColumn<QString>("field");   // what ", password: null" becomes in the file
        QTest::addColumn<QString>("signsIn"); // the password that signs in afterwards
        QTest::addColumn<QString>("column");  // the stored column: "before", "file", "hashed"
        // A real stored form of "file-pw", made once for all rows.
        const QString fileForm = passwords::hash("file-pw");
        // Has a stored form's prefix but the wrong content after it, so it is not a usable stored
        // form.
        const QString damaged = "$argon2id$v=19$m=65536,t=2,p=1$file-pw";
        // The owner's store row and an employee's row are checked alike.
        for (const DataSet set : {DataSet::Store, DataSet::Employees}) {
            const QString was = set == DataSet::Store ? "owner-pw" : "emp-pw";
            const QString name = backup::info(set).action + ", ";
            // With no password in the file, the device's stored form stays and the earlier
            // password still signs in.
            QTest::newRow(qPrintable(name + "null"))
                << set << ", password: null" << was << "before";
            // An empty value is treated like null.
            QTest::newRow(qPrintable(name + "empty")) << set << ", password: " << was << "before";
            // An empty `field` removes the password key from the record entirely.
            QTest::newRow(qPrintable(name + "absent")) << set << "" << was << "before";
            // A stored form in the file is taken as it stands.
            QTest::newRow(qPrintable(name + "a stored form"))
                << set << ", password: " + fileForm << "file-pw"
                << "file";
            // A clear password in the file is hashed before it is stored.
            QTest::newRow(qPrintable(name + "clear text")) << set << ", password: file-pw"
                                                           << "file-pw"
                                                           << "hashed";
            // In the encoded form: the owner's sign-in compares what is typed
            // as it stands, the employee's without blanks at its ends.
            QTest::newRow(qPrintable(name + "blanks at the ends"))
                << set << ", password: %20pad-pw%20"
                << (set == DataSet::Store ? " pad-pw " : "pad-pw") << "hashed";
            // A hash that is no stored form this program takes is no password:
            // the device's form stays (a sign-in never asks for gigabytes).
            QTest::newRow(qPrintable(name + "a damaged stored form"))
                << set << ", password: " + damaged << was << "before";
            // The same hash with the Argon2i prefix instead of Argon2id is refused.
            QTest::newRow(qPrintable(name + "an Argon2i form"))
                << set << ", password: " + QString(fileForm).replace("$argon2id$", "$argon2i$")
                << was << "before";
            // The stored form's memory cost is raised to 4 GiB.
            QTest::newRow(qPrintable(name + "a form asking 4 GiB"))
                << set << ", password: " + QString(fileForm).replace("m=65536", "m=4194304") << was
                << "before";
            // The pass count is raised to four billion.
            QTest::newRow(qPrintable(name + "a form of many passes"))
                << set << ", password: " + QString(fileForm).replace(",t=2,", ",t=4000000000,")
                << was << "before";
        }
    }
    // Online, the service's store and employees carry no password, so their
    // file says "null" there: a restore keeps the stored form of the row it
    // replaces, and the owner or employee still signs in while the service is
    // away. A password the file holds goes in as a stored form, never as it is.
    void accountRestoreKeepsOfflineSignIn()
    {
        QFETCH(DataSet, set);
        QFETCH(QString, field);
        QFETCH(QString, signsIn);
        QFETCH(QString, column);
        const QString ownerEmail = "owner@shop.test";
        const QString employeeEmail = "ann@shop.test";
        // The service's records carry clear passwords, yet the check below shows the export writes
        // "null" for them.
        QVariantMap store{{"storeID", kStore},
                          {"storeName", "Corner Shop"},
                          {"owner", "Ada Owner"},
                          {"email", ownerEmail},
                          {"password", "owner-pw"}};
        QVariantMap employee{{"employeeID", "e-1"},     {"storeID", kStore},
                             {"employee", "Ann Clerk"}, {"email", employeeEmail},
                             {"password", "emp-pw"},    {"productPerm", 1}};
        // The store and employee are served online for the export.
        m_service->records["stores"][kStore] = store;
        m_service->records["employees"]["e-1"] = employee;
        // The rows an earlier sign-in and the owner's save left here, each with
        // its stored form (hashed once: a hash takes a good part of a second).
        static const QString ownerForm = passwords::hash("owner-pw");
        static const QString employeeForm = passwords::hash("emp-pw");
        // The local rows hold the stored forms, as an earlier sign-in would leave them.
        store.insert("password", ownerForm);
        await(DBHelper::insert("stores", store));
        employee.insert("password", employeeForm);
        vantro_test::storeEmployees({EmployeeSchema::fromMap(employee)});
        const QString table = tablesOf(set).first();
        const QString idColumn = db_schema::table(table)->columns.first().name;
        // Returns "?" unless there is exactly one row, so duplicate or missing rows fail the
        // comparison.
        const auto storedForm = [&] {
            const QList<QVariantMap> rows = storeRows(table, kStore);
            return rows.size() == 1 ? rows.first().value("password").toString() : QString("?");
        };
        const QString before = storedForm();
        // Checks that the seeded stored form is in place before the export.
        QCOMPARE(before, set == DataSet::Store ? ownerForm : employeeForm);

        // No `goOffline` here: the file comes from the service's records.
        QByteArray bytes = backup_file::readFile(*exportSet(set));
        QVERIFY2(bytes.contains(", password: null, "), bytes.constData());
        // The file's null password is replaced by the data row's field.
        bytes.replace(", password: null", field.toUtf8());
        // Percent codes are only read in the encoded form, so the marker is added when the export
        // was plain.
        if (field.contains('%') && !bytes.startsWith(backup_file::kEncodedMarker.toUtf8()))
            bytes.prepend(backup_file::kEncodedMarker.toUtf8() + "\r\n");
        QVERIFY(
            await(backup::restoreSet(*m_providers, set, kStore, writeBytes("account.csv", bytes))));

        const QString after = storedForm();
        if (column == "before")
            QCOMPARE(after, before);
        else if (column == "file")
            QCOMPARE(after, field.mid(12));
        else
            QVERIFY2(after.startsWith("$argon2id$") && after != signsIn, qPrintable(after));
        // No column of the restored row holds the password that signs in.
        QVERIFY(!storeRows(table, kStore).first().values().contains(QVariant(signsIn)));
        // The row is still the same store or employee.
        QCOMPARE(storeRows(table, kStore).first().value(idColumn).toString(),
                 set == DataSet::Store ? kStore : QString("e-1"));

        // Sign-in is tried without the service, through new providers that have no cache.
        goOffline();
        Providers offline;
        if (set == DataSet::Store) {
            // The owner's login result 1 is what the check expects.
            QCOMPARE(await(offline.storeProvider().login(ownerEmail, signsIn, 0)), 1);
        } else {
            EmployeeProvider &employees = offline.employeeProvider();
            QVERIFY(await(
                employees.login(employeeEmail, signsIn, &employees, &offline.storeProvider())));
        }
    }

    // A file's employees in another order than the device's, and one the
    // device never held: each keeps the stored form of its own row, by its
    // key, and the new one gets none (not a neighbour's).
    void accountRestoreKeepsEachRowsForm()
    {
        // Three employees on the service; only the first two exist on the device.
        const QStringList ids{"e-1", "e-2", "e-3"};
        // Static, so the two forms are hashed once.
        static const QStringList forms{passwords::hash("pw-1"), passwords::hash("pw-2")};
        // The owner's row uses the first form; it is needed for the employees' export.
        QVariantMap store{{"storeID", kStore},
                          {"storeName", "Corner Shop"},
                          {"owner", "Ada Owner"},
                          {"email", "owner@shop.test"},
                          {"password", forms.first()}};
        m_service->records["stores"][kStore] = store;
        await(DBHelper::insert("stores", store));
        QList<EmployeeSchema> here;
        for (int n = 0; n < ids.size(); ++n) {
            QVariantMap employee{{"employeeID", ids.at(n)},
                                 {"storeID", kStore},
                                 {"employee", QString("Clerk %1").arg(n + 1)},
                                 {"email", QString("c%1@shop.test").arg(n + 1)},
                                 {"productPerm", 1}};
            m_service->records["employees"][ids.at(n)] = employee;
            // Only e-1 and e-2 get local rows with stored forms, pw-1 and pw-2; e-3 has none.
            if (n < forms.size()) {
                employee.insert("password", forms.at(n));
                here.append(EmployeeSchema::fromMap(employee));
            }
        }
        vantro_test::storeEmployees(here);

        // The file's rows turned round: e-3, e-2, e-1.
        const std::optional<QString> exported = exportSet(DataSet::Employees);
        QVERIFY(exported);
        // Lines of the export; a marker line, when present, stays first.
        QList<QByteArray> rows = backup_file::readFile(*exported).split('\n');
        const bool marked = rows.first().startsWith("{vantro-backup");
        // The records after any marker are reversed.
        std::reverse(rows.begin() + (marked ? 1 : 0), rows.end());
        QByteArray bytes;
        // Records are joined again with CRLF; trimming drops the CR left by splitting on LF.
        for (const QByteArray &row : std::as_const(rows))
            bytes += (bytes.isEmpty() ? "" : "\r\n") + row.trimmed();
        QVERIFY(bytes.indexOf("employeeID: e-3") < bytes.indexOf("employeeID: e-2"));
        QVERIFY(bytes.indexOf("employeeID: e-2") < bytes.indexOf("employeeID: e-1"));
        // The export carries no password for any of the three employees.
        QCOMPARE(bytes.count(", password: null"), 3);
        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Employees, kStore,
                                         writeBytes("turned.csv", bytes))));

        QMap<QString, QString> stored;
        for (const QVariantMap &row : storeRows("employees", kStore))
            stored.insert(row.value("employeeID").toString(), row.value("password").toString());
        // QMap sorts its keys, so all three employees are listed in identifier order.
        QCOMPARE(stored.keys(), ids);
        QCOMPARE(stored.value("e-1"), forms.at(0));
        QCOMPARE(stored.value("e-2"), forms.at(1));
        // e-3 gets no stored form, not the one from the row that stood in its place.
        QCOMPARE(stored.value("e-3"), QString());

        goOffline();
        Providers offline;
        EmployeeProvider &employees = offline.employeeProvider();
        // e-2 still signs in with its own password after the order changed.
        QVERIFY(
            await(employees.login("c2@shop.test", "pw-2", &employees, &offline.storeProvider())));
        // e-3 does not sign in with e-1's password.
        QVERIFY(
            !await(employees.login("c3@shop.test", "pw-1", &employees, &offline.storeProvider())));
    }

    void nothingToExport_data()
    {
        QTest::addColumn<DataSet>("set");
        QTest::addColumn<QString>("seeded");
        // No customers at all, or a header table with no lines, leaves nothing to export.
        QTest::newRow("no customers") << DataSet::Customers << QString();
        QTest::newRow("invoices without lines") << DataSet::Invoices << "invoices";
        QTest::newRow("purchases without lines") << DataSet::Purchases << "purchases";
    }
    void nothingToExport()
    {
        QFETCH(DataSet, set);
        QFETCH(QString, seeded);
        goOffline();
        // Only the header table is seeded, with one row.
        if (!seeded.isEmpty())
            seed(seeded, kStore, 1, 1);
        // Where the file would be written, given `kDay`, the store name and the set's suffix.
        const QString file = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                             "/vantro_backup/2023-07-05-Corner_Shop" + backup::info(set).suffix;
        // An earlier run's file is removed, so the existence check below means something.
        QFile::remove(file);
        // Nothing to export gives nullopt and writes no file.
        QCOMPARE(exportSet(set), std::nullopt);
        QVERIFY(!QFile::exists(file));
    }

    // One history row per store and data set: inserted once, then updated.
    void historyPerStoreAndSet()
    {
        // The backup history is kept per store and per action name.
        BackupProvider &history = m_providers->backupProvider();
        // No history before the first insert.
        QVERIFY(await(history.getBackup(kStore, "products")).isEmpty());
        await(history.insert(kStore, "products", "2023-07-05 15:04"));
        await(history.insert(kOther, "products", "2023-07-01 09:00"));
        await(history.insert(kStore, "unit", "2023-06-01 09:00"));
        // An update changes the one matching row and returns 1.
        QCOMPARE(await(history.update(kStore, "products", "2023-07-06 10:00")), 1);
        // Updating a set with no history row changes nothing and returns 0.
        QCOMPARE(await(history.update(kStore, "customers", "2023-07-06 10:00")), 0);
        const QList<BackupSchema> mine = await(history.getBackup(kStore, "products"));
        // Still one row for the store and set after the update.
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().backupDate, QStringLiteral("2023-07-06 10:00"));
        // The other store's row was not touched by the update.
        QCOMPARE(await(history.getBackup(kOther, "products")).first().backupDate,
                 QStringLiteral("2023-07-01 09:00"));
        QCOMPARE(await(history.getBackup(kStore, "unit")).first().backupDate,
                 QStringLiteral("2023-06-01 09:00"));
        // Every row's restore date reads "0".
        const auto rows = await(DBHelper::rawQuery("SELECT restore_date FROM backup_history"));
        for (const QVariantMap &row : rows)
            QCOMPARE(row.value("restore_date").toString(), QStringLiteral("0"));
    }

    // Bad files change no table and fail (or give false with nothing to read).
    void badFilesChangeNothing_data()
    {
        QTest::addColumn<DataSet>("set");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("throws");
        // A valid invoice record of `kStore`; each data row breaks one part of it.
        const QByteArray header =
            "\"{invoiceID: i9, storeID: store-1, employeeID: e, genInvoiceID: 9, "
            "amount: 1.0, totalPaid: 1.0, balanceLeft: 0.0, note: , "
            "customerName: W, customerID: c, seen: 0, paid: 1, delivered: "
            "0, dispatched: 0, paymentRef: null, orderStatusDate: d, "
            "dateRecord: d, createdAt: d}\"";
        // A valid invoice line belonging to invoice i9.
        const QByteArray line =
            "\"{invoiceProductID: L, invoiceID: i9, storeID: store-1, productID: p, "
            "productName: n, sellingPrice: 1, tax: 0, categoryID: c, "
            "genInvoiceID: 9, costPrice: 1, dateRecord: d, itemsSelected: "
            "1, createdAt: d}\"";
        // The line that separates the invoices from their lines.
        const QByteArray divider = "\r\n{divider-divider: divider-divider}\r\n";
        // An empty file gives false instead of throwing.
        QTest::newRow("zero bytes") << DataSet::Invoices << QByteArray() << false;
        // A byte sequence that is not valid UTF-8 in a field.
        QTest::newRow("invalid UTF-8")
            << DataSet::Invoices << QByteArray(header).replace("W", "\xC3\x28") + divider + line
            << true;
        // The header lacks its `note` key.
        QTest::newRow("missing key")
            << DataSet::Invoices << QByteArray(header).replace("note: , ", "") + divider + line
            << true;
        // A flag must be a number.
        QTest::newRow("text in a flag")
            << DataSet::Invoices
            << QByteArray(header).replace("seen: 0", "seen: yes") + divider + line << true;
        // An amount must be a number.
        QTest::newRow("text in an amount")
            << DataSet::Invoices
            << QByteArray(header).replace("amount: 1.0", "amount: lots") + divider + line << true;
        // Header and line with no divider between them.
        QTest::newRow("no divider") << DataSet::Invoices << header + "\r\n" + line << true;
        // The same line key twice.
        QTest::newRow("duplicate key among the lines")
            << DataSet::Invoices << header + divider + line + "\r\n" + line << true;
        // A customers record offered as a suppliers file.
        QTest::newRow("another set's file")
            << DataSet::Suppliers
            << QByteArray("\"{customerID: c, employeeID: e, storeID: s, name: n, mobile: m, "
                          "gender: g, email: e, address: a, totalSpent: 0, debt: 0, createdAt: "
                          "c, updatedAt: u}\"")
            << true;
        // The header belongs to the other store.
        QTest::newRow("another store's invoice")
            << DataSet::Invoices
            << QByteArray(header).replace("storeID: store-1", "storeID: store-2") + divider + line
            << true;
        // A second line belonging to the other store, after a valid line of `kStore`, must still
        // stop the whole restore.
        QTest::newRow("another store's line after the store's own")
            << DataSet::Invoices
            << header + divider + line + "\r\n" +
                   QByteArray(line).replace("L,", "L2,").replace("store-1", "store-2")
            << true;
        // The encoded form whose percent codes decode to bytes that are not UTF-8.
        QTest::newRow("percent codes that are not UTF-8")
            << DataSet::Invoices
            << "{vantro-backup: 2}\r\n" + QByteArray(header).replace("W", "%C3%28") + divider + line
            << true;
    }
    void badFilesChangeNothing()
    {
        QFETCH(DataSet, set);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, throws);
        goOffline();
        // Rows in every table a data row could touch, so any change would show in the snapshot.
        for (const QString table : {"invoices", "invoice_products", "suppliers"})
            seed(table, kStore, 1, 2);
        // Reads all three tables, used for the snapshot before and the comparison after.
        const auto before = [] {
            return QList{rowsOf("invoices"), rowsOf("invoice_products"), rowsOf("suppliers")};
        };
        const auto snapshot = before();
        const QString path = writeBytes("bad.csv", bytes);
        // Either a `VantroError` is thrown or the restore returns false; in neither case may any
        // table change.
        if (throws)
            QVERIFY_THROWS_EXCEPTION(VantroError,
                                     await(backup::restoreSet(*m_providers, set, kStore, path)));
        else
            QVERIFY(!await(backup::restoreSet(*m_providers, set, kStore, path)));
        // The three tables are exactly as before.
        QCOMPARE(before(), snapshot);
    }

    // What is not a regular file is refused before a byte is read (a FIFO
    // would wait for a writer for ever, a device never ends); a link is
    // followed once.
    void onlyRegularFilesAreRead_data()
    {
        // What the path points at.
        QTest::addColumn<QString>("kind");
        // Whether the restore reads it.
        QTest::addColumn<bool>("accepted");
        QTest::newRow("FIFO") << "fifo" << false;
        // An absolute path is used as it is.
        QTest::newRow("device") << "/dev/zero" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("link to a FIFO") << "link-fifo" << false;
        // A link whose target is another link is refused.
        QTest::newRow("link to a link") << "link-link" << false;
        QTest::newRow("link to a file") << "link-file" << true;
        // A relative link is resolved from the link's folder.
        QTest::newRow("relative link to a file") << "relative-link" << true;
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        goOffline();
        // The row a restore would replace, and the rows a refused restore must leave.
        seed("units", kStore, 1, 1);
        const auto before = rowsOf("units");
        // All odd files go in a folder that is cleared on every run.
        const QString folder = vantro_test::homePath() + "/kinds";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // A valid units file of one record, u9.
        const QString file = writeBytes("units-ok.csv", "\"{unitID: u9, storeID: store-1, unit: "
                                                        "Box, description: d, status: s, "
                                                        "employeeID: e, createdAt: c, updatedAt: "
                                                        "u}\"");
        const QByteArray fifo = QFile::encodeName(folder + "/fifo");
        // The FIFO is made with the system call; the test stops if that fails.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Makes `name` in the folder as a symbolic link to `target` and stops the program if it
        // cannot.
        const auto link = [&](const QString &target, const QString &name) {
            const QString path = folder + "/" + name;
            if (::symlink(QFile::encodeName(target).constData(),
                          QFile::encodeName(path).constData()) != 0)
                qFatal("cannot make the link %s", qPrintable(path));
            return path;
        };
        // Default path for a FIFO or device; the cases below set the others.
        QString path = kind.startsWith('/') ? kind : folder + "/" + kind;
        if (kind == "folder")
            path = folder;
        else if (kind == "link-fifo")
            path = link(folder + "/fifo", kind);
        else if (kind == "link-link")
            path = link(link(file, "first"), kind);
        else if (kind == "link-file")
            path = link(file, kind);
        else if (kind == "relative-link")
            path = link("../units-ok.csv", kind);

        if (accepted) {
            QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Units, kStore, path)));
            // The seeded unit was replaced by the file's u9.
            QCOMPARE(rowsOf("units").size(), 1);
            QCOMPARE(rowsOf("units").first().value("unitID").toString(), QStringLiteral("u9"));
            return;
        }
        try {
            await(backup::restoreSet(*m_providers, DataSet::Units, kStore, path));
            // Reaching this line means a refused kind was restored.
            QFAIL("the restore went through");
        } catch (const FileError &error) {
            // The refusal is a `FileError` with this message.
            QCOMPARE(error.message(), QStringLiteral("The backup file is not a regular file"));
        }
        // Units are unchanged after the refusal.
        QCOMPARE(rowsOf("units"), before);
    }

    // Another store's file is refused with its own message; the progress
    // runs to the file's size; the file is read and stored piece by piece.
    void anotherStoresFileAndProgress()
    {
        goOffline();
        // Three suppliers of `kStore` go into the file.
        seed("suppliers", kStore, 1, 3);
        const QString path = *exportSet(DataSet::Suppliers);
        const auto before = rowsOf("suppliers");
        try {
            // Restoring `kStore`'s file for the other store throws its own error.
            await(backup::restoreSet(*m_providers, DataSet::Suppliers, kOther, path));
            QFAIL("another store's file was restored");
        } catch (const backup::OtherStoreError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("This backup file holds another store's records"));
        }
        // The refused restore changed nothing.
        QCOMPARE(rowsOf("suppliers"), before);

        QList<backup::RestoreProgress> reports;
        // Every progress report is collected.
        const auto progress = [&reports](backup::RestoreProgress at) { reports.append(at); };
        QVERIFY(
            await(backup::restoreSet(*m_providers, DataSet::Suppliers, kStore, path, progress)));
        QVERIFY(!reports.isEmpty());
        // The last report counts all 3 records.
        QCOMPARE(reports.last().records, qint64(3));
        QCOMPARE(reports.last().fileSize, QFileInfo(path).size());
        // Reading ends at the file's size.
        QCOMPARE(reports.last().bytesRead, reports.last().fileSize);
        // Restoring the file over the same rows gives the same rows.
        QCOMPARE(rowsOf("suppliers"), before);
    }

    // Records that span the reader's slices, quoted fields with doubled
    // quotes and a record of several megabytes come back whole.
    void recordsAcrossSlices()
    {
        goOffline();
        for (int n = 1; n <= 40; ++n) {
            QVariantMap row = seedRow("suppliers", kStore, n);
            // 40 suppliers with 40,000-character addresses, and a 3 MiB one at n = 20, each ending
            // in quotes, commas and CRLF.
            row.insert("address", QString(n == 20 ? 3 << 20 : 40'000, QChar('a' + n % 26)) +
                                      "\"quoted\", and, commas\r\n");
            await(DBHelper::insert("suppliers", row));
        }
        const auto before = rowsOf("suppliers");
        const QString path = *exportSet(DataSet::Suppliers);
        await(DBHelper::delete_("suppliers"));
        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Suppliers, kStore, path)));
        // Every row, long fields included, comes back exactly.
        QCOMPARE(rowsOf("suppliers"), before);
    }

    // A restore drops the dashboard's sales figures, as a sale does: the
    // most-sold panel shows the restored products' names at once.
    void restoreDropsTheDashboardFigures()
    {
        goOffline();
        // The statistics provider reads its store from the store provider, so one is set in
        // memory.
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        m_providers->storeProvider().store = store;
        StatisticProvider &statistics = m_providers->statisticProvider();
        // Today is `kDay`, the date of the invoice line, so the line counts toward today's
        // figures.
        statistics.setToday([] { return kDay; });
        QVariantMap product = seedRow("products", kStore, 1);
        product.insert("productID", "p1");
        product.insert("productName", "Old Tea");
        await(DBHelper::insert("products", product));
        // A sale of two of p1, under its old name.
        await(DBHelper::insert("invoice_products", {{"invoiceProductID", "l1"},
                                                    {"invoiceID", "i1"},
                                                    {"storeID", kStore},
                                                    {"productID", "p1"},
                                                    {"productName", "Old Tea"},
                                                    {"itemsSelected", "2"},
                                                    {"dateRecord", kDay.toString("yyyy-MM-dd")}}));
        // Reading the most-sold panel before the restore gives "Old Tea".
        QCOMPARE(await(statistics.selectMostSoldProducts()).first().productName.value_or(""),
                 QStringLiteral("Old Tea"));

        // The name is changed directly in the table, so only the export and restore carry "New
        // Tea" into the figures.
        await(DBHelper::update("products", {{"productName", "New Tea"}}, "productID = ?", {"p1"}));
        const QString path = *exportSet(DataSet::Products);
        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Products, kStore, path)));
        // After the restore, the panel shows the restored name instead of the earlier figure.
        QCOMPARE(await(statistics.selectMostSoldProducts()).first().productName.value_or(""),
                 QStringLiteral("New Tea"));
    }

    void restoreLeavesNoStaleFigure_data()
    {
        QTest::addColumn<DataSet>("set");
        for (DataSet set : backup::allSets())
            QTest::newRow(qPrintable(backup::info(set).action)) << set;
    }
    // A file of 3 records restored over 5 (a store file over a renamed store):
    // what the holders show afterwards is the file's, not what they kept.
    void restoreLeavesNoStaleFigure()
    {
        QFETCH(DataSet, set);
        goOffline();
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        store->storeName = "Corner Shop";
        m_providers->storeProvider().store = store;
        // Exports three records, or the store's one row.
        seedSet(set, 1, 3);
        const QString path = *exportSet(set);
        // Adds rows 10 and 11 after the export, or renames the store, so five rows are showing
        // before the restore.
        seedSet(set, 10, 2);
        // Reading the figure before the restore can fill caches; the restore must not leave them.
        const QString before = figure(set);
        QVERIFY(await(backup::restoreSet(*m_providers, set, kStore, path)));
        const QString after = figure(set);
        // The store case compares the name, products compare four figures, and the other sets
        // compare a count.
        if (set == DataSet::Store) {
            QCOMPARE(before, QString("Renamed"));
            QCOMPARE(after, QString("Corner Shop"));
        } else if (set == DataSet::Products) {
            QCOMPARE(before, QString("count 5, picker 5, alerts 5, page 5"));
            QCOMPARE(after, QString("count 3, picker 3, alerts 3, page 3"));
        } else {
            QCOMPARE(before, QString("5"));
            QCOMPARE(after, QString("3"));
        }
    }

    // A picture over the size limit fails the export without being held.
    void oversizedPictureFailsTheExport()
    {
        // Serves pictures to the export from the `pictures` map.
        vantro_test::PictureHost host;
        host.install();
        // One byte over the limit.
        host.pictures.insert("huge.png", QByteArray(func_helper::kMaxImageBytes + 1, 'x'));
        // An online record whose image is fetched because `url` is set.
        m_service->records["products"]["p1"] = {{"productID", "p1"},
                                                {"storeID", kStore},
                                                {"productName", "Tea"},
                                                {"image", host.address("huge.png")},
                                                {"url", true}};
        try {
            exportSet(DataSet::Products);
            // Reaching this line means the oversized picture was exported.
            QFAIL("the export went through");
        } catch (const NetworkError &error) {
            // The refusal is a `NetworkError` naming the 16 MiB limit.
            QVERIFY2(error.message().contains("larger than 16 MiB"), qPrintable(error.message()));
        }
    }

    // Files made online before absent numbers were written as 0 hold "null"
    // in the invoice flags and amounts: they restore, the number as 0.
    void anEarlierFilesAbsentNumbersRestoreAsZero()
    {
        goOffline();
        // An invoice record with null in three flags and in `totalPaid`.
        const QByteArray bytes =
            "\"{invoiceID: i9, storeID: store-1, employeeID: e, genInvoiceID: 9, "
            "amount: 1.0, totalPaid: null, balanceLeft: 1.0, note: , "
            "customerName: W, customerID: c, seen: null, paid: null, delivered: "
            "null, dispatched: 1, paymentRef: null, orderStatusDate: d, "
            "dateRecord: d, createdAt: d}\"" +
            kInvoiceI9Line;
        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Invoices, kStore,
                                         writeBytes("earlier.csv", bytes))));
        const QList<QVariantMap> rows = rowsOf("invoices");
        QCOMPARE(rows.size(), 1);
        // Each flag comes back as a whole number: 0 where the file said null, and 1 for
        // `dispatched`.
        for (const char *flag : {"seen", "paid", "delivered", "dispatched"}) {
            QCOMPARE(rows.first().value(flag).typeId(), QMetaType::LongLong);
            QCOMPARE(rows.first().value(flag).toLongLong(), QString(flag) == "dispatched" ? 1 : 0);
        }
        // `totalPaid` comes back as "0.0".
        QCOMPARE(rows.first().value("totalPaid").toString(), QStringLiteral("0.0"));
    }

    // An invoice's amounts restore to their last digit, in their documented
    // text form.
    void amountsRestoreToTheLastDigit_data()
    {
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QString>("stored");
        // The largest amount, with six decimal places.
        QTest::newRow("the top, to the millionth")
            << QByteArray("8999999999999.999999") << "8999999999999.999999";
        QTest::newRow("fils") << QByteArray("72057602039.481") << "72057602039.481";
        QTest::newRow("cents") << QByteArray("144124033975.29") << "144124033975.29";
        // A whole amount gains ".0".
        QTest::newRow("whole") << QByteArray("576469158665") << "576469158665.0";
        // Leading and trailing zeros are dropped.
        QTest::newRow("zeros") << QByteArray("012.50") << "12.5";
        // An exponent is written out: 1e3 becomes "1000.0".
        QTest::newRow("exponent") << QByteArray("1e3") << "1000.0";
        // 17 significant digits, shifted four places, are kept exactly.
        QTest::newRow("exponent, 17 digits")
            << QByteArray("89999999999999995e-4") << "8999999999999.9995";
        // Twenty digits shifted six places are kept as text.
        QTest::newRow("exponent, beyond what money holds")
            << QByteArray("12345678901234567891e-6") << "12345678901234.567891";
        // null becomes "0.0".
        QTest::newRow("none") << QByteArray("null") << "0.0";
    }
    void amountsRestoreToTheLastDigit()
    {
        QFETCH(QByteArray, amount);
        QFETCH(QString, stored);
        goOffline();
        // `amount` and `balanceLeft` both take the value under test.
        const QByteArray bytes =
            "\"{invoiceID: i9, storeID: store-1, employeeID: e, genInvoiceID: 9, "
            "amount: " +
            amount + ", totalPaid: 0.0, balanceLeft: " + amount +
            ", note: , customerName: W, customerID: c, seen: 0, paid: 0, delivered: 0, "
            "dispatched: 0, paymentRef: null, orderStatusDate: d, dateRecord: d, createdAt: d}\"" +
            kInvoiceI9Line;
        QVERIFY(await(backup::restoreSet(*m_providers, DataSet::Invoices, kStore,
                                         writeBytes("amounts.csv", bytes))));
        const QList<QVariantMap> rows = rowsOf("invoices");
        QCOMPARE(rows.size(), 1);
        // The text stored must match exactly, digit for digit.
        QCOMPARE(rows.first().value("amount").toString(), stored);
        QCOMPARE(rows.first().value("balanceLeft").toString(), stored);
    }

    // Every amount of every set is read by one rule: a number, kept to its
    // last digit in its text form ("null", one an earlier file's record
    // lacked, as 0). Anything else refuses the file, naming the set, the
    // record and the field, and nothing changes.
    void everyAmountIsReadByOneRule_data()
    {
        QTest::addColumn<DataSet>("set");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("amount"); // as the file holds it
        QTest::addColumn<QString>("stored"); // empty: refused
        // Adds a customers data row.
        const auto customers = [](const char *name, const char *key, const char *amount,
                                  const char *stored) {
            QTest::newRow(name) << DataSet::Customers << "customers" << key << amount << stored;
        };
        // A value that is not a plain number is refused.
        customers("thousands separator", "debt", "1,500.00", "");
        customers("currency sign", "totalSpent", "$1,500", "");
        customers("letters", "debt", "abc", "");
        customers("whole", "debt", "1500", "1500.0");
        customers("zeros", "totalSpent", "012.50", "12.5");
        // A null becomes "0.0".
        customers("none in an earlier file", "debt", "null", "0.0");
        customers("exponent, 17 digits", "debt", "89999999999999995e-4", "8999999999999.9995");
        QTest::newRow("a product's price") << DataSet::Products << "products"
                                           << "sellingPrice"
                                           << "1,500.00"
                                           << "";
        QTest::newRow("a product's tax, exponent") << DataSet::Products << "products"
                                                   << "tax"
                                                   << "75e-1"
                                                   << "7.5";
        QTest::newRow("an invoice's amount") << DataSet::Invoices << "invoices"
                                             << "amount"
                                             << "lots"
                                             << "";
        // An empty invoice amount is refused.
        QTest::newRow("an invoice's amount, empty") << DataSet::Invoices << "invoices"
                                                    << "totalPaid"
                                                    << ""
                                                    << "";
        QTest::newRow("an invoice line's cost") << DataSet::Invoices << "invoice_products"
                                                << "costPrice"
                                                << "abc"
                                                << "";
        QTest::newRow("a purchase's total") << DataSet::Purchases << "purchases"
                                            << "total"
                                            << "$5"
                                            << "";
        QTest::newRow("a purchase line's payment") << DataSet::Purchases << "purchase_products"
                                                   << "amountPaid"
                                                   << "5 USD"
                                                   << "";
        // A purchase line price of "2.50" is stored as "2.5".
        QTest::newRow("a purchase line's price") << DataSet::Purchases << "purchase_products"
                                                 << "costPrice"
                                                 << "2.50"
                                                 << "2.5";
    }
    void everyAmountIsReadByOneRule()
    {
        QFETCH(DataSet, set);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, amount);
        QFETCH(QString, stored);
        goOffline();
        const QStringList tables = tablesOf(set);
        const QList<QStringList> keys = backup::keysOf(set);
        QByteArray bytes;
        // Each table gets two seeded rows and one file record, whose first key is "R1" or "R2" by
        // the table's place.
        for (qsizetype t = 0; t < tables.size(); ++t) {
            seed(tables.at(t), kStore, 1, 2);
            QHash<QString, QString> given{{keys.at(t).first(), QString("R%1").arg(t + 1)}};
            // Only the record of the table under test carries the amount under test.
            if (tables.at(t) == table)
                given.insert(key, amount);
            // A divider goes between the records of two tables.
            if (t)
                bytes += "\r\n{divider-divider: divider-divider}\r\n";
            bytes += fileRecord(keys.at(t), given);
        }
        const auto snapshot = [&tables] {
            QList<QList<QVariantMap>> rows;
            for (const QString &t : tables)
                rows.append(rowsOf(t));
            return rows;
        };
        const auto before = snapshot();
        const QString path = writeBytes("amounts.csv", bytes);
        // An accepted file replaces the two seeded rows with its one record.
        if (!stored.isEmpty()) {
            QVERIFY(await(backup::restoreSet(*m_providers, set, kStore, path)));
            const QList<QVariantMap> rows = rowsOf(table);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value(key).toString(), stored);
            return;
        }
        // Stays empty if no `NotAnAmountError` is thrown, so the comparison below fails.
        QString refusal;
        try {
            await(backup::restoreSet(*m_providers, set, kStore, path));
        } catch (const backup::NotAnAmountError &error) {
            refusal = error.message();
        }
        // Each table gives one record, so the record number is the table's place plus one: an
        // invoice line gives record 2, R2.
        const qsizetype record = tables.indexOf(table) + 1;
        // The message names the set's title, the record and its key, and the field.
        QCOMPARE(refusal, QString("%1 file, record %2 (R%2): %3 is not a number")
                              .arg(backup::info(set).title)
                              .arg(record)
                              .arg(key));
        // No table changed.
        QCOMPARE(snapshot(), before);
    }

    // A record that lacks an amount goes out and comes back as its set took
    // it before amounts were read: no value as 0, an empty customer total as
    // 0 (as the customer's readers take it), any other empty amount empty
    // (the till and the purchase form show it blank). The record may be a
    // local row (no value, or the empty text an earlier restore left), the
    // service's (the field left out or empty) or one of an earlier file.
    void aLackingAmountComesBack_data()
    {
        QTest::addColumn<DataSet>("set");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("source"); // local, service or file
        QTest::addColumn<QVariant>("held");  // none: left out of the record
        QTest::addColumn<QString>("stored"); // as the file writes it
        // An invalid QVariant: a local row holds no value, and a service record leaves the key
        // out.
        const QVariant none;
        const QVariant empty = QString(""); // not a null text: SQLite would hold no value
        // Adds a data row.
        const auto row = [](const char *name, DataSet set, const char *table, const char *key,
                            const char *source, const QVariant &held, const char *stored) {
            QTest::newRow(name) << set << QString(table) << QString(key) << QString(source) << held
                                << QString(stored);
        };
        // A local row with no tax comes back as "0.0".
        row("product tax, no value", DataSet::Products, "products", "tax", "local", none, "0.0");
        // A local row with empty tax comes back empty.
        row("product tax, empty", DataSet::Products, "products", "tax", "local", empty, "");
        row("product cost, empty online", DataSet::Products, "products", "costPrice", "service",
            empty, "");
        row("product tax, left out online", DataSet::Products, "products", "tax", "service", none,
            "0.0");
        row("product price, earlier file", DataSet::Products, "products", "sellingPrice", "file",
            empty, "");
        // An empty customer debt comes back as "0".
        row("customer debt, empty", DataSet::Customers, "customers", "debt", "local", empty, "0");
        row("customer total, empty online", DataSet::Customers, "customers", "totalSpent",
            "service", empty, "0");
        // A left-out customer debt comes back as "0.0".
        row("customer debt, left out online", DataSet::Customers, "customers", "debt", "service",
            none, "0.0");
        row("customer debt, earlier file", DataSet::Customers, "customers", "debt", "file", empty,
            "0");
        row("invoice line tax, empty", DataSet::Invoices, "invoice_products", "tax", "local", empty,
            "");
        row("invoice line cost, earlier file", DataSet::Invoices, "invoice_products", "costPrice",
            "file", empty, "");
        row("purchase total, empty", DataSet::Purchases, "purchases", "total", "local", empty, "");
        row("purchase line payment, empty online", DataSet::Purchases, "purchase_products",
            "amountPaid", "service", empty, "");
        row("purchase line tax, earlier file", DataSet::Purchases, "purchase_products", "tax",
            "file", empty, "");
    }
    void aLackingAmountComesBack()
    {
        QFETCH(DataSet, set);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, source);
        QFETCH(QVariant, held);
        QFETCH(QString, stored);
        const QStringList tables = tablesOf(set);
        const QList<QStringList> keys = backup::keysOf(set);
        QString path;
        // For "file", a hand-made file holds the empty text under test.
        if (source == "file") {
            goOffline();
            QByteArray bytes;
            for (qsizetype t = 0; t < tables.size(); ++t) {
                QHash<QString, QString> given{{keys.at(t).first(), QString("R%1").arg(t + 1)}};
                if (tables.at(t) == table)
                    given.insert(key, held.toString());
                if (t)
                    bytes += "\r\n{divider-divider: divider-divider}\r\n";
                bytes += fileRecord(keys.at(t), given);
            }
            path = writeBytes("earlier.csv", bytes);
        } else {
            // "local" exports the database rows; "service" exports the double's records, with a
            // bare store record alongside.
            if (source == "local")
                goOffline();
            else
                m_service->records["stores"][kStore] = {{"storeID", kStore}};
            for (const QString &t : tables) {
                QVariantMap record = seedRow(t, kStore, 1);
                if (t == table) {
                    // A value left out of a service record is removed from the map; otherwise the
                    // key holds the empty text or no value.
                    if (source == "service" && !held.isValid())
                        record.remove(key);
                    else
                        record.insert(key, held);
                }
                if (source == "local")
                    await(DBHelper::insert(t, record));
                else
                    m_service->records[t].insert(
                        record.value(db_schema::table(t)->columns.first().name).toString(), record);
            }
            // Exports, then empties the set's tables, so the rows come only from the file.
            const std::optional<QString> exported = exportSet(set);
            QVERIFY(exported);
            path = *exported;
            for (const QString &t : tables)
                await(DBHelper::delete_(t));
        }
        // A refusal is reported with its message instead of an unexplained failure.
        try {
            QVERIFY(await(backup::restoreSet(*m_providers, set, kStore, path)));
        } catch (const VantroError &error) {
            QFAIL(qPrintable("the file does not restore: " + error.message()));
        }
        const QList<QVariantMap> rows = rowsOf(table);
        QCOMPARE(rows.size(), 1);
        // The restored value is compared by the text the file would write for it.
        QCOMPARE(backup_file::valueText(rows.first().value(key)), stored);
    }

    // A file in the described format, written by hand with LF line ends.
    void handMadeFileRestores()
    {
        goOffline();
        // LF line ends only. One description and one date contain commas, one description is
        // empty, and one status is the word null.
        const QByteArray bytes =
            "\"{unitID: u1, storeID: s, unit: Box, description: 12, big, status: Active, "
            "employeeID: e, createdAt: June 1, 2023 8:00 AM, updatedAt: x}\"\n"
            "\"{unitID: u2, storeID: s, unit: Kg, description: , status: null, employeeID: e, "
            "createdAt: c, updatedAt: }\"\n";
        // The store in the file is "s", so the restore is for "s".
        QVERIFY(await(
            backup::restoreSet(*m_providers, DataSet::Units, "s", writeBytes("units.csv", bytes))));
        const QList<QVariantMap> rows = rowsOf("units");
        QCOMPARE(rows.size(), 2);
        // A comma inside a value stays part of that value.
        QCOMPARE(rows.at(0).value("description").toString(), QStringLiteral("12, big"));
        QCOMPARE(rows.at(0).value("createdAt").toString(), QStringLiteral("June 1, 2023 8:00 AM"));
        QCOMPARE(rows.at(1).value("description").toString(), QString());
        // The word null in a text column stays as the text "null".
        QCOMPARE(rows.at(1).value("status").toString(), QStringLiteral("null"));
    }

    // Online: service rows with `url` get their pictures embedded; a picture
    // that is missing fails the export and keeps the earlier file.
    void onlineImagesAndPasswords()
    {
        vantro_test::PictureHost host;
        host.install();
        // One red PNG is served.
        host.pictures.insert("one.png", vantro_test::pngBytes(Qt::red));
        auto &products = m_service->records["products"];
        // With `url` set, the image is fetched; `imageTwo` is empty.
        products["p1"] = {{"productID", "p1"},    {"storeID", kStore},
                          {"productName", "Tea"}, {"image", host.address("one.png")},
                          {"imageTwo", ""},       {"url", true}};
        // No `goOffline`: the export reads the service double.
        const QString path = *exportSet(DataSet::Products);
        const QString text = QString::fromUtf8(backup_file::readFile(path));
        // The image is written as the PNG's base64, the empty picture as empty and the absent one
        // as null.
        QVERIFY(text.contains("image: " + vantro_test::pngBytes(Qt::red).toBase64() +
                              ", imageTwo: , imageThree: null"));
        // Only the one address was requested; the empty picture was not fetched.
        QCOMPARE(host.requested, QStringList{"one.png"});

        // A missing picture makes the export throw a `NetworkError`.
        products["p1"].insert("imageTwo", host.address("missing.png"));
        QVERIFY_THROWS_EXCEPTION(NetworkError, exportSet(DataSet::Products));
        // Served bytes that are not a picture make it throw a `FormatError`.
        host.pictures.insert("missing.png", "not a picture");
        QVERIFY_THROWS_EXCEPTION(FormatError, exportSet(DataSet::Products));
        // Neither failed export changed the earlier file.
        QCOMPARE(QString::fromUtf8(backup_file::readFile(path)), text);

        // A clear password from the service reaches the file only hashed.
        m_service->records["stores"][kStore] = {{"storeID", kStore},
                                                {"storeName", "Corner Shop"},
                                                {"password", "secret-pw"},
                                                {"usePaypal", 0},
                                                {"usePaystack", 1}};
        // The store export reads the service record with a clear password.
        const QByteArray store = backup_file::readFile(*exportSet(DataSet::Store));
        // The clear password never appears in the file.
        QVERIFY(!store.contains("secret-pw"));
        // The password is written either as an Argon2id form or as null.
        QVERIFY(store.contains("password: $argon2id$") || store.contains("password: null"));
        // A store slug the record lacks is written empty.
        QVERIFY(store.contains("storeSlug: , "));
    }
};

VANTRO_TEST_MAIN(TestBackupSets)
#include "test_backup_sets.moc"
