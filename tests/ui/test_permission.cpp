#include "await.h"
#include "employee_fixture.h"
#include "test_env.h"

#include "controllers/employee_provider.h"
#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/permission_helper.h"
#include "helper/settings.h"
#include "models/employee_model.h"

using vantro_test::await;

namespace {

std::shared_ptr<StoreSchema> storeWithID(const QString &id)
{
    auto s = std::make_shared<StoreSchema>();
    if (!id.isNull())
        s->storeID = id;
    return s;
}

// Local employee rows of two stores; the flags come as "flag=value", and
// a flag that is not named has no value.
void localEmployees()
{
    auto employee = [](const QString &id, const QString &storeID, const QStringList &flags) {
        QVariantMap row{{"employeeID", id}, {"storeID", storeID}, {"employee", id}};
        for (const QString &f : flags)
            row.insert(f.section('=', 0, 0), f.section('=', 1).toInt());
        return EmployeeSchema::fromMap(row);
    };
    vantro_test::storeEmployees({
        employee("e-granted", "s-1", {"productPerm=1", "backupPerm=2", "storePerm=1"}),
        employee("e-refused", "s-1", {"productPerm=0", "backupPerm=-1"}),
        employee("e-absent", "s-1", {}),
        employee("e-other", "s-2", {"productPerm=1"}),
    });
}

} // namespace

class TestPermission : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        vantro_test::resetData();
        qputenv("VANTRO_SERVICE_URL", ""); // the employee lists come from the local table
        localEmployees();
    }

    void decisionTable_data()
    {
        QTest::addColumn<QString>("id");    // the settings value "id"; null: unset
        QTest::addColumn<QString>("store"); // the current store's storeID; null: absent
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("allowed");
        for (const QString &area : PermissionHelper::areas())
            QTest::addRow("owner, %s", qPrintable(area)) << "s-1"
                                                         << "s-1" << area << true;
        QTest::newRow("owner, unknown area") << "s-1"
                                             << "s-1"
                                             << "Nonsense" << true;
        QTest::newRow("flag 1") << "e-granted"
                                << "s-1"
                                << "Product" << true;
        QTest::newRow("flag 2") << "e-granted"
                                << "s-1"
                                << "Backup" << true;
        QTest::newRow("flag 0") << "e-refused"
                                << "s-1"
                                << "Product" << false;
        QTest::newRow("negative flag") << "e-refused"
                                       << "s-1"
                                       << "Backup" << false;
        QTest::newRow("flag without value") << "e-absent"
                                            << "s-1"
                                            << "Product" << false;
        QTest::newRow("flag without value, other area") << "e-granted"
                                                        << "s-1"
                                                        << "Supplier" << false;
        QTest::newRow("area in other case") << "e-granted"
                                            << "s-1"
                                            << "product" << false;
        QTest::newRow("unknown area") << "e-granted"
                                      << "s-1"
                                      << "Units" << false;
        QTest::newRow("unknown employee") << "e-404"
                                          << "s-1"
                                          << "Product" << false;
        QTest::newRow("employee of another store") << "e-other"
                                                   << "s-1"
                                                   << "Product" << false;
        QTest::newRow("nobody signed in") << QString() << "s-1"
                                          << "Product" << false;
        QTest::newRow("nobody signed in, store without id")
            << QString() << QString() << "Product" << false;
        QTest::newRow("empty id, empty store id") << ""
                                                  << ""
                                                  << "Product" << false;
    }
    void decisionTable()
    {
        QFETCH(QString, id);
        QFETCH(QString, store);
        QFETCH(QString, area);
        QFETCH(bool, allowed);
        if (!id.isNull())
            settings::setValue("id", id);
        Providers providers;
        // The cache holds store s-1's employees, as after the employee sign-in.
        QCOMPARE(await(providers.employeeProvider().fetchSellers("s-1")).size(), 3);
        QCOMPARE(await(PermissionHelper::hasPermission(providers, storeWithID(store), area)),
                 allowed);
        QCOMPARE(settings::value("id"), id.isNull() ? QString() : id); // nothing changed
    }

    void emptyCacheRefuses()
    {
        settings::setValue("id", "e-granted");
        Providers providers;
        QVERIFY(!await(PermissionHelper::hasPermission(providers, storeWithID("s-1"), "Product")));
        QVERIFY(!await(PermissionHelper::hasPermission(providers, nullptr, "Product")));
    }

    void nothingCarriesOverToTheNextSession()
    {
        Providers providers;
        EmployeeProvider &employees = providers.employeeProvider();
        settings::setValue("id", "e-granted");
        QCOMPARE(await(employees.fetchSellers("s-1")).size(), 3);
        QVERIFY(await(PermissionHelper::hasPermission(providers, storeWithID("s-1"), "Product")));

        // Sign-out: the flags go with the session.
        await(providers.loginProvider().delete_());
        providers.clearSession();
        settings::setValue("id", "e-granted");
        QVERIFY(!await(PermissionHelper::hasPermission(providers, storeWithID("s-1"), "Product")));

        // A cache loaded for one store grants nothing in another.
        QCOMPARE(await(employees.fetchSellers("s-1")).size(), 3);
        QVERIFY(!await(PermissionHelper::hasPermission(providers, storeWithID("s-2"), "Product")));
        settings::setValue("id", "e-other");
        QVERIFY(!await(PermissionHelper::hasPermission(providers, storeWithID("s-2"), "Product")));
        // Once the other store's list is loaded, its own flags count.
        QCOMPARE(await(employees.fetchSellers("s-2")).size(), 1);
        QVERIFY(await(PermissionHelper::hasPermission(providers, storeWithID("s-2"), "Product")));
        settings::setValue("id", "e-granted");
        QVERIFY(!await(PermissionHelper::hasPermission(providers, storeWithID("s-2"), "Product")));
    }

    void refusalTexts()
    {
        using A = PermissionHelper::Action;
        QCOMPARE(PermissionHelper::refusalText(A::Add, "Supplier"),
                 QString("You do not have permission to add supplier"));
        QCOMPARE(PermissionHelper::refusalText(A::Edit, "Store"),
                 QString("You do not have permission to edit store"));
        QCOMPARE(PermissionHelper::refusalText(A::Delete, "Invoice"),
                 QString("You do not have permission to delete invoice"));
        QCOMPARE(PermissionHelper::refusalText(A::ChangePermission, "Employee"),
                 QString("You do not have permission to change permission"));
        QCOMPARE(PermissionHelper::refusalText(A::Backup, "Backup"),
                 QString("You do not have permission to backup"));
        QCOMPARE(PermissionHelper::refusalText(A::Restore, "Backup"),
                 QString("You do not have permission to restore"));
    }
};

VANTRO_TEST_MAIN(TestPermission)
#include "test_permission.moc"
