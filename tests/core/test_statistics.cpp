/*
 * Checks the statistics provider's dashboard reads against three sources: an answering service
 * double, a refusing one, and none at all, where the local database supplies the rows. The reads
 * are sales summaries, sales rows, top customers, most-sold products and five-day sales and profit
 * bars. Each seeding helper writes a record into the local database as decimal text and, for
 * invoices and lines, into the double's records as numbers, so every source must give equal
 * figures. A fixed today is injected through setToday. Further tests cover caching and
 * sales_revision::bump, reading the day from dated text, exact money sums and amounts beyond
 * range.
 */
#include "await.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/invoice_provider.h"
#include "controllers/statistic_provider.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/sales_revision.h"

#include <tuple>

using vantro_test::await;

namespace {

const QString kStore = QStringLiteral("st-stats");
const QString kOther = QStringLiteral("st-other");
const QDate kToday(2024, 3, 3); // a leap year: the bars end on Feb 29 and Mar 2

// Online leaves the double answering, Refused switches it to its refusing mode, and Offline
// deletes it, so the provider can only read the local database.
enum class Source { Online, Refused, Offline };

// What a test stores: in the local file as decimal text, on the double as
// JSON numbers, so that every source gives the same figures.
struct Invoice
{
    QString id;
    QString customerID;
    QString name;
    QString day;
    // The amount is not stored here: addInvoice derives it as paid + balance, e.g. 500 + 20 = 520
    // for the walk-in sale.
    double paid;
    double balance;
    // Defaults to the tested store; only rows of kOther set it, and those must show up in no
    // figure.
    QString store = kStore;
};

struct Line
{
    QString id;
    QString productID;
    QString productName;
    QString day;
    // Prices stay text so the local row holds the exact decimal; addLine turns them into doubles
    // only for the double's copy.
    QString selling;
    QString cost;
    int quantity;
    QString store = kStore;
};

// Two decimals for the local invoices table, e.g. 10.5 becomes "10.50" and 49.5 becomes "49.50".
QString text(double value)
{
    return QString::number(value, 'f', 2);
}

// Bars as "label=value".
template<typename Bar>
QStringList barTexts(const QList<Bar> &bars)
{
    QStringList texts;
    // QString::number drops a zero fraction, so a bar of 35.0 reads "Mar 2=35" and an empty day
    // ends in "=0".
    for (const Bar &bar : bars)
        texts << bar.label + "=" + QString::number(bar.value);
    return texts;
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    // Holds a StoreSchema with storeID kStore; every StatisticProvider built by provider() reads
    // its store through it.
    std::unique_ptr<StoreProvider> m_stores;

    void addInvoice(const Invoice &i)
    {
        const double amount = i.paid + i.balance;
        await(DBHelper::insert("invoices", {{"invoiceID", i.id},
                                            {"storeID", i.store},
                                            {"genInvoiceID", "G-" + i.id},
                                            {"amount", text(amount)},
                                            {"totalPaid", text(i.paid)},
                                            {"balanceLeft", text(i.balance)},
                                            {"customerID", i.customerID},
                                            {"customerName", i.name},
                                            {"dateRecord", i.day}}));
        // _order is the record count taken before this insert runs, so invoices are numbered 0, 1,
        // 2, ... in the order they were added.
        m_service->records["invoices"].insert(i.id,
                                              {{"invoiceID", i.id},
                                               {"storeID", i.store},
                                               {"genInvoiceID", "G-" + i.id},
                                               {"amount", amount},
                                               {"totalPaid", i.paid},
                                               {"balanceLeft", i.balance},
                                               {"customerID", i.customerID},
                                               {"customerName", i.name},
                                               {"dateRecord", i.day},
                                               {"_order", m_service->records["invoices"].size()}});
    }

    void addLine(const Line &l)
    {
        // The invoice id is "inv-" plus the line id, so lines do not belong to invoices seeded
        // through addInvoice; summaryRefusesAmountsBeyondMoney inserts inv-b1 to match line b1.
        QVariantMap row{
            {"invoiceProductID", l.id},     {"invoiceID", "inv-" + l.id},
            {"storeID", l.store},           {"productID", l.productID},
            {"productName", l.productName}, {"sellingPrice", l.selling},
            {"costPrice", l.cost},          {"itemsSelected", QString::number(l.quantity)},
            {"dateRecord", l.day}};
        await(DBHelper::insert("invoice_products", row));
        // After the local insert, the same row goes to the double with prices and quantity as
        // numbers of equal value.
        row["sellingPrice"] = l.selling.toDouble();
        row["costPrice"] = l.cost.toDouble();
        row["itemsSelected"] = l.quantity;
        m_service->records["invoice_products"].insert(l.id, row);
    }

    void addCustomer(const QString &id, const QString &name, const QString &store = kStore)
    {
        // Customers go only to the local database; the double gets no customer record here.
        await(DBHelper::insert("customers",
                               {{"customerID", id}, {"storeID", store}, {"name", name}}));
    }

    void addProduct(const QString &id, const QString &name, const QString &store = kStore)
    {
        await(DBHelper::insert("products",
                               {{"productID", id}, {"storeID", store}, {"productName", name}}));
    }

    // Seven customers paid 10..70 in the 28 days before today (60 in two
    // invoices), a walk-in sale and a sale today; another store's sale in the
    // same file. Products A (2 + 3 + 1 today) and B (1 + 3 + 1).
    void fillYear()
    {
        for (int n = 1; n <= 7; ++n)
            addCustomer(QString("c%1").arg(n * 10), QString("Buyer %1").arg(n * 10));
        addCustomer("c99", "Elsewhere", kOther);
        // The top-customer window runs from 28 days back (Feb 4) to yesterday (Mar 2). i10 sits on
        // its first day, while iold on Feb 3 and itoday lie outside it.
        addInvoice({"i10", "c10", "Buyer 10", "2024-02-04", 10, 0});
        addInvoice({"i20", "c20", "Buyer 20", "2024-02-10", 20, 5});
        addInvoice({"i30", "c30", "Buyer 30", "2024-02-14", 30, 0});
        addInvoice({"i40", "c40", "Buyer 40", "2024-02-20", 40, 0});
        addInvoice({"i50", "c50", "Buyer 50", "2024-02-28", 50, 0});
        addInvoice({"i60a", "c60", "Buyer 60", "2024-02-29", 10.5, 0});
        addInvoice({"i60b", "c60", "Buyer 60", "2024-03-01", 49.5, 0});
        addInvoice({"i70", "c70", "Buyer 70", "2024-03-02", 70, 0});
        // A walk-in sale of 500 paid and 20 due on Mar 2; it counts in summaries and sales rows
        // but is left out of the top-customer ranking.
        addInvoice({"iwalk", StatisticProvider::kWalkInCustomerID, "Walking Customer", "2024-03-02",
                    500, 20});
        addInvoice({"itoday", "c10", "Buyer 10", "2024-03-03", 1000, 0});
        addInvoice({"iold", "c10", "Buyer 10", "2024-02-03", 5000, 0}); // 29 days back
        // Another store's sale on the same day, to be left out of every figure.
        addInvoice({"ielse", "c99", "Elsewhere", "2024-03-02", 900, 0, kOther});

        addProduct("pA", "Rice");
        addProduct("pB", "Beans");
        addProduct("pC", "Elsewhere product", kOther);
        // Rice sells 3 + 2 + 1 = 6 and Beans 1 + 3 + 1 = 5 in most-sold counts. l5 (today) and l6
        // (Feb 26) fall outside the bars, which run Feb 27 to Mar 2.
        addLine({"l1", "pA", "Rice", "2024-03-02", "10", "6", 3});
        addLine({"l2", "pB", "Beans", "2024-03-02", "5", "2", 1});
        addLine({"l3", "pA", "Rice", "2024-02-29", "10", "6", 2});
        addLine({"l4", "pB", "Beans", "2024-02-28", "5", "2", 3});
        addLine({"l5", "pA", "Rice", "2024-03-03", "10", "6", 1});
        addLine({"l6", "pB", "Beans", "2024-02-26", "5", "2", 1}); // the sixth day back
        addLine({"l7", "pC", "Elsewhere product", "2024-03-02", "1", "9", 100, kOther});
    }

    std::unique_ptr<StatisticProvider> provider(QDate today = kToday)
    {
        // Each call builds a provider with empty caches; the lambda copies today, so that
        // provider's day stays fixed.
        auto statistics = std::make_unique<StatisticProvider>(m_stores.get());
        statistics->setToday([today] { return today; });
        return statistics;
    }

    void useSource(Source source)
    {
        // Online changes nothing, so the double keeps answering.
        if (source == Source::Refused)
            m_service->setMode(ServiceDouble::Mode::Refuse);
        if (source == Source::Offline) {
            delete m_service; // Vantro no longer knows a service address
            m_service = nullptr;
        }
    }

private slots:
    void init()
    {
        // Each test function gets a fresh service double for kStore and a store provider; cleanup
        // deletes both.
        m_service = vantro_test::startService(this, kStore);
        m_stores = std::make_unique<StoreProvider>();
        m_stores->store = std::make_shared<StoreSchema>();
        m_stores->store->storeID = kStore;
    }
    void cleanup()
    {
        // After useSource(Offline) this is already null, and deleting a null pointer does nothing.
        delete m_service;
        m_service = nullptr;
        m_stores.reset();
    }

    void figuresFromEverySource_data()
    {
        QTest::addColumn<Source>("source");
        QTest::newRow("online") << Source::Online;
        QTest::newRow("refused") << Source::Refused;
        QTest::newRow("unreachable") << Source::Offline;
    }
    void figuresFromEverySource()
    {
        QFETCH(Source, source);
        fillYear();
        // Seeding happens before the source is chosen, so the offline case still has every local
        // row.
        useSource(source);
        auto statistics = provider();

        // Yesterday and today: the walk-in sale counts; the other store's does not.
        const QVariantMap summary =
            await(statistics->selectDashboardSalesSummary("2024-03-02", "2024-03-03"));
        // Paid: 70 (i70) + 500 (iwalk) + 1000 (itoday) = 1570. The amount adds iwalk's 20 due for
        // 1590, and ielse of kOther adds nothing.
        QCOMPARE(summary.value("total").toDouble(), 1570.0);
        QCOMPARE(summary.value("sales").toDouble(), 1590.0);
        QCOMPARE(summary.value("due").toDouble(), 20.0);
        QCOMPARE(summary.value("costPrice").toDouble(), 26.0); // 6x3 + 2x1 + 6x1

        const QList<QVariantMap> sales =
            await(statistics->selectSalesInterval("2024-03-02", "2024-03-02"));
        // Only i70 and iwalk fall on Mar 2 for this store.
        QCOMPARE(sales.size(), 2);
        QVariantMap walkIn;
        for (const QVariantMap &row : sales) {
            if (row.value("invoiceID") == "iwalk")
                walkIn = row.value("customer").toMap();
        }
        QCOMPARE(walkIn.value("customerID").toString(), StatisticProvider::kWalkInCustomerID);
        QCOMPARE(walkIn.value("name").toString(), QString("Walking Customer"));

        // Ranked by payments in the window: c60 sums 10.5 + 49.5 = 60, c10 counts only 10, and the
        // walk-in's 500 is absent. totalSpent is text such as "70.0".
        const QList<CustomerSchema> top = await(statistics->getTopCustomers());
        QStringList shown;
        for (const CustomerSchema &c : top)
            shown << c.customerID.value_or("") + "=" + c.totalSpent.value_or("");
        QCOMPARE(shown, QStringList({"c70=70.0", "c60=60.0", "c50=50.0", "c40=40.0", "c30=30.0"}));
        QCOMPARE(top.first().name, QString("Buyer 70"));

        // pC sold 100 in kOther and is not counted.
        const QList<ProductSchema> sold = await(statistics->selectMostSoldProducts());
        QCOMPARE(sold.size(), 2);
        QCOMPARE(sold.at(0).productName, QString("Rice"));
        QCOMPARE(sold.at(0).itemsSelected, QString("6"));
        QCOMPARE(sold.at(1).productID, QString("pB"));
        QCOMPARE(sold.at(1).itemsSelected, QString("5"));

        const QStringList salesShown = barTexts(await(statistics->getLastFiveDaysTotalSales()));
        const QStringList profitShown = barTexts(await(statistics->getLastFiveDaysProfit()));
        // Mar 2: 10 x 3 + 5 x 1; a day without lines is 0.
        QCOMPARE(salesShown,
                 QStringList({"Feb 27=0", "Feb 28=15", "Feb 29=20", "Mar 1=0", "Mar 2=35"}));
        // Profit is (selling - cost) x quantity: Feb 28 is 3 x 3 = 9, Feb 29 is 4 x 2 = 8, and Mar
        // 2 is 4 x 3 + 3 x 1 = 15.
        QCOMPARE(profitShown,
                 QStringList({"Feb 27=0", "Feb 28=9", "Feb 29=8", "Mar 1=0", "Mar 2=15"}));
    }

    // A customer whose payments of the four weeks add up beyond what money
    // holds (or one stored so) heads the list without a figure ("-" on the
    // dashboard); the other customers stay listed with theirs.
    void topCustomersBeyondMoney_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QList<double>>("payments"); // Buyer 20's further payments
        for (const auto &[name, source] :
             {std::pair{"online", Source::Online}, std::pair{"offline", Source::Offline}}) {
            // The first row spreads the excess over two invoices that add up beyond range; the
            // second stores it in a single invoice.
            QTest::addRow("adding up beyond, %s", name) << source << QList<double>{8e12, 5e12};
            QTest::addRow("stored beyond, %s", name) << source << QList<double>{1e13};
        }
    }
    void topCustomersBeyondMoney()
    {
        QFETCH(Source, source);
        QFETCH(QList<double>, payments);
        fillYear();
        int n = 0;
        for (const double paid : payments)
            addInvoice({QString("ibig%1").arg(++n), "c20", "Buyer 20", "2024-02-25", paid, 0});
        useSource(source);
        auto statistics = provider();
        QStringList shown;
        for (const CustomerSchema &c : await(statistics->getTopCustomers()))
            shown << c.customerID.value_or("") + "=" + c.totalSpent.value_or("-");
        // c20 takes first place, so c30 drops out of the five shown.
        QCOMPARE(shown, QStringList({"c20=-", "c70=70.0", "c60=60.0", "c50=50.0", "c40=40.0"}));
    }

