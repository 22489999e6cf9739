#include "await.h"
#include "employee_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/backup_sets.h"
#include "controllers/employee_provider.h"
#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/credentials.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/passwords.h"
#include "helper/settings.h"
#include "models/employee_model.h"
#include "models/login_model.h"

#include <QSettings>
#include <QSignalSpy>

using vantro_test::await;

namespace {

const QString kStoreID = QStringLiteral("s-1");
const QString kOwnerEmail = QStringLiteral("owner@shop.test");
const QString kEmployeeID = QStringLiteral("e-1");
const QString kEmail = QStringLiteral("ann@shop.test");
const QString kPassword = QStringLiteral("emp-pw");

QVariantMap employeeRow(const QString &id)
{
    const auto rows =
        await(DBHelper::rawQuery("SELECT * FROM employees WHERE employeeID = ?", {id}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

std::optional<QString> pending(const QString &employeeID)
{
    return await(Credentials::read(Credentials::pendingPasswordKey("employees", employeeID)));
}

QVariantMap serviceEmployee(const QString &id, const QString &email, const QString &password)
{
    return {{"employeeID", id},        {"storeID", kStoreID},
            {"employee", "Ann Clerk"}, {"email", email},
            {"password", password},    {"productPerm", 1},
            {"invoicePerm", 0},        {"createdAt", "July 5, 2023 3:04 PM"}};
}

const QStringList kFlags{"supplierPerm", "invoicePerm",  "purchasePerm",
                         "productPerm",  "customerPerm", "categoryPerm",
                         "employeePerm", "backupPerm",   "storePerm"};

} // namespace

class TestEmployeeAccount : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    void goOffline() { qputenv("VANTRO_SERVICE_URL", ""); }
    void goOnline() { m_service->install(); }

    void serviceStore()
    {
        m_service->records["stores"][kStoreID] = {{"storeID", kStoreID},
                                                  {"storeName", "Corner Shop"},
                                                  {"owner", "Ada Owner"},
                                                  {"email", kOwnerEmail},
                                                  {"password", "owner-pw"}};
    }
    // The local employee row as an earlier sign-in or restore left it.
    void localEmployee(const QString &password = kPassword)
    {
        EmployeeSchema e = EmployeeSchema::fromMap(serviceEmployee(kEmployeeID, kEmail, password));
        vantro_test::storeEmployees({e});
    }
    void localStoreRow()
    {
        await(DBHelper::insert("stores", {{"storeID", kStoreID},
                                          {"storeName", "Corner Shop"},
                                          {"owner", "Ada Owner"},
                                          {"email", kOwnerEmail}}));
    }
    // The owner signed in with the service, so that writes carry a token.
    void ownerSignedIn(Providers &providers)
    {
        QCOMPARE(await(providers.storeProvider().login(kOwnerEmail, "owner-pw", 0)), 1);
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this);
        serviceStore();
    }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    void employeeSignIn_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("servicePassword"); // empty: unknown to the service
        QTest::addColumn<bool>("localRow");
        QTest::addColumn<QString>("typedEmail");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("online") << true << kPassword << false << kEmail << kPassword << true;
        QTest::newRow("online, other case and blanks")
            << true << kPassword << false << "  ANN@Shop.Test " << kPassword << true;
        QTest::newRow("online, wrong password")
            << true << kPassword << true << kEmail << "wrong" << false;
        QTest::newRow("refused by the service, local row matches")
            << true << "changed-pw" << true << kEmail << kPassword << false;
        QTest::newRow("offline, right password")
            << false << QString() << true << kEmail << kPassword << true;
        QTest::newRow("offline, blanks around the password")
            << false << QString() << true << kEmail << " emp-pw " << true;
        QTest::newRow("offline, wrong password")
            << false << QString() << true << kEmail << "wrong" << false;
        QTest::newRow("offline, address in other case")
            << false << QString() << true << "Ann@shop.test" << kPassword << false;
        QTest::newRow("offline, unknown address")
            << false << QString() << false << kEmail << kPassword << false;
    }
    void employeeSignIn()
    {
        QFETCH(bool, online);
        QFETCH(QString, servicePassword);
        QFETCH(bool, localRow);
        QFETCH(QString, typedEmail);
        QFETCH(QString, typedPassword);
        QFETCH(bool, accepted);
        if (!servicePassword.isEmpty())
            m_service->records["employees"][kEmployeeID] =
                serviceEmployee(kEmployeeID, kEmail, servicePassword);
        if (localRow)
            localEmployee();
        localStoreRow();
        if (!online)
            goOffline();
        // What the previous user left; a refused sign-in must not touch it.
        for (const QString &key : QStringList{"type", "id", "name", "email"})
            settings::setValue(key, "before-" + key);
        Providers providers;
        EmployeeProvider &employees = providers.employeeProvider();
        QSignalSpy notified(&employees, &ChangeNotifier::changed);

        QCOMPARE(await(employees.login(typedEmail, typedPassword, &employees,
                                       &providers.storeProvider())),
                 accepted);

        if (!accepted) {
            for (const QString &key : QStringList{"type", "id", "name", "email"})
                QCOMPARE(settings::value(key), "before-" + key);
            QVERIFY(!await(LoginModel::selectDB()));
            QVERIFY(!providers.storeProvider().store);
            QVERIFY(employees.sellers.isEmpty());
            QCOMPARE(notified.count(), 0);
            return;
        }
        QCOMPARE(settings::value("type"), QString("employee"));
        QCOMPARE(settings::value("id"), kEmployeeID);
        QCOMPARE(settings::value("name"), QString("Ann Clerk"));
        QCOMPARE(settings::value("email"), kEmail);
        const auto session = await(LoginModel::selectDB());
        QVERIFY(session);
        QCOMPARE(session->first().value("userType").toString(), QString("employee"));
        QCOMPARE(session->first().value("userID").toString(), kEmployeeID);
        const QString token = await(LoginModel::selectToken());
        QCOMPARE(m_service->tokenUser(token), online ? kEmployeeID : QString());
        QCOMPARE(token.isEmpty(), !online);
        // The store is current with the employee as acting user.
        const auto &store = providers.storeProvider().store;
        QVERIFY(store);
        QCOMPARE(store->storeID.value_or(""), kStoreID);
        QCOMPARE(store->employeeID.value_or(""), kEmployeeID);
        // The cache is loaded for that store, without any password.
        QCOMPARE(employees.sellersStoreID(), kStoreID);
        QVERIFY(employees.getSeller(kEmployeeID));
        for (const auto &e : employees.sellers)
            QVERIFY(e->password.value_or("").isEmpty());
        QVERIFY(notified.count() >= 1);
        if (online)
            QVERIFY(!m_service->records["employees"][kEmployeeID]
                         .value("lastLogin")
                         .toString()
                         .isEmpty());
        else
            QVERIFY(!employeeRow(kEmployeeID).value("lastLogin").toString().isEmpty());
    }

