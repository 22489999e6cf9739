#include "await.h"
#include "customer_fixture.h"
#include "service_fixture.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "models/customer_model.h"
#include "models/login_model.h"

#include <algorithm>

using vantro_test::await;

namespace {

using vantro_test::customerRow;
using vantro_test::customerRows;
const QString kStore = vantro_test::kCustomerStore;
const QString kCreated = vantro_test::kCustomerCreated;
const QString kUpdated = vantro_test::kCustomerUpdated;
const QRegularExpression
    kTimestamp(QStringLiteral("^[A-Z][a-z]+ \\d{1,2}, \\d{4} \\d{1,2}:\\d{2} (AM|PM)$"));

QStringList idsOf(const QList<QVariantMap> &rows)
{
    QStringList ids;
    for (const QVariantMap &row : rows)
        ids.append(row.value("customerID").toString());
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList queue()
{
    return vantro_test::queuedEntries();
}

QList<QVariantMap> localRows()
{
    return await(DBHelper::rawQuery("SELECT * FROM customers ORDER BY customerID"));
}

const QStringList kUpdateFields{"address",    "customerID", "debt",     "email",
                                "employeeID", "gender",     "mobile",   "name",
                                "storeID",    "totalSpent", "updatedAt"};

} // namespace

class TestCustomerModel : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    void goOffline() { qunsetenv("VANTRO_SERVICE_URL"); }
    void goOnline() { m_service->install(); }
    // "online", "offline", "refused", "503" or "image" (a refusal naming a picture).
    void setMode(const QString &mode, const QString &path = {})
    {
        if (mode == "offline")
            goOffline();
        else if (mode == "refused")
            m_service->setMode(ServiceDouble::Mode::Refuse);
        else if (mode == "503")
            m_service->setMode(ServiceDouble::Mode::Busy503);
        else if (mode == "image")
            m_service->records["refusals"].insert(path, {{"message", "image missing"}});
    }
    void serviceHas(const QVariantMap &row)
    {
        m_service->records["customers"].insert(row.value("customerID").toString(), row);
    }

private slots:
    void init() { m_service = vantro_test::startService(this, kStore); }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    void reads_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("serviceRows");
        QTest::addColumn<bool>("localRows");
        QTest::addColumn<QStringList>("expected"); // {"none"} for none
        QTest::newRow("online") << "online" << true << true << QStringList{"S1"};
        QTest::newRow("online, an empty list stays a list")
            << "online" << false << true << QStringList{};
        QTest::newRow("refused") << "refused" << true << true << QStringList{"L1", "L2"};
        QTest::newRow("offline") << "offline" << true << true << QStringList{"L1", "L2"};
        QTest::newRow("503") << "503" << true << true << QStringList{"L1", "L2"};
        QTest::newRow("offline, nothing local")
            << "offline" << true << false << QStringList{"none"};
    }
    // The four list reads share their fallback rule.
    void reads()
    {
        QFETCH(QString, mode);
        QFETCH(bool, serviceRows);
        QFETCH(bool, localRows);
        QFETCH(QStringList, expected);
        if (serviceRows) {
            serviceHas(customerRow("S1", kStore, "Sam"));
            serviceHas(customerRow("S9", "store-2", "Sue"));
        }
        if (localRows) {
            await(DBHelper::batchInsert("customers", {customerRow("L1", kStore, "Sam"),
                                                      customerRow("L2", kStore, "Sal"),
                                                      customerRow("O1", "store-2", "Sid")}));
        }
        setMode(mode);
        const auto show = [](const std::optional<QList<QVariantMap>> &rows) {
            return rows ? idsOf(*rows) : QStringList{"none"};
        };
        QCOMPARE(show(await(CustomerModel::selectDB(kStore))), expected);
        QCOMPARE(show(await(CustomerModel::selectByLimit(kStore, 0))), expected);
        QCOMPARE(show(await(CustomerModel::selectAll(kStore))), expected);
        QCOMPARE(show(await(CustomerModel::searchCustomer(kStore, "sa"))), expected);
    }

    void pagesOfAHundred()
    {
        const QList<QVariantMap> rows = customerRows(150);
        vantro_test::seedServiceCustomers(*m_service, rows);
        vantro_test::seedLocalCustomers(rows);
        for (const QString mode : {"online", "offline"}) {
            setMode(mode);
            QCOMPARE(await(CustomerModel::selectDB(kStore))->size(), 100);
            const auto second = *await(CustomerModel::selectByLimit(kStore, 100));
            QCOMPARE(second.size(), 50);
            QCOMPARE(second.first().value("customerID"), QVariant("C100"));
        }
        // Offline past the end: nothing local, so none.
        QVERIFY(!await(CustomerModel::selectByLimit(kStore, 200)));
    }

    void selectCustomerYieldsOneRow()
    {
        serviceHas(customerRow("S1", kStore, "Sam"));
        await(DBHelper::insert("customers", customerRow("S1", kStore, "Local Sam")));
        const auto online = *await(CustomerModel::selectCustomer(kStore, "S1"));
        QCOMPARE(online.size(), 1);
        QCOMPARE(online.first().value("name"), QVariant("Sam"));
        QCOMPARE(m_service->requestsTo("select_store_customer").first().segments.last(), "S1");
        goOffline();
        const auto offline = *await(CustomerModel::selectCustomer(kStore, "S1"));
        QCOMPARE(offline.size(), 1);
        QCOMPARE(offline.first().value("name"), QVariant("Local Sam"));
        QVERIFY(!await(CustomerModel::selectCustomer(kStore, "nobody")));
    }

    void localSearchKeepsWildcards()
    {
        goOffline();
        await(DBHelper::batchInsert("customers", {customerRow("A", kStore, "Ann Lee"),
                                                  customerRow("B", kStore, "Bob"),
                                                  customerRow("C", "store-2", "Ann Other")}));
        QCOMPARE(idsOf(*await(CustomerModel::searchCustomer(kStore, "ann"))), QStringList{"A"});
        QCOMPARE(idsOf(*await(CustomerModel::searchCustomer(kStore, "A_n"))), QStringList{"A"});
        QCOMPARE(idsOf(*await(CustomerModel::searchCustomer(kStore, "%"))),
                 (QStringList{"A", "B"}));
        // Quotes and SQL in the text are only text.
        QVERIFY(!await(CustomerModel::searchCustomer(kStore, "'; DROP TABLE customers; --")));
        QCOMPARE(localRows().size(), 3);
        // A NUL would end SQLite's pattern and find every name.
        QVERIFY(!await(CustomerModel::searchCustomer(kStore, QString(QChar(u'\0')))));
    }

    void getByCustomerIDs_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << "" << QStringList{};
        QTest::newRow("one") << "A" << QStringList{"A"};
        QTest::newRow("two") << "A, B" << QStringList{"A", "B"};
        QTest::newRow("another store's") << "C" << QStringList{};
        QTest::newRow("no match") << "X, Y" << QStringList{};
    }
    void getByCustomerIDs()
    {
        QFETCH(QString, ids);
        QFETCH(QStringList, expected);
        await(DBHelper::batchInsert("customers", {customerRow("A", kStore, "Ann"),
                                                  customerRow("B", kStore, "Bob"),
                                                  customerRow("C", "store-2", "Cy")}));
        // A local read: nothing goes to the service during it. (A late request of an
        // earlier case may still reach the double, so only the read's own span counts.)
        const qsizetype before = m_service->requests.size();
        QCOMPARE(idsOf(await(CustomerModel::getByCustomerIDs(kStore, ids))), expected);
        QCOMPARE(m_service->requests.size(), before);
    }

    void insert_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("online") << "online";
        QTest::newRow("offline") << "offline";
        QTest::newRow("refused") << "refused";
        QTest::newRow("refused naming an image") << "image";
    }
    void insert()
    {
        QFETCH(QString, mode);
        setMode(mode, "add_customer");
        CustomerSchema customer = CustomerSchema::fromMap(customerRow("ignored", kStore, "Ann"));
        customer.customerID.reset();
        customer.totalSpent.reset();
        customer.debt = QString();
        const QVariantMap result = await(CustomerModel::insertDB(customer));
        QVERIFY(!customer.customerID); // the caller's record is left as it was

        QCOMPARE(result.value("status"), QVariant(true));
        QCOMPARE(result.value("response"), QVariant(QString()));
        const QString id = result.value("id").toString();
        QVERIFY(!id.isEmpty() && id != "ignored");
        QVERIFY(kTimestamp.match(result.value("cd").toString()).hasMatch());

        const auto rows = localRows();
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows.first();
        QCOMPARE(row.value("customerID"), QVariant(id));
        QCOMPARE(row.value("name"), QVariant("Ann"));
        QCOMPARE(row.value("totalSpent"), QVariant("0"));
        QCOMPARE(row.value("debt"), QVariant("0"));
        QCOMPARE(row.value("createdAt"), result.value("cd"));
        QVERIFY(row.value("updatedAt").isNull());
        // Customers carry no picture: every refusal is queued, one naming an image too.
        QCOMPARE(queue(),
                 mode == "online" ? QStringList{} : QStringList{"customers/" + id + "/insert"});
        QCOMPARE(m_service->records["customers"].contains(id), mode == "online");
        if (mode != "offline") {
            QCOMPARE(
                m_service->requestsTo("add_customer").first().form.keys(),
                (QStringList{"address", "createdAt", "customerID", "debt", "email", "employeeID",
                             "gender", "mobile", "name", "storeID", "totalSpent"}));
        }
    }

    void update_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << "online" << true << false;
        QTest::newRow("offline") << "offline" << true << true;
        QTest::newRow("refused") << "refused" << true << true;
        QTest::newRow("refused naming an image") << "image" << true << true;
        QTest::newRow("online, only the service holds it") << "online" << false << false;
        QTest::newRow("offline, only the service holds it") << "offline" << false << true;
    }
    void update()
    {
        QFETCH(QString, mode);
        QFETCH(bool, local);
        QFETCH(bool, queued);
        if (local)
            await(DBHelper::insert("customers", customerRow("C1", kStore, "Ann")));
        serviceHas(customerRow("C1", kStore, "Ann"));
        setMode(mode, "update_customer");

        CustomerSchema customer = CustomerSchema::fromMap(customerRow("C1", kStore, "Ann Lee"));
        customer.employeeID = "emp-2";
        customer.debt.reset();
        const QVariantMap result = await(CustomerModel::updateDB(customer));
        QCOMPARE(result, (QVariantMap{{"status", true}, {"response", QString()}}));
        QCOMPARE(queue(), queued ? QStringList{"customers/C1/update"} : QStringList{});

        // The row is stored whether or not the device held it before.
        const auto rows = localRows();
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows.first();
        QCOMPARE(row.value("name"), QVariant("Ann Lee"));
        QCOMPARE(row.value("employeeID"), QVariant("emp-2"));
        QCOMPARE(row.value("totalSpent"), QVariant("1500.0"));
        QCOMPARE(row.value("debt"), QVariant("0"));
        QCOMPARE(row.value("createdAt"), QVariant(kCreated));
        QVERIFY(row.value("updatedAt") != QVariant(kUpdated));
        QVERIFY(kTimestamp.match(row.value("updatedAt").toString()).hasMatch());
        if (mode != "offline") {
            const auto sent = m_service->requestsTo("update_customer");
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().form.keys(), kUpdateFields);
        }
        if (mode == "online")
            QCOMPARE(m_service->records["customers"]["C1"].value("name"), QVariant("Ann Lee"));
    }

    // An offline change of a customer that only the service held reaches it later.
    void offlineUpdateOfAServiceCustomerIsReplayed()
    {
        serviceHas(customerRow("C1", kStore, "Ann"));
        goOffline();
        CustomerSchema customer = CustomerSchema::fromMap(customerRow("C1", kStore, "Ann Lee"));
        customer.debt = "25.5";
        await(CustomerModel::updateDB(customer));
        goOnline();
        await(func_helper::syncData(kStore));
        QVERIFY(queue().isEmpty());
        const QVariantMap held = m_service->records["customers"]["C1"];
        QCOMPARE(held.value("name"), QVariant("Ann Lee"));
        QCOMPARE(held.value("debt"), QVariant("25.5"));
    }

    void delete__data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("removed");
        QTest::newRow("online") << "online" << true << 1;
        QTest::newRow("offline") << "offline" << true << 1;
        QTest::newRow("refused") << "refused" << true << 1;
        QTest::newRow("refused naming an image") << "image" << true << 1;
        QTest::newRow("online, not stored here") << "online" << false << 0;
    }
    void delete_()
    {
        QFETCH(QString, mode);
        QFETCH(bool, local);
        QFETCH(int, removed);
        if (local)
            await(DBHelper::insert("customers", customerRow("C1", kStore, "Ann")));
        await(DBHelper::insert("customers", customerRow("C2", kStore, "Bob")));
        serviceHas(customerRow("C1", kStore, "Ann"));
        setMode(mode, "delete_customer");
        QCOMPARE(await(CustomerModel::deleteDB(kStore, "C1")), removed);
        QCOMPARE(idsOf(localRows()), QStringList{"C2"});
        QCOMPARE(queue(), mode == "online" ? QStringList{} : QStringList{"customers/C1/delete"});
        QCOMPARE(m_service->records["customers"].contains("C1"), mode != "online");
    }

    void replays_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("insert") << "insert"
                                << "add_customer";
        QTest::newRow("update") << "update"
                                << "update_customer";
    }
    // A replay sends the stored row as it is: no new identifier or time.
    void replays()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QVariantMap row = customerRow("C1", kStore, "Ann");
        row.remove("totalSpent");
        await(DBHelper::insert("customers", row));
        if (action == "update")
            serviceHas(customerRow("C1", kStore, "Old"));
        await(func_helper::setSync("customers", "C1", action));
        await(func_helper::syncData(kStore));

        QVERIFY(queue().isEmpty());
        const auto sent = m_service->requestsTo(path);
        QCOMPARE(sent.size(), 1);
        const QVariantMap &form = sent.first().form;
        QCOMPARE(form.value("customerID"), QVariant("C1"));
        QCOMPARE(form.value("totalSpent"), QVariant("0"));
        QCOMPARE(form.value("debt"), QVariant("5"));
        if (action == "insert")
            QCOMPARE(form.value("createdAt"), QVariant(kCreated));
        else
            QCOMPARE(form.keys(), kUpdateFields);
        QCOMPARE(form.value("updatedAt").isValid(), action == "update");
        if (action == "update")
            QCOMPARE(form.value("updatedAt"), QVariant(kUpdated));
        QCOMPARE(m_service->records["customers"]["C1"].value("name"), QVariant("Ann"));
    }

    void queuedDeleteReachesTheService()
    {
        await(DBHelper::insert("customers", customerRow("C1", kStore, "Ann")));
        serviceHas(customerRow("C1", kStore, "Ann"));
        goOffline();
        QCOMPARE(await(CustomerModel::deleteDB(kStore, "C1")), 1);
        goOnline();
        await(func_helper::syncData(kStore));
        const auto sent = m_service->requestsTo("delete_customer");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form, (QVariantMap{{"storeID", kStore}, {"customerID", "C1"}}));
        QVERIFY(!m_service->records["customers"].contains("C1"));
        QVERIFY(queue().isEmpty());
    }

    void refusedReplayStaysQueued()
    {
        await(DBHelper::insert("customers", customerRow("C1", kStore, "Ann")));
        await(func_helper::setSync("customers", "C1", "insert"));
        m_service->setMode(ServiceDouble::Mode::Refuse);
        await(func_helper::syncData(kStore));
        QCOMPARE(m_service->requestsTo("add_customer").size(), 1);
        QCOMPARE(queue(), QStringList{"customers/C1/insert"});
    }

    void replayWithoutRowOrWithUnknownAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("done");
        QTest::newRow("insert, row gone") << "insert" << false << true;
        QTest::newRow("update, row gone") << "update" << false << true;
        QTest::newRow("unknown action") << "merge" << true << false;
    }
    void replayWithoutRowOrWithUnknownAction()
    {
        QFETCH(QString, action);
        QFETCH(bool, row);
        QFETCH(bool, done);
        if (row)
            await(DBHelper::insert("customers", customerRow("C1", kStore, "Ann")));
        QCOMPARE(await(CustomerModel::syncData(action, "C1")), done);
        QVERIFY(m_service->requests.isEmpty());
    }

    void countIsTheStoresNumber()
    {
        const QList<QVariantMap> rows = customerRows(120);
        vantro_test::seedServiceCustomers(*m_service, rows);
        vantro_test::seedLocalCustomers(rows.mid(0, 110) << customerRow("O1", "store-2", "Other"));
        QCOMPARE(await(CustomerModel::countCustomers(kStore)), 120);
        goOffline();
        QCOMPARE(await(CustomerModel::countCustomers(kStore)), 110);
    }

    void storedTotals()
    {
        QVariantMap held = customerRow("C1", kStore, "Ann");
        held["debt"] = "30";
        serviceHas(held);
        using Totals = std::optional<CustomerModel::Totals>;
        const auto text = [](const Totals &t) {
            return t ? t->totalSpent + "/" + t->debt : QStringLiteral("none");
        };
        // Not held here: the service's record.
        QCOMPARE(text(await(CustomerModel::storedTotals(kStore, "C1"))), "1500.0/30");
        QVariantMap local = customerRow("C1", kStore, "Ann");
        local["debt"] = "12.5";
        await(DBHelper::insert("customers", local));
        QCOMPARE(text(await(CustomerModel::storedTotals(kStore, "C1"))), "1500.0/12.5");
        goOffline();
        QCOMPARE(text(await(CustomerModel::storedTotals(kStore, "C2"))), "none");
    }
};

VANTRO_TEST_MAIN(TestCustomerModel)
#include "test_customer_model.moc"
