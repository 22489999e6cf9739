/*
 * Tests the supplier provider and model against a service double started for kStore: offline
 * inserts, updates and deletes that are queued and then replayed by syncData, deletes refused
 * while a purchase names the supplier, one cached list behind lookups and search, replay edge
 * cases, and emptying on sign-out. offline unsets the service address variable, and online has the
 * double install itself again. The helpers build service-side rows and local schema records for
 * kStore, and read the local suppliers table in the order it was written.
 */
#include "await.h"
#include "product_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/supplier_provider.h"
#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "models/login_model.h"
#include "models/supplier_model.h"

#include <QSignalSpy>

using vantro_test::await;
using vantro_test::queuedEntries;

namespace {

const QString kStore = QStringLiteral("store-1");

QVariantMap supplierRow(const QString &id, const QString &name, const QString &store = kStore)
{
    // A service-side record for the given store, with fixed contact fields and employeeID emp-1.
    return {{"supplierID", id},      {"storeID", store},
            {"supplier", name},      {"mobile", "555"},
            {"address", "1 Road"},   {"email", "s@example.com"},
            {"employeeID", "emp-1"}, {"createdAt", "March 1, 2024 9:00 AM"}};
}

SupplierSchema supplier(const QString &name, const std::optional<QString> &id = std::nullopt)
{
    // A local record for kStore. With no id, insert gives the stored row an ID but leaves this
    // record without one.
    SupplierSchema s;
    s.supplierID = id;
    s.storeID = kStore;
    s.employeeID = "emp-1";
    s.supplier = name;
    s.mobile = "555-0101";
    s.address = "2 Lane";
    s.email = "new@example.com";
    return s;
}

QList<QVariantMap> localSuppliers()
{
    // Ordered by rowid, so the first row is the earliest one written.
    return await(DBHelper::rawQuery("SELECT * FROM suppliers ORDER BY rowid"));
}

QStringList namesOf(const SupplierList &list)
{
    QStringList names;
    for (const SupplierPtr &s : list)
        names.append(s->supplier.value_or("?"));
    return names;
}

} // namespace

class TestSupplier : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    void offline() { qunsetenv("VANTRO_SERVICE_URL"); }
    void online() { m_service->install(); }

