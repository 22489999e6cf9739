/*
 * Sets up and registers the invoice pairs. At registration it makes sure the generated invoices
 * exist in the expected number and deletes sales left by earlier runs. It then opens a writable
 * RawDatabase and an InvoiceProvider, both kept for the process. The sale pair sends tenLineSale()
 * through the provider against rawSale(), which writes the invoice, ten lines, ten stock updates
 * and a history row in one transaction. The page pair reads a page at the midpoint offset against
 * two raw queries, one for the invoices and one for their lines.
 */
#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "controllers/invoice_provider.h"
#include "helper/db_helper.h"
#include "models/invoice_model.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

// Invoices: one sale of 10 lines recorded offline, against the same
// transaction through the sqlite3 C API; and a local page of 100 among the
// store's invoices, against the same SQL.
namespace {

// The walk-in customer ID, bound as customerID in both the generated invoices and the raw sale.
const QString kWalkIn = InvoiceModel::kWalkInID;

int invoiceCount()
{
    // The count follows only the smoke flag, not Size::products.
    return bench::size().smoke ? 1000 : 100'000;
}

QString invoiceID(int i)
{
    // Zero-padded to six digits under the 'bench-invoice-' prefix that the LIKE filters match:
    // invoiceID(42) gives "bench-invoice-000042".
    return QStringLiteral("bench-invoice-%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The store's invoices with two lines each, made once per store size.
void prepareInvoices()
{
    const auto rows = bench::run(DBHelper::rawQuery(QStringLiteral(
        "SELECT COUNT(*) AS n FROM invoices WHERE invoiceID LIKE 'bench-invoice-%'")));
    // Rows are rebuilt only when the stored count differs, so switching between smoke and full
    // runs regenerates them, and a matching count skips all the work.
    if (rows.first().value(QStringLiteral("n")).toInt() == invoiceCount())
        return;
    std::fprintf(stderr, "generating %d invoices...\n", invoiceCount());
    QSqlDatabase db = DBHelper::database();
    db.transaction();
    QSqlQuery clear(db);
    // Only its own rows: the generator's year of sales stays.
    clear.exec(QStringLiteral("DELETE FROM invoices WHERE invoiceID LIKE 'bench-invoice-%'"));
    clear.exec(
        QStringLiteral("DELETE FROM invoice_products WHERE invoiceID LIKE 'bench-invoice-%'"));
    QSqlQuery invoice(db);
    invoice.prepare(QStringLiteral(
        "INSERT INTO invoices (invoiceID, storeID, employeeID, genInvoiceID, amount, totalPaid, "
        "balanceLeft, "
        "note, customerName, customerID, dateRecord, seen, paid, delivered, dispatched, createdAt) "
        "VALUES (?, ?, ?, ?, '25.0', '25.0', '0.0', '', 'Walking Customer', ?, '2024-01-02', 0, 0, "
        "0, 0, "
        "'January 2, 2024 9:00 AM')"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral("INSERT INTO invoice_products (invoiceProductID, invoiceID, "
                                "storeID, productID, productName, "
                                "sellingPrice, costPrice, genInvoiceID, tax, categoryID, "
                                "itemsSelected, dateRecord, createdAt) "
                                "VALUES (?, ?, ?, ?, 'Rice', '12.5', '10', ?, '0', ?, '1', "
                                "'2024-01-02', 'January 2, 2024 9:00 AM')"));
    // Each invoice gets its five placeholders bound in order, then two lines with IDs ending in -0
    // and -1 and products productID(i % 100 + l), so invoice 99 uses products 99 and 100.
    for (int i = 0; i < invoiceCount(); ++i) {
        const QString id = invoiceID(i);
        const QString number = QStringLiteral("benXXXX%1").arg(i % 100000, 5, 10, QLatin1Char('0'));
        for (const QVariant &value :
             {QVariant(id), QVariant(bench::kStoreID), QVariant(bench::kStoreID), QVariant(number),
              QVariant(kWalkIn)})
            invoice.addBindValue(value);
        invoice.exec();
        for (int l = 0; l < 2; ++l) {
            for (const QVariant &value :
                 {QVariant(id + QLatin1Char('-') + QString::number(l)), QVariant(id),
                  QVariant(bench::kStoreID), QVariant(bench::productID(i % 100 + l)),
                  QVariant(number), QVariant(bench::categoryID(0))})
                line.addBindValue(value);
            line.exec();
        }
    }
    db.commit();
}

// The sale's records and the raw transaction's values: ten lines of ten products.
InvoicePtr tenLineSale()
{
    // Only storeID, the ten lines and the three money fields are set; the amount matches the
    // lines, 10 × 12.5 = 125, fully paid with nothing left.
    auto invoice = std::make_shared<InvoiceSchema>();
    invoice->storeID = bench::kStoreID;
    for (int i = 0; i < 10; ++i) {
        ProductSchema line;
        line.productID = bench::productID(i);
        line.productName = QStringLiteral("Rice");
        line.categoryID = bench::categoryID(0);
        line.sellingPrice = QStringLiteral("12.5");
        line.costPrice = QStringLiteral("10");
        line.tax = QStringLiteral("0");
        line.itemsSelected = QStringLiteral("1");
        invoice->products.append(line);
    }
    invoice->amount = Money::fromInt(125);
    invoice->totalPaid = Money::fromInt(125);
    invoice->balanceLeft = Money();
    return invoice;
}

// Counts raw sales in this process so each gets a new invoice ID: raw-sale-1, raw-sale-2, and so
// on.
int g_rawSales = 0;

void rawSale(bench::RawDatabase &db)
{
    const QString id = QStringLiteral("raw-sale-%1").arg(++g_rawSales);
    // The invoice, its ten lines, the ten stock updates and the history row commit together at
    // COMMIT.
    db.exec("BEGIN");
    db.exec(
        "INSERT INTO invoices (invoiceID, storeID, employeeID, genInvoiceID, amount, totalPaid, "
        "balanceLeft, "
        "note, customerName, customerID, dateRecord, createdAt, seen, paid, delivered, dispatched) "
        "VALUES (?, ?, ?, ?, '125.0', '125.0', '0.0', '', 'Walking Customer', ?, '2024-01-02', "
        "'January 2, 2024 9:00 AM', 0, 0, 0, 0)",
        {id, bench::kStoreID, bench::kStoreID, QStringLiteral("benRAW12345"), kWalkIn});
    for (int i = 0; i < 10; ++i) {
        const QString productID = bench::productID(i);
        db.exec(
            "INSERT INTO invoice_products (invoiceProductID, invoiceID, storeID, productID, "
            "productName, "
            "sellingPrice, costPrice, genInvoiceID, tax, categoryID, itemsSelected, dateRecord, "
            "createdAt) "
            "VALUES (?, ?, ?, ?, 'Rice', '12.5', '10', 'benRAW12345', '0', ?, '1', '2024-01-02', "
            "'January 2, 2024 9:00 AM')",
            {id + QString::number(i), id, bench::kStoreID, productID, bench::categoryID(0)});
        // Both columns are computed from the row's value before the update, as SQLite does for
        // every right-hand side: itemsLeft 5 becomes 4 and oldItemsLeft 4, and a NULL itemsLeft
        // counts as 0 and becomes -1.
        db.exec("UPDATE products SET itemsLeft = COALESCE(itemsLeft, 0) - ?, "
                "oldItemsLeft = COALESCE(itemsLeft, 0) - ? WHERE productID = ? AND storeID = ?",
                {1, 1, productID, bench::kStoreID});
    }
    // One history row per sale, keyed by its invoice ID; removeSales deletes every 'invoices' row
    // of this table at the next registration.
    db.exec("INSERT INTO sync_history (tableName, dataID, action, createdAt) "
            "VALUES ('invoices', ?, 'insert', 'January 2, 2024 9:00 AM')",
            {id});
    db.exec("COMMIT");
}

// Sales of earlier runs go, so that the pages and the queue stay as generated;
// the generator's year of sales stays.
void removeSales()
{
    // Lines go before their invoices; only invoices whose ID starts with 'bench-invoice-' or
    // 'year-invoice-' stay, together with their lines.
    bench::run(DBHelper::rawQuery(
        QStringLiteral("DELETE FROM invoice_products WHERE invoiceID NOT LIKE 'bench-invoice-%' "
                       "AND invoiceID NOT LIKE 'year-invoice-%'")));
    bench::run(DBHelper::rawQuery(
        QStringLiteral("DELETE FROM invoices WHERE invoiceID NOT LIKE 'bench-invoice-%' "
                       "AND invoiceID NOT LIKE 'year-invoice-%'")));
    bench::run(DBHelper::rawQuery(
        QStringLiteral("DELETE FROM sync_history WHERE tableName = 'invoices'")));
}

} // namespace

void registerInvoiceBenchmarks()
{
    using namespace bench;
    qunsetenv("VANTRO_SERVICE_URL");
    prepareInvoices();
    removeSales();
    static RawDatabase *raw = nullptr;
    if (!raw) {
        raw = new RawDatabase(DBHelper::databasePath(), RawDatabase::Mode::ReadWrite);
        raw->exec("PRAGMA synchronous = FULL"); // as Vantro's own connection
    }
    // Kept for the process like raw, so its state carries from one measured sale to the next.
    static InvoiceProvider *provider = new InvoiceProvider();
    const auto offline = [] { qunsetenv("VANTRO_SERVICE_URL"); };

    // Both commit to disk with the same durability; the sale also builds its
    // service request, queues it and reads the invoice back for the lists.
    setTarget(QStringLiteral("invoices/sale_of_10_lines"), {2.0, 50.0, 40});
    // The 40 fixed iterations send this pair through the alternating benchmark, and a smoke run
    // cuts them to 3; each sale must also finish under 50 ms.
    addPair(
        QStringLiteral("invoices/sale_of_10_lines"),
        [] {
            const int result = run(provider->insert(tenLineSale()));
            benchmark::DoNotOptimize(result);
            provider->newInvoices().clear();
        },
        [] { rawSale(*raw); }, offline, offline);

    // The midpoint of the generated invoices: 50,000 in a full run, 500 in a smoke run.
    const int offset = invoiceCount() / 2;
    setTarget(QStringLiteral("invoices/local_page_of_100"), {1.5, 20.0});
    addPair(
        QStringLiteral("invoices/local_page_of_100"),
        [offset] {
            auto maps = run(InvoiceModel::selectByLimit(kStoreID, offset));
            benchmark::DoNotOptimize(maps);
        },
        [offset] {
            // The inner select picks 100 of the store's rowids from the offset in rowid order; the
            // outer query joins each invoice to its customer on both customerID and storeID.
            auto page =
                raw->query("SELECT i.*, c.address AS customerAddress, c.mobile AS customerPhone "
                           "FROM invoices AS i LEFT JOIN customers AS c "
                           "ON c.customerID = i.customerID AND c.storeID = i.storeID "
                           "WHERE i.rowid IN (SELECT rowid FROM invoices WHERE storeID = ? "
                           "ORDER BY rowid LIMIT ?, ?) ORDER BY i.rowid",
                           {kStoreID, offset, 100});
            QVariantList args;
            std::string marks;
            // One placeholder per invoice, "?,?,?" for three rows, bound to the first column of
            // each row, with kStoreID appended last for the storeID placeholder.
            for (const auto &row : page) {
                args.append(QString::fromStdString(row.at(0)));
                marks += marks.empty() ? "?" : ",?";
            }
            args.append(kStoreID);
            // The unary + on storeID keeps SQLite from using an index on that column for this
            // term, so the lookup goes by invoiceID. An empty page gives IN (), which SQLite
            // accepts and which matches no line.
            const std::string sql = "SELECT * FROM invoice_products WHERE invoiceID IN (" + marks +
                                    ") AND +storeID = ? ORDER BY rowid";
            auto lines = raw->query(sql.c_str(), args);
            benchmark::DoNotOptimize(lines);
        },
        offline, offline);
}
