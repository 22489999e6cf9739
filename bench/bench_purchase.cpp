/*
 * Benchmarks three purchase paths, each against the same SQL run through the sqlite3 C API:
 * recording a 50-line purchase, reading a page of 100 headers at offset 0 and at 10,000, and
 * summing the year 2023. preparePurchases fills that year with generated headers before any pair
 * is registered. RawWriter and RawDatabase open the same database file as the app's connection and
 * stay alive for the rest of the process. Recorded purchases are dated 2024-03-01, outside the
 * year that the count and summary read, so repeated runs do not change those results.
 */
#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "controllers/purchase_provider.h"
#include "helper/db_helper.h"
#include "helper/text_forms.h"
#include "helper/uuid.h"
#include "models/purchase_model.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// These are ISO day strings, so BETWEEN compares them as text in date order: 2023-06-15 falls
// between these two bounds.
const QString kYearFrom = QStringLiteral("2023-01-01");
const QString kYearTo = QStringLiteral("2023-12-31");
// The number of lines per recorded purchase, the same on both sides.
constexpr int kLines = 50;

int purchaseCount()
{
    // Smoke runs use 2,000 headers instead of 100,000.
    return bench::size().smoke ? 2'000 : 100'000;
}

// A failed statement prints the driver's message and ends the process with status 1, so generation
// never goes on past an error.
void exec(QSqlQuery &query)
{
    if (!query.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        std::exit(1);
    }
}

