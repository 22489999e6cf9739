/*
 * Tests PurchaseProvider against a local purchases table and a ServiceDouble. Each test seeds
 * header rows with store() and may unset the service address with offline(). It then awaits
 * provider calls and checks three things: the returned list, the list the provider holds, and how
 * often ChangeNotifier::changed fired. The paging test runs the same checks twice, once with the
 * service reachable and once without. The summary tests check that interval sums filter by store
 * and by day, come back as exact text, and raise FormatError on an amount that cannot be read.
 */
#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/khttp.h"
#include "models/login_model.h"

#include <QSignalSpy>

using vantro_test::await;

namespace {

// The store every test asks about; rows under "store-2" are there only to show they are left out.
const QString kStore = QStringLiteral("store-1");

// Builds one purchases row keyed by column name. The id feeds purchaseID, invoiceID and genID, so
// header("A", ...) carries invoiceID "INV-A", the text searchLeavesTheList looks for. total and
// due are text, defaulting to "10.0" and "0.0".
QVariantMap header(const QString &id, const QString &store, const QString &day,
                   const QString &total = "10.0", const QString &due = "0.0")
{
    return {{"purchaseID", id},      {"storeID", store},
            {"supplierID", "sup-1"}, {"invoiceID", "INV-" + id},
            {"genID", "g-" + id},    {"dateRecord", day},
            {"total", total},        {"due", due},
            {"amountPaid", "1.0"},   {"createdAt", "March 1, 2024 9:00 AM"}};
}

// Inserts all rows in one DbBatch and waits for the transaction, so they are in the table before
// any provider is built.
void store(const QList<QVariantMap> &rows)
{
    DbBatch batch;
    for (const QVariantMap &row : rows)
        batch.insert("purchases", row);
    await(DBHelper::transaction(batch));
}

} // namespace

class TestPurchaseProvider : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    // Drops the service address from the environment; tests call it before building the provider,
    // so only the local table can answer.
    void offline() { qunsetenv("VANTRO_SERVICE_URL"); }

