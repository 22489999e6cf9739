/*
 * Registers the dashboard and report pairs. Each Vantro side builds a new StatisticProvider over
 * one shared StoreProvider and awaits a single query through run(). Each baseline sends SQL
 * through a RawDatabase opened once on the same database file, then does any grouping or summing
 * itself in std::map and doubles. Dates come from day() and from yearFrom()/yearTo() and are
 * computed anew on every operation. Every pair passes the offline lambda as the setup of both
 * sides, so VANTRO_SERVICE_URL is unset before each operation.
 */
#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "controllers/statistic_provider.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/text_forms.h"

#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

// The dashboard's and the reports' sales figures over the generator's year
// of sales, offline, against the same aggregate or rows through the sqlite3
// C API. Each Vantro run uses a new statistics holder, so nothing is cached.
namespace {

using namespace bench;

// Built on the first call and never freed, so every StatisticProvider made below points at the
// same StoreProvider, whose store has kStoreID as its storeID.
StoreProvider &stores()
{
    static StoreProvider *holder = [] {
        auto *provider = new StoreProvider;
        provider->store = std::make_shared<StoreSchema>();
        provider->store->storeID = kStoreID;
        return provider;
    }();
    return *holder;
}

// The ISO date `back` days before today: day(0) is today and day(1) yesterday, so BETWEEN day(6)
// AND day(1) covers six dates ending yesterday.
QString day(int back)
{
    return QDate::currentDate().addDays(-back).toString(Qt::ISODate);
}

// Parses the leading number of a column's text and ignores any trailing characters; text that does
// not start with a number gives 0.
double number(const std::string &text)
{
    return std::strtod(text.c_str(), nullptr);
}

// The baseline's summary: the same grouped amounts, summed in doubles.
void baselineSummary(RawDatabase &raw, const QString &from, const QString &to)
{
    // The four sums go only to DoNotOptimize, so the baseline does the reading and the arithmetic
    // without returning anything.
    double total = 0, sales = 0, due = 0, cost = 0;
    for (const auto &row :
         raw.query("SELECT totalPaid, amount, balanceLeft, COUNT(*) FROM invoices "
                   "WHERE storeID = ? AND dateRecord BETWEEN ? AND ? "
                   "GROUP BY totalPaid, amount, balanceLeft",
                   {kStoreID, from, to})) {
        // Each grouped row holds one distinct combination of amounts, with its count in the last
        // column, and multiplying by that count restores the per-invoice sum: three invoices
        // paying 25 each form one row (25, …, 3) and add 75 to total.
        const double n = number(row[3]);
        total += n * number(row[0]);
        sales += n * number(row[1]);
        due += n * number(row[2]);
    }
    // Cost per group is count × costPrice × itemsSelected: a group of 4 lines with costPrice 10
    // and itemsSelected 2 adds 80.
    for (const auto &row : raw.query("SELECT costPrice, itemsSelected, COUNT(*) FROM "
                                     "invoice_products WHERE storeID = ? AND dateRecord BETWEEN ? "
                                     "AND ? GROUP BY costPrice, itemsSelected",
                                     {kStoreID, from, to}))
        cost += number(row[2]) * number(row[0]) * number(row[1]);
    benchmark::DoNotOptimize(total + sales + due + cost);
}

} // namespace