// A year of purchase headers, spread over its days; made once per store.
void preparePurchases()
{
    using namespace bench;
    const auto have = run(DBHelper::rawQuery(
        QStringLiteral(
            "SELECT COUNT(*) AS n FROM purchases WHERE storeID = ? AND dateRecord BETWEEN ? AND ?"),
        {kStoreID, kYearFrom, kYearTo}));
    // Generation is skipped only when the year already holds exactly purchaseCount() rows for the
    // store.
    if (have.first().value(QStringLiteral("n")).toInt() == purchaseCount())
        return;
    std::fprintf(stderr, "generating %d purchases...\n", purchaseCount());
    QSqlDatabase db = DBHelper::database();
    // The clear and every insert share one transaction, so all of them commit together.
    db.transaction();
    QSqlQuery clear(db);
    // Only its own rows: the generator's year of purchases stays.
    clear.prepare(QStringLiteral(
        "DELETE FROM purchases WHERE storeID = ? AND purchaseID LIKE 'bench-purchase-%'"));
    clear.addBindValue(kStoreID);
    exec(clear);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO purchases (purchaseID, storeID, supplierID, "
                                  "employeeID, invoiceID, date, total, "
                                  "genID, due, file, amountPaid, note, dateRecord, createdAt) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?)"));
    // Days cycle over 365 from 2023-01-01: i = 364 gives 2023-12-31 and i = 365 comes back to
    // 2023-01-01, so every row lies inside the year's bounds.
    const QDate first = QDate::fromString(kYearFrom, Qt::ISODate);
    for (int i = 0; i < purchaseCount(); ++i) {
        const QString day = first.addDays(i % 365).toString(Qt::ISODate);
        // Totals run from 10,000,000 to 99,990,000 micros and dues from 0 to 4,990,000, so a due
        // is always below its total and the amount paid (total minus due) stays positive. For
        // example, i = 501 gives 1501 × 10,000 and 1 × 10,000.
        const Money total = Money::fromMicros(qint64(1000 + i % 9000) * 10'000);
        const Money due = Money::fromMicros(qint64(i % 500) * 10'000);
        // Thirteen values are bound in order to the thirteen placeholders; file is the literal
        // empty string in the statement. The prepared insert is reused for every row, with
        // supplier IDs cycling over 40.
        for (const QVariant &value :
             QVariantList{QStringLiteral("bench-purchase-%1").arg(i), kStoreID,
                          QStringLiteral("supplier-%1").arg(i % 40), kStoreID,
                          QStringLiteral("INV-%1").arg(i), day, total.text(),
                          QStringLiteral("bench-gen-%1").arg(i), due.text(), (total - due).text(),
                          QStringLiteral("note"), day, QStringLiteral("July 5, 2023 3:04 PM")})
            insert.addBindValue(value);
        exec(insert);
    }
    db.commit();
}

// Uses the same product IDs and strings that the baseline binds, so both sides write the same
// values.
QList<PurchaseProductSchema> purchaseLines()
{
    QList<PurchaseProductSchema> lines;
    for (int i = 0; i < kLines; ++i) {
        PurchaseProductSchema line;
        line.productID = bench::productID(i);
        line.available = QStringLiteral("5");
        line.quantity = QStringLiteral("2");
        line.costPrice = QStringLiteral("3.5");
        line.sellingPrice = QStringLiteral("5.25");
        line.tax = QStringLiteral("0.5");
        line.amountPaid = QStringLiteral("1");
        lines.append(line);
    }
    return lines;
}

// The baseline's writer: the same statements through the sqlite3 C API.
class RawWriter
{
public:
    // Opens the existing file read-write without creating it. The 5000 ms busy timeout lets it
    // wait while the app's own connection holds a lock.
    explicit RawWriter(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawWriter() { sqlite3_close(m_db); }
    // Binds every argument as text at 1-based positions. SQLITE_TRANSIENT makes sqlite3 copy each
    // string, since the vector may be a temporary. A failed step is printed and the run goes on.
    void exec(const char *sql, const std::vector<std::string> &args)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        for (size_t i = 0; i < args.size(); ++i)
            sqlite3_bind_text(stmt, int(i + 1), args[i].c_str(), int(args[i].size()),
                              SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            std::fprintf(stderr, "baseline statement failed: %s\n", sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
    }
    // Runs a statement without arguments; it is used for BEGIN and COMMIT.
    void plain(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

void recordBaseline(RawWriter &db)
{
    using namespace bench;
    const std::string store = kStoreID.toStdString();
    const std::string purchaseID = UUID::getID().toStdString();
    const std::string genID = UUID::getID().toStdString();
    // One transaction covers the header, the 50 pairs of line statements and the history row.
    db.plain("BEGIN");
    // The header total of 175.0 is the amount paid, 50.0, plus the due, 125.0.
    db.exec("INSERT INTO purchases (purchaseID, storeID, employeeID, supplierID, invoiceID, genID, "
            "date, "
            "total, amountPaid, due, note, dateRecord, createdAt, file) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {purchaseID, store, store, "supplier-1", "INV", genID, "2024-03-01", "175.0", "50.0",
             "125.0", "", "2024-03-01", "July 5, 2023 3:04 PM", ""});
    for (int i = 0; i < kLines; ++i) {
        const std::string product = productID(i).toStdString();
        db.exec(
            "INSERT INTO purchase_products (ppID, storeID, genID, productID, available, quantity, "
            "costPrice, sellingPrice, tax, amountPaid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {UUID::getID().toStdString(), store, genID, product, "5", "2", "3.5", "5.25", "0.5",
             "1"});
        // SQLite computes every SET expression from the row's old values, so both columns become
        // the old stock plus 2. An itemsLeft of 7 leaves 9 in each, and a null counts as 0.
        db.exec("UPDATE products SET costPrice = ?, sellingPrice = ?, tax = ?, "
                "itemsLeft = COALESCE(CAST(itemsLeft AS INTEGER), 0) + ?, "
                "oldItemsLeft = COALESCE(CAST(itemsLeft AS INTEGER), 0) + ? "
                "WHERE productID = ? AND storeID = ?",
                {"3.5", "5.25", "0.5", "2", "2", product, store});
    }
    // One history row is written for the purchase.
    db.exec("INSERT INTO sync_history (tableName, dataID, action, createdAt) VALUES (?, ?, ?, ?)",
            {"purchases", purchaseID, "insert", "July 5, 2023 3:04 PM"});
    db.plain("COMMIT");
}

} // namespace

// Recording a purchase offline, reading pages of headers and summing a year,
// against the same SQL through the sqlite3 C API.
void registerPurchaseBenchmarks()
{
    using namespace bench;
    // The year must be generated before the page and summary pairs read it.
    preparePurchases();
    // Heap objects sit behind static pointers, so the capture-free lambdas can reach them and they
    // stay open for the rest of the process.
    static RawDatabase *raw = new RawDatabase(DBHelper::databasePath());
    static RawWriter *writer = new RawWriter(DBHelper::databasePath());
    const auto offline = [] { qunsetenv("VANTRO_SERVICE_URL"); };

    setTarget(QStringLiteral("purchase/record_50_lines"), Target{2.0, 0.0, 30});
    addPair(
        QStringLiteral("purchase/record_50_lines"),
        [] {
            PurchaseProvider provider;
            auto done = run(provider.insert(kStoreID, kStoreID, QStringLiteral("supplier-1"),
                                            QStringLiteral("INV"), QStringLiteral("2024-03-01"),
                                            purchaseLines(), QString(), std::nullopt, QString()));
            benchmark::DoNotOptimize(done);
        },
        [] { recordBaseline(*writer); }, offline, offline);

    for (const int offset : {0, 10'000}) {
        const QString group = QStringLiteral("purchase/page_at_%1").arg(offset);
        setTarget(group, Target{1.5, 0.0});
        addPair(
            group,
            [offset] {
                auto rows = run(PurchaseModel::selectByLimit(kStoreID, offset));
                benchmark::DoNotOptimize(rows);
            },
            [offset] {
                // LIMIT offset, count: returns 100 headers starting at the offset.
                auto rows = raw->query("SELECT * FROM purchases WHERE storeID = ? LIMIT ?, ?",
                                       {kStoreID, offset, 100});
                benchmark::DoNotOptimize(rows);
            },
            offline, offline);
    }

    setTarget(QStringLiteral("purchase/year_summary"), Target{2.0, 0.0, 5});
    addPair(
        QStringLiteral("purchase/year_summary"),
        [] {
            PurchaseProvider provider;
            auto sums = run(provider.selectPurchaseSummaryInterval(kStoreID, kYearFrom, kYearTo));
            benchmark::DoNotOptimize(sums);
        },
        [] {
            // Grouping collapses identical total and due pairs into one row with their count n, so
            // each sum weights a pair by n. Two rows with a total of 10 become one row with n = 2,
            // adding 20.
            auto rows =
                raw->query("SELECT total, due, COUNT(*) AS n FROM purchases "
                           "WHERE storeID = ? AND dateRecord BETWEEN ? AND ? GROUP BY total, due",
                           {kStoreID, kYearFrom, kYearTo});
            double total = 0;
            double due = 0;
            for (const auto &row : rows) {
                const double n = std::strtod(row[2].c_str(), nullptr);
                due += n * std::strtod(row[1].c_str(), nullptr);
                total += n * std::strtod(row[0].c_str(), nullptr);
            }
            benchmark::DoNotOptimize(total);
            benchmark::DoNotOptimize(due);
        },
        offline, offline);
}