private slots:
    // A new double for each test, so one test's records and request log never reach the next.
    void init() { m_service = vantro_test::startService(this, kStore); }
    void cleanup()
    {
        // Nulling after delete leaves no dangling pointer between cleanup and the next init.
        delete m_service;
        m_service = nullptr;
    }

    void cacheLoadsOnceAndNotifies()
    {
        store({header("A", kStore, "2024-03-01"), header("B", kStore, "2024-03-01"),
               header("C", kStore, "2024-03-01"), header("X", "store-2", "2024-03-01")});
        offline();
        PurchaseProvider provider;
        QSignalSpy notified(&provider, &ChangeNotifier::changed);
        // Three of the four rows belong to kStore, so "X" is filtered out, and the first load
        // emits changed once.
        const PurchaseList first = await(provider.fetchCachePurchases(kStore));
        QCOMPARE(first.size(), 3);
        QCOMPARE(notified.size(), 1);
        // Mapped for the store asked for, without the recording day.
        QCOMPARE(first.first()->storeID, kStore);
        QVERIFY(!first.first()->dateRecord);
        QCOMPARE(first.first()->total, QString("10.0"));

        // "D" lands in the table after the first load; a second read of the table would return
        // four rows.
        store({header("D", kStore, "2024-03-01")});
        const PurchaseList second = await(provider.fetchCachePurchases(kStore));
        QCOMPARE(second.size(), 3);
        QCOMPARE(second.first(), first.first()); // the same records, not read again
        QCOMPARE(notified.size(), 1);

        // Nothing anywhere: the list stays; a reachable service with none empties it.
        m_service->install();
        QVERIFY(await(provider.fetchPurchases(kStore)).isEmpty());
        QVERIFY(provider.purchases().isEmpty());
        QCOMPARE(notified.size(), 2);
    }

    void paging()
    {
        QList<QVariantMap> rows;
        // Ids run P000 to P149 (zero-padded to three digits), so both the table and the service
        // double hold the same 150 rows.
        for (int i = 0; i < 150; ++i)
            rows.append(header(QString("P%1").arg(i, 3, 10, QChar('0')), kStore, "2024-03-01"));
        store(rows);
        for (const QVariantMap &row : rows)
            m_service->records["purchases"].insert(row.value("purchaseID").toString(), row);
        // Both passes build a new provider, and the second pass goes offline before building it,
        // so each pass starts with an empty list and its own spy.
        for (const bool isOnline : {true, false}) {
            if (!isOnline)
                offline();
            PurchaseProvider provider;
            QSignalSpy notified(&provider, &ChangeNotifier::changed);
            // The first fetch returns a page of 100 of the 150 rows. Asking by limit 100 or 150
            // then gives all 150, and only one changed fires across the three calls.
            QCOMPARE(await(provider.fetchPurchases(kStore)).size(), 100);
            QCOMPARE(await(provider.fetchByLimit(kStore, 100)).size(), 150);
            QCOMPARE(await(provider.fetchByLimit(kStore, 150)).size(), 150);
            QCOMPARE(provider.purchases().size(), 150);
            QCOMPARE(notified.size(), 1);
            // Online, the last limited request carries "150" as its final path segment, the limit
            // asked for in the third call.
            const auto requests = m_service->requestsTo("select_limited_store_purchases");
            if (isOnline)
                QCOMPARE(requests.last().segments.last(), "150");
        }
    }

    void searchLeavesTheList()
    {
        store({header("A", kStore, "2024-03-01")});
        offline();
        PurchaseProvider provider;
        await(provider.fetchPurchases(kStore));
        // Search results come back to the caller only; the list held after fetchPurchases still
        // has its one row afterwards.
        QVERIFY(await(provider.search(kStore, "nothing like it")).isEmpty());
        QCOMPARE(await(provider.search(kStore, "INV-A")).size(), 1);
        QCOMPARE(provider.purchases().size(), 1);
    }

    void summary_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("due");
        // Seeded rows: A on 03-01 (17 total, 13 due), B on 03-31 (5, 0), C on 04-01 and X for
        // another store. All of March gives 17+5=22 and 13+0=13; the single day 03-31 gives only
        // B.
        QTest::newRow("both ends included") << "2024-03-01"
                                            << "2024-03-31" << 22.0 << 13.0;
        QTest::newRow("one day") << "2024-03-31"
                                 << "2024-03-31" << 5.0 << 0.0;
        QTest::newRow("no purchases") << "2023-01-01"
                                      << "2023-12-31" << 0.0 << 0.0;
    }
    void summary()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, total);
        QFETCH(double, due);
        store({header("A", kStore, "2024-03-01", "17.0", "13.0"),
               header("B", kStore, "2024-03-31", "5", "0"),
               header("C", kStore, "2024-04-01", "100", "1"),
               header("X", "store-2", "2024-03-02", "9", "9")});
        offline();
        PurchaseProvider provider;
        const QVariantMap sums = await(provider.selectPurchaseSummaryInterval(kStore, from, to));
        // Exactly two keys, in QVariantMap's sorted order, even when no row matches.
        QCOMPARE(sums.keys(), (QStringList{"due", "total"}));
        QCOMPARE(sums.value("total").toDouble(), total);
        QCOMPARE(sums.value("due").toDouble(), due);
    }

    // Sums as exact text: near the top of money's range a double holds no
    // more than every other fils.
    void summaryKeepsEveryFils()
    {
        // A single row, so each sum must equal its text digit for digit.
        store({header("A", kStore, "2024-03-01", "8999999999999.999", "4499999999999.999")});
        offline();
        PurchaseProvider provider;
        const QVariantMap sums =
            await(provider.selectPurchaseSummaryInterval(kStore, "2024-03-01", "2024-03-31"));
        QCOMPARE(sums.value("total").toString(), "8999999999999.999");
        QCOMPARE(sums.value("due").toString(), "4499999999999.999");
    }

    void summaryRefusesBadAmounts()
    {
        // Row B holds "NaN" inside the interval, so the whole summary throws even though row A is
        // readable.
        store({header("A", kStore, "2024-03-01", "17.0", "13.0"),
               header("B", kStore, "2024-03-02", "NaN", "0")});
        offline();
        PurchaseProvider provider;
        VERIFY_THROWS(
            await(provider.selectPurchaseSummaryInterval(kStore, "2024-03-01", "2024-03-31")),
            FormatError);
    }

    void signOutDropsTheList()
    {
        store({header("A", kStore, "2024-03-01")});
        offline();
        // Providers owns the purchase provider; clearSession must empty the list it holds.
        Providers providers;
        await(providers.purchaseProvider().fetchPurchases(kStore));
        QCOMPARE(providers.purchaseProvider().purchases().size(), 1);
        providers.clearSession();
        QVERIFY(providers.purchaseProvider().purchases().isEmpty());
    }
};

VANTRO_TEST_MAIN(TestPurchaseProvider)
#include "test_purchase_provider.moc"
