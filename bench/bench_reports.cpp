/*
 * Each report's state holders sit in one static slot, which freshHolders replaces before every
 * app-side run. The baselines query a RawDatabase opened on the same file and kept for the life of
 * the process. Every ledger pair reads the year between yearFrom() and yearTo(). The PDF pair
 * instead works on a report built in memory from generated sold lines. That report and its cell
 * texts are made by prepare, which is given to both PDF sides and does the work only on its first
 * call.
 */
#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "views/statistics/item/report_pdf.h"
#include "views/statistics/screen/general_ledger_screen.h"
#include "views/statistics/screen/profit_and_loss_screen.h"
#include "views/statistics/screen/purchase_ledger_screen.h"
#include "views/statistics/screen/sales_ledger_screen.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The four reports over the generator's year of sales, offline: each
// computation (reads, lines, totals) against the same rows read through the
// sqlite3 C API and summed; and the year's profit-and-loss PDF against
// QPdfWriter drawing the same cell texts with QPainter.
namespace {

using namespace bench;

// New holders before every run (outside the measure), so that nothing read
// before is reused.
std::unique_ptr<Providers> &holders()
{
    // Lives until the process ends; assigning a new holder destroys the previous one.
    static std::unique_ptr<Providers> current;
    return current;
}

void freshHolders()
{
    qunsetenv("VANTRO_SERVICE_URL");
    holders() = std::make_unique<Providers>();
    // Only the store's ID and the dollar currency are set.
    holders()->storeProvider().store = std::make_shared<StoreSchema>();
    holders()->storeProvider().store->storeID = kStoreID;
    holders()->storeProvider().store->currency = QStringLiteral("$");
}

double number(const std::string &text)
{
    // strtod reads the leading number and ignores the rest; text with no leading number gives 0.
    return std::strtod(text.c_str(), nullptr);
}

// Sums the given columns of every row, as the baseline's own ledger.
void sumRows(const std::vector<std::vector<std::string>> &rows, std::initializer_list<int> columns)
{
    // Keeps one running sum across the given columns of all rows: columns {0, 1} of a row holding
    // 3.5 and 2 add 5.5.
    double sum = 0;
    for (const auto &row : rows) {
        for (const int c : columns)
            sum += number(row[c]);
    }
    benchmark::DoNotOptimize(sum);
}

// The year's statement as printed, drawn the shortest way: one font, the
// three cells of each line, a new page when the next line does not fit.
void drawBaselinePdf(const QList<QStringList> &cells)
{
    // The PDF goes into an in-memory byte array, so no file is written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch, one painter unit is one point, so each line is 28 points high.
    writer.setResolution(72);
    writer.setPageLayout(statistics::letterLayout());
    QPainter painter(&writer);
    QFont font;
    font.setPixelSize(14);
    painter.setFont(font);
    const double width = writer.width();
    // Splits the width into three equal columns; the first cell is inset 8 units on each side.
    const double cell = width / 3;
    double y = 0;
    for (const QStringList &row : cells) {
        // A new page starts when the next 28-unit line would pass the page's bottom, and drawing
        // restarts at its top.
        if (y + 28 > writer.height()) {
            writer.newPage();
            y = 0;
        }
        painter.drawText(QRectF(8, y, cell - 16, 28), Qt::AlignLeft | Qt::AlignVCenter, row.at(0));
        painter.drawText(QRectF(cell, y, cell, 28), Qt::AlignCenter, row.at(1));
        painter.drawText(QRectF(2 * cell, y, cell, 28), Qt::AlignCenter, row.at(2));
        y += 28;
    }
    // Ending the painter finishes the PDF before its bytes are kept.
    painter.end();
    benchmark::DoNotOptimize(bytes);
}

// The printed statement of a computed report, as the screen makes it.
statistics::ReportDocument statementDocument(const statistics::Report &report)
{
    // The title, range and currency are fixed texts; the lines follow the report's order, one
    // printed row for each.
    statistics::ReportDocument document;
    document.title = QStringLiteral("Bench Store - Profit And Loss Account");
    document.range = QStringLiteral("From %1 to %2").arg(yearFrom(), yearTo());
    document.header = profit_and_loss::buildHeaderRow();
    document.lines.reserve(report.lines.size());
    for (const statistics::GeneralRow &row : report.lines)
        document.lines.append(statistics::buildPDFGeneralRow(row, QStringLiteral("$")));
    document.total = profit_and_loss::buildTotalRow(report, QStringLiteral("$"));
    document.totalRules = true;
    document.closing = profit_and_loss::buildProfitAndLossRow(report, QStringLiteral("$"));
    return document;
}

} // namespace

