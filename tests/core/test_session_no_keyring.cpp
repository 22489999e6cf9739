/*
 * Checks that signing in works when no D-Bus session bus can be reached. The token serves this
 * run's requests, appears in neither the database file, its -wal file nor QSettings, and is gone
 * once the login is deleted.
 */
#include "await.h"
#include "test_env.h"

#include "controllers/login_provider.h"
#include "helper/credentials.h"
#include "helper/db_helper.h"
#include "models/login_model.h"

#include <QSettings>

using vantro_test::await;

// Runs without any D-Bus session: no credential storage at all.
class TestSessionNoKeyring : public QObject
{
    Q_OBJECT

private slots:
    void signInWorksForTheRunOnly()
    {
        LoginProvider login;
        await(login.insert("store", "store-1", "token-one"));
        // Requests of this run still carry the token...
        QCOMPARE(await(LoginModel::selectToken()), QString("token-one"));
        // ...but it was stored nowhere on disk.
        QFile db(DBHelper::databasePath());
        QVERIFY(db.open(QIODevice::ReadOnly));
        QVERIFY(!db.readAll().contains("token-one"));
        QFile wal(DBHelper::databasePath() + "-wal");
        // The -wal file may not exist, so it is checked only when it opens.
        if (wal.open(QIODevice::ReadOnly))
            QVERIFY(!wal.readAll().contains("token-one"));
        QVERIFY(QSettings().allKeys().isEmpty());
        await(login.delete_());
        QCOMPARE(await(LoginModel::selectToken()), QString());
    }
};

int main(int argc, char *argv[])
{
    // Points the session bus at a path that does not exist, before any application object is
    // created, so no credential storage can be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantro-no-bus");
    vantro_test::prepareEnvironment("TestSessionNoKeyring");
    QApplication app(argc, argv);
    vantro_test::prepareApplication("TestSessionNoKeyring");
    TestSessionNoKeyring tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_session_no_keyring.moc"
