/*
 * Builds, and on later runs reuses, an SQLite store for the benchmarks: categories, products with
 * an optional base64 image, and a year of customers, invoices, invoice lines and purchases that
 * ends today. prepareEnvironment runs first and gives each store size its own home folder through
 * environment variables. prepareStore then either finds a finished database, shown by a marker
 * file beside it, and only refreshes the year of sales, or deletes and rebuilds everything inside
 * transactions. Every insert goes through a prepared query, and any failure ends the process.
 * Identifiers are derived from indexes, so other benchmarks can name products and categories
 * without reading them.
 */
#include "bench_store.h"

#include "helper/db_helper.h"
#include "helper/text_forms.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cstdio>

namespace bench {
namespace {
// Encodes each size field that shapes the data, so stores differing in any of them get separate
// folders; e.g. 1000 products, 20 categories, an image every 10 and 4096 bytes give
// "store-1000p-20c-10i-4096b".
QString sizeKey(const Size &s)
{
    return QStringLiteral("store-%1p-%2c-%3i-%4b")
        .arg(s.products)
        .arg(s.categories)
        .arg(s.imageEvery)
        .arg(s.imageBytes);
}

// The marker is written only after a full build, so a build cut short leaves no marker and is
// redone on the next run.
QString markerPath()
{
    return DBHelper::databasePath() + QStringLiteral(".complete");
}

// A failed statement prints the SQL error and exits with status 1, so generation never continues
// past a failed insert.
void exec(QSqlQuery &q)
{
    if (!q.exec()) {
        std::fprintf(stderr, "bench data: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}
} // namespace

// Zero-padded to three digits, e.g. index 7 gives "cat-007"; wider indexes keep all their digits.
QString categoryID(int index)
{
    return QStringLiteral("cat-%1").arg(index, 3, 10, QLatin1Char('0'));
}
// Zero-padded to six digits, e.g. index 42 gives "prod-000042".
QString productID(int index)
{
    return QStringLiteral("prod-%1").arg(index, 6, 10, QLatin1Char('0'));
}

// The lowest-indexed products, capped at the product count; e.g. queued 50 with 30 products gives
// prod-000000 to prod-000029.
QStringList queuedProductIDs()
{
    QStringList ids;
    const int count = qMin(size().queued, size().products);
    for (int i = 0; i < count; ++i)
        ids.append(productID(i));
    return ids;
}

// Changes the process environment rather than returning paths, so it must run before anything
// resolves the database path. mkpath also succeeds when the folder already exists.
void prepareEnvironment(const Size &size)
{
    const QString home = QStringLiteral(VANTRO_BENCH_DATA_DIR) + QLatin1Char('/') + sizeKey(size);
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qunsetenv("VANTRO_SERVICE_URL");
}

namespace {

// One createdAt text shared by the generated year rows, so each regeneration writes the same
// values.
const QString kStamp = QStringLiteral("July 5, 2023 3:04 PM");

// The year counts as current only when the expected number of generated invoices is present and
// the newest is dated today. ISO dates sort correctly as text, so MAX gives the latest day; a new
// day or a different smoke setting makes the year stale.
bool yearIsCurrent()
{
    QSqlQuery q(DBHelper::database());
    q.prepare(QStringLiteral("SELECT COUNT(*), MAX(dateRecord) FROM invoices "
                             "WHERE invoiceID LIKE 'year-invoice-%'"));
    exec(q);
    q.next();
    return q.value(0).toInt() == yearOfSales().invoices && q.value(1).toString() == yearTo();
}

// Binds the values in list order to the ? placeholders from left to right, then runs the query.
void bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &value : values)
        q.addBindValue(value);
    exec(q);
}

// Regenerates the year in one transaction. The old year rows are deleted first, so reruns never
// add duplicates. Then customers, invoices with their lines, and purchases are inserted.
void prepareYearOfSales(const Size &size)
{
    if (yearIsCurrent())
        return;
    const YearOfSales year = yearOfSales();
    std::fprintf(stderr, "generating a year of sales (%d invoices, %d lines, %d purchases)...\n",
                 year.invoices, year.lines, year.purchases);
    QSqlDatabase db = DBHelper::database();
    db.transaction();
    QSqlQuery q(db);
    // The ID prefixes match those inserted below, so only generated year rows are removed and the
    // products and categories stay.
    for (const char *sql : {"DELETE FROM invoices WHERE invoiceID LIKE 'year-invoice-%'",
                            "DELETE FROM invoice_products WHERE invoiceID LIKE 'year-invoice-%'",
                            "DELETE FROM customers WHERE customerID LIKE 'year-customer-%'",
                            "DELETE FROM purchases WHERE purchaseID LIKE 'year-purchase-%'"}) {
        q.prepare(QLatin1String(sql));
        exec(q);
    }
    QSqlQuery customer(db);
    customer.prepare(QStringLiteral("INSERT INTO customers (customerID, employeeID, storeID, name, "
                                    "email, totalSpent, debt, createdAt) "
                                    "VALUES (?, ?, ?, ?, ?, '0', '0', ?)"));
    // The store ID fills both the employee and store columns, and every customer starts with zero
    // spent and zero debt.
    for (int c = 0; c < year.customers; ++c)
        bindAll(customer, {QStringLiteral("year-customer-%1").arg(c), kStoreID, kStoreID,
                           QStringLiteral("Customer %1").arg(c),
                           QStringLiteral("customer%1@example.com").arg(c), kStamp});

    QSqlQuery invoice(db);
    invoice.prepare(QStringLiteral(
        "INSERT INTO invoices (invoiceID, storeID, employeeID, genInvoiceID, amount, totalPaid, "
        "balanceLeft, note, customerName, customerID, dateRecord, seen, paid, delivered, "
        "dispatched, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, 0, 0, 0, 0, ?)"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral(
        "INSERT INTO invoice_products (invoiceProductID, invoiceID, storeID, productID, "
        "productName, sellingPrice, costPrice, genInvoiceID, tax, categoryID, itemsSelected, "
        "dateRecord, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?)"));
    static const char *words[] = {"Rice",  "Milk", "Bread", "Soap",  "Tea",
                                  "Sugar", "Oil",  "Salt",  "Juice", "Beans"};
    const QDate last = QDate::fromString(yearTo(), Qt::ISODate);
    // Lines refer only to the first products; e.g. with 10,000 products, indexes 0 to 1999.
    const int sold = qMin(size.products, 2000); // the products that sell
    // Sets how often an invoice gets a fourth line. With the defaults, 110,000 lines minus 3 ×
    // 36,000 leaves 2,000 extra, so extraEvery is 36,000 / 2,000 = 18, and every 18th invoice gets
    // four lines, which totals exactly 110,000. The smoke sizes also give 18. qMax keeps the
    // divisor at least 1.
    const int extraEvery = year.invoices / qMax(1, year.lines - 3 * year.invoices);
    int lineCount = 0;
    for (int i = 0; i < year.invoices; ++i) {
        const QString id = QStringLiteral("year-invoice-%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString number = QStringLiteral("yr-Year-%1").arg(i, 6, 10, QLatin1Char('0'));
        // Days step back from today: invoice 0 is today, invoice 364 is 364 days earlier, and
        // invoice 365 wraps back to today.
        const QString day = last.addDays(-(i % 365)).toString(Qt::ISODate);
        // Three lines each, four in every extraEvery-th, up to the year's count.
        const int lines = 3 + (i % extraEvery == 0 && lineCount + 4 <= year.lines ? 1 : 0);
        Money amount;
        for (int l = 0; l < lines; ++l, ++lineCount) {
            const int p = (i * 7 + l * 13) % sold;
            // Cost and price follow the same formulas as the product rows, so product 27 costs
            // 28.25 and sells at 29.50, matching its product row.
            const Money cost = Money::parse(QStringLiteral("%1.25").arg(1 + p % 90));
            const Money price = Money::parse(QStringLiteral("%1.50").arg(2 + p % 95));
            // Quantities cycle from 1 to 5.
            const int quantity = 1 + (i + l) % 5;
            amount += price * quantity;
            bindAll(line, {QStringLiteral("%1-%2").arg(id).arg(l), id, kStoreID, productID(p),
                           QStringLiteral("%1 %2").arg(QLatin1String(words[p % 10])).arg(p),
                           price.text(), cost.text(), number, categoryID(p % size.categories),
                           QString::number(quantity), day, kStamp});
        }
        // Every seventh invoice, starting with invoice 0, leaves 5 unpaid; totalPaid is the amount
        // minus that balance.
        const Money balance = i % 7 == 0 ? Money::fromInt(5) : Money();
        // Every fourth invoice goes to the walk-in customer, with its fixed ID and name. The rest
        // cycle through the generated customers; e.g. invoice 5 with 200 customers goes to
        // customer 5.
        const bool walkIn = i % 4 == 0;
        const QString customerID = walkIn
                                       ? QStringLiteral("1c973630a00311eb9497f785aa161222")
                                       : QStringLiteral("year-customer-%1").arg(i % year.customers);
        const QString name = walkIn ? QStringLiteral("Walking Customer")
                                    : QStringLiteral("Customer %1").arg(i % year.customers);
        // Inserted after its lines, because amount only holds their sum once the line loop is
        // done.
        bindAll(invoice, {id, kStoreID, kStoreID, number, amount.text(), (amount - balance).text(),
                          balance.text(), name, customerID, day, kStamp});
    }

    QSqlQuery purchase(db);
    purchase.prepare(QStringLiteral("INSERT INTO purchases (purchaseID, storeID, supplierID, "
                                    "employeeID, invoiceID, date, total, genID, due, file, "
                                    "amountPaid, note, dateRecord, createdAt) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, 'note', ?, ?)"));
    // Purchases use the same day cycle. Totals step through 9,000 values and dues through 500, and
    // the smallest total (1000 × 10,000 micros) exceeds the largest due (499 × 10,000), so
    // amountPaid, total minus due, is always positive. Suppliers cycle through 40 IDs.
    for (int i = 0; i < year.purchases; ++i) {
        const QString day = last.addDays(-(i % 365)).toString(Qt::ISODate);
        const Money total = Money::fromMicros(qint64(1000 + i % 9000) * 10'000);
        const Money due = Money::fromMicros(qint64(i % 500) * 10'000);
        bindAll(purchase, {QStringLiteral("year-purchase-%1").arg(i), kStoreID,
                           QStringLiteral("supplier-%1").arg(i % 40), kStoreID,
                           QStringLiteral("YR-%1").arg(i), day, total.text(),
                           QStringLiteral("year-gen-%1").arg(i), due.text(), (total - due).text(),
                           day, kStamp});
    }
    db.commit();
}

} // namespace

// Smoke runs use a small year; otherwise the struct's defaults apply.
YearOfSales yearOfSales()
{
    if (size().smoke)
        return {360, 1100, 50, 20};
    return {};
}

// Today; with yearFrom 364 days back, the range covers 365 days, the same days the generator
// cycles through.
QString yearTo()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

QString yearFrom()
{
    return QDate::currentDate().addDays(-364).toString(Qt::ISODate);
}

// Sets the application names and turns on QStandardPaths test mode before any path is resolved, so
// later QStandardPaths lookups use its test locations. A store is complete only when both the
// marker and the database exist, and then only the year of sales is checked.
void prepareStore(const Size &size)
{
    QCoreApplication::setOrganizationName(QStringLiteral("VantroBench"));
    QCoreApplication::setApplicationName(QStringLiteral("vantro-bench"));
    QStandardPaths::setTestModeEnabled(true);
    if (QFile::exists(markerPath()) && QFile::exists(DBHelper::databasePath())) {
        prepareYearOfSales(size);
        return;
    }

    std::fprintf(stderr, "generating a store of %d products...\n", size.products);
    // The open connection is closed before the database and its WAL and shared-memory files are
    // removed, so the build starts from a new file.
    DBHelper::closeForTesting();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(DBHelper::databasePath() + suffix);
    QSqlDatabase db = DBHelper::database();
    db.transaction();
    QSqlQuery category(db);
    category.prepare(QStringLiteral("INSERT INTO categories (categoryID, storeID, category, "
                                    "employeeID, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int c = 0; c < size.categories; ++c) {
        category.addBindValue(categoryID(c));
        category.addBindValue(kStoreID);
        category.addBindValue(QStringLiteral("Category %1").arg(c));
        category.addBindValue(kStoreID);
        category.addBindValue(QStringLiteral("July 5, 2023 3:04 PM"));
        category.addBindValue(QStringLiteral("July 5, 2023 3:04 PM"));
        exec(category);
    }
    // A single picture is shared by every product that has one. It is made of random bytes from
    // the fixed seed 42, so each build produces the same image, and it is stored as base64 text.
    QByteArray picture(size.imageBytes, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char &byte : picture)
        byte = static_cast<char>(random.bounded(256));
    const QString pictureText = QString::fromLatin1(picture.toBase64());

    QSqlQuery product(db);
    product.prepare(
        QStringLiteral("INSERT INTO products (productID, storeID, productName, categoryID, "
                       "description, alertQuantity, barcode, employeeID, image, "
                       "oldItemsLeft, itemsLeft, unit, itemsSelected, costPrice, sellingPrice, "
                       "tax, expiryDate, views, createdAt, updatedAt) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate today = QDate::currentDate();
    static const char *words[] = {"Rice",  "Milk", "Bread", "Soap",  "Tea",
                                  "Sugar", "Oil",  "Salt",  "Juice", "Beans"};
    for (int p = 0; p < size.products; ++p) {
        // A store where a few products run low or expire soon, as in real life.
        const int stock = p % 500 == 3 ? int(random.bounded(10)) : 20 + int(random.bounded(200));
        product.addBindValue(productID(p));
        product.addBindValue(kStoreID);
        product.addBindValue(QStringLiteral("%1 %2").arg(QLatin1String(words[p % 10])).arg(p));
        product.addBindValue(categoryID(p % size.categories));
        product.addBindValue(QStringLiteral("A product of the benchmark store."));
        product.addBindValue(10);
        // Barcodes are 400000000000 plus the index, so each product's barcode is distinct.
        product.addBindValue(QStringLiteral("%1").arg(400000000000LL + p));
        product.addBindValue(kStoreID);
        // With imageEvery 10, products 0, 10, 20 and so on carry the picture; the rest get NULL.
        product.addBindValue(p % size.imageEvery == 0 ? QVariant(pictureText) : QVariant());
        // The same stock goes into both oldItemsLeft and itemsLeft.
        product.addBindValue(stock);
        product.addBindValue(stock);
        product.addBindValue(QStringLiteral("pcs"));
        product.addBindValue(0);
        product.addBindValue(QStringLiteral("%1.25").arg(1 + p % 90));
        product.addBindValue(QStringLiteral("%1.50").arg(2 + p % 95));
        product.addBindValue(QStringLiteral("0"));
        QString expiry;
        // Products with p % 500 == 7 expire between 5 days ago and 14 days ahead, and the others
        // between 30 and 729 days ahead. Product 7 itself gets no expiry, because 7 % 7 == 0 is
        // checked first; product 507 gets the near date.
        if (p % 7 != 0) // one product in seven never expires
            expiry = today
                         .addDays(p % 500 == 7 ? int(random.bounded(20)) - 5
                                               : 30 + int(random.bounded(700)))
                         .toString(Qt::ISODate);
        product.addBindValue(expiry);
        product.addBindValue(0);
        product.addBindValue(QStringLiteral("July 5, 2023 3:04 PM"));
        product.addBindValue(QStringLiteral("July 5, 2023 3:04 PM"));
        exec(product);
    }
    // Products are committed before the year is generated in its own transaction. The empty marker
    // is created last, just by opening it for writing.
    db.commit();
    prepareYearOfSales(size);
    QFile marker(markerPath());
    marker.open(QIODevice::WriteOnly);
}

} // namespace bench
