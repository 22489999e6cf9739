/*
 * Exercises the store owner's account flows through the providers against a service double: online
 * and offline sign-in, restored sessions, registration, profile saves with queued replays,
 * password recovery, visits, feedback and export. init starts a fresh double before every test
 * function and data row, and cleanup deletes it, so records, modes and request logs never carry
 * over. goOffline empties the service address variable, and goOnline has the double install itself
 * again. The helpers read the single local stores row, the password kept aside under a pending key
 * and the sorted settings keys, so each test can show what a sign-in or save left behind.
 */
#include "await.h"
#include "earlier_file.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/credentials.h"
#include "helper/db_helper.h"
#include "helper/db_schema.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/passwords.h"
#include "helper/settings.h"
#include "models/login_model.h"
#include "models/store_model.h"

#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

using vantro_test::await;

namespace {

// Store ID, address and typed password shared by the service record, the local row and every
// sign-in call, so the checks compare against the same values.
const QString kStoreID = QStringLiteral("s-1");
const QString kEmail = QStringLiteral("owner@shop.test");
const QString kPassword = QStringLiteral("right-pw");

QVariantMap storeRow()
{
    // Reads the whole stores table. Exactly one row is returned as is; zero or several rows give
    // an empty map, so a lookup on it yields an invalid variant and comparisons against a real ID
    // fail.
    const auto rows = await(DBHelper::rawQuery("SELECT * FROM stores"));
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

QString storedForm()
{
    // The stored password form of that single row, or an empty string when the table does not hold
    // exactly one row, as in the cases with no local row.
    return storeRow().value("password").toString();
}

std::optional<QString> pending(const QString &storeID)
{
    // Password kept aside for a stores record until a queued change is sent; nullopt means none is
    // kept, which is expected after a replay or a refusal.
    return await(Credentials::read(Credentials::pendingPasswordKey("stores", storeID)));
}

QStringList settingsKeys()
{
    // sync reloads the stored settings so keys written through other QSettings objects are seen.
    // Sorting makes the comparison independent of order, and an empty list is what a refused
    // sign-in must leave.
    QSettings s;
    s.sync();
    QStringList keys = s.allKeys();
    keys.sort();
    return keys;
}

} // namespace

// Holds the double for the running test in m_service; its lifetime spans one test function or one
// data row.
class TestStoreAccount : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    // An empty service address is how these tests run without a service, as in the rows labelled
    // offline.
    void goOffline() { qputenv("VANTRO_SERVICE_URL", ""); }
    void goOnline() { m_service->install(); }