    void writesOnline()
    {
        Providers providers;
        ownerSignedIn(providers);
        EmployeeProvider &employees = providers.employeeProvider();
        m_service->records["employees"]["e-0"] = serviceEmployee("e-0", "zed@shop.test", "zed-pw");
        QCOMPARE(await(employees.fetchSellers(kStoreID)).size(), 1);

        EmployeeSchema added;
        added.storeID = kStoreID;
        added.employeeName = "Bea Clerk";
        added.email = "bea@shop.test";
        added.password = "bea-pw";
        added.productPerm = 1;
        const QVariantMap result = await(employees.insert(added));
        QCOMPARE(result.value("status").toBool(), true);
        QCOMPARE(result.value("response").toString(), QString());
        QVERIFY(employees.sellers.isEmpty()); // reloaded on next use
        const auto sent = m_service->requestsTo("employee/add").last();
        const QString newID = sent.form.value("employeeID").toString();
        QCOMPARE(newID.size(), 36);
        QVERIFY(!added.employeeID); // the caller's record keeps its own identifier
        QCOMPARE(sent.form.value("password").toString(), QString("bea-pw"));
        QCOMPARE(sent.form.value("employee").toString(), QString("Bea Clerk"));
        for (const QString &flag : kFlags)
            QCOMPARE(sent.form.value(flag).toString(),
                     flag == "productPerm" ? QString("1") : QString("0"));
        QVERIFY(passwords::verify(employeeRow(newID).value("password").toString(), "bea-pw"));
        QCOMPARE(employeeRow(newID).value("supplierPerm").toInt(), 0);
        QCOMPARE(vantro_test::queuedEntries(), QStringList());

        // An update without a password sends none and keeps the stored form.
        const QString formBefore = employeeRow(newID).value("password").toString();
        EmployeeSchema edited = added;
        edited.employeeID = newID;
        edited.password = QString();
        edited.employeeName = "Bea Senior";
        const QVariantMap updated = await(employees.update(edited));
        QCOMPARE(updated.value("response").toString(), QString("Update successful"));
        const auto sentUpdate = m_service->requestsTo("employee/update").last();
        QVERIFY(!sentUpdate.form.contains("password"));
        QCOMPARE(sentUpdate.form.value("employeeID").toString(), newID);
        QCOMPARE(employeeRow(newID).value("password").toString(), formBefore);
        QCOMPARE(employeeRow(newID).value("employee").toString(), QString("Bea Senior"));

        QCOMPARE(await(employees.delete_(kStoreID, newID)).removed, 1);
        QVERIFY(!m_service->records["employees"].contains(newID));
        QVERIFY(employeeRow(newID).isEmpty());
        QCOMPARE(vantro_test::queuedEntries(), QStringList());

        // The export gives the service's rows without their passwords.
        const auto exported = await(employees.selectAllSellers(kStoreID));
        QVERIFY(exported && !exported->isEmpty());
        for (const QVariantMap &row : *exported)
            QVERIFY(!row.contains("password"));
    }

