/*
 * Tests four ledger reports (general, sales, purchase, and profit and loss), first through their
 * pure buildReport functions with table-driven rows, then fetched through Providers. The helpers
 * shown and totals flatten a Report into "title | debit | credit" strings with a "$" symbol and
 * into the text of its two totals. invoice, purchase and soldLine build input rows with the field
 * names the builders read. reportsRefuseAmountsBeyondMoney expects AmountError for oversized
 * amounts. sources runs the fetch path against a service double that answers, one that refuses,
 * and an unreachable service backed by the local database.
 */
#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "views/statistics/screen/general_ledger_screen.h"
#include "views/statistics/screen/profit_and_loss_screen.h"
#include "views/statistics/screen/purchase_ledger_screen.h"
#include "views/statistics/screen/sales_ledger_screen.h"

using vantro_test::await;

namespace {

// Default store of purchase() and the store the sources test asks about; a purchase row for
// "store-2" must be left out.
const QString kStore = QStringLiteral("store-1");

// A report as "title | debit | credit" lines and the two totals, in dollars.
QStringList shown(const QList<statistics::GeneralRow> &lines)
{
    QStringList out;
    for (const statistics::GeneralRow &row : lines)
        out << row.cells("$").join(" | ");
    return out;
}

QStringList totals(const statistics::Report &report)
{
    // The expected texts such as "1500.0" carry no currency symbol or digit grouping.
    return {report.debitTotal.text(), report.creditTotal.text()};
}

// The values are QVariants so rows can hold text, JSON-style numbers or unreadable strings, as the
// sales ledger rows use.
QVariantMap invoice(const QString &number, const QVariant &amount, const QVariant &paid,
                    const QVariant &balance)
{
    return {{"genInvoiceID", number},
            {"amount", amount},
            {"totalPaid", paid},
            {"balanceLeft", balance}};
}

// due is derived as total minus paid through Money, so purchase("p1", "7781", "500", "300")
// carries a due of 200; the default day falls inside the range that sources queries.
QVariantMap purchase(const QString &id, const QString &invoiceID, const QString &total,
                     const QString &paid, const QString &day = "2024-03-01",
                     const QString &store = kStore)
{
    return {{"purchaseID", id},
            {"storeID", store},
            {"supplierID", "sup-1"},
            {"invoiceID", invoiceID},
            {"genID", "g-" + id},
            {"dateRecord", day},
            {"total", total},
            {"amountPaid", paid},
            {"due", (Money::parse(total) - Money::parse(paid)).text()},
            {"createdAt", "March 1, 2024 9:00 AM"}};
}

// Per-unit prices; the profit-and-loss rows multiply them by the quantity, so 2 at cost 6.00 and
// selling 10.00 give "$12.00 | $20.00".
QVariantMap soldLine(const QString &number, const QVariant &quantity, const QVariant &selling,
                     const QVariant &cost)
{
    return {{"genInvoiceID", number},
            {"itemsSelected", quantity},
            {"sellingPrice", selling},
            {"costPrice", cost},
            {"dateRecord", "2024-03-01"}};
}

} // namespace