    // Every invoice row carries its own buyer, also when a buyer comes back
    // under a new name; a visiting read sees the same rows.
    void eachInvoiceCarriesItsOwnBuyer_data()
    {
        QTest::addColumn<Source>("source");
        QTest::newRow("online") << Source::Online;
        QTest::newRow("offline") << Source::Offline;
    }
    void eachInvoiceCarriesItsOwnBuyer()
    {
        QFETCH(Source, source);
        addInvoice({"a1", "c1", "Ada", "2024-03-01", 10, 0});
        addInvoice({"b1", "c2", "Bo", "2024-03-01", 10, 0});
        addInvoice({"a2", "c1", "Ada L.", "2024-03-02", 10, 0});
        addInvoice({"b2", "c2", "Bo", "2024-03-02", 10, 0});
        addInvoice({"a3", "c1", "Ada L.", "2024-03-03", 10, 0});
        addInvoice(
            {"w1", StatisticProvider::kWalkInCustomerID, "Walking Customer", "2024-03-03", 10, 0});
        useSource(source);
        auto statistics = provider();
        QStringList visited;
        // The visit callback sees each row once, and its order must match the rows
        // selectSalesInterval returns.
        const RowVisit visit = [&visited](QVariantMap &row) {
            visited << row.value("invoiceID").toString() + "=" +
                           row.value("customer").toMap().value("name").toString();
        };
        await(statistics->visitSalesInterval("2024-03-01", "2024-03-03", visit));
        const QList<QVariantMap> rows =
            await(statistics->selectSalesInterval("2024-03-01", "2024-03-03"));
        QStringList buyers;
        for (const QVariantMap &row : rows) {
            const QVariantMap customer = row.value("customer").toMap();
            // The nested customer must carry the row's own customerID, so a renamed buyer keeps
            // each invoice's own name.
            QCOMPARE(customer.value("customerID"), row.value("customerID"));
            buyers << row.value("invoiceID").toString() + "=" + customer.value("name").toString();
        }
        QCOMPARE(visited, buyers);
        // Sorted before the fixed comparison, since only the names, not the row order, are checked
        // here.
        buyers.sort();
        QCOMPARE(buyers, QStringList({"a1=Ada", "a2=Ada L.", "a3=Ada L.", "b1=Bo", "b2=Bo",
                                      "w1=Walking Customer"}));
    }

