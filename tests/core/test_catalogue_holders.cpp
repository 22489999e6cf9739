#include "await.h"
#include "product_fixture.h"
#include "service_double.h"
#include "test_env.h"

#include "controllers/category_provider.h"
#include "controllers/providers.h"
#include "controllers/unit_provider.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/khttp.h"
#include "models/login_model.h"

#include <QSignalSpy>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::productRow;
using vantro_test::syncQueue;

namespace {

QStringList categoryIds(const CategoryRecords &list)
{
    QStringList ids;
    for (const CategoryPtr &record : list)
        ids.append(record->categoryID.value_or("?"));
    return ids;
}

QStringList unitIds(const UnitRecords &list)
{
    QStringList ids;
    for (const UnitPtr &record : list)
        ids.append(record->unitID.value_or("?"));
    return ids;
}

int localCount(const QString &table, const QString &idColumn, const QString &id)
{
    const auto rows = await(DBHelper::rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = ?").arg(table, idColumn), {id}));
    return rows.first().value("n").toInt();
}

QVariantMap unitRow(const QString &id, const QString &name, const QString &store = kProductStore)
{
    return {{"unitID", id},
            {"storeID", store},
            {"unit", name},
            {"employeeID", store},
            {"description", "d"},
            {"status", "Active"},
            {"createdAt", "January 1, 2024 9:00 AM"}};
}

} // namespace

class TestCatalogueHolders : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<CategoryProvider> m_categories;
    std::unique_ptr<UnitProvider> m_units;

    static void addModes()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("offline") << false;
        QTest::newRow("online") << true;
    }
    static void goOffline() { qunsetenv("VANTRO_SERVICE_URL"); }

    void seedUnit(const QVariantMap &row, bool local = true, bool served = true)
    {
        if (local)
            await(DBHelper::insert("units", row));
        if (served)
            m_service->records["units"].insert(row.value("unitID").toString(), row);
    }

