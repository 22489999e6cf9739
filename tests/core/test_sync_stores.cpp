#include "await.h"
#include "earlier_file.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "app/session_actions.h"
#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/db_schema.h"
#include "helper/func_helper.h"
#include "models/category_model.h"
#include "models/customer_model.h"
#include "models/employee_model.h"
#include "models/login_model.h"
#include "models/product_model.h"

#include <QFile>

using vantro_test::await;
using vantro_test::queueRow;
using vantro_test::writeEarlierFile;

namespace {

const QString kStoreA = QStringLiteral("store-A");
const QString kStoreB = QStringLiteral("store-B");

// dataID -> the store its queue entry keeps ("" for none).
QMap<QString, QString> queuedStores()
{
    QMap<QString, QString> stores;
    for (const QVariantMap &row :
         await(DBHelper::rawQuery("SELECT dataID, storeID FROM sync_history")))
        stores.insert(row.value("dataID").toString(), row.value("storeID").toString());
    return stores;
}

} // namespace

class TestSyncStores : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    void signIn(const QString &storeID)
    {
        await(LoginModel::insertDB("store", storeID, m_service->issueToken(storeID)));
    }
    void signOut() { await(LoginModel::deleteDB()); }
    void goOffline() { qunsetenv("VANTRO_SERVICE_URL"); }
    void goOnline() { m_service->install(); }

    // A product of `storeID`, on the service and on this device.
    void addProduct(const QString &productID, const QString &storeID)
    {
        const QVariantMap product{{"productID", productID},
                                  {"storeID", storeID},
                                  {"productName", "Rice"},
                                  {"itemsLeft", 3}};
        m_service->records["products"].insert(productID, product);
        await(DBHelper::insert("products", product));
    }

    // Store A's pass, held at its request to `path` while A signs out and B
    // signs in, then let go and run to its end.
    void passOfAEndingWhileHeld(const char *path)
    {
        m_service->setMode(ServiceDouble::Mode::Hold, path);
        auto pass = func_helper::syncData(kStoreA);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        signOut();
        signIn(kStoreB);
        m_service->resetMode();
        m_service->releaseHeld();
        await(std::move(pass));
    }

    // The requests to `path`, each as "storeID sent/store of the token".
    QStringList sentTo(const QString &path) const
    {
        QStringList sent;
        for (const auto &request : m_service->requestsTo(path))
            sent.append(request.form.value("storeID").toString() + "/" +
                        m_service->tokenUser(request.header("token")));
        return sent;
    }