    void barDaysRollOverMonthAndYearEnds_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("labels");
        // The request starts six days back, a day before the first bar, and ends yesterday. Mar 3,
        // 2024 asks from Feb 26, passing Feb 29, while Mar 3, 2023 asks from Feb 25.
        QTest::newRow("leap year") << QDate(2024, 3, 3) << "store/profit/2024-02-26/2024-03-02"
                                   << QStringList{"Feb 27", "Feb 28", "Feb 29", "Mar 1", "Mar 2"};
        QTest::newRow("common year") << QDate(2023, 3, 3) << "store/profit/2023-02-25/2023-03-02"
                                     << QStringList{"Feb 26", "Feb 27", "Feb 28", "Mar 1", "Mar 2"};
        QTest::newRow("new year") << QDate(2024, 1, 2) << "store/profit/2023-12-27/2024-01-01"
                                  << QStringList{"Dec 28", "Dec 29", "Dec 30", "Dec 31", "Jan 1"};
    }
    void barDaysRollOverMonthAndYearEnds()
    {
        QFETCH(QDate, today);
        QFETCH(QString, path);
        QFETCH(QStringList, labels);
        auto statistics = provider(today);
        QStringList shown;
        for (const auto &bar : await(statistics->getLastFiveDaysTotalSales()))
            shown << bar.label;
        QCOMPARE(shown, labels);
        // The sales bars are read through the store/profit request.
        QCOMPARE(m_service->requests.last().path, path);
        await(statistics->getTopCustomers());
        // The top-customer read asks invoice/ from 28 days back to yesterday.
        QCOMPARE(m_service->requests.last().path,
                 "invoice/" + today.addDays(-28).toString(Qt::ISODate) + "/" +
                     today.addDays(-1).toString(Qt::ISODate));
    }

    // A line's day is read from its dateRecord, also when a time follows it,
    // on every bar up to the newest (yesterday); a text that starts with no
    // day counts on no bar. The service and the local file agree.
    void barsReadTheDayOfADateAndTime_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("dateRecord");
        QTest::addColumn<int>("bar");
        QTest::addColumn<double>("sales");
        // Index 3 is the Mar 1 bar and index 4 the Mar 2 bar. Two Rice at 10 make 20 in sales and
        // (10 - 6) x 2 = 8 in profit. A UTC time of 23:59:59 on Mar 2 is expected on the Mar 2
        // bar, and a trailing x keeps a text off every bar.
        const QList<std::tuple<const char *, QString, int, double>> cases{
            {"day", "2024-03-01", 3, 20.0},
            {"with a time", "2024-03-01 10:00:00", 3, 20.0},
            {"ISO in UTC", "2024-03-01T10:00:00.000Z", 3, 20.0},
            {"not a day", "2024-03-01x", 3, 0.0},
            {"yesterday", "2024-03-02", 4, 20.0},
            {"yesterday with a time", "2024-03-02 10:00:00", 4, 20.0},
            {"yesterday ISO in UTC", "2024-03-02T23:59:59.000Z", 4, 20.0},
            {"yesterday, not a day", "2024-03-02x", 4, 0.0},
        };
        for (const auto &[source, name] :
             {std::pair{Source::Online, "online"}, std::pair{Source::Offline, "offline"}}) {
            for (const auto &[row, dateRecord, bar, sales] : cases)
                QTest::addRow("%s, %s", name, row) << source << dateRecord << bar << sales;
        }
    }
    void barsReadTheDayOfADateAndTime()
    {
        QFETCH(Source, source);
        QFETCH(QString, dateRecord);
        QFETCH(int, bar);
        QFETCH(double, sales);
        addLine({"l1", "pA", "Rice", dateRecord, "10", "6", 2});
        addInvoice({"i1", "c1", "Buyer", dateRecord, 20, 0});
        useSource(source);
        auto statistics = provider();
        const auto salesBars = await(statistics->getLastFiveDaysTotalSales());
        const auto profitBars = await(statistics->getLastFiveDaysProfit());
        QCOMPARE(salesBars.at(bar).label, bar == 3 ? QString("Mar 1") : QString("Mar 2"));
        QCOMPARE(salesBars.at(bar).value, sales);
        QCOMPARE(profitBars.at(bar).value, sales > 0 ? 8.0 : 0.0);
        // The range reads behind the ledgers and tiles take the same day in.
        QCOMPARE(await(statistics->selectSalesInterval("2024-03-01", "2024-03-02")).size(), 1);
        QCOMPARE(await(statistics->selectSalesForProfitInterval("2024-03-01", "2024-03-02")).size(),
                 1);
    }

    // Texts of one day in its several forms, and one that is no day, in one
    // read: each line counts on its own day's bars, the one that is no day on
    // none, whichever text of the day was read first.
    void barsTellTheTextsOfADayApart_data()
    {
        QTest::addColumn<Source>("source");
        QTest::newRow("online") << Source::Online;
        QTest::newRow("offline") << Source::Offline;
    }
    void barsTellTheTextsOfADayApart()
    {
        QFETCH(Source, source);
        // Quantities 1, 2, 4, ... show which lines counted.
        addLine({"l1", "pA", "Rice", "2024-03-01x", "10", "6", 1});
        addLine({"l2", "pA", "Rice", "2024-03-01", "10", "6", 2});
        addLine({"l3", "pA", "Rice", "2024-03-01 10:00:00", "10", "6", 4});
        addLine({"l4", "pA", "Rice", "2024-03-01T10:00:00.000Z", "10", "6", 8});
        addLine({"l5", "pA", "Rice", "2024-03-01x", "10", "6", 16});
        addLine({"l6", "pA", "Rice", "2024-02-29T23:59:59.000Z", "10", "6", 32});
        addLine({"l7", "pA", "Rice", "2024-02-29", "10", "6", 64});
        useSource(source);
        auto statistics = provider();
        // Mar 1 takes l2 + l3 + l4 = 2 + 4 + 8 = 14, i.e. 140 in sales and 4 x 14 = 56 in profit.
        // Feb 29 takes 32 + 64 = 96, i.e. 960 and 384. l1 and l5 count nowhere.
        QCOMPARE(barTexts(await(statistics->getLastFiveDaysTotalSales())),
                 QStringList({"Feb 27=0", "Feb 28=0", "Feb 29=960", "Mar 1=140", "Mar 2=0"}));
        QCOMPARE(barTexts(await(statistics->getLastFiveDaysProfit())),
                 QStringList({"Feb 27=0", "Feb 28=0", "Feb 29=384", "Mar 1=56", "Mar 2=0"}));
    }

    // A cache serves its own day until the next stored sales change;
    // sign-out empties it.
    void cachesServeTheirDayUntilAChange()
    {
        fillYear();
        QDate today = kToday;
        auto statistics = std::make_unique<StatisticProvider>(m_stores.get());
        // today is captured by reference, so the test can move the provider's day forward later.
        statistics->setToday([&today] { return today; });
        const auto marchSecond = [&] {
            return await(statistics->getLastFiveDaysTotalSales()).last().value;
        };
        const auto summaryTotal = [&] {
            return await(statistics->selectDashboardSalesSummary("2024-03-02", "2024-03-03"))
                .value("total")
                .toDouble();
        };
        const auto riceSold = [&] {
            return await(statistics->selectMostSoldProducts()).first().itemsSelected.value_or("");
        };
        QCOMPARE(marchSecond(), 35.0);
        QCOMPARE(summaryTotal(), 1570.0);
        QCOMPARE(riceSold(), QString("6"));

        // Adds 10 Rice on Mar 2 and 100 paid today, in both the local file and the double, without
        // telling the provider.
        addLine({"l8", "pA", "Rice", "2024-03-02", "10", "6", 10});
        addInvoice({"i8", "c20", "Buyer 20", "2024-03-03", 100, 0});
        QCOMPARE(marchSecond(), 35.0); // the same day, nothing stored through Vantro
        QCOMPARE(summaryTotal(), 1570.0);
        QCOMPARE(riceSold(), QString("6"));

        sales_revision::bump(); // as a sale or a restore does
        // After the bump every cache rereads: 35 + 10 x 10 = 135, 1570 + 100 = 1670, and 6 + 10 =
        // 16 Rice.
        QCOMPARE(marchSecond(), 135.0);
        QCOMPARE(summaryTotal(), 1670.0);
        QCOMPARE(riceSold(), QString("16"));

        today = today.addDays(1); // overnight: the bars move on a day
        // With today at Mar 4, the newest bar is yesterday, Mar 3.
        QCOMPARE(await(statistics->getLastFiveDaysTotalSales()).last().label, QString("Mar 3"));
        QCOMPARE(riceSold(), QString("16"));

        statistics->clearSession();
        // clearSession empties the public caches and resets the summary, whose total then reads 0.
        QVERIFY(statistics->salesBars.isEmpty());
        QVERIFY(statistics->profitBars.isEmpty());
        QVERIFY(statistics->mostSoldProducts.isEmpty());
        QCOMPARE(statistics->dashboardSummary.value("total").toDouble(), 0.0);
    }

    // A summary without money received is asked again at every call.
    void emptySummaryIsNotKept()
    {
        auto statistics = provider();
        // No invoices exist yet, so the total is 0; the next call must ask again and find the 12
        // paid.
        QCOMPARE(await(statistics->selectDashboardSalesSummary("2024-03-02", "2024-03-03"))
                     .value("total")
                     .toDouble(),
                 0.0);
        addInvoice({"i1", "c1", "Buyer", "2024-03-03", 12, 0});
        QCOMPARE(await(statistics->selectDashboardSalesSummary("2024-03-02", "2024-03-03"))
                     .value("total")
                     .toDouble(),
                 12.0);
    }

    // The reports' pass-through read of lines, and a service answer that is
    // not a list of rows, which counts as a refusal: the local rows stand in.
    void badServiceAnswerFallsBack()
    {
        fillYear();
        auto statistics = provider();
        // l1 and l2 are this store's lines on Mar 2; l7 belongs to kOther.
        QCOMPARE(await(statistics->selectSalesForProfitInterval("2024-03-02", "2024-03-02")).size(),
                 2);
        // From here the double answers profit reads with a bare string, which the provider treats
        // as a refusal and answers from the local rows.
        m_service->on("GET", "store/profit",
                      [](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
                          return ServiceDouble::ok(QStringLiteral("not rows"));
                      });
        const auto local = await(statistics->getLastFiveDaysProfit());
        QCOMPARE(local.size(), 5);
        // Empties the caches so the next call asks the double again.
        statistics->clearCaches();
        m_service->on("GET", "store/profit",
                      [](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
                          // A list holding a number instead of row maps also falls back, giving
                          // the same five bars.
                          return ServiceDouble::ok(QVariantList{42});
                      });
        QCOMPARE(await(statistics->getLastFiveDaysProfit()).size(), local.size());
    }

    // The summary carries its sums as exact text: near the top of money's
    // range a double holds no more than every other fils.
    void summaryKeepsEveryFils()
    {
        // Written only to the local file with three decimals; the test then goes offline, so the
        // sums come from this row alone.
        await(DBHelper::insert("invoices", {{"invoiceID", "top"},
                                            {"storeID", kStore},
                                            {"genInvoiceID", "G-top"},
                                            {"amount", "8999999999999.999"},
                                            {"totalPaid", "4499999999999.999"},
                                            {"balanceLeft", "4500000000000.0"},
                                            {"customerID", "c1"},
                                            {"customerName", "Buyer"},
                                            {"dateRecord", "2024-03-02"}}));
        addLine({"t1", "pA", "Rice", "2024-03-02", "8999999999999.999", "8999999999999.999", 1});
        useSource(Source::Offline);
        auto statistics = provider();
        const QVariantMap summary =
            await(statistics->selectSalesSummaryInterval("2024-03-02", "2024-03-02"));
        // Each sum comes back as the same text, not rounded through a double.
        QCOMPARE(summary.value("sales").toString(), "8999999999999.999");
        QCOMPARE(summary.value("total").toString(), "4499999999999.999");
        QCOMPARE(summary.value("due").toString(), "4500000000000.0");
        QCOMPARE(summary.value("costPrice").toString(), "8999999999999.999");
    }

    // An amount beyond what money holds (restored, or from the service)
    // cannot be summed: the summary fails, never counting it as 0.
    void summaryRefusesAmountsBeyondMoney_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("amount") << "amount";
        QTest::newRow("paid") << "totalPaid";
        QTest::newRow("due") << "balanceLeft";
        QTest::newRow("cost of a line") << "costPrice";
    }
    void summaryRefusesAmountsBeyondMoney()
    {
        QFETCH(QString, field);
        const QString beyond = "10000000000000.5";
        QVariantMap invoice{
            {"invoiceID", "inv-b1"}, {"storeID", kStore},       {"genInvoiceID", "G-b1"},
            {"amount", "10.0"},      {"totalPaid", "4.0"},      {"balanceLeft", "6.0"},
            {"customerID", "c1"},    {"customerName", "Buyer"}, {"dateRecord", "2024-03-02"}};
        // Line costs live on the line, so for costPrice the invoice stays ordinary and the line
        // gets the large cost instead.
        if (field != "costPrice")
            invoice[field] = beyond;
        await(DBHelper::insert("invoices", invoice));
        addLine({"b1", "pA", "Rice", "2024-03-02", "10",
                 field == "costPrice" ? beyond : QString("8"), 1});
        useSource(Source::Offline);
        auto statistics = provider();
        // The summary must throw AmountError rather than return a total that treats the amount as
        // 0.
        QVERIFY_THROWS_EXCEPTION(
            AmountError, await(statistics->selectSalesSummaryInterval("2024-03-02", "2024-03-02")));
    }

    // Each line adds its quantity's worth; amounts stay exact.
    void costOfGoodsIsExact()
    {
        // 3 x 0.1 + 1 x 0.2 is exactly 0.5 in Money, while in doubles 0.1 x 3 alone already misses
        // 0.3.
        addLine({"x1", "pA", "Rice", "2024-03-01", "0.1", "0.1", 3});
        addLine({"x2", "pA", "Rice", "2024-03-01", "0.2", "0.2", 1});
        auto statistics = provider();
        QCOMPARE(await(statistics->selectAllCostPrice("2024-03-01", "2024-03-01")),
                 Money::parse("0.5"));
        // A start after the end gives an empty Money, not an error.
        QCOMPARE(await(statistics->selectAllCostPrice("2024-03-02", "2024-03-01")), Money());
        // Repeats both reads with no service, so the local path must give the same results.
        delete m_service;
        m_service = nullptr;
        QCOMPARE(await(statistics->selectAllCostPrice("2024-03-01", "2024-03-01")),
                 Money::parse("0.5"));
        QCOMPARE(await(statistics->selectAllCostPrice("2024-03-02", "2024-03-01")), Money());
    }
};

VANTRO_TEST_MAIN(TestStatistics)
#include "test_statistics.moc"