class TestReportComputation : public QObject
{
    Q_OBJECT

private slots:
    // Capital is purchases total minus purchases due (1000 - 400 = 600). Cash is sales minus sales
    // due (500 - 200 = 300). The debit side, 1000 + 300 + 200, and the credit side, 600 + 400 +
    // 500, both come to 1500. The costPrice of 99 appears in no line.
    void generalLedger_data()
    {
        QTest::addColumn<QVariantMap>("sales");
        QTest::addColumn<QVariantMap>("purchases");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("purchases 1000 (400 owed), sales 500 (200 due)")
            << QVariantMap{{"total", 300.0}, {"sales", 500.0}, {"due", 200.0}, {"costPrice", 99.0}}
            << QVariantMap{{"total", 1000.0}, {"due", 400.0}}
            << QStringList{"Capital | - | $600.00",
                           "Inventory | $1,000.00 | -",
                           "Account Payable | - | $400.00",
                           "Sales | - | $500.00",
                           "Cash | $300.00 | -",
                           "Account Receivable | $200.00 | -"}
            << QStringList{"1500.0", "1500.0"};
        QTest::newRow("nothing in the range")
            << QVariantMap{{"total", 0.0}, {"sales", 0.0}, {"due", 0.0}, {"costPrice", 0.0}}
            << QVariantMap{{"total", 0.0}, {"due", 0.0}}
            << QStringList{"Capital | - | -", "Inventory | - | -", "Account Payable | - | -",
                           "Sales | - | -",   "Cash | - | -",      "Account Receivable | - | -"}
            << QStringList{"0.0", "0.0"};
        // A due below 1 is real money: shown and counted.
        QTest::newRow("a due of 0.75, sums exact")
            << QVariantMap{{"sales", 0.1 + 0.2}, {"due", 0.75}}
            << QVariantMap{{"total", 10.0}, {"due", 0.75}}
            << QStringList{"Capital | - | $9.25",         "Inventory | $10.00 | -",
                           "Account Payable | - | $0.75", "Sales | - | $0.30",
                           "Cash | -$0.45 | -",           "Account Receivable | $0.75 | -"}
            << QStringList{"10.3", "10.3"};
        // Empty sales give "-" lines. Capital is 100 - 150 = -50, so the credit side is -50 + 150
        // = 100, matching the 100 debit.
        QTest::newRow("owing more than bought: negative capital")
            << QVariantMap{} << QVariantMap{{"total", 100.0}, {"due", 150.0}}
            << QStringList{"Capital | - | -$50.00",
                           "Inventory | $100.00 | -",
                           "Account Payable | - | $150.00",
                           "Sales | - | -",
                           "Cash | - | -",
                           "Account Receivable | - | -"}
            << QStringList{"100.0", "100.0"};
    }
    // QCOMPARE against ::totals needs the scope qualifier, since the fetched local named totals
    // hides the helper.
    void generalLedger()
    {
        QFETCH(QVariantMap, sales);
        QFETCH(QVariantMap, purchases);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, totals);
        const statistics::Report report = general_ledger::buildReport(sales, purchases);
        QCOMPARE(shown(report.lines), lines);
        QCOMPARE(::totals(report), totals);
    }

    // Each invoice credits its amount on its own line; Account Receivable sums the balances, and
    // Cash sums amount minus balance.
    void salesLedger_data()
    {
        QTest::addColumn<QList<QVariantMap>>("invoices");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("none") << QList<QVariantMap>{}
                              << QStringList{"Account Receivable | - | -", "Cash | - | -"}
                              << QStringList{"0.0", "0.0"};
        QTest::newRow("ABC7") << QList<QVariantMap>{invoice("ABC7", "250", "200", "50")}
                              << QStringList{"ABC7(Inv.) | - | $250.00",
                                             "Account Receivable | $50.00 | -",
                                             "Cash | $200.00 | -"}
                              << QStringList{"250.0", "250.0"};
        QTest::newRow("two, in the source's order")
            << QList<QVariantMap>{invoice("B2", "100", "100", "0"), invoice("A1", "80", "30", "50")}
            << QStringList{"B2(Inv.) | - | $100.00", "A1(Inv.) | - | $80.00",
                           "Account Receivable | $50.00 | -", "Cash | $130.00 | -"}
            << QStringList{"180.0", "180.0"};
        // Cash reads 100 - 20 = 80, but the debit total is 120, which is paid 100 plus balance 20,
        // while the credit total is 100.
        QTest::newRow("over-paid invoice")
            << QList<QVariantMap>{invoice("OP", "100", "100", "20")}
            << QStringList{"OP(Inv.) | - | $100.00", "Account Receivable | $20.00 | -",
                           "Cash | $80.00 | -"}
            << QStringList{"120.0", "100.0"};
        // JSON numbers read like text; missing or unreadable amounts count as 0.
        QTest::newRow("numbers, missing and unreadable amounts")
            << QList<QVariantMap>{invoice("N", 12.5, 12, 0.5), QVariantMap{{"genInvoiceID", "M"}},
                                  invoice("U", "abc", "", "1e400x")}
            << QStringList{"N(Inv.) | - | $12.50", "M(Inv.) | - | -", "U(Inv.) | - | -",
                           "Account Receivable | $0.50 | -", "Cash | $12.00 | -"}
            << QStringList{"12.5", "12.5"};
    }
    void salesLedger()
    {
        QFETCH(QList<QVariantMap>, invoices);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, totals);
        const statistics::Report report = sales_ledger::buildReport(invoices);
        QCOMPARE(shown(report.lines), lines);
        QCOMPARE(::totals(report), totals);
    }

    // Each purchase debits its total. Account Payable credits the summed dues and Capital the
    // summed payments, while the PDF lines carry the bare invoice number without "(Inv.)".
    void purchaseLedger_data()
    {
        QTest::addColumn<QList<QVariantMap>>("purchases");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("pdfTitles");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("none") << QList<QVariantMap>{}
                              << QStringList{"Account Payable | - | -", "Capital | - | -"}
                              << QStringList{"Account Payable", "Capital"}
                              << QStringList{"0.0", "0.0"};
        QTest::newRow("7781") << QList<QVariantMap>{purchase("p1", "7781", "500", "300")}
                              << QStringList{"7781(Inv.) | $500.00 | -",
                                             "Account Payable | - | $200.00",
                                             "Capital | - | $300.00"}
                              << QStringList{"7781", "Account Payable", "Capital"}
                              << QStringList{"500.0", "500.0"};
        // A payment of 150 against 100 gives a due of -50, so the credit side is -50 + 150 = 100.
        QTest::newRow("paid beyond its total")
            << QList<QVariantMap>{purchase("p1", "X9", "100", "150")}
            << QStringList{"X9(Inv.) | $100.00 | -", "Account Payable | - | -$50.00",
                           "Capital | - | $150.00"}
            << QStringList{"X9", "Account Payable", "Capital"} << QStringList{"100.0", "100.0"};
        // An empty invoice number still gets a line, titled "(Inv.)" on screen and "" in the PDF
        // titles; payable 0 + 80 and capital 120 + 0.
        QTest::newRow("no invoice number")
            << QList<QVariantMap>{purchase("p1", "", "120", "120"), purchase("p2", "B", "80", "0")}
            << QStringList{"(Inv.) | $120.00 | -", "B(Inv.) | $80.00 | -",
                           "Account Payable | - | $80.00", "Capital | - | $120.00"}
            << QStringList{"", "B", "Account Payable", "Capital"} << QStringList{"200.0", "200.0"};
    }
    void purchaseLedger()
    {
        QFETCH(QList<QVariantMap>, purchases);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, pdfTitles);
        QFETCH(QStringList, totals);
        const statistics::Report report = purchase_ledger::buildReport(purchases);
        QCOMPARE(shown(report.lines), lines);
        QStringList titles;
        for (const statistics::GeneralRow &row : report.pdfLines)
            titles << row.title;
        QCOMPARE(titles, pdfTitles);
        QCOMPARE(::totals(report), totals);
    }

    // Lines read "number | quantity x cost | quantity x selling". The closing rows are a Total row
    // and a row with an empty first cell, labelled Profit only when sales exceed cost and Loss
    // otherwise, showing sales minus cost.
    void profitAndLoss_data()
    {
        QTest::addColumn<QList<QVariantMap>>("sold");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("closing"); // total line, then the profit-or-loss row
        // Totals 12 + 3 = 15 and 20 + 5 = 25, giving a profit of 25 - 15 = 10.
        QTest::newRow("two lines of one invoice")
            << QList<QVariantMap>{soldLine("INV1", "2", "10.00", "6.00"),
                                  soldLine("INV1", 1, 5.0, "3.00")}
            << QStringList{"INV1 | $12.00 | $20.00", "INV1 | $3.00 | $5.00"}
            << QStringList{"Total | $15.00 | $25.00", " | Profit | $10.00"};
        QTest::newRow("a loss") << QList<QVariantMap>{soldLine("L", "1", "80", "100")}
                                << QStringList{"L | $100.00 | $80.00"}
                                << QStringList{"Total | $100.00 | $80.00", " | Loss | -$20.00"};
        QTest::newRow("equal totals read Loss")
            << QList<QVariantMap>{soldLine("E", "3", "2", "2")} << QStringList{"E | $6.00 | $6.00"}
            << QStringList{"Total | $6.00 | $6.00", " | Loss | $0.00"};
        QTest::newRow("nothing sold") << QList<QVariantMap>{} << QStringList{}
                                      << QStringList{"Total | $0.00 | $0.00", " | Loss | $0.00"};
        // A zero sale shows "-" on its line but "$0.00" in the Total row.
        QTest::newRow("a cost of 0.40 and a price of 0")
            << QList<QVariantMap>{soldLine("C", "1", "0", "0.40")} << QStringList{"C | $0.40 | -"}
            << QStringList{"Total | $0.40 | $0.00", " | Loss | -$0.40"};
        // An unreadable quantity zeroes both sides of U; V's "x" and "" zero its selling and cost.
        QTest::newRow("unreadable amounts count as 0")
            << QList<QVariantMap>{soldLine("U", "two", "10", "5"), soldLine("V", "1", "x", "")}
            << QStringList{"U | - | -", "V | - | -"}
            << QStringList{"Total | $0.00 | $0.00", " | Loss | $0.00"};
    }
    void profitAndLoss()
    {
        QFETCH(QList<QVariantMap>, sold);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, closing);
        // The closing rows are built from the finished report, so they reflect only what
        // buildReport summed.
        const statistics::Report report = profit_and_loss::buildReport(sold);
        QCOMPARE(shown(report.lines), lines);
        const QStringList printed{
            profit_and_loss::buildTotalRow(report, "$").cells.join(" | "),
            profit_and_loss::buildProfitAndLossRow(report, "$").cells.join(" | ")};
        QCOMPARE(printed, closing);
    }

    // An amount beyond what money holds (restored, or from the service)
    // fails the report (shown as "The amount is beyond what can be kept"),
    // never counted as 0.
    void reportsRefuseAmountsBeyondMoney()
    {
        // Each pair of checks feeds this amount into one field at a time, the amount or the paid
        // or balance side, so every field read as money is covered.
        const QString beyond = "10000000000000.5";
        QVERIFY_THROWS_EXCEPTION(AmountError,
                                 sales_ledger::buildReport({invoice("B", beyond, "1", "0")}));
        QVERIFY_THROWS_EXCEPTION(AmountError,
                                 sales_ledger::buildReport({invoice("B", "10", "1", beyond)}));
        QVERIFY_THROWS_EXCEPTION(AmountError,
                                 purchase_ledger::buildReport({purchase("p1", "X", beyond, "1")}));
        QVERIFY_THROWS_EXCEPTION(AmountError,
                                 purchase_ledger::buildReport({purchase("p1", "X", "1", beyond)}));
        QVERIFY_THROWS_EXCEPTION(AmountError,
                                 profit_and_loss::buildReport({soldLine("S", "1", beyond, "1")}));
        QVERIFY_THROWS_EXCEPTION(AmountError,
                                 profit_and_loss::buildReport({soldLine("S", "1", "1", beyond)}));
    }

    // Each report through its holders: the service's rows when it answers,
    // the local rows of the range when it refuses or cannot be reached.
    void sources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("online") << "online";
        QTest::newRow("refused") << "refused";
        QTest::newRow("offline") << "offline";
    }
    // Three sources, one expectation: the rows are the same whether the service holds them or the
    // local database does.
    void sources()
    {
        QFETCH(QString, source);
        ServiceDouble *service = vantro_test::startService(this, kStore);
        const auto withStore = [](QVariantMap row, const QString &day) {
            row.insert("storeID", kStore);
            row.insert("dateRecord", day);
            return row;
        };
        // Dated inside the range from 2024-02-28 to 2024-03-02; OLD and p2 are dated February 1
        // and must be left out, and p3 belongs to store-2.
        QVariantMap sale = withStore(invoice("ABC7", "250", "200", "50"), "2024-03-01");
        sale.insert({{"invoiceID", "i1"}, {"customerID", "C1"}, {"customerName", "Ada"}});
        QVariantMap old = withStore(invoice("OLD", "999", "0", "999"), "2024-02-01");
        old.insert({{"invoiceID", "i0"}, {"customerID", "C1"}, {"customerName", "Ada"}});
        QVariantMap line1 = withStore(soldLine("ABC7", "2", "10.00", "6.00"), "2024-03-01");
        line1.insert({{"invoiceProductID", "l1"}, {"invoiceID", "i1"}, {"productID", "P1"}});
        QVariantMap line2 = withStore(soldLine("ABC7", "1", "5.00", "3.00"), "2024-03-01");
        line2.insert({{"invoiceProductID", "l2"}, {"invoiceID", "i1"}, {"productID", "P2"}});
        const QList<QPair<QString, QVariantMap>> rows{
            {"customers", {{"customerID", "C1"}, {"storeID", kStore}, {"name", "Ada"}}},
            {"invoices", sale},
            {"invoices", old},
            {"invoice_products", line1},
            {"invoice_products", line2},
            {"purchases", purchase("p1", "7781", "500", "300")},
            {"purchases", purchase("p2", "OUT", "999", "0", "2024-02-01")},
            {"purchases", purchase("p3", "OTHER", "999", "0", "2024-03-01", "store-2")}};
        // The service double keys each table's records by that table's id field.
        const QHash<QString, QString> keys{{"customers", "customerID"},
                                           {"invoices", "invoiceID"},
                                           {"invoice_products", "invoiceProductID"},
                                           {"purchases", "purchaseID"}};
        if (source == "online") {
            for (const auto &[table, row] : rows)
                service->records[table].insert(row.value(keys.value(table)).toString(), row);
        } else {
            // The offline and refused cases write every row to the local database in one
            // transaction before the service is made unavailable.
            DbBatch batch;
            for (const auto &[table, row] : rows)
                batch.insert(table, row);
            await(DBHelper::transaction(batch));
            if (source == "refused")
                service->setMode(ServiceDouble::Mode::Refuse);
            else
                qunsetenv("VANTRO_SERVICE_URL");
        }
        // The providers' store is set to kStore before any report is fetched.
        Providers providers;
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        providers.storeProvider().store = store;
        const QString from = "2024-02-28";
        const QString to = "2024-03-02";

        const statistics::Report purchases =
            await(purchase_ledger::getGeneralLedger(providers, kStore, from, to));
        QCOMPARE(shown(purchases.lines),
                 (QStringList{"7781(Inv.) | $500.00 | -", "Account Payable | - | $200.00",
                              "Capital | - | $300.00"}));
        QCOMPARE(::totals(purchases), (QStringList{"500.0", "500.0"}));

        const statistics::Report sales = await(sales_ledger::getGeneralLedger(providers, from, to));
        QCOMPARE(shown(sales.lines),
                 (QStringList{"ABC7(Inv.) | - | $250.00", "Account Receivable | $50.00 | -",
                              "Cash | $200.00 | -"}));
        QCOMPARE(::totals(sales), (QStringList{"250.0", "250.0"}));

        // Combines the two in-range ledgers: capital 500 - 200 = 300, sales 250, cash 250 - 50 =
        // 200, with both sides at 500 + 200 + 50 = 750.
        const statistics::Report general =
            await(general_ledger::getGeneralLedger(providers, kStore, from, to));
        QCOMPARE(shown(general.lines),
                 (QStringList{"Capital | - | $300.00", "Inventory | $500.00 | -",
                              "Account Payable | - | $200.00", "Sales | - | $250.00",
                              "Cash | $200.00 | -", "Account Receivable | $50.00 | -"}));
        QCOMPARE(::totals(general), (QStringList{"750.0", "750.0"}));

        const statistics::Report profit =
            await(profit_and_loss::getGeneralLedger(providers, from, to));
        QCOMPARE(shown(profit.lines),
                 (QStringList{"ABC7 | $12.00 | $20.00", "ABC7 | $3.00 | $5.00"}));
        // Profit 10 = (20 + 5) - (12 + 3) from the two ABC7 lines.
        QCOMPARE(profit_and_loss::buildProfitAndLossRow(profit, "$").cells,
                 (QStringList{"", "Profit", "$10.00"}));
        delete service;
    }
};

VANTRO_TEST_MAIN(TestReportComputation)
#include "test_report_computation.moc"