void registerReportBenchmarks()
{
    // Kept behind a static pointer so the capture-free baseline lambdas can reach it.
    static RawDatabase *raw = new RawDatabase(DBHelper::databasePath());
    const auto offline = [] { qunsetenv("VANTRO_SERVICE_URL"); };
    // A target shared by the four yearly ledger pairs.
    const Target year{2.0, 0.0, 5};

    setTarget(QStringLiteral("reports/general_ledger_year"), year);
    addPair(
        QStringLiteral("reports/general_ledger_year"),
        [] {
            // Runs on the holders that freshHolders just made, so the report reads everything from
            // the database.
            auto report =
                run(general_ledger::getGeneralLedger(*holders(), kStoreID, yearFrom(), yearTo()));
            benchmark::DoNotOptimize(report);
        },
        [] {
            // The same three bound values serve all three queries.
            const QVariantList args{kStoreID, yearFrom(), yearTo()};
            sumRows(raw->query("SELECT totalPaid, amount, balanceLeft FROM invoices WHERE "
                               "storeID = ? AND dateRecord BETWEEN ? AND ?",
                               args),
                    {0, 1, 2});
            sumRows(raw->query("SELECT costPrice, itemsSelected FROM invoice_products WHERE "
                               "storeID = ? AND dateRecord BETWEEN ? AND ?",
                               args),
                    {0, 1});
            sumRows(raw->query("SELECT total, due FROM purchases WHERE storeID = ? AND "
                               "dateRecord BETWEEN ? AND ?",
                               args),
                    {0, 1});
        },
        freshHolders, offline);

    setTarget(QStringLiteral("reports/sales_ledger_year"), year);
    addPair(
        QStringLiteral("reports/sales_ledger_year"),
        [] {
            auto report = run(sales_ledger::getGeneralLedger(*holders(), yearFrom(), yearTo()));
            benchmark::DoNotOptimize(report);
        },
        [] {
            // The LEFT JOIN keeps invoices without a customer; their address comes back null.
            const auto rows =
                raw->query("SELECT i.*, c.address AS customerAddress FROM invoices AS i "
                           "LEFT JOIN customers AS c ON c.customerID = i.customerID "
                           "WHERE i.storeID = ? AND i.dateRecord BETWEEN ? AND ?",
                           {kStoreID, yearFrom(), yearTo()});
            benchmark::DoNotOptimize(rows);
        },
        freshHolders, offline);

    setTarget(QStringLiteral("reports/purchase_ledger_year"), year);
    addPair(
        QStringLiteral("reports/purchase_ledger_year"),
        [] {
            auto report =
                run(purchase_ledger::getGeneralLedger(*holders(), kStoreID, yearFrom(), yearTo()));
            benchmark::DoNotOptimize(report);
        },
        [] {
            const auto rows = raw->query("SELECT * FROM purchases WHERE storeID = ? AND "
                                         "dateRecord BETWEEN ? AND ?",
                                         {kStoreID, yearFrom(), yearTo()});
            benchmark::DoNotOptimize(rows);
        },
        freshHolders, offline);

    setTarget(QStringLiteral("reports/profit_loss_year"), year);
    addPair(
        QStringLiteral("reports/profit_loss_year"),
        [] {
            auto report = run(profit_and_loss::getGeneralLedger(*holders(), yearFrom(), yearTo()));
            benchmark::DoNotOptimize(report);
        },
        [] {
            const auto rows =
                raw->query("SELECT genInvoiceID, costPrice, itemsSelected, dateRecord, "
                           "sellingPrice FROM invoice_products WHERE storeID = ? AND "
                           "dateRecord BETWEEN ? AND ?",
                           {kStoreID, yearFrom(), yearTo()});
            // Both sums weight each price by itemsSelected: a costPrice of 3.25 with 2 items adds
            // 6.5.
            double cost = 0, sale = 0;
            for (const auto &row : rows) {
                cost += number(row[1]) * number(row[2]);
                sale += number(row[4]) * number(row[2]);
            }
            benchmark::DoNotOptimize(cost + sale);
        },
        freshHolders, offline);

    // The statement's PDF: a year's 110,000 sold lines (the generator's
    // count), computed once outside the measure.
    static statistics::Report *statement = nullptr;
    static QList<QStringList> *cells = nullptr;
    // Builds the report and the cells only on its first call; later calls return at once.
    const auto prepare = [] {
        if (statement)
            return;
        QList<QVariantMap> sold;
        const int lines = yearOfSales().lines;
        sold.reserve(lines);
        // Each invoice number covers three lines, zero-padded to six digits, and prices cycle. For
        // example, i = 100 gives INV000033, a costPrice of 4.25, a sellingPrice of 13.5 and 1
        // item.
        for (int i = 0; i < lines; ++i)
            sold.append(
                {{QStringLiteral("genInvoiceID"),
                  QStringLiteral("INV%1").arg(i / 3, 6, 10, QChar(u'0'))},
                 {QStringLiteral("costPrice"), QString::number(1 + i % 97) + QStringLiteral(".25")},
                 {QStringLiteral("sellingPrice"),
                  QString::number(2 + i % 89) + QStringLiteral(".5")},
                 {QStringLiteral("itemsSelected"), QString::number(1 + i % 4)}});
        // The report is built from these rows, not from the database.
        statement = new statistics::Report(profit_and_loss::buildReport(sold));
        cells = new QList<QStringList>;
        // Makes one list of cell texts per report line, with the dollar sign, for the baseline to
        // draw.
        for (const statistics::GeneralRow &row : statement->lines)
            cells->append(row.cells(QStringLiteral("$")));
    };
    setTarget(QStringLiteral("reports/profit_loss_pdf_year"), Target{2.0, 0.0, 3});
    addPair(
        QStringLiteral("reports/profit_loss_pdf_year"),
        [] {
            // The document is rebuilt on each run, so building it is measured along with writing
            // the PDF.
            const QByteArray bytes = statistics::writePdf(statementDocument(*statement));
            benchmark::DoNotOptimize(bytes);
        },
        [] { drawBaselinePdf(*cells); }, prepare, prepare);
}