private slots:
    // Starts a double bound to kStore before each test.
    void init() { m_service = vantro_test::startService(this, kStore); }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    void insertOfflineThenReplay()
    {
        offline();
        SupplierProvider provider;
        QSignalSpy notified(&provider, &ChangeNotifier::changed);
        const SupplierSchema given = supplier("Acme");
        // The offline insert still reports status true with an empty response, and the record
        // passed in stays without an ID.
        QCOMPARE(await(provider.insert(given)),
                 (QVariantMap{{"status", true}, {"response", QString()}}));
        QVERIFY(!given.supplierID);
        const auto rows = localSuppliers();
        QCOMPARE(rows.size(), 1);
        const QString id = rows.first().value("supplierID").toString();
        // A new row has no updatedAt.
        QVERIFY(rows.first().value("updatedAt").isNull());
        QCOMPARE(queuedEntries(), QStringList{"suppliers/" + id + "/insert"});
        QCOMPARE(notified.size(), 1);
        QCOMPARE(provider.suppliers().size(), 1);
        QCOMPARE(provider.suppliers().first()->supplierID, id);
        // The listed record has no employeeID, even though the given one had emp-1.
        QVERIFY(!provider.suppliers().first()->employeeID);

        online();
        await(func_helper::syncData(kStore));
        QVERIFY(queuedEntries().isEmpty());
        const auto sent = m_service->requestsTo("add_supplier");
        QCOMPARE(sent.size(), 1);
        // The replay sends the createdAt the local row was given, not a new one.
        QCOMPARE(sent.first().form.value("createdAt"), rows.first().value("createdAt"));
        QCOMPARE(m_service->records["suppliers"][id].value("supplier").toString(), "Acme");
    }

    // A supplier listed only from the service, changed offline: the change is
    // kept as a local row and reaches the service on the replay.
    void serviceOnlySupplierChanged()
    {
        m_service->records["suppliers"].insert("S1", supplierRow("S1", "Old name"));
        SupplierProvider provider;
        await(provider.fetchSuppliers(kStore));
        // Online the service takes it; the row is stored before it is sent,
        // and nothing stays queued.
        QVERIFY(await(provider.update(supplier("Online name", QString("S1"))))
                    .value("status")
                    .toBool());
        QCOMPARE(localSuppliers().size(), 1);
        QVERIFY(queuedEntries().isEmpty());
        QCOMPARE(m_service->records["suppliers"]["S1"].value("supplier").toString(), "Online name");

        // Offline, the same change rewrites the single local row and queues one update.
        offline();
        QVERIFY(await(provider.update(supplier("Offline name", QString("S1"))))
                    .value("status")
                    .toBool());
        QCOMPARE(localSuppliers().size(), 1);
        QCOMPARE(localSuppliers().first().value("supplier").toString(), "Offline name");
        QCOMPARE(queuedEntries(), QStringList{"suppliers/S1/update"});

        online();
        // The replay sends the update with the supplier's ID and kStore, and the service then
        // holds the offline name.
        await(func_helper::syncData(kStore));
        QVERIFY(queuedEntries().isEmpty());
        const auto sent = m_service->requestsTo("update_supplier");
        QCOMPARE(sent.last().form.value("supplierID").toString(), "S1");
        QCOMPARE(sent.last().form.value("storeID").toString(), kStore);
        QCOMPARE(m_service->records["suppliers"]["S1"].value("supplier").toString(),
                 "Offline name");
    }

    void selectAbsentOrEmpty()
    {
        await(DBHelper::insert("suppliers", supplierRow("L1", "Local")));
        // The service's empty answer stands, local rows or not.
        const auto online = await(SupplierModel::selectDB(kStore));
        QVERIFY(online && online->isEmpty());
        SupplierProvider provider;
        QVERIFY(await(provider.fetchSuppliers(kStore)).isEmpty());
        QVERIFY(provider.suppliers().isEmpty());
        // Offline, selectDB reads the local row; for a store with no rows it returns nullopt, and
        // the count is 0.
        offline();
        QCOMPARE(await(SupplierModel::selectDB(kStore))->size(), 1);
        QVERIFY(!await(SupplierModel::selectDB("store-2")).has_value());
        QCOMPARE(await(provider.getSupplierCount("store-2")), 0);
    }

    void deleteRefusedWhilePurchasesNameIt()
    {
        m_service->records["suppliers"].insert("S1", supplierRow("S1", "On service"));
        await(DBHelper::insert("suppliers", supplierRow("S2", "Local")));
        m_service->records["purchases"].insert(
            "R1",
            {{"purchaseID", "R1"}, {"storeID", kStore}, {"supplierID", "S1"}, {"genID", "g1"}});
        SupplierProvider provider;
        // Refused with -1 while a purchase on the service names S1.
        QCOMPARE(await(provider.delete_("S1", kStore)), -1);

        // A purchase recorded offline, not yet sent, names S2.
        offline();
        vantro_test::seedProduct(nullptr, vantro_test::productRow("P1", "c1", "Cola", 5, "1"));
        PurchaseProvider purchases;
        // An offline purchase naming S2, queued and not yet sent.
        await(
            purchases.insert(kStore, "emp-1", "S2", "INV", "2024-03-01", {}, "", std::nullopt, ""));
        online();
        // Back online, deleting S2 is still refused with -1, no delete request reaches the service
        // and the local row stays.
        QCOMPARE(await(provider.delete_("S2", kStore)), -1);
        QVERIFY(m_service->requestsTo("delete_supplier").isEmpty());
        QCOMPARE(localSuppliers().size(), 1);
    }

    void deleteOfflineThenReplay()
    {
        await(DBHelper::insert("suppliers", supplierRow("S3", "Gone soon")));
        m_service->records["suppliers"].insert("S3", supplierRow("S3", "Gone soon"));
        offline();
        SupplierProvider provider;
        // Offline, the delete returns 1, removes the row and queues one delete.
        QCOMPARE(await(provider.delete_("S3", kStore)), 1);
        QVERIFY(localSuppliers().isEmpty());
        QCOMPARE(queuedEntries(), QStringList{"suppliers/S3/delete"});
        online();
        await(func_helper::syncData(kStore));
        const auto sent = m_service->requestsTo("delete_supplier");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("storeID").toString(), kStore);
        QVERIFY(!m_service->records["suppliers"].contains("S3"));
        QVERIFY(queuedEntries().isEmpty());
    }

    void sharedListLookupsAndSearch()
    {
        // Three named suppliers plus S4, whose record has no supplier field at all.
        for (const auto &[id, name] : QList<QPair<QString, QString>>{
                 {"S1", "Acme (North)"}, {"S2", "acme.co"}, {"S3", "Bolt"}})
            m_service->records["suppliers"].insert(id, supplierRow(id, name));
        m_service->records["suppliers"].insert("S4", supplierRow("S4", QString()));
        m_service->records["suppliers"]["S4"].remove("supplier");
        SupplierProvider provider;
        // getSupplier finds nothing until getSupplierCount has loaded the four records.
        QVERIFY(!provider.getSupplier("S1"));
        QCOMPARE(await(provider.getSupplierCount(kStore)), 4);
        QCOMPARE(provider.getSupplier("S3")->supplier, QString("Bolt"));
        // Search ignores case and matches its text literally, so the parenthesis and the dot match
        // only names that contain them.
        QCOMPARE(namesOf(await(provider.search("ACME"))), (QStringList{"Acme (North)", "acme.co"}));
        QCOMPARE(namesOf(await(provider.search("e ("))), QStringList{"Acme (North)"});
        QCOMPARE(namesOf(await(provider.search("."))), QStringList{"acme.co"});
        QCOMPARE(await(provider.search("")).size(), 3); // a record without a name never matches

        // One list behind both fields.
        provider.suppliers().removeFirst();
        QCOMPARE(provider.cachedSuppliers().size(), 3);
        const int requests = m_service->requestsTo("select_store_suppliers").size();
        QCOMPARE(await(provider.fetchCacheSuppliers(kStore)).size(), 3);
        QCOMPARE(m_service->requestsTo("select_store_suppliers").size(), requests);
    }

    void replayEdges()
    {
        await(DBHelper::insert("suppliers", supplierRow("S1", "Kept")));
        // An unknown action reports false; an update for a supplier with no local row reports
        // true.
        QVERIFY(!await(SupplierModel::syncData("archive", "S1")));
        QVERIFY(await(SupplierModel::syncData("update", "nobody")));
    }

    void signOutEmptiesTheLists()
    {
        m_service->records["suppliers"].insert("S1", supplierRow("S1", "Acme"));
        Providers providers;
        SupplierProvider &provider = providers.supplierProvider();
        await(provider.fetchSuppliers(kStore));
        QCOMPARE(provider.suppliers().size(), 1);
        // clearSession empties both lists, so a lookup finds nothing afterwards.
        providers.clearSession();
        QVERIFY(provider.suppliers().isEmpty());
        QVERIFY(provider.cachedSuppliers().isEmpty());
        QVERIFY(!provider.getSupplier("S1"));
    }
};

VANTRO_TEST_MAIN(TestSupplier)
#include "test_supplier.moc"