    // The store as the service knows it.
    void serviceStore(const QString &password = kPassword)
    {
        // The double keeps the password in the clear in its record. Passing a different password
        // makes the service and the local row disagree, which the refused-by-the-service row of
        // ownerSignIn relies on.
        m_service->records["stores"][kStoreID] = {{"storeID", kStoreID},
                                                  {"storeName", "Corner Shop"},
                                                  {"owner", "Ada Owner"},
                                                  {"email", kEmail},
                                                  {"password", password},
                                                  {"currency", "₦"},
                                                  {"createdAt", "July 5, 2023 3:04 PM"}};
    }
    // The local row as an earlier sign-in left it.
    void localStore(const QString &password = kPassword)
    {
        // The local row as refreshStoreDB writes it from a plain password. Offline sign-ins later
        // verify against this row, and successful sign-ins replace its stored form.
        StoreSchema s;
        s.storeID = kStoreID;
        s.storeName = "Corner Shop";
        s.owner = "Ada Owner";
        s.email = kEmail;
        s.password = password;
        await(StoreModel::refreshStoreDB(s));
    }
    int signIn(Providers &providers, const QString &email, const QString &password, int mode = 0)
    {
        // Returns the login result, which these tests expect to be 1 on success and 0 on refusal;
        // mode defaults to 0.
        return await(providers.storeProvider().login(email, password, mode));
    }

private slots:
    // Runs before each test function and each data row, so every row starts with a fresh double.
    void init() { m_service = vantro_test::startService(this); }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // Both rows run against the same duplicated file; only the typed password differs.
    void manyRowsOfAStore_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::newRow("right password") << kPassword << 1;
        QTest::newRow("wrong password") << "wrong-pw" << 0;
    }
    // A restore made before a store had one row left a row for each record
    // of a file holding the store many times. The file keeps the last one
    // when it is opened, and the offline sign-in checks one stored form, off
    // the window's thread (each may take the strongest limits accepted),
    // even where another store's row has the same address.
    void manyRowsOfAStore()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        // Computed once and shared by both data rows, so every copy and the other store hold the
        // very same stored form.
        static const QString form = passwords::hash(kPassword);
        // Another store of the same address, kept while its change waits.
        QStringList copies{QString("INSERT INTO stores (storeID, storeName, email, password) "
                                   "VALUES ('s-2', 'Second Shop', '%1', '%2')")
                               .arg(kEmail, form),
                           vantro_test::queueRow("stores", "s-2", "update", "s-2")};
        // Eight rows with the same storeID, named Copy 1 to Copy 8, come after the other store's
        // row and its queue entry; opening the file must leave only Copy 8.
        for (int n = 1; n <= 8; ++n)
            copies.append(QString("INSERT INTO stores (storeID, storeName, email, password) "
                                  "VALUES ('%1', 'Copy %2', '%3', '%4')")
                              .arg(kStoreID)
                              .arg(n)
                              .arg(kEmail, form));
        // Writes an earlier file holding these statements. The checks below expect opening it to
        // leave one row for kStoreID and to set user_version to db_schema::kVersion.
        vantro_test::writeEarlierFile(6, copies);
        const auto rows =
            await(DBHelper::rawQuery("SELECT storeName FROM stores WHERE storeID = ?", {kStoreID}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("storeName").toString(), QString("Copy 8"));
        QCOMPARE(
            await(DBHelper::rawQuery("PRAGMA user_version")).first().value("user_version").toInt(),
            db_schema::kVersion);
        // A second row with kStoreID must now be rejected with DbError, so after opening the table
        // holds one row per store.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 await(DBHelper::insert("stores", {{"storeID", kStoreID}})));

        // The hook counts each password verification and notes whether any ran on the thread that
        // runs this test, here called the window's thread.
        std::atomic<int> checks{0};
        std::atomic<bool> onWindowThread{false};
        QThread *const window = QThread::currentThread();
        passwords::setVerifyHookForTesting([&] {
            ++checks;
            if (QThread::currentThread() == window)
                onWindowThread = true;
        });
        // Clears the hook on every way out, including a failed check that returns early, so later
        // tests verify without it.
        const auto unhooked = qScopeGuard([] { passwords::setVerifyHookForTesting({}); });
        goOffline();
        Providers providers;
        // Exactly one verification for either typed password, never on the calling thread, even
        // though the other store's row has the same address and the same stored form.
        QCOMPARE(signIn(providers, kEmail, typed), result);
        QCOMPARE(checks.load(), 1);
        QVERIFY(!onWindowThread);
    }

    void lastSignedInStoreFirst_data()
    {
        QTest::addColumn<bool>("signedInBefore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("signsIn"); // the store, or none
        // After an earlier sign-in only kStoreID's row is tried. Its own password succeeds, while
        // the second store's password fails even though it matches that newer row.
        QTest::newRow("the last store's owner") << true << kPassword << kStoreID;
        QTest::newRow("only its password is checked") << true << "other-pw" << QString();
        // Without any earlier sign-in the newest row for the address is checked, so the password
        // of the later inserted s-2 signs that store in.
        QTest::newRow("no store signed in: the newest row") << false << "other-pw"
                                                            << "s-2";
    }
    // Another store's row of the same address, written after this store's
    // (it waits to be sent), does not lock this store's owner out offline:
    // the row of the store signed in last is checked, across a sign-out,
    // else the newest; one stored form either way.
    void lastSignedInStoreFirst()
    {
        QFETCH(bool, signedInBefore);
        QFETCH(QString, typed);
        QFETCH(QString, signsIn);
        goOffline();
        localStore();
        if (signedInBefore) {
            // The first sign-in is followed by deleting the saved session. The first two rows show
            // that the choice of kStoreID still holds after that sign-out.
            Providers before;
            QCOMPARE(signIn(before, kEmail, kPassword), 1);
            await(before.loginProvider().delete_());
        }
        // Inserted after kStoreID's row, with the same address and a different password, so it is
        // the newest row for that address.
        await(DBHelper::insert("stores", {{"storeID", "s-2"},
                                          {"storeName", "Second Shop"},
                                          {"email", kEmail},
                                          {"password", passwords::hash("other-pw")}}));

        std::atomic<int> checks{0};
        passwords::setVerifyHookForTesting([&] { ++checks; });
        const auto unhooked = qScopeGuard([] { passwords::setVerifyHookForTesting({}); });
        Providers providers;
        // An empty signsIn expects 0, any other value expects 1. The current store's ID must then
        // equal signsIn, or be empty when no store is current.
        QCOMPARE(signIn(providers, kEmail, typed), signsIn.isEmpty() ? 0 : 1);
        QCOMPARE(checks.load(), 1);
        const auto &store = providers.storeProvider().store;
        QCOMPARE(store ? store->storeID.value_or("") : QString(), signsIn);
    }

    void ownerSignIn_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("servicePassword"); // empty: the service does not know the store
        QTest::addColumn<bool>("localRow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("sessionSaved");
        // Only the online row expects a saved session; a successful offline sign-in makes the
        // store current without one.
        QTest::newRow("online") << true << kPassword << false << kPassword << 1 << true;
        QTest::newRow("offline, right password")
            << false << QString() << true << kPassword << 1 << false;
        QTest::newRow("offline, wrong password")
            << false << QString() << true << "wrong-pw" << 0 << false;
        // No service record and no local row: nothing can be checked, so the sign-in is refused.
        QTest::newRow("offline, unknown address")
            << false << QString() << false << kPassword << 0 << false;
        // The password was changed elsewhere: the old one still matches the
        // local row, but the service has refused it.
        QTest::newRow("refused by the service, local row matches")
            << true << "changed-pw" << true << kPassword << 0 << false;
        // The service knows the store but the password does not match: refused, and no local row
        // is written.
        QTest::newRow("online, wrong password")
            << true << kPassword << false << "wrong-pw" << 0 << false;
    }
    void ownerSignIn()
    {
        QFETCH(bool, online);
        QFETCH(QString, servicePassword);
        QFETCH(bool, localRow);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(bool, sessionSaved);
        if (!servicePassword.isEmpty())
            serviceStore(servicePassword);
        if (localRow)
            localStore();
        if (!online)
            goOffline();
        // Read before signing in, so a refusal can be shown to leave the stored form untouched and
        // a success to replace it.
        const QString formBefore = storedForm();
        Providers providers;
        // Counts change notifications from the store provider: one is expected on success, none on
        // refusal.
        QSignalSpy notified(&providers.storeProvider(), &ChangeNotifier::changed);

        QCOMPARE(signIn(providers, kEmail, typed), result);

        const auto session = await(LoginModel::selectDB());
        QCOMPARE(bool(session), sessionSaved);
        const auto &store = providers.storeProvider().store;
        // A refusal leaves no current store, sends no notification, writes no settings key and
        // keeps the stored form as it was.
        if (result == 0) {
            QVERIFY(!store);
            QCOMPARE(notified.count(), 0);
            QCOMPARE(settingsKeys(), QStringList());
            QCOMPARE(storedForm(), formBefore);
            return;
        }
        QVERIFY(store);
        QCOMPARE(notified.count(), 1);
        QCOMPARE(store->storeID.value_or(""), kStoreID);
        // The owner acts as their own employee, so employeeID carries the store's ID.
        QCOMPARE(store->employeeID.value_or(""), kStoreID);
        QCOMPARE(store->password.value_or("x"), QString()); // never held in memory
        // Fixed values every successful sign-in in this table is expected to put on the current
        // record.
        QCOMPARE(store->updateCount.value_or(0), 9);
        QCOMPARE(store->version.value_or(""), QString("0"));
        // The settings describe who is signed in: the type, the store's ID, the owner's name and
        // the address.
        QCOMPARE(settings::value("type"), QString("store"));
        QCOMPARE(settings::value("id"), kStoreID);
        QCOMPARE(settings::value("name"), QString("Ada Owner"));
        QCOMPARE(settings::value("email"), kEmail);
        // The row holds a fresh stored form of the typed password, never the password.
        QVERIFY(storedForm() != formBefore);
        QVERIFY(passwords::verify(storedForm(), typed));
        // After sign-in storeSlug is either missing from the row or null.
        QVERIFY(!storeRow().value("storeSlug").isValid() || storeRow().value("storeSlug").isNull());
        // Only online: the session row names the store, the double maps the saved token back to
        // kStoreID, and the current record holds that same token.
        if (sessionSaved) {
            QCOMPARE(session->first().value("userID").toString(), kStoreID);
            const QString token = await(LoginModel::selectToken());
            QCOMPARE(m_service->tokenUser(token), kStoreID);
            QCOMPARE(store->jwt.value_or(""), token);
        }
        // Nothing of the service's answer kept the password in the clear.
        QVERIFY(!storeRow().values().contains(QVariant(typed)));
    }

    void savedSignIn_data()
    {
        QTest::addColumn<bool>("online");
        // Each row signs in online, drops those providers and restarts; online the session is
        // renewed with the service, offline it is restored from the local row.
        QTest::newRow("renewed with the service") << true;
        QTest::newRow("from the local row") << false;
    }

    void savedSignInRefusedByTheService()
    {
        // The service is reachable and no longer accepts the saved session:
        // the local row must not open the store.
        serviceStore();
        {
            // Goes out of scope before the restart, leaving only what the sign-in saved.
            Providers first;
            QCOMPARE(signIn(first, kEmail, kPassword), 1);
        }
        // The double now refuses the session check, so the restart finds the service reachable and
        // saying no.
        m_service->setMode(ServiceDouble::Mode::Refuse, "store/auth");
        Providers restarted;
        // isLoggedIn still reports true, yet no store becomes current from the local row.
        QVERIFY(await(restarted.loginProvider().isLoggedIn(restarted)));
        QVERIFY(!restarted.storeProvider().store);
        m_service->resetMode();
    }
    void savedSignIn()
    {
        QFETCH(bool, online);
        serviceStore();
        {
            Providers first;
            QCOMPARE(signIn(first, kEmail, kPassword), 1);
        }
        // Kept to show that the restart leaves the stored form alone and, offline, keeps the token
        // as it was.
        const QString token = await(LoginModel::selectToken());
        const QString formBefore = storedForm();
        settings::clear(); // the settings are written again
        if (!online)
            goOffline();

        Providers restarted; // the next start
        QVERIFY(await(restarted.loginProvider().isLoggedIn(restarted)));
        const auto &store = restarted.storeProvider().store;
        QVERIFY(store);
        QCOMPARE(store->storeID.value_or(""), kStoreID);
        QCOMPARE(settings::value("id"), kStoreID);
        QCOMPARE(settings::value("email"), kEmail);
        // The row keeps the stored form of the last typed password...
        QCOMPARE(storedForm(), formBefore);
        // ...and the session its owner and token.
        QCOMPARE(await(LoginModel::selectDB())->first().value("userID").toString(), kStoreID);
        QCOMPARE(await(LoginModel::selectToken()).isEmpty(), false);
        // Offline the saved token must be unchanged; online the double must recognise whatever
        // token is now saved as kStoreID's.
        if (!online)
            QCOMPARE(await(LoginModel::selectToken()), token);
        else
            QCOMPARE(m_service->tokenUser(await(LoginModel::selectToken())), kStoreID);
    }

    void savedSessionOfOtherKinds_data()
    {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<bool>("localRow");
        QTest::addColumn<bool>("loggedIn");
        // An employee session is reported as not logged in, so the employee signs in again; an
        // unknown kind and a store session without its local row are both reported as logged in.
        QTest::newRow("employee: signs in again") << "employee" << true << false;
        QTest::newRow("unknown kind") << "" << true << true;
        QTest::newRow("owner, offline, no local store") << "store" << false << true;
    }
    void savedSessionOfOtherKinds()
    {
        QFETCH(QString, userType);
        QFETCH(bool, localRow);
        QFETCH(bool, loggedIn);
        if (localRow)
            localStore();
        goOffline();
        // Saved offline, so no service can take part in checking it.
        await(LoginModel::insertDB(userType, "user-1", "token-1"));
        Providers providers;
        // Whatever isLoggedIn reports, no store becomes current, and the session row and its token
        // stay exactly as written.
        QCOMPARE(await(providers.loginProvider().isLoggedIn(providers)), loggedIn);
        QVERIFY(!providers.storeProvider().store); // nobody became current
        QCOMPARE(await(LoginModel::selectDB())->first().value("userType").toString(), userType);
        QCOMPARE(await(LoginModel::selectToken()), QString("token-1"));
    }

    void savedSignInCannotBeTyped_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void savedSignInCannotBeTyped()
    {
        // "loggedIn" typed into the form is an address like any other: it
        // must not open the saved session's store without a password.
        QFETCH(bool, online);
        serviceStore();
        localStore();
        if (!online)
            goOffline();
        Providers providers;
        // StoreModel::kSavedSignIn typed as the address is refused with any password and with
        // none, both in mode 0, and no settings are written.
        QCOMPARE(signIn(providers, StoreModel::kSavedSignIn, "anything", 0), 0);
        QCOMPARE(signIn(providers, StoreModel::kSavedSignIn, "", 0), 0);
        QVERIFY(!providers.storeProvider().store);
        QCOMPARE(settingsKeys(), QStringList());
    }

    void offlineSignInReplacesAnotherUsersSession()
    {
        localStore();
        // Another user's session saved before the owner signs in.
        await(LoginModel::insertDB("employee", "e-9", "employee-token"));
        goOffline();
        Providers providers;
        // The offline sign-in leaves exactly one session row, now of type store for kStoreID, with
        // an empty token.
        QCOMPARE(signIn(providers, kEmail, kPassword), 1);
        const auto session = await(LoginModel::selectDB());
        QCOMPARE(session->size(), 1);
        QCOMPARE(session->first().value("userType").toString(), QString("store"));
        QCOMPARE(session->first().value("userID").toString(), kStoreID);
        QCOMPARE(await(LoginModel::selectToken()), QString());
    }

    void readingTheStoreSignsNobodyIn()
    {
        localStore();
        Providers providers;
        StoreProvider &stores = providers.storeProvider();
        QSignalSpy notified(&stores, &ChangeNotifier::changed);
        // With nobody signed in, fetchCacheStore returns a record with no storeID rather than
        // null, and a different record on each call.
        auto empty = stores.fetchCacheStore();
        QVERIFY(empty && !empty->storeID);
        QVERIFY(stores.fetchCacheStore() != empty); // a new record each time, not kept
        // Even with a local row present, fetchStore sets no current store and sends no
        // notification.
        await(stores.fetchStore());
        vantro_test::drainEvents(); // what the read set going has run
        QVERIFY(!stores.store);
        QCOMPARE(notified.count(), 0);

        // Signed in, a reload takes the row and the acting user from the settings.
        goOffline();
        QCOMPARE(signIn(providers, kEmail, kPassword), 1);
        // fetchStore reads the acting user from the id setting, so after this reload employeeID is
        // e-5, and fetchCacheStore returns the current record itself.
        settings::setValue("id", "e-5");
        await(stores.fetchStore());
        QCOMPARE(stores.store->employeeID.value_or(""), QString("e-5"));
        QCOMPARE(stores.fetchCacheStore(), stores.store);

        // After sign-out nothing is current and reading does not change that.
        await(providers.loginProvider().delete_());
        providers.clearSession();
        QVERIFY(!stores.store);
        await(stores.fetchStore());
        QVERIFY(!stores.store);
    }

    void registration_data()
    {
        QTest::addColumn<QString>("service"); // "online", "offline", "refused"
        QTest::newRow("online") << "online";
        QTest::newRow("offline: queued") << "offline";
        QTest::newRow("refused: address taken") << "refused";
    }
    void registration()
    {
        QFETCH(QString, service);
        // The refused row registers the address the service already holds; the others use a new
        // address.
        const QString newEmail = service == "refused" ? kEmail : QString("new@shop.test");
        serviceStore(); // holds kEmail already
        localStore();
        const QString formBefore = storedForm();
        if (service == "offline")
            goOffline();
        Providers providers;
        QSignalSpy notified(&providers.storeProvider(), &ChangeNotifier::changed);
        // insert fills in the record it is given: a 36-character storeID and createdAt are set in
        // every row, the refused one included.
        auto record = std::make_shared<StoreSchema>();
        record->storeName = "New Shop";
        record->owner = "Bo Owner";
        record->email = newEmail;
        record->password = "reg-pw";
        // The returned row ID is 1 or more when the store is saved, and below 1 when registration
        // is refused.
        const qint64 rowid = await(providers.storeProvider().insert(record));

        QVERIFY(record->storeID && record->storeID->size() == 36);
        QVERIFY(record->createdAt);
        QVERIFY(!providers.storeProvider().store); // registration signs nobody in
        const QString newID = *record->storeID;
        // Refused: kStoreID's row, its stored form, the queue and the pending password all stay as
        // they were.
        if (service == "refused") {
            QVERIFY(rowid < 1);
            QCOMPARE(storeRow().value("storeID").toString(), kStoreID);
            QCOMPARE(storedForm(), formBefore);
            QCOMPARE(vantro_test::queuedEntries(), QStringList());
            QVERIFY(!pending(newID));
            return;
        }
        QVERIFY(rowid >= 1);
        QCOMPARE(notified.count(), 1);
        // storeRow only returns a map when the table holds exactly one row, so the new store's row
        // is now the only one.
        const QVariantMap row = storeRow();
        QCOMPARE(row.value("storeID").toString(), newID);
        QCOMPARE(row.value("email").toString(), newEmail);
        // The local row holds a stored form that verifies against reg-pw, not the password itself.
        QVERIFY(passwords::verify(row.value("password").toString(), "reg-pw"));
        QVERIFY(row.value("currency").isNull()); // six columns only
        // Online, the service receives the password in the clear, and nothing is queued or kept
        // aside.
        if (service == "online") {
            QCOMPARE(m_service->records["stores"][newID].value("password").toString(),
                     QString("reg-pw"));
            QCOMPARE(vantro_test::queuedEntries(), QStringList());
            QVERIFY(!pending(newID));
            return;
        }
        // Offline, one insert is queued and the plain password is kept under the pending key for
        // the replay.
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"stores/" + newID + "/insert"});
        QCOMPARE(pending(newID).value_or(""), QString("reg-pw"));

        // Back online: the replay sends the password it kept, then forgets it.
        goOnline();
        // Replays the queued insert as a create_store request carrying the kept password.
        await(func_helper::syncData(newID));
        const auto sent = m_service->requestsTo("create_store");
        QCOMPARE(sent.size(), 1); // the registration itself never reached it
        QCOMPARE(sent.last().form.value("password").toString(), QString("reg-pw"));
        QCOMPARE(sent.last().form.value("storeName").toString(), QString("New Shop"));
        QVERIFY(m_service->records["stores"].contains(newID));
        QCOMPARE(vantro_test::queuedEntries(), QStringList());
        QVERIFY(!pending(newID));
        // The new owner can sign in with it now.
        Providers again;
        // The replayed registration is now known to the service, so the new address and password
        // sign in.
        QCOMPARE(signIn(again, newEmail, "reg-pw"), 1);
    }

    void profileSave()
    {
        serviceStore();
        Providers providers;
        StoreProvider &stores = providers.storeProvider();
        QCOMPARE(signIn(providers, kEmail, kPassword), 1);
        const QString formBefore = storedForm();

        // Empty texts take their defaults, and no password goes when none was typed.
        auto edit = std::make_shared<StoreSchema>(*stores.store);
        edit->storeName = "Corner Shop Ltd";
        // An empty footer, together with the about and delivery policy texts left unset, is sent
        // with the default texts checked below.
        edit->invoiceFooter = "";
        edit->usePaypal = 1;
        // update returns 1 and sets updatedAt on the edited copy.
        QCOMPARE(await(stores.update(edit)), 1);
        QVERIFY(edit->updatedAt);
        const auto sent = m_service->requestsTo("store/update").last();
        QCOMPARE(sent.form.value("storeID").toString(), kStoreID);
        QCOMPARE(sent.form.value("invoiceFooter").toString(),
                 QString("Thank you for your patronage"));
        QCOMPARE(sent.form.value("about").toString(), QString("About us"));
        QCOMPARE(sent.form.value("deliveryPolicy").toString(), QString("Our Delivery Policy"));
        // Flags are sent as text, and the flag left unset goes as 0.
        QCOMPARE(sent.form.value("usePaypal").toString(), QString("1"));
        QCOMPARE(sent.form.value("usePaystack").toString(), QString("0"));
        // No password was typed, so none is sent and the stored form is kept.
        QVERIFY(!sent.form.contains("password"));
        QCOMPARE(storedForm(), formBefore);
        QCOMPARE(storeRow().value("about").toString(), QString("About us"));
        QCOMPARE(stores.store->storeName.value_or(""), QString("Corner Shop Ltd")); // reloaded
        // The reloaded record has an empty storeSlug.
        QCOMPARE(stores.store->storeSlug.value_or("x"), QString());
        QCOMPARE(vantro_test::queuedEntries(), QStringList());

        // Offline with a new password and a logo: written here, queued with the password kept
        // aside.
        goOffline();
        auto edit2 = std::make_shared<StoreSchema>(*stores.store);
        edit2->password = "new-pw";
        // The logo is held as base64 text; the replay is expected to send it as a part named logo
        // holding the decoded bytes.
        edit2->logo = QString::fromLatin1(QByteArray("logo-bytes").toBase64());
        QCOMPARE(await(stores.update(edit2)), 1);
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"stores/" + kStoreID + "/update"});
        // The new password is kept aside in the clear for the replay, its stored form is written
        // locally, and the current record never holds it.
        QCOMPARE(pending(kStoreID).value_or(""), QString("new-pw"));
        QVERIFY(passwords::verify(storedForm(), "new-pw"));
        QVERIFY(stores.store->password.value_or("").isEmpty());

        goOnline();
        m_service->clearLog();
        // Replays the single queued update, and clearLog above makes it the only store/update
        // request in the log.
        await(func_helper::syncData(kStoreID));
        const auto replayed = m_service->requestsTo("store/update");
        QCOMPARE(replayed.size(), 1);
        const auto &r = replayed.first();
        QCOMPARE(r.form.value("password").toString(), QString("new-pw"));
        QCOMPARE(r.form.value("usePaypal").toString(), QString("1"));
        QCOMPARE(r.form.value("invoiceFooter").toString(), QString("Thank you for your patronage"));
        // The replayed form still fills in invoiceFooter's default but leaves out about and
        // deliveryPolicy, unlike the online save.
        QVERIFY(!r.form.contains("about") && !r.form.contains("deliveryPolicy"));
        QVERIFY(r.part("logo") && r.part("logo")->data == "logo-bytes");
        QCOMPARE(vantro_test::queuedEntries(), QStringList());
        // The password kept aside is removed once the update has been sent.
        QVERIFY(!pending(kStoreID));
        // The service has the new password now.
        Providers again;
        QCOMPARE(signIn(again, kEmail, "new-pw"), 1);
    }

    void refusedProfileSaveIsQueuedAndStillSaved()
    {
        serviceStore();
        Providers providers;
        QCOMPARE(signIn(providers, kEmail, kPassword), 1);
        // With store/update refused, update still returns 1, writes the city locally and queues
        // the change.
        m_service->setMode(ServiceDouble::Mode::Refuse, "store/update");
        auto edit = std::make_shared<StoreSchema>(*providers.storeProvider().store);
        edit->city = "Lagos";
        QCOMPARE(await(providers.storeProvider().update(edit)), 1);
        QCOMPARE(storeRow().value("city").toString(), QString("Lagos"));
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"stores/" + kStoreID + "/update"});
        // A save with no local row changes nothing and reloads nothing.
        auto stranger = std::make_shared<StoreSchema>();
        stranger->storeID = "s-unknown";
        QCOMPARE(await(providers.storeProvider().update(stranger)), 0);
    }

    void replayWithoutRowOrWithUnknownAction()
    {
        // An insert whose row is gone reports true; an action of delete on an existing row reports
        // false. Neither sends a request to the double.
        QVERIFY(await(StoreModel::syncData("insert", "s-gone")));
        localStore();
        QVERIFY(!await(StoreModel::syncData("delete", kStoreID)));
        QVERIFY(m_service->requests.isEmpty());
    }

    void passwordRecovery()
    {
        serviceStore();
        localStore();
        const QString formBefore = storedForm();
        Providers providers;
        StoreProvider &stores = providers.storeProvider();
        // An address the service does not know is refused. kStoreID's address makes the double
        // store a reset code, read back as the first key.
        QVERIFY(!await(stores.sendEmailAddress("nobody@shop.test")));
        QVERIFY(await(stores.sendEmailAddress(kEmail)));
        const QString code = m_service->records["resetCodes"].firstKey();
        // A wrong code is refused and leaves the service's password unchanged.
        QVERIFY(!await(stores.resetPassword("fresh-pw", "WRONG")));
        QCOMPARE(m_service->records["stores"][kStoreID].value("password").toString(), kPassword);
        QVERIFY(await(stores.resetPassword("fresh-pw", code)));
        QCOMPARE(storedForm(), formBefore); // the next sign-in replaces it
        // The sign-in with the new password then writes its stored form to the local row.
        QCOMPARE(signIn(providers, kEmail, "fresh-pw"), 1);
        QVERIFY(passwords::verify(storedForm(), "fresh-pw"));
        // Offline, both the reset request and the reset itself fail, even with the code that
        // worked.
        goOffline();
        QVERIFY(!await(stores.sendEmailAddress(kEmail)));
        QVERIFY(!await(stores.resetPassword("x", code)));
    }

    void feedbackAndVisits()
    {
        serviceStore();
        // Visit count the double reports once the store is signed in.
        m_service->records["visits"][kStoreID] = {{"count", 42}};
        Providers providers;
        StoreProvider &stores = providers.storeProvider();
        QCOMPARE(await(stores.getVisits()), 0); // nobody signed in: the service refuses
        QCOMPARE(signIn(providers, kEmail, kPassword), 1);
        QCOMPARE(await(stores.getVisits()), 42);
        // Feedback sent online is stored by the double with its message.
        QVERIFY(await(stores.sendFeedback("Great app")));
        QCOMPARE(m_service->records["feedback"].first().value("message").toString(),
                 QString("Great app"));
        // Offline, visits come back as 0 and feedback fails.
        goOffline();
        QCOMPARE(await(stores.getVisits()), 0);
        QVERIFY(!await(stores.sendFeedback("Offline note")));
    }

    void exportCarriesNoPassword()
    {
        serviceStore();
        Providers providers;
        StoreProvider &stores = providers.storeProvider();
        QCOMPARE(signIn(providers, kEmail, kPassword), 1);
        // The service's answer carries the password; the export never does.
        const auto exported = await(stores.selectStore());
        QCOMPARE(exported.size(), 1);
        QVERIFY(!exported.first().contains("password"));
        goOffline();
        const auto local = await(stores.selectStore());
        QVERIFY(passwords::verify(local.first().value("password").toString(), kPassword));
    }
};

VANTRO_TEST_MAIN(TestStoreAccount)
#include "test_store_account.moc"