private slots:
    void init() { m_service = vantro_test::startService(this); }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // Store A deletes a product and adds a customer while offline and signs
    // out; store B signs in online. B's pass sends nothing of A's, and A's
    // changes wait for A, who then sends each once, for A, with A's session.
    void eachStoresChangesWaitForItsOwnPass()
    {
        addProduct("P1", kStoreA);
        signIn(kStoreA);
        goOffline();
        QVERIFY(await(ProductModel::deleteDB(kStoreA, "P1")));
        CustomerSchema customer;
        customer.storeID = kStoreA;
        customer.name = "Ann Lee";
        QVERIFY(await(CustomerModel::insertDB(customer)).value("status").toBool());
        const QString customerID = await(DBHelper::rawQuery("SELECT customerID FROM customers"))
                                       .first()
                                       .value("customerID")
                                       .toString();
        QCOMPARE(queuedStores(), (QMap<QString, QString>{{"P1", kStoreA}, {customerID, kStoreA}}));
        signOut();

        // B has a change of its own waiting, which its pass does send.
        signIn(kStoreB);
        addProduct("P2", kStoreB);
        QVERIFY(await(ProductModel::deleteDB(kStoreB, "P2")));
        goOnline();
        await(func_helper::syncData(kStoreB));
        QCOMPARE(sentTo("product/delete"), QStringList{kStoreB + "/" + kStoreB});
        QVERIFY(m_service->requestsTo("add_customer").isEmpty());
        QCOMPARE(vantro_test::queuedEntries(),
                 QStringList({"products/P1/delete", "customers/" + customerID + "/insert"}));
        signOut();

        m_service->clearLog();
        signIn(kStoreA);
        await(func_helper::syncData(kStoreA));
        await(func_helper::syncData(kStoreA));
        QCOMPARE(sentTo("product/delete"), QStringList{kStoreA + "/" + kStoreA});
        QCOMPARE(m_service->requestsTo("product/delete").first().form.value("productID"),
                 QVariant("P1"));
        QCOMPARE(sentTo("add_customer"), QStringList{kStoreA + "/" + kStoreA});
        QVERIFY(vantro_test::queuedEntries().isEmpty());
        QVERIFY(!m_service->records["products"].contains("P1"));
        QCOMPARE(m_service->records["customers"].value(customerID).value("storeID"),
                 QVariant(kStoreA));
    }

    // A delete kept from before changes knew their store goes out in each
    // store's pass; one store's "not found" says nothing of the others. It
    // leaves the queue once a service takes it, or once every store the
    // device holds has answered that it does not hold the record.
    void aDeleteKeptWithoutItsStoreWaitsForEveryStore()
    {
        addProduct("P1", kStoreA);
        addProduct("P3", kStoreA);
        addProduct("P2", kStoreB);
        await(DBHelper::delete_("products", "productID = ?", {"P1"}));
        for (const char *id : {"P1", "P-gone"})
            await(DBHelper::insert("sync_history", {{"tableName", "products"},
                                                    {"dataID", id},
                                                    {"action", "delete"},
                                                    {"createdAt", "May 2, 2024 9:00 AM"}}));

        signIn(kStoreB);
        await(func_helper::syncData(kStoreB));
        QCOMPARE(sentTo("product/delete"),
                 QStringList({kStoreB + "/" + kStoreB, kStoreB + "/" + kStoreB}));
        QCOMPARE(vantro_test::queuedEntries(),
                 QStringList({"products/P1/delete", "products/P-gone/delete"}));
        QVERIFY(m_service->records["products"].contains("P1"));
        signOut();

        m_service->clearLog();
        signIn(kStoreA);
        await(func_helper::syncData(kStoreA));
        QCOMPARE(sentTo("product/delete"),
                 QStringList({kStoreA + "/" + kStoreA, kStoreA + "/" + kStoreA}));
        QVERIFY(!m_service->records["products"].contains("P1"));
        QVERIFY(m_service->records["products"].contains("P2"));
        QCOMPARE(vantro_test::queuedEntries(), QStringList{});
    }

    // The "not found" of a store-less delete that comes after the pass's
    // session ended may be the next store's: it is not noted as the first's.
    void aStorelessNotFoundAfterTheSessionEndedIsNotNoted()
    {
        addProduct("P3", kStoreA);
        addProduct("P2", kStoreB);
        await(DBHelper::insert("sync_history", {{"tableName", "products"},
                                                {"dataID", "P-gone"},
                                                {"action", "delete"},
                                                {"createdAt", "May 2, 2024 9:00 AM"}}));
        signIn(kStoreA);
        passOfAEndingWhileHeld("product/delete");
        QCOMPARE(m_service->requestsTo("product/delete").size(), 1);
        const auto rows =
            await(DBHelper::rawQuery("SELECT notHeldBy FROM sync_history WHERE dataID = 'P-gone'"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("notHeldBy").toString(), QString());
    }

    // A write of store A whose answer comes after A signed out and B signed
    // in is queued for A: its entry takes the store of the record it wrote.
    void aWriteFinishingAfterSignOutStaysWithItsStore()
    {
        signIn(kStoreA);
        m_service->setMode(ServiceDouble::Mode::Hold, "add_customer");
        CustomerSchema customer;
        customer.storeID = kStoreA;
        customer.name = "Ann Lee";
        auto write = CustomerModel::insertDB(customer);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        signOut();
        signIn(kStoreB);
        m_service->records["refusals"]["add_customer"] = {{"message", "Try again later"}};
        m_service->releaseHeld();
        await(std::move(write));
        const QMap<QString, QString> stores = queuedStores();
        QCOMPARE(stores.size(), 1);
        QCOMPARE(stores.first(), kStoreA);
    }

    // The real sign-out (settings, session row, token) while A's pass waits
    // for the service, with screens rebuilt meanwhile asking for A's pass
    // again: nothing of A's goes out after the sign-out began, not with B's
    // session nor with none; the change that was out stays queued for A,
    // and B's pass sends B's own change.
    void aSignOutDuringAPassSendsNothingMoreOfTheLeavingStore()
    {
        signIn(kStoreA);
        addProduct("P1", kStoreA);
        addProduct("P3", kStoreA);
        addProduct("P2", kStoreB);
        goOffline();
        QVERIFY(await(ProductModel::deleteDB(kStoreA, "P1")));
        QVERIFY(await(ProductModel::deleteDB(kStoreA, "P3")));
        QVERIFY(await(ProductModel::deleteDB(kStoreB, "P2")));
        goOnline();

        m_service->setMode(ServiceDouble::Mode::Hold, "product/delete");
        auto pass = func_helper::syncData(kStoreA);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        LoginProvider login;
        auto signingOut = login.delete_();
        await(func_helper::syncData(kStoreA)); // a rebuild while signing out
        await(std::move(signingOut));
        await(func_helper::syncData(kStoreA)); // before the shown store is cleared
        signIn(kStoreB);
        m_service->resetMode();
        m_service->releaseHeld();
        await(std::move(pass));
        await(func_helper::syncData(kStoreB));

        QCOMPARE(sentTo("product/delete"),
                 QStringList({kStoreA + "/" + kStoreA, kStoreB + "/" + kStoreB}));
        QCOMPARE(m_service->requestsTo("product/delete").first().form.value("productID"),
                 QVariant("P1"));
        QCOMPARE(queuedStores(), (QMap<QString, QString>{{"P1", kStoreA}, {"P3", kStoreA}}));
    }

    // A's queued category add, already held by the service, answered only
    // after A signed out and B signed in: the update that follows a refused
    // add does not go out with B's session, and the entry waits for A.
    void aReplaysFollowUpWaitsWhenTheSessionEndsMidway()
    {
        signIn(kStoreA);
        goOffline();
        await(CategoryModel::insertDB(kStoreA, "emp", "Drinks", std::nullopt, std::nullopt));
        const QString id = await(DBHelper::rawQuery("SELECT categoryID FROM categories"))
                               .first()
                               .value("categoryID")
                               .toString();
        m_service->records["categories"].insert(
            id, {{"categoryID", id}, {"storeID", kStoreA}, {"category", "Old"}});
        goOnline();
        passOfAEndingWhileHeld("add_category");
        QCOMPARE(sentTo("update_category"), QStringList());
        QCOMPARE(queuedStores(), (QMap<QString, QString>{{id, kStoreA}}));
    }

    // A's queued profile save of its employee reads the staff list, then
    // sends the save. A signs out and B signs in while the list is read: the
    // save neither goes out with B's session nor counts the employee as
    // deleted elsewhere; it waits for A, whose next pass sends it.
    void aProfileSaveWhoseSessionEndsMidwayWaits_data()
    {
        QTest::addColumn<bool>("listed"); // the employee on A's list on the service
        QTest::newRow("on the service's list") << true;
        QTest::newRow("not on the list read") << false;
    }
    void aProfileSaveWhoseSessionEndsMidwayWaits()
    {
        QFETCH(bool, listed);
        m_service->records["stores"].insert(kStoreA, {{"storeID", kStoreA}});
        m_service->records["stores"].insert(kStoreB, {{"storeID", kStoreB}});
        const QVariantMap employee{
            {"employeeID", "E1"}, {"storeID", kStoreA}, {"employee", "Ann Senior"}};
        if (listed)
            m_service->records["employees"].insert("E1", employee);
        await(DBHelper::insert("employees", employee));
        signIn(kStoreA);
        await(func_helper::setSync(EmployeeModel::kProfileQueue, "E1", "update"));
        QCOMPARE(queuedStores(), (QMap<QString, QString>{{"E1", kStoreA}}));

        passOfAEndingWhileHeld("select_store_employees");
        QVERIFY(m_service->requestsTo("employee/update").isEmpty());
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"employee_profiles/E1/update"});
        QCOMPARE(queuedStores(), (QMap<QString, QString>{{"E1", kStoreA}}));
        if (!listed)
            return;

        signOut();
        signIn(kStoreA);
        await(func_helper::syncData(kStoreA));
        const auto saves = m_service->requestsTo("employee/update");
        QCOMPARE(saves.size(), 1);
        QCOMPARE(m_service->tokenUser(saves.first().header("token")), kStoreA);
        QVERIFY(vantro_test::queuedEntries().isEmpty());
    }

    // Store A renames itself offline and signs out; store B signs in, its
    // row taking the place of A's. A's change keeps its content: when A signs
    // in online, A sees its own name, and A's pass sends that name, not the
    // service's older one.
    void aStoreProfileChangeOutlastsAnotherStoresSignIn()
    {
        auto &stores = m_service->records["stores"];
        for (const QString &id : {kStoreA, kStoreB})
            stores.insert(id, {{"storeID", id},
                               {"storeName", "Corner Shop"},
                               {"email", id + "@shop.test"},
                               {"password", "secret"}});
        StoreProvider provider;
        const auto signInAs = [&](const QString &id) {
            QCOMPARE(await(provider.login(id + "@shop.test", "secret", 0)), 1);
        };
        const auto signOutOf = [&] {
            await(LoginProvider().delete_());
            provider.clearSession();
        };
        signInAs(kStoreA);
        goOffline();
        auto renamed = std::make_shared<StoreSchema>(*provider.store);
        renamed->storeName = "Corner Shop & Cafe";
        QCOMPARE(await(provider.update(renamed)), 1);
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"stores/" + kStoreA + "/update"});
        signOutOf();

        goOnline();
        signInAs(kStoreB);
        QCOMPARE(provider.store->storeName, QString("Corner Shop"));
        await(func_helper::syncData(kStoreB));
        QVERIFY(m_service->requestsTo("store/update").isEmpty());
        signOutOf();

        signInAs(kStoreA);
        QCOMPARE(provider.store->storeName, QString("Corner Shop & Cafe"));
        await(func_helper::syncData(kStoreA));
        QCOMPARE(sentTo("store/update"), QStringList{kStoreA + "/" + kStoreA});
        QCOMPARE(stores[kStoreA].value("storeName"), QVariant("Corner Shop & Cafe"));
        QVERIFY(vantro_test::queuedEntries().isEmpty());
        const auto rows = await(DBHelper::rawQuery("SELECT storeID, storeName FROM stores"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("storeName"), QVariant("Corner Shop & Cafe"));
    }

    // A sign-out is over once the store is no longer shown: the next
    // sign-in's passes run, also after an offline sign-in that gives no token
    // (and so never writes a session row).
    void passesRunAgainAfterASignOut()
    {
        addProduct("P1", kStoreA);
        signIn(kStoreA);
        Providers providers;
        auto shown = std::make_shared<StoreSchema>();
        shown->storeID = kStoreA;
        providers.storeProvider().store = shown;
        await(session_actions::signOut(providers, {}));
        QVERIFY(!providers.storeProvider().store);

        goOffline();
        QVERIFY(await(ProductModel::deleteDB(kStoreA, "P1")));
        goOnline();
        await(func_helper::syncData(kStoreA));
        const auto sent = m_service->requestsTo("product/delete");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("storeID"), QVariant(kStoreA));
    }

    // Rows of two stores on the device (one kept for its waiting change): an
    // employee signing in offline gets the row of the employee's own store.
    void anEmployeesStoreIsItsOwnRow()
    {
        goOffline();
        for (const QString &id : {kStoreA, kStoreB})
            await(DBHelper::insert("stores", {{"storeID", id}, {"storeName", "Shop " + id}}));
        StoreProvider provider;
        await(provider.getStore(kStoreB));
        QVERIFY(provider.store);
        QCOMPARE(provider.store->storeID, kStoreB);
        QCOMPARE(provider.store->storeName, QString("Shop " + kStoreB));
        // A store with no row here shows none in its place.
        StoreProvider other;
        await(other.getStore(QStringLiteral("store-C")));
        QVERIFY(!other.store);
    }

    // A file of the earlier version opens with its queue whole: each entry
    // takes the store of its record's row (a purchase line's, its
    // purchase's), a store's entry its own store, a deleted invoice's or
    // purchase's the store of a line still naming it; any other entry
    // without a row takes the device's store when its rows are of one store
    // only, and keeps none when they are of several (and is replayed by the
    // next pass of whichever store, as before).
    void anEarlierFileKeepsItsEntriesWithTheirStores_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("stores"); // dataID=store, in queue order
        const QStringList queued{"products/P1/update",          "customers/C1/insert",
                                 "employee_profiles/E1/update", "stores/store-A/update",
                                 "products/GONE/delete",        "purchase_products/PU1/update",
                                 "invoices/I9/delete",          "purchases/G7/delete"};
        QTest::newRow("two stores on the device")
            << QStringList{"INSERT INTO products (productID, storeID) VALUES ('P1', 'store-A')",
                           "INSERT INTO customers (customerID, storeID) VALUES ('C1', 'store-B')",
                           "INSERT INTO employees (employeeID, storeID) VALUES ('E1', 'store-B')",
                           "INSERT INTO stores (storeID) VALUES ('store-B')",
                           // a purchase line's entry names its purchase
                           "INSERT INTO purchases (purchaseID, storeID) VALUES ('PU1', 'store-B')",
                           "INSERT INTO purchase_products (ppID, genID, storeID) "
                           "VALUES ('L1', 'G1', 'store-A')",
                           // deleted records whose lines still name them
                           "INSERT INTO invoice_products (invoiceProductID, invoiceID, storeID) "
                           "VALUES ('X9', 'I9', 'store-B')",
                           "INSERT INTO purchase_products (ppID, genID, storeID) "
                           "VALUES ('L7', 'G7', 'store-A')"}
            << queued << QStringList{"P1=store-A", "C1=store-B",  "E1=store-B", "store-A=store-A",
                                     "GONE=",      "PU1=store-B", "I9=store-B", "G7=store-A"};
        // Rows of one store only: a queued delete without a row is that
        // store's, and no other store's pass sends it.
        QTest::newRow("one store on the device")
            << QStringList{"INSERT INTO products (productID, storeID) VALUES ('P1', 'store-A')",
                           "INSERT INTO stores (storeID) VALUES ('store-A')"}
            << queued << QStringList{"P1=store-A",   "C1=store-A",  "E1=store-A", "store-A=store-A",
                                     "GONE=store-A", "PU1=store-A", "I9=store-A", "G7=store-A"};
    }
    void anEarlierFileKeepsItsEntriesWithTheirStores()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, stores);
        QStringList statements = rows;
        for (const QString &entry : queued) {
            const QStringList p = entry.split('/');
            statements.append(queueRow(p[0], p[1], p[2]));
        }
        writeEarlierFile(4, statements);

        QCOMPARE(vantro_test::queuedEntries(), queued);
        const auto entries =
            await(DBHelper::rawQuery("SELECT * FROM sync_history ORDER BY syncID"));
        QStringList kept;
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].value("syncID").toInt(), i + 1);
            QCOMPARE(entries[i].value("createdAt").toString(), QString("May 2, 2024 9:15 AM"));
            kept.append(entries[i].value("dataID").toString() + "=" +
                        entries[i].value("storeID").toString());
        }
        QCOMPARE(kept, stores);
        QCOMPARE(entries.first().keys().size(), db_schema::table("sync_history")->columns.size());
        QCOMPARE(
            await(DBHelper::rawQuery("PRAGMA user_version")).first().value("user_version").toInt(),
            db_schema::kVersion);

        // Opened again, the upgraded file is left as it is.
        DBHelper::closeForTesting();
        QCOMPARE(vantro_test::queuedEntries(), queued);
    }

    // Queued product changes of a file from before entries knew what they
    // wait for wait for the queued stock moves (a purchase's entry or its
    // lines' entry, a sale's deletion) that move their stock, whether queued
    // before or after them: the count they send holds those moves already.
    // A purchase still stored with its lines moves only the products on
    // them. A move whose lines are gone (a deleted purchase or sale) may
    // move any product, so every product waits for it. A product's delete
    // waits for nothing. Both earlier versions (4 upgrades through both
    // steps) come out the same.
    void anEarlierFilesProductsWaitForTheirMoves_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("waits"); // dataID=waitsFor, in queue order
        const QStringList stored{
            "INSERT INTO purchases (purchaseID, genID, storeID) VALUES ('PU1', 'G1', 'store-A')",
            "INSERT INTO purchase_products (ppID, genID, storeID, productID) "
            "VALUES ('L1', 'G1', 'store-A', 'P1')",
            "INSERT INTO purchase_products (ppID, genID, storeID, productID) "
            "VALUES ('L3', 'G1', 'store-A', 'P3')",
            // the same genID in another store is another purchase's line
            "INSERT INTO purchase_products (ppID, genID, storeID, productID) "
            "VALUES ('L9', 'G1', 'store-B', 'P2')"};
        const QStringList queued{
            "products/P0/update", "purchases/PU1/insert", "products/P1/update",
            "invoices/I2/insert", "invoices/I3/delete",   "customers/C1/update",
            "products/P2/update", "purchases/G4/delete",  "products/P3/update"};
        const QStringList narrow{"P0=I3, G4", "PU1=", "P1=PU1, I3, G4", "I2=", "I3=", "C1=",
                                 "P2=I3, G4", "G4=",  "P3=PU1, I3, G4"};
        const QStringList blanket{"P0=PU1, I3, G4", "PU1=", "P1=PU1, I3, G4", "I2=", "I3=", "C1=",
                                  "P2=PU1, I3, G4", "G4=",  "P3=PU1, I3, G4"};
        QTest::newRow("version 5, purchase and lines stored") << 5 << stored << queued << narrow;
        QTest::newRow("version 4, purchase and lines stored") << 4 << stored << queued << narrow;
        QTest::newRow("version 5, purchase without lines")
            << 5 << stored.mid(0, 1) << queued << blanket;
        QTest::newRow("version 4, nothing stored") << 4 << QStringList{} << queued << blanket;
        // Moves queued after the products they moved: a purchase's lines'
        // entry (it names its purchase) counts as the purchase's.
        QTest::newRow("version 5, moves queued after their products")
            << 5
            << stored +
                   QStringList{"INSERT INTO purchases (purchaseID, genID, storeID) "
                               "VALUES ('PU5', 'G5', 'store-A')",
                               "INSERT INTO purchase_products (ppID, genID, storeID, productID) "
                               "VALUES ('L5', 'G5', 'store-A', 'P0')",
                               "INSERT INTO purchase_products (ppID, genID, storeID, productID) "
                               "VALUES ('L6', 'G5', 'store-A', 'P4')"}
            << QStringList{"products/P0/update",
                           "products/P1/insert",
                           "purchase_products/PU5/insert",
                           "purchases/PU1/update",
                           "products/P2/update",
                           "products/P3/delete",
                           "products/P4/update"}
            << QStringList{"P0=PU5", "P1=PU1", "PU5=", "PU1=", "P2=", "P3=", "P4=PU5"};
    }
    void anEarlierFilesProductsWaitForTheirMoves()
    {
        QFETCH(int, version);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, waits);
        QStringList statements = rows;
        for (const QString &entry : queued) {
            const QStringList p = entry.split('/');
            statements.append(queueRow(p[0], p[1], p[2]));
        }
        writeEarlierFile(version, statements);

        QCOMPARE(vantro_test::queuedEntries(), queued);
        QStringList kept;
        for (const QVariantMap &row :
             await(DBHelper::rawQuery("SELECT dataID, waitsFor FROM sync_history ORDER BY syncID")))
            kept.append(row.value("dataID").toString() + "=" + row.value("waitsFor").toString());
        QCOMPARE(kept, waits);
    }

    // A file that holds tables but reads version 0 (a copy through sqlite3's
    // .dump or .recover drops the version) is upgraded by what it holds: it
    // opens, now and at every start, with its rows (its store once, the last
    // kept) and the queue's columns, and its kept change and one made after
    // it opened reach the service.
    void aFileThatLostItsVersionOpensWhole_data()
    {
        QTest::addColumn<int>("layout"); // the version whose tables it holds
        QTest::addColumn<int>("storeRows");
        QTest::addColumn<QStringList>("lost"); // tables the copy lacks
        QTest::newRow("a store kept twice, tables of version 6") << 6 << 2 << QStringList();
        QTest::newRow("one store row, tables of version 4") << 4 << 1 << QStringList();
        QTest::newRow("one store row, tables of version 5") << 5 << 1 << QStringList();
        // The tables a version 4 file lacks, and two a .recover lost: the
        // steps that read or fill them run once they are made.
        QTest::newRow("one store row, version 4 without the purchases")
            << 4 << 1
            << QStringList{"deleted_records", "listed_payments", "purchases", "purchase_products"};
    }
    void aFileThatLostItsVersionOpensWhole()
    {
        QFETCH(int, layout);
        QFETCH(int, storeRows);
        QFETCH(QStringList, lost);
        QStringList statements;
        for (const QString &table : lost)
            statements.append("DROP TABLE " + table);
        for (int n = 1; n <= storeRows; ++n)
            statements.append(
                QString("INSERT INTO stores (storeID, storeName) VALUES ('%1', 'Shop %2')")
                    .arg(kStoreA)
                    .arg(n));
        statements << "INSERT INTO customers (customerID, storeID, name) "
                      "VALUES ('C1', 'store-A', 'Ann Lee')"
                   << queueRow("customers", "C1", "insert", layout >= 5 ? kStoreA : QString())
                   << "PRAGMA user_version = 0";
        writeEarlierFile(layout, statements);

        for (int open = 0; open < 2; ++open) {
            const auto stores = await(DBHelper::rawQuery("SELECT storeName FROM stores"));
            QCOMPARE(stores.size(), 1);
            QCOMPARE(stores.first().value("storeName").toString(),
                     QString("Shop %1").arg(storeRows));
            QCOMPARE(await(DBHelper::rawQuery("PRAGMA user_version"))
                         .first()
                         .value("user_version")
                         .toInt(),
                     db_schema::kVersion);
            QCOMPARE(await(DBHelper::rawQuery("PRAGMA table_info(sync_history)")).size(),
                     db_schema::table("sync_history")->columns.size());
            QCOMPARE(queuedStores(), (QMap<QString, QString>{{"C1", kStoreA}}));
            DBHelper::closeForTesting();
        }

        signIn(kStoreA);
        goOffline();
        CustomerSchema customer;
        customer.storeID = kStoreA;
        customer.name = "Bo Lee";
        QVERIFY(await(CustomerModel::insertDB(customer)).value("status").toBool());
        QCOMPARE(vantro_test::queuedEntries().size(), 2);
        goOnline();
        await(func_helper::syncData(kStoreA));
        QCOMPARE(sentTo("add_customer"),
                 QStringList({kStoreA + "/" + kStoreA, kStoreA + "/" + kStoreA}));
        QVERIFY(vantro_test::queuedEntries().isEmpty());
        QVERIFY(m_service->records["customers"].contains("C1"));
    }

    // What such a file holds of the later steps stays as it is: an entry kept
    // without a store, and a product change that waits for nothing, are not
    // worked out again as in a file of before.
    void aFileThatLostItsVersionKeepsWhatItHolds()
    {
        writeEarlierFile(6, {"INSERT INTO products (productID, storeID) VALUES ('P1', 'store-A')",
                             queueRow("invoices", "I1", "delete", kStoreA),
                             queueRow("products", "P1", "update", kStoreA),
                             queueRow("products", "GONE", "delete"), "PRAGMA user_version = 0"});
        QCOMPARE(queuedStores(),
                 (QMap<QString, QString>{{"I1", kStoreA}, {"P1", kStoreA}, {"GONE", ""}}));
        QVERIFY(
            await(DBHelper::rawQuery("SELECT 1 FROM sync_history WHERE waitsFor > ''")).isEmpty());
    }
};

VANTRO_TEST_MAIN(TestSyncStores)
#include "test_sync_stores.moc"