void registerDashboardBenchmarks()
{
    // Opened on the first registration and kept for the process; the baseline lambdas reach it
    // through this static instead of capturing it.
    static RawDatabase *raw = new RawDatabase(DBHelper::databasePath());
    const auto offline = [] { qunsetenv("VANTRO_SERVICE_URL"); };

    // Five fixed iterations make addPair register this pair as one alternating benchmark; the
    // pairs below with no iteration count leave the count to the library.
    setTarget(QStringLiteral("dashboard/summary_year"), Target{2.0, 0.0, 5});
    addPair(
        QStringLiteral("dashboard/summary_year"),
        [] {
            StatisticProvider statistics(&stores());
            auto summary = run(statistics.selectSalesSummaryInterval(yearFrom(), yearTo()));
            benchmark::DoNotOptimize(summary);
        },
        [] { baselineSummary(*raw, yearFrom(), yearTo()); }, offline, offline);

    setTarget(QStringLiteral("dashboard/sales_interval_year"), Target{2.0, 0.0, 5});
    addPair(
        QStringLiteral("dashboard/sales_interval_year"),
        [] {
            StatisticProvider statistics(&stores());
            auto rows = run(statistics.selectSalesInterval(yearFrom(), yearTo()));
            benchmark::DoNotOptimize(rows);
        },
        [] {
            // The left join keeps invoices whose customerID matches no customer row, with a null
            // address.
            auto rows = raw->query("SELECT i.*, c.address AS customerAddress FROM invoices AS i "
                                   "LEFT JOIN customers AS c ON c.customerID = i.customerID "
                                   "WHERE i.storeID = ? AND i.dateRecord BETWEEN ? AND ?",
                                   {kStoreID, yearFrom(), yearTo()});
            benchmark::DoNotOptimize(rows);
        },
        offline, offline);

    // The tiles' summary of yesterday and today.
    setTarget(QStringLiteral("dashboard/summary_two_days"), Target{2.0, 0.0});
    addPair(
        QStringLiteral("dashboard/summary_two_days"),
        [] {
            StatisticProvider statistics(&stores());
            auto summary = run(statistics.selectDashboardSalesSummary(day(1), day(0)));
            benchmark::DoNotOptimize(summary);
        },
        [] { baselineSummary(*raw, day(1), day(0)); }, offline, offline);

    // The most-sold panel: 31 days of lines grouped by product.
    setTarget(QStringLiteral("dashboard/most_sold_30_days"), Target{2.0, 0.0});
    addPair(
        QStringLiteral("dashboard/most_sold_30_days"),
        [] {
            StatisticProvider statistics(&stores());
            auto products = run(statistics.selectMostSoldProducts());
            benchmark::DoNotOptimize(products);
        },
        [] {
            const auto rows =
                raw->query("SELECT l.productID, p.productName, l.costPrice, l.sellingPrice, "
                           "l.itemsSelected, l.tax, l.dateRecord FROM invoice_products AS l "
                           "JOIN products AS p ON p.productID = l.productID "
                           "WHERE l.storeID = ? AND l.dateRecord BETWEEN ? AND ?",
                           {kStoreID, day(30), day(0)});
            // Sums itemsSelected per productID; strtol with base 10 gives 0 for text that is not a
            // number.
            std::map<std::string, long> sold;
            for (const auto &row : rows)
                sold[row[0]] += std::strtol(row[4].c_str(), nullptr, 10);
            benchmark::DoNotOptimize(sold);
        },
        offline, offline);

    // The two charts: five days of lines each.
    setTarget(QStringLiteral("dashboard/five_day_bars"), Target{2.0, 0.0});
    addPair(
        QStringLiteral("dashboard/five_day_bars"),
        [] {
            StatisticProvider statistics(&stores());
            auto sales = run(statistics.getLastFiveDaysTotalSales());
            auto profit = run(statistics.getLastFiveDaysProfit());
            benchmark::DoNotOptimize(sales);
            benchmark::DoNotOptimize(profit);
        },
        [] {
            // Two passes over the same six dates: pass 0 sums sellingPrice × itemsSelected per
            // date, and pass 1 subtracts costPrice first. A line sold at 12.5 with cost 10 and 2
            // items adds 25 to the first chart and 5 to the second.
            for (int chart = 0; chart < 2; ++chart) {
                const auto rows = raw->query(
                    "SELECT genInvoiceID, costPrice, itemsSelected, dateRecord, sellingPrice "
                    "FROM invoice_products WHERE storeID = ? AND dateRecord BETWEEN ? AND ?",
                    {kStoreID, day(6), day(1)});
                std::map<std::string, double> sums;
                for (const auto &row : rows)
                    sums[row[3]] +=
                        (number(row[4]) - (chart ? number(row[1]) : 0.0)) * number(row[2]);
                benchmark::DoNotOptimize(sums);
            }
        },
        offline, offline);

    // The top-customer list: 28 days of invoices.
    setTarget(QStringLiteral("dashboard/top_customers"), Target{2.0, 0.0});
    addPair(
        QStringLiteral("dashboard/top_customers"),
        [] {
            StatisticProvider statistics(&stores());
            auto customers = run(statistics.getTopCustomers());
            benchmark::DoNotOptimize(customers);
        },
        [] {
            // The window ends yesterday, so today's invoices are left out.
            const auto rows = raw->query("SELECT i.*, c.address AS customerAddress FROM invoices "
                                         "AS i LEFT JOIN customers AS c ON c.customerID = "
                                         "i.customerID WHERE i.storeID = ? AND i.dateRecord "
                                         "BETWEEN ? AND ?",
                                         {kStoreID, day(28), day(1)});
            // Keyed by the eleventh column of each row and summing the sixth, counted by position
            // in i.* followed by the joined address.
            std::map<std::string, double> spent;
            for (const auto &row : rows)
                spent[row[10]] += number(row[5]);
            benchmark::DoNotOptimize(spent);
        },
        offline, offline);
}