private slots:
    void init()
    {
        vantro_test::resetData();
        KHTTP::setTimeoutMs(5000);
        m_service = new ServiceDouble(this);
        m_service->install();
        await(LoginModel::insertDB("store", kProductStore, m_service->issueToken(kProductStore)));
        m_categories = std::make_unique<CategoryProvider>();
        m_units = std::make_unique<UnitProvider>();
    }
    void cleanup()
    {
        m_categories.reset();
        m_units.reset();
        delete m_service;
        m_service = nullptr;
    }

    // --- categories ---

    void serviceRowsBecomeRecordsWithTheirUrlFlag()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        vantro_test::seedCategory(m_service, "c2", "Food");
        m_service->records["categories"]["c2"].insert("url", true);
        m_service->records["categories"]["c2"].insert("image", "https://img/acct/c2.jpg");
        m_service->records["categories"]["c2"].insert("employeeID", "emp-9");
        QSignalSpy changed(m_categories.get(), &ChangeNotifier::changed);

        const CategoryRecords first = await(m_categories->fetchCategories(kProductStore));
        QCOMPARE(categoryIds(first), QStringList({"c1", "c2"}));
        QCOMPARE(first[0]->url, std::optional<bool>(false));
        QCOMPARE(first[1]->url, std::optional<bool>(true));
        QCOMPARE(*first[1]->image, QString("https://img/acct/c2.jpg"));
        QVERIFY(!first[1]->employeeID);
        QCOMPARE(changed.count(), 1);

        // The second load answers the same objects without asking anyone.
        m_service->clearLog();
        vantro_test::seedCategory(m_service, "c3", "New");
        const CategoryRecords again = await(m_categories->fetchCacheCategories(kProductStore));
        QCOMPARE(again, first);
        QVERIFY(m_service->requests.isEmpty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_categories->getCategory("c2"), first[1]);
        QVERIFY(!m_categories->getCategory("unknown"));
    }

    void offlineLoadReadsTheLocalRows()
    {
        vantro_test::seedCategory(nullptr, "c1", "Drinks");
        goOffline();
        QCOMPARE(categoryIds(await(m_categories->fetchCategories(kProductStore))),
                 QStringList({"c1"}));
        QCOMPARE(m_categories->categories().first()->url, std::optional<bool>(false));
    }

    void loadWithoutRowsKeepsNothing_data() { addModes(); }
    void loadWithoutRowsKeepsNothing()
    {
        QFETCH(bool, online);
        if (!online)
            goOffline();
        QSignalSpy changed(m_categories.get(), &ChangeNotifier::changed);
        QVERIFY(await(m_categories->fetchCategories(kProductStore)).isEmpty());
        QVERIFY(m_categories->categories().isEmpty());
        // The service's empty answer is a load (told); no local row is none (not told).
        QCOMPARE(changed.count(), online ? 1 : 0);
        // Nothing kept: the next load asks again.
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        QCOMPARE(categoryIds(await(m_categories->fetchCategories(kProductStore))),
                 QStringList({"c1"}));
    }

    void insertEmptiesTheListEvenWhenItFails()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        await(m_categories->fetchCategories(kProductStore));
        const QVariantMap added =
            await(m_categories->insert(kProductStore, "emp", "Food", std::nullopt, std::nullopt));
        QCOMPARE(added.value("status").toBool(), true);
        QVERIFY(m_categories->categories().isEmpty());
        QCOMPARE(m_service->requestsTo("add_category").size(), 1);
        QCOMPARE(categoryIds(await(m_categories->fetchCategories(kProductStore))).size(), 2);

        await(DBHelper::rawQuery("CREATE TRIGGER refuse BEFORE INSERT ON categories "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        bool failed = false;
        try {
            await(m_categories->insert(kProductStore, "emp", "Toys", std::nullopt, std::nullopt));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(m_categories->categories().isEmpty());
    }

    void updateKeepsAStoredAddressWithoutSendingAPicture()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        const QString address = "https://images.vantro.test/acct/c1.jpg";
        const QVariantMap result = await(
            m_categories->update(kProductStore, "emp", "c1", "Soft drinks", address, std::nullopt));
        QVERIFY(result.value("status").toBool());
        const auto row =
            await(DBHelper::rawQuery("SELECT * FROM categories WHERE categoryID = ?", {"c1"}));
        QCOMPARE(row.first().value("image").toString(), address);
        QCOMPARE(row.first().value("category").toString(), QString("Soft drinks"));
        const auto sent = m_service->requestsTo("update_category");
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent.first().part("imageFile"));
    }

    // A category is in use while a product of it is on the service or only in
    // the local table (added offline, waiting in the queue).
    void deleteIsRefusedWhileAProductUsesTheCategory_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("onService");
        QTest::addColumn<bool>("local");
        QTest::newRow("on the service") << true << true << true;
        QTest::newRow("only local, service reachable") << true << false << true;
        QTest::newRow("local, offline") << false << false << true;
    }
    void deleteIsRefusedWhileAProductUsesTheCategory()
    {
        QFETCH(bool, online);
        QFETCH(bool, onService);
        QFETCH(bool, local);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        const QVariantMap product = productRow("P1", "c1", "Cola", 5, "2");
        if (local)
            await(DBHelper::insert("products", product));
        if (onService)
            m_service->records["products"].insert("P1", product);
        if (!online)
            goOffline();
        await(m_categories->fetchCategories(kProductStore));

        QCOMPARE(await(m_categories->delete_(kProductStore, "c1")), 0);
        QCOMPARE(localCount("categories", "categoryID", "c1"), 1);
        QVERIFY(m_service->records["categories"].contains("c1"));
        QVERIFY(m_service->requestsTo("delete_category").isEmpty());
        QVERIFY(syncQueue().isEmpty());
        QCOMPARE(m_categories->categories().size(), 1); // the caller removes the entry
    }

    void deleteOfAnUnusedCategory_data() { addModes(); }
    void deleteOfAnUnusedCategory()
    {
        QFETCH(bool, online);
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        // A product of another category does not count.
        vantro_test::seedProduct(m_service, productRow("P1", "c2", "Cola", 5, "2"));
        if (!online)
            goOffline();
        QCOMPARE(await(m_categories->delete_(kProductStore, "c1")), 1);
        QCOMPARE(localCount("categories", "categoryID", "c1"), 0);
        if (online) {
            QCOMPARE(m_service->requestsTo("delete_category").size(), 1);
            QVERIFY(!m_service->records["categories"].contains("c1"));
            QVERIFY(syncQueue().isEmpty());
        } else {
            QCOMPARE(syncQueue(), QStringList({"categories/c1/delete"}));
        }
    }

    // --- units ---

    void unitLoads_data() { addModes(); }
    void unitLoads()
    {
        QFETCH(bool, online);
        seedUnit(unitRow("u1", "Kg"));
        seedUnit(unitRow("u2", "Box"));
        seedUnit(unitRow("x1", "Other", "store-2"));
        if (!online)
            goOffline();
        QSignalSpy changed(m_units.get(), &ChangeNotifier::changed);
        const UnitRecords loaded = await(m_units->fetchUnits(kProductStore));
        QCOMPARE(unitIds(loaded), QStringList({"u1", "u2"}));
        QCOMPARE(*loaded[1]->unit, QString("Box"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_units->getUnit("u2"), loaded[1]);
        QVERIFY(!m_units->getUnit("gone"));
    }

    void unitLoadWithoutRows()
    {
        seedUnit(unitRow("u1", "Kg"), true, false);
        await(m_units->fetchUnits(kProductStore)); // the service holds none: empties
        QVERIFY(m_units->units().isEmpty());

        goOffline();
        await(m_units->fetchUnits(kProductStore));
        QCOMPARE(unitIds(m_units->units()), QStringList({"u1"}));
        // Offline without a local row of the store: nothing changes, nobody told.
        await(DBHelper::delete_("units"));
        QSignalSpy changed(m_units.get(), &ChangeNotifier::changed);
        QVERIFY(await(m_units->fetchUnits(kProductStore)).isEmpty());
        QCOMPARE(unitIds(m_units->units()), QStringList({"u1"}));
        QCOMPARE(changed.count(), 0);
    }

    void unitRowWithAValueThatIsNotTextFails()
    {
        QVariantMap row = unitRow("u1", "Kg");
        row.insert("status", 3);
        m_service->records["units"].insert("u1", row);
        VERIFY_THROWS(await(m_units->fetchUnits(kProductStore)), FormatError);
        QVERIFY(m_units->units().isEmpty());
    }

    void unitWritesFollowTheList_data() { addModes(); }
    void unitWritesFollowTheList()
    {
        QFETCH(bool, online);
        seedUnit(unitRow("u1", "Kg"));
        // Known to the service only: its local writes change no row.
        seedUnit(unitRow("s1", "Crate"), false, true);
        await(m_units->fetchUnits(kProductStore));
        if (!online)
            goOffline();
        QSignalSpy changed(m_units.get(), &ChangeNotifier::changed);

        const qint64 id = await(m_units->insert(kProductStore, "emp", "Litre", "fluid", "Active"));
        QVERIFY(id > 0);
        QCOMPARE(m_units->units().size(), 3);
        const UnitPtr added = m_units->units().last();
        QCOMPARE(*added->unit, QString("Litre"));
        QCOMPARE(localCount("units", "unitID", *added->unitID), 1);

        QCOMPARE(await(m_units->update(kProductStore, "emp", "s1", "Crates", "wood", "Inactive")),
                 0);
        QCOMPARE(*m_units->getUnit("s1")->unit, QString("Crates"));
        QCOMPARE(*m_units->getUnit("s1")->status, QString("Inactive"));

        QCOMPARE(await(m_units->delete_(kProductStore, "s1")), 0);
        QVERIFY(!m_units->getUnit("s1"));
        QCOMPARE(await(m_units->delete_(kProductStore, "u1")), 1);
        QCOMPARE(unitIds(m_units->units()), QStringList({*added->unitID}));
        QCOMPARE(changed.count(), 4);

        const auto sent = [&](const QString &path) { return m_service->requestsTo(path).size(); };
        if (online) {
            QCOMPARE(sent("add_unit"), 1);
            QCOMPARE(m_service->requestsTo("update_unit").first().form.value("status").toString(),
                     QString("Inactive"));
            QCOMPARE(sent("delete_unit"), 2);
            QVERIFY(syncQueue().isEmpty());
        } else {
            QCOMPARE(syncQueue(), QStringList({"units/" + *added->unitID + "/insert",
                                               "units/s1/delete", "units/u1/delete"}));
        }
    }

    // --- sign-out ---

    void signOutEmptiesBothHolders()
    {
        vantro_test::seedCategory(m_service, "c1", "Drinks");
        seedUnit(unitRow("u1", "Kg"));
        Providers providers;
        await(providers.categoryProvider().fetchCategories(kProductStore));
        await(providers.unitProvider().fetchUnits(kProductStore));
        QSignalSpy categoriesTold(&providers.categoryProvider(), &ChangeNotifier::changed);
        QSignalSpy unitsTold(&providers.unitProvider(), &ChangeNotifier::changed);

        // A load under way when the store signs out is not kept.
        QCoro::Task<UnitRecords> late = providers.unitProvider().fetchUnits(kProductStore);
        providers.clearSession();
        await(std::move(late));

        QVERIFY(providers.categoryProvider().categories().isEmpty());
        QVERIFY(providers.unitProvider().units().isEmpty());
        QCOMPARE(categoriesTold.count(), 1);
        QCOMPARE(unitsTold.count(), 1);
    }
};

VANTRO_TEST_MAIN(TestCatalogueHolders)
#include "test_catalogue_holders.moc"