    void writesOfflineAndTheirReplays()
    {
        Providers providers;
        ownerSignedIn(providers);
        m_service->records["employees"]["e-0"] = serviceEmployee("e-0", "zed@shop.test", "zed-pw");
        localEmployee(); // e-1, known to the service below
        m_service->records["employees"][kEmployeeID] =
            serviceEmployee(kEmployeeID, kEmail, kPassword);
        await(DBHelper::insert("employees", {{"employeeID", "e-0"}, {"storeID", kStoreID}}));
        EmployeeProvider &employees = providers.employeeProvider();
        goOffline();

        EmployeeSchema added;
        added.storeID = kStoreID;
        added.employeeName = "Bea Clerk";
        added.email = "bea@shop.test";
        added.password = "bea-pw";
        added.profileImage = QString::fromLatin1(QByteArray("face-bytes").toBase64());
        const QVariantMap result = await(employees.insert(added));
        QCOMPARE(result.value("status").toBool(), true);
        const QString newID =
            await(DBHelper::rawQuery("SELECT employeeID FROM employees WHERE email = ?",
                                     {"bea@shop.test"}))
                .first()
                .value("employeeID")
                .toString();
        QCOMPARE(pending(newID).value_or(""), QString("bea-pw"));
        // Edited before its add arrived: the add goes, with the edit.
        EmployeeSchema renamed = EmployeeSchema::fromMap(employeeRow(newID));
        renamed.employeeName = "Bea Till";
        renamed.password = "bea-pw";
        QCOMPARE(await(employees.update(renamed)).value("status").toBool(), true);

        EmployeeSchema edited = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
        edited.password = "new-pw";
        edited.storePerm = 1;
        QCOMPARE(await(employees.update(edited)).value("status").toBool(), true);
        QCOMPARE(pending(kEmployeeID).value_or(""), QString("new-pw"));
        QVERIFY(passwords::verify(employeeRow(kEmployeeID).value("password").toString(), "new-pw"));

        QCOMPARE(await(employees.delete_(kStoreID, "e-0")).removed, 1);
        QCOMPARE(vantro_test::queuedEntries(),
                 QStringList({"employees/" + newID + "/insert", "employees/e-1/update",
                              "employees/e-0/delete"}));

        goOnline();
        m_service->clearLog();
        await(func_helper::syncData(kStoreID));
        QCOMPARE(vantro_test::queuedEntries(), QStringList());

        const auto add = m_service->requestsTo("employee/add");
        QCOMPARE(add.size(), 1);
        QCOMPARE(add.first().form.value("employeeID").toString(), newID);
        QCOMPARE(add.first().form.value("password").toString(), QString("bea-pw"));
        QCOMPARE(add.first().form.value("employee").toString(), QString("Bea Till"));
        QCOMPARE(add.first().form.value("createdAt").toString(),
                 employeeRow(newID).value("createdAt").toString());
        QVERIFY(add.first().part("profileImageFile"));
        QCOMPARE(add.first().part("profileImageFile")->data, QByteArray("face-bytes"));
        QVERIFY(!pending(newID));

        const auto update = m_service->requestsTo("employee/update");
        QCOMPARE(update.size(), 1);
        QCOMPARE(update.first().form.value("password").toString(), QString("new-pw"));
        QCOMPARE(update.first().form.value("storePerm").toString(), QString("1"));
        QCOMPARE(update.first().form.value("storeID").toString(), kStoreID);
        QVERIFY(update.first().form.contains("profileImage"));
        QVERIFY(!pending(kEmployeeID));

        const auto del = m_service->requestsTo("delete_employee");
        QCOMPARE(del.size(), 1);
        QCOMPARE(del.first().form.value("employeeID").toString(), QString("e-0"));
        QCOMPARE(del.first().form.value("storeID").toString(), kStoreID);
        QVERIFY(!m_service->records["employees"].contains("e-0"));

        // Each new password reaches the service: the employees sign in with them.
        Providers other;
        QVERIFY(await(other.employeeProvider().login(
            "bea@shop.test", "bea-pw", &other.employeeProvider(), &other.storeProvider())));
        QVERIFY(await(other.employeeProvider().login(kEmail, "new-pw", &other.employeeProvider(),
                                                     &other.storeProvider())));
    }

