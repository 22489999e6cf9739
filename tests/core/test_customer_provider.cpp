#include "await.h"
#include "customer_fixture.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/customer_provider.h"
#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "models/login_model.h"

#include <QSignalSpy>

using vantro_test::await;
using vantro_test::customerRow;
using vantro_test::customerRows;

namespace {

const QString kStore = vantro_test::kCustomerStore;

QStringList idsOf(const CustomerList &list)
{
    QStringList ids;
    for (const CustomerPtr &c : list)
        ids.append(c->customerID.value_or("?"));
    return ids;
}

} // namespace

class TestCustomerProvider : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<CustomerProvider> m_provider;

    void setMode(const QString &mode)
    {
        if (mode == "offline")
            qunsetenv("VANTRO_SERVICE_URL");
    }
    // The store's customers, at the double and in the local table.
    void seed(int count)
    {
        const QList<QVariantMap> rows = customerRows(count);
        vantro_test::seedServiceCustomers(*m_service, rows);
        vantro_test::seedLocalCustomers(rows);
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        m_provider = std::make_unique<CustomerProvider>();
    }
    void cleanup()
    {
        m_provider.reset();
        delete m_service;
        m_service = nullptr;
    }

    void pages_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("count");
        for (const QString mode : {"online", "offline"}) {
            for (const int count : {100, 150, 250})
                QTest::addRow("%s, %d", qPrintable(mode), count) << mode << count;
        }
    }
    // Paging as the list does it: the next offset is the number loaded, until
    // a page brings nothing new.
    void pages()
    {
        QFETCH(QString, mode);
        QFETCH(int, count);
        seed(count);
        setMode(mode);
        QSignalSpy changed(m_provider.get(), &ChangeNotifier::changed);
        CustomerList shown = await(m_provider->fetchCacheCustomers(kStore));
        QCOMPARE(shown.size(), 100);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(idsOf(await(m_provider->fetchCacheCustomers(kStore))), idsOf(shown)); // kept
        int pages = 0;
        while (true) {
            const int before = shown.size();
            shown = await(m_provider->fetchByLimit(kStore, before));
            ++pages;
            if (shown.size() == before)
                break;
        }
        QCOMPARE(shown.size(), count);
        QCOMPARE(idsOf(shown), idsOf(m_provider->customers()));
        QCOMPARE(shown.last()->customerID, QStringLiteral("C%1").arg(count - 1, 3, 10, QChar('0')));
        QCOMPARE(pages, (count - 100 + 99) / 100 + 1);
        // Past the end the service answers an empty page (still a notification);
        // offline nothing is found locally and nobody is told.
        const int notifications = 1 + pages - (mode == "offline" ? 1 : 0);
        QCOMPARE(changed.size(), notifications);
    }

    void countIsTheStoresNumber()
    {
        seed(250);
        await(m_provider->fetchCacheCustomers(kStore));
        QCOMPARE(await(m_provider->getCustomerCount(kStore)), 250);
        setMode("offline");
        QCOMPARE(await(m_provider->getCustomerCount(kStore)), 250);
        QCOMPARE(m_provider->customers().size(), 100); // the loaded list stays
    }

    void searchLeavesTheLoadedList()
    {
        seed(150);
        await(m_provider->fetchCacheCustomers(kStore));
        const CustomerList before = m_provider->customers();
        QCOMPARE(idsOf(await(m_provider->search(kStore, "Customer 14"))),
                 (QStringList{"C014", "C140", "C141", "C142", "C143", "C144", "C145", "C146",
                              "C147", "C148", "C149"}));
        QCOMPARE(m_provider->customers(), before);
        setMode("offline");
        QVERIFY(await(m_provider->search(kStore, "nobody")).isEmpty());
        QCOMPARE(m_provider->customers(), before);
    }

    void updateReadsThePageAgain()
    {
        seed(250);
        await(m_provider->fetchCacheCustomers(kStore));
        await(m_provider->fetchByLimit(kStore, 100));
        QCOMPARE(m_provider->customers().size(), 200);
        const CustomerPtr edited = m_provider->customers().at(3);
        edited->name = "Renamed";
        QSignalSpy changed(m_provider.get(), &ChangeNotifier::changed);
        const QVariantMap result = await(m_provider->update(*edited));
        QCOMPARE(result.value("status"), QVariant(true));
        QVERIFY(changed.size() >= 1);
        const CustomerList fresh = await(m_provider->fetchCacheCustomers(kStore));
        QCOMPARE(fresh.size(), 100);
        QVERIFY(fresh.at(3) != edited); // read afresh, not the old object
        QCOMPARE(fresh.at(3)->name, QStringLiteral("Renamed"));
    }

    // The service may send numbers or leave isRegistered out: the page still
    // loads. (A list holding an entry that is no object is a refused read.)
    void rowsAreReadTolerantly()
    {
        QVariantMap numbers = customerRow("N1", kStore, "Num");
        numbers["mobile"] = 8012345;
        numbers["debt"] = 12.5;
        numbers["totalSpent"] = 1500;
        numbers["isRegistered"] = 1;
        QVariantMap plain = customerRow("P1", kStore, "Plain");
        QVariantMap odd = customerRow("X1", kStore, "Odd");
        odd["isRegistered"] = "yes";
        m_service->on("GET", "select_store_customers",
                      [=](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
                          return ServiceDouble::ok(QVariantList{numbers, plain, odd});
                      });
        const CustomerList list = await(m_provider->fetchCustomers(kStore));
        QCOMPARE(idsOf(list), (QStringList{"N1", "P1", "X1"}));
        QCOMPARE(list.at(0)->mobile, QStringLiteral("8012345"));
        QCOMPARE(list.at(0)->debt, QStringLiteral("12.5"));
        QCOMPARE(list.at(0)->totalSpent, QStringLiteral("1500"));
        QCOMPARE(list.at(0)->isRegistered, 1);
        QCOMPARE(list.at(1)->isRegistered, 0);
        QCOMPARE(list.at(2)->isRegistered, 0);
    }

    void deleteEmptiesTheLoadedList()
    {
        seed(3);
        await(m_provider->fetchCacheCustomers(kStore));
        QVERIFY(await(m_provider->delete_(kStore, "C001")));
        QVERIFY(m_provider->customers().isEmpty());
        QCOMPARE(idsOf(await(m_provider->fetchCacheCustomers(kStore))),
                 (QStringList{"C000", "C002"}));

        // A local database that fails: false, and the list stays.
        await(DBHelper::rawQuery("DROP TABLE customers"));
        QVERIFY(!await(m_provider->delete_(kStore, "C000")));
        QCOMPARE(m_provider->customers().size(), 2);
    }

    void storedTotalsReplaceStaleCopies()
    {
        seed(1);
        const CustomerPtr listed = await(m_provider->fetchCacheCustomers(kStore)).first();
        // A sale since the list loaded raised the stored debt.
        await(DBHelper::update("customers", {{"debt", "30"}, {"totalSpent", "1525.0"}},
                               "customerID = ?", {"C000"}));
        listed->name = "New name";
        await(m_provider->takeStoredTotals(listed));
        QCOMPARE(listed->debt, QStringLiteral("30"));
        QCOMPARE(listed->totalSpent, QStringLiteral("1525.0"));
        QCOMPARE(listed->name, QStringLiteral("New name"));
    }

    void signOutForgetsTheList()
    {
        seed(2);
        await(m_provider->fetchCacheCustomers(kStore));
        m_provider->clearSession();
        QVERIFY(m_provider->customers().isEmpty());
    }
};

VANTRO_TEST_MAIN(TestCustomerProvider)
#include "test_customer_provider.moc"