    void deletingQueuedAddForgetsItsPassword()
    {
        goOffline();
        EmployeeSchema added;
        added.storeID = kStoreID;
        added.email = "tmp@shop.test";
        added.password = "tmp-pw";
        await(EmployeeModel::insertDB(added));
        const QString id = await(DBHelper::rawQuery("SELECT employeeID FROM employees"))
                               .first()
                               .value("employeeID")
                               .toString();
        QVERIFY(pending(id));
        QCOMPARE(await(EmployeeModel::deleteDB(kStoreID, id)).removed, 1);
        QVERIFY(!pending(id));
        // The add may have reached the service all the same: the delete waits.
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"employees/" + id + "/delete"});
    }

    void olderPendingPasswordNeverOverwritesANewerOne()
    {
        Providers providers;
        ownerSignedIn(providers);
        localEmployee();
        m_service->records["employees"][kEmployeeID] =
            serviceEmployee(kEmployeeID, kEmail, kPassword);
        EmployeeSchema edited = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
        edited.password = "older-pw";
        goOffline();
        await(EmployeeModel::updateDB(edited));
        QCOMPARE(pending(kEmployeeID).value_or(""), QString("older-pw"));
        // Online again, a newer password is accepted before the replay runs.
        goOnline();
        edited.password = "newer-pw";
        await(EmployeeModel::updateDB(edited));
        QVERIFY(!pending(kEmployeeID));
        await(func_helper::syncData(kStoreID));
        QCOMPARE(vantro_test::queuedEntries(), QStringList());
        QCOMPARE(m_service->records["employees"][kEmployeeID].value("password").toString(),
                 QString("newer-pw"));
    }

    // Two writes of one employee in flight: the first fails in its store
    // once the second has kept its password. The first puts back only what
    // it left itself, so the second's password still waits for its replay.
    void aFailedWriteLeavesALaterPasswordPending()
    {
        Providers providers;
        ownerSignedIn(providers);
        localEmployee();
        m_service->records["employees"][kEmployeeID] =
            serviceEmployee(kEmployeeID, kEmail, kPassword);
        await(DBHelper::rawQuery("CREATE TRIGGER fail_write BEFORE UPDATE ON employees "
                                 "WHEN NEW.email = 'fail@shop.test' "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        EmployeeSchema failing = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
        failing.email = "fail@shop.test";
        failing.password = "failed-pw";
        EmployeeSchema later = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
        later.password = "later-pw";
        goOffline();
        auto first = EmployeeModel::updateDB(failing);
        auto second = EmployeeModel::updateDB(later);
        VERIFY_THROWS(await(std::move(first)), DbError);
        QVERIFY(await(std::move(second)).value("status").toBool());
        QCOMPARE(pending(kEmployeeID).value_or(""), QString("later-pw"));
        // The replay sends it.
        goOnline();
        await(func_helper::syncData(kStoreID));
        QCOMPARE(vantro_test::queuedEntries(), QStringList());
        QCOMPARE(m_service->records["employees"][kEmployeeID].value("password").toString(),
                 QString("later-pw"));
        QVERIFY(!pending(kEmployeeID));
    }

    void replayOfAPictureTheServiceHolds()
    {
        // A web address cannot become a file: the replay goes without a file part.
        Providers providers;
        ownerSignedIn(providers);
        m_service->records["employees"][kEmployeeID] =
            serviceEmployee(kEmployeeID, kEmail, kPassword);
        localEmployee();
        const QVariantMap picture{{"profileImage", "https://img.vantro.app/vantro/ann.jpg"}};
        await(DBHelper::update("employees", picture, "employeeID = ?", {kEmployeeID}));
        QVERIFY(await(EmployeeModel::syncData("update", kEmployeeID)));
        const auto sent = m_service->requestsTo("employee/update").last();
        QVERIFY(!sent.part("profileImageFile"));
        QCOMPARE(sent.form.value("profileImage").toString(),
                 picture.value("profileImage").toString());
    }

    void replayEdgeCases()
    {
        // No local row: nothing to send, except a delete.
        QVERIFY(await(EmployeeModel::syncData("insert", "e-gone")));
        QVERIFY(await(EmployeeModel::syncData("update", "e-gone")));
        QVERIFY(m_service->requests.isEmpty());
        localEmployee();
        QVERIFY(!await(EmployeeModel::syncData("rename", kEmployeeID)));
        QVERIFY(await(EmployeeModel::syncData("rename", "e-gone")));
        QVERIFY(m_service->requests.isEmpty());
        // A delete is sent without its row, for its store; one the service
        // does not know counts as sent. A delete kept from before changes knew
        // their store goes for the store of the pass, and "not found" there
        // says nothing of the other store this device holds: it stays queued.
        Providers providers;
        ownerSignedIn(providers);
        await(DBHelper::insert("employees", {{"employeeID", "e-other"}, {"storeID", "store-2"}}));
        QVERIFY(await(func_helper::setSync("employees", "e-gone", "delete", kStoreID)));
        QVERIFY(await(func_helper::setSync("employees", "e-elsewhere", "delete")));
        await(func_helper::syncData(kStoreID));
        const auto sent = m_service->requestsTo("delete_employee");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.first().form.value("storeID").toString(), kStoreID);
        QCOMPARE(sent.first().form.value("employeeID").toString(), QString("e-gone"));
        QCOMPARE(sent.last().form.value("storeID").toString(), kStoreID);
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"employees/e-elsewhere/delete"});
        // An edit of an account deleted on another device never brings the
        // account back: the update is refused and nothing adds it again.
        m_service->clearLog();
        QVERIFY(await(func_helper::setSync("employees", kEmployeeID, "update")));
        await(func_helper::syncData(kStoreID));
        QCOMPARE(m_service->requestsTo("employee/update").size(), 1);
        QVERIFY(m_service->requestsTo("employee/add").isEmpty());
        QVERIFY(!m_service->records["employees"].contains(kEmployeeID));
        // It can never be sent: it leaves the queue.
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"employees/e-elsewhere/delete"});
    }

    // A right the owner revoked never comes back through a profile save: the
    // save writes the flags as they are at that moment, and its replay those
    // the service holds when it is sent. A change of rights made on this
    // device and still queued stays the newest word.
    void revokedRightStaysRevoked_data()
    {
        QTest::addColumn<QString>("revokedOn"); // "service" (another device) or "here"
        QTest::addColumn<bool>("savedOnline");
        QTest::addColumn<QString>("queuedAs"); // the profile save's queue entry, if any
        QTest::newRow("on the service, saved online") << "service" << true << QString();
        QTest::newRow("on the service, saved offline and replayed")
            << "service" << false << "employee_profiles/e-1/update";
        // The save carries the rights as revoked here: once the service took
        // it, nothing of either change is left to send.
        QTest::newRow("here while offline, saved online") << "here" << true << QString();
        QTest::newRow("here while offline, saved offline and replayed")
            << "here" << false << "employees/e-1/update";
    }
    void revokedRightStaysRevoked()
    {
        QFETCH(QString, revokedOn);
        QFETCH(bool, savedOnline);
        QFETCH(QString, queuedAs);
        QVariantMap granted = serviceEmployee(kEmployeeID, kEmail, kPassword);
        granted.insert("storePerm", 1);
        m_service->records["employees"][kEmployeeID] = granted;
        vantro_test::storeEmployees({EmployeeSchema::fromMap(granted)});
        localStoreRow();
        Providers providers;
        EmployeeProvider &employees = providers.employeeProvider();
        QVERIFY(await(employees.login(kEmail, kPassword, &employees, &providers.storeProvider())));
        // The copy the employee form edits, loaded while the rights were granted.
        EmployeeSchema profile = *employees.getSeller(kEmployeeID);
        QCOMPARE(profile.productPerm.value_or(0), 1);

        if (revokedOn == "service") {
            m_service->records["employees"][kEmployeeID].insert("productPerm", "0");
        } else {
            goOffline();
            EmployeeSchema rights = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
            rights.password = QString();
            rights.productPerm = 0;
            EmployeeProvider saver;
            QVERIFY(await(saver.update(rights)).value("status").toBool());
        }
        savedOnline ? goOnline() : goOffline();

        profile.employeeName = "Ann Senior";
        profile.password = QString();
        EmployeeProvider saver;
        QVERIFY(await(saver.updateProfile(profile)).value("status").toBool());
        QCOMPARE(vantro_test::queuedEntries(),
                 queuedAs.isEmpty() ? QStringList() : QStringList{queuedAs});
        QCOMPARE(employeeRow(kEmployeeID).value("employee").toString(), QString("Ann Senior"));

        goOnline();
        await(func_helper::syncData(kStoreID));
        QCOMPARE(vantro_test::queuedEntries(), QStringList());
        const QVariantMap onService = m_service->records["employees"][kEmployeeID];
        QCOMPARE(onService.value("employee").toString(), QString("Ann Senior"));
        QCOMPARE(onService.value("productPerm").toInt(), 0);
        QCOMPARE(onService.value("storePerm").toInt(), 1); // what nobody changed stays
        QCOMPARE(employeeRow(kEmployeeID).value("productPerm").toInt(), 0);
        QCOMPARE(employeeRow(kEmployeeID).value("storePerm").toInt(), 1);
    }

    // A profile save queued for an employee deleted on another device ends at
    // its next replay, with one line in the log: it cannot ever be sent.
    void profileSaveOfAnEmployeeTheServiceLacksEnds_data()
    {
        QTest::addColumn<bool>("ofThisStore");
        QTest::newRow("employee of the store synced") << true;
        // The list names the signed-in store's staff only: another store's
        // employee is not missing, and the save waits for that store.
        QTest::newRow("employee of another store") << false;
    }

    void profileSaveOfAnEmployeeTheServiceLacksEnds()
    {
        QFETCH(bool, ofThisStore);
        localEmployee();
        goOffline();
        EmployeeSchema profile = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
        profile.password = QString();
        profile.employeeName = "Ann Senior";
        EmployeeProvider saver;
        QVERIFY(await(saver.updateProfile(profile)).value("status").toBool());
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"employee_profiles/e-1/update"});

        if (!ofThisStore)
            await(DBHelper::update("employees", {{"storeID", "another-store"}}, "employeeID = ?",
                                   {kEmployeeID}));
        goOnline(); // the store's list on the service holds no e-1
        await(LoginModel::insertDB("store", kStoreID, m_service->issueToken(kStoreID)));
        if (ofThisStore)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("employee e-1 is dropped"));
        await(func_helper::syncData(kStoreID));
        QCOMPARE(vantro_test::queuedEntries(),
                 ofThisStore ? QStringList() : QStringList{"employee_profiles/e-1/update"});
        QVERIFY(m_service->requestsTo("employee/update").isEmpty());
        QCOMPARE(employeeRow(kEmployeeID).value("employee").toString(), QString("Ann Senior"));
    }

    // Pat is on both sides when an Employees backup is made. Pat is deleted
    // here and the service takes the delete; the backup is restored. The
    // owner's save of Pat then reaches the service as an add, with the saved
    // name and rights and no password (the save says so), at once or at the
    // pass, and a list read never takes the saved rights from this device.
    // An employee the service lacks for any other reason was deleted on
    // another device: the save is dropped and nothing brings them back.
    void restoredEmployeeSaveReachesTheService_data()
    {
        QTest::addColumn<QString>("story");
        QTest::addColumn<QString>("save"); // "rights" (the owner's edit) or "profile"
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("added");
        QTest::newRow("deleted here, restored, saved online") << "deleted here"
                                                              << "rights" << true << true;
        QTest::newRow("deleted here, restored, saved offline") << "deleted here"
                                                               << "rights" << false << true;
        QTest::newRow("deleted here, restored, profile saved online") << "deleted here"
                                                                      << "profile" << true << true;
        QTest::newRow("deleted here, restored, profile saved offline")
            << "deleted here"
            << "profile" << false << true;
        QTest::newRow("deleted elsewhere, restored") << "deleted elsewhere"
                                                     << "rights" << true << false;
        QTest::newRow("deleted elsewhere, not restored") << "not restored"
                                                         << "rights" << true << false;
        // Once the service took the restored employee, a later delete on
        // another device is like any other.
        QTest::newRow("deleted here, restored, sent, then deleted elsewhere")
            << "deleted after sent"
            << "rights" << true << false;
        // So once a list read showed the service holding them (added back
        // by another device that restored them too).
        QTest::newRow("deleted here, restored, listed, then deleted elsewhere")
            << "deleted after listed"
            << "rights" << true << false;
    }
    void restoredEmployeeSaveReachesTheService()
    {
        QFETCH(QString, story);
        QFETCH(QString, save);
        QFETCH(bool, online);
        QFETCH(bool, added);
        Providers providers;
        ownerSignedIn(providers);
        EmployeeProvider &employees = providers.employeeProvider();
        auto &onService = m_service->records["employees"];
        onService[kEmployeeID] = serviceEmployee(kEmployeeID, kEmail, kPassword);
        localEmployee();
        if (story == "not restored") {
            onService.remove(kEmployeeID);
        } else {
            const std::optional<QString> path = await(backup::exportSet(
                providers, backup::DataSet::Employees, kStoreID, "Corner Shop", QDate(2023, 7, 5)));
            QVERIFY(path);
            if (story == "deleted elsewhere")
                onService.remove(kEmployeeID);
            else
                QVERIFY(await(employees.delete_(kStoreID, kEmployeeID)).accepted);
            QVERIFY(!onService.contains(kEmployeeID));
            QVERIFY(
                await(backup::restoreSet(providers, backup::DataSet::Employees, kStoreID, *path)));
            DBHelper::closeForTesting(); // what the restore learnt outlasts a restart
            QCOMPARE(employeeRow(kEmployeeID).value("employee").toString(), QString("Ann Clerk"));
        }
        if (story == "deleted after sent") {
            EmployeeSchema first = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
            first.password = QString();
            QVERIFY(await(employees.update(first)).value("status").toBool());
            QVERIFY(onService.contains(kEmployeeID));
            onService.remove(kEmployeeID);
        }
        if (story == "deleted after listed") {
            onService[kEmployeeID] = serviceEmployee(kEmployeeID, kEmail, kPassword);
            QVERIFY(await(EmployeeModel::selectListingDB(kStoreID)).fromService);
            onService.remove(kEmployeeID);
        }
        m_service->clearLog();

        EmployeeSchema edited = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
        edited.password = QString();
        edited.employeeName = "Ann Senior";
        edited.productPerm = 0;
        edited.storePerm = 1;
        // A profile save keeps the rights the device holds.
        const int productPerm = save == "rights" ? 0 : 1;
        const int storePerm = save == "rights" ? 1 : 0;
        if (!online)
            goOffline();
        const QVariantMap result =
            await(save == "rights" ? employees.update(edited) : employees.updateProfile(edited));
        QVERIFY(result.value("status").toBool());
        const QString response = result.value("response").toString();
        QVERIFY2(response.startsWith("Update successful"), qPrintable(response));
        QCOMPARE(response.contains("no password"), added);
        QCOMPARE(result.value("notice").toBool(), added);
        const auto keptHere = [&] {
            const QVariantMap row = employeeRow(kEmployeeID);
            return row.value("employee").toString() == "Ann Senior" &&
                   row.value("productPerm").toInt() == productPerm &&
                   row.value("storePerm").toInt() == storePerm;
        };
        if (!online) {
            goOnline();
            // Read while the change waits: the saved rights stay here.
            QVERIFY(await(EmployeeModel::selectListingDB(kStoreID)).fromService);
            QVERIFY(keptHere());
        }
        if (!added)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("employee e-1 is dropped"));
        await(func_helper::syncData(kStoreID));
        QCOMPARE(vantro_test::queuedEntries(), QStringList());
        QCOMPARE(m_service->requestsTo("employee/add").size(), added ? 1 : 0);
        QCOMPARE(onService.contains(kEmployeeID), added);
        if (!added)
            return;
        const QVariantMap held = onService[kEmployeeID];
        QCOMPARE(held.value("employee").toString(), QString("Ann Senior"));
        QCOMPARE(held.value("email").toString(), kEmail);
        QCOMPARE(held.value("productPerm").toInt(), productPerm);
        QCOMPARE(held.value("storePerm").toInt(), storePerm);
        QVERIFY(held.value("password").toString().isEmpty());
        QVERIFY(!pending(kEmployeeID));
        QVERIFY(await(EmployeeModel::selectListingDB(kStoreID)).fromService);
        QVERIFY(keptHere());
    }

    // A queued change of rights is replayed with the flags as stored when it
    // is sent, not as they were when it was queued.
    void rightsReplaySendsTheFlagsStoredThen()
    {
        Providers providers;
        ownerSignedIn(providers);
        localEmployee();
        m_service->records["employees"][kEmployeeID] =
            serviceEmployee(kEmployeeID, kEmail, kPassword);
        goOffline();
        EmployeeSchema rights = EmployeeSchema::fromMap(employeeRow(kEmployeeID));
        rights.password = QString();
        rights.storePerm = 1;
        EmployeeProvider first;
        await(first.update(rights));
        rights.storePerm = 0;
        rights.productPerm = 0;
        EmployeeProvider second;
        await(second.update(rights));
        goOnline();
        await(func_helper::syncData(kStoreID));
        const auto sent = m_service->requestsTo("employee/update");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("storePerm").toString(), QString("0"));
        QCOMPARE(sent.first().form.value("productPerm").toString(), QString("0"));
    }

    // Each sign-in, and each reading again, gives the cached records the
    // rights read then; the local rows follow the service, so that a later
    // sign-in without the service knows of the revocation too.
    void signInAndRereadTakeTheNewestRights()
    {
        m_service->records["employees"][kEmployeeID] =
            serviceEmployee(kEmployeeID, kEmail, kPassword);
        localEmployee();
        localStoreRow();
        Providers providers;
        EmployeeProvider &employees = providers.employeeProvider();
        QVERIFY(await(employees.login(kEmail, kPassword, &employees, &providers.storeProvider())));
        QCOMPARE(employees.getSeller(kEmployeeID)->productPerm.value_or(0), 1);

        // Revoked elsewhere: a second sign-in over the cached list reads it.
        m_service->records["employees"][kEmployeeID].insert("productPerm", "0");
        QVERIFY(await(employees.login(kEmail, kPassword, &employees, &providers.storeProvider())));
        QCOMPARE(employees.getSeller(kEmployeeID)->productPerm.value_or(1), 0);
        QCOMPARE(employeeRow(kEmployeeID).value("productPerm").toInt(), 0);

        // Granted again and revoked once more: reading again follows each.
        m_service->records["employees"][kEmployeeID].insert("productPerm", "1");
        QSignalSpy notified(&employees, &ChangeNotifier::changed);
        await(employees.refreshRights(kStoreID));
        QCOMPARE(employees.getSeller(kEmployeeID)->productPerm.value_or(0), 1);
        QCOMPARE(notified.count(), 1);
        m_service->records["employees"][kEmployeeID].insert("productPerm", "0");
        await(employees.refreshRights(kStoreID));
        QCOMPARE(employees.getSeller(kEmployeeID)->productPerm.value_or(1), 0);

        // Offline, the stored row is the newest record there is.
        providers.clearSession();
        goOffline();
        QVERIFY(await(employees.login(kEmail, kPassword, &employees, &providers.storeProvider())));
        QCOMPARE(employees.getSeller(kEmployeeID)->productPerm.value_or(1), 0);
    }

    void cacheBelongsToItsStoreAndSession()
    {
        Providers providers;
        ownerSignedIn(providers);
        m_service->records["employees"]["e-0"] = serviceEmployee("e-0", "zed@shop.test", "zed-pw");
        EmployeeProvider &employees = providers.employeeProvider();
        QSignalSpy notified(&employees, &ChangeNotifier::changed);
        QCOMPARE(await(employees.getSellerCount(kStoreID)), 1);
        QCOMPARE(notified.count(), 1);
        QVERIFY(employees.getSeller("e-0")->password.value_or("").isEmpty());
        QCOMPARE(employees.getSeller("e-0")->productPerm.value_or(0), 1);
        QVERIFY(!employees.getSeller("e-404"));

        m_service->clearLog();
        QCOMPARE(await(employees.fetchSellers(kStoreID)).size(), 1); // cached
        QVERIFY(m_service->requests.isEmpty());
        // Another store's list is loaded, not answered from this one's cache.
        goOffline();
        QCOMPARE(await(employees.fetchSellers("s-2")).size(), 0);
        QCOMPARE(employees.sellersStoreID(), kStoreID); // nothing found: the cache stays

        providers.clearSession();
        QVERIFY(employees.sellers.isEmpty());
        QVERIFY(employees.sellersStoreID().isEmpty());
    }
};

VANTRO_TEST_MAIN(TestEmployeeAccount)
#include "test_employee_account.moc"
