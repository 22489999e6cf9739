#include "await.h"
#include "service_double.h"
#include "test_env.h"

#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/credentials.h"
#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "helper/modules.h"
#include "helper/passwords.h"
#include "helper/settings.h"
#include "models/login_model.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "build_config.h"

using vantro_test::await;

namespace {
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void init() { vantro_test::resetData(); }

    void secondSignInReplacesTheFirst()
    {
        LoginProvider login;
        await(login.insert("store", "store-1", "token-one"));
        await(login.insert("employee", "emp-2", "token-two"));
        const auto rows = await(LoginModel::selectDB());
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().value("userType").toString(), QString("employee"));
        QCOMPARE(rows->first().value("userID").toString(), QString("emp-2"));
        QCOMPARE(rows->first().value("jwt").toString(), QString());
        QCOMPARE(await(LoginModel::selectToken()), QString("token-two"));
        // The token really is in the keyring, not only in memory.
        QCOMPARE(await(Credentials::read(Credentials::kTokenKey)).value_or(QString()),
                 QString("token-two"));
    }

    void signOutLeavesNothing()
    {
        LoginProvider login;
        await(login.insert("store", "store-1", "token-one"));
        for (const QString &key :
             {settings::kType, settings::kId, settings::kName, settings::kEmail})
            settings::setValue(key, "value");
        await(login.delete_());
        QVERIFY(!await(LoginModel::selectDB()));
        QCOMPARE(await(LoginModel::selectToken()), QString());
        QVERIFY(!await(Credentials::read(Credentials::kTokenKey)));
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    void tokenIsNeverWrittenInTheClear()
    {
        ServiceDouble service;
        service.install();
        const QString token = service.issueToken("store-1");
        QVERIFY(!token.isEmpty());
        g_log.clear();
        QtMessageHandler previous = qInstallMessageHandler(captureLog);
        QLoggingCategory::setFilterRules("vantro.*=true");
        LoginProvider login;
        await(login.insert("store", "store-1", token));
        settings::setValue(settings::kId, "store-1");
        QVERIFY(KHTTP::isSuccess(await(KHTTP::getData("secure/echo"))));
        await(KHTTP::post("echo", {{"password", "hunter2"}}));
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());

        QVERIFY(!g_log.isEmpty());                       // the requests were logged...
        for (const QString &line : std::as_const(g_log)) // ...without the secrets
            QVERIFY2(!line.contains(token) && !line.contains("hunter2"), qPrintable(line));
        QSettings().sync();
        QVERIFY(!fileBytes(QSettings().fileName()).contains(token.toUtf8()));
        const QString db = DBHelper::databasePath();
        for (const QString &file : {db, db + "-wal"})
            QVERIFY(!fileBytes(file).contains(token.toUtf8()));
    }

    void failedSaveKeepsThePreviousSession()
    {
        await(LoginModel::insertDB("store", "store-1", "token-one"));
        await(DBHelper::rawQuery("CREATE TRIGGER refuse BEFORE INSERT ON login BEGIN SELECT "
                                 "RAISE(ABORT, 'full disk'); END"));
        VERIFY_THROWS(await(LoginModel::insertDB("store", "store-2", "token-two")), DbError);
        const auto rows = await(LoginModel::selectDB());
        QVERIFY(rows);
        QCOMPARE(rows->first().value("userID").toString(), QString("store-1"));
        QCOMPARE(await(LoginModel::selectToken()), QString("token-one"));
        QCOMPARE(await(Credentials::read(Credentials::kTokenKey)).value_or(QString()),
                 QString("token-one"));
    }

    void savedSessionKinds_data()
    {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("employee signs in again") << "employee" << false;
        QTest::newRow("unknown kind") << "" << true;
    }
    void savedSessionKinds()
    {
        QFETCH(QString, userType);
        QFETCH(bool, loggedIn);
        Providers providers;
        QVERIFY(!await(providers.loginProvider().isLoggedIn(providers)));
        await(LoginModel::insertDB(userType, "user-1", "token-1"));
        QCOMPARE(await(providers.loginProvider().isLoggedIn(providers)), loggedIn);
        QVERIFY(await(LoginModel::selectDB())); // the row stays either way
        QCOMPARE(await(LoginModel::selectToken()), QString("token-1"));
        QVERIFY(!providers.storeProvider().store);
    }

    void storedPasswordForm()
    {
        const QString stored = passwords::hash("s3cret pass");
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(!stored.contains("s3cret"));
        QVERIFY(passwords::verify(stored, "s3cret pass"));
        QVERIFY(!passwords::verify(stored, "s3cret Pass"));
        QVERIFY(!passwords::verify(stored, ""));
        QVERIFY(passwords::hash("s3cret pass") != stored); // a fresh salt each time
        QVERIFY(!passwords::verify("", ""));
        QVERIFY(!passwords::verify("", "anything"));
        QVERIFY(!passwords::verify("plain-text-password", "plain-text-password"));
    }

    // Hashing comes from a module loaded on first use; a module or function
    // that is not there gives no function and a warning, never a crash.
    void modulesLoadOnFirstUse()
    {
        using FormSize = std::size_t (*)();
        const auto formSize = modules::function<FormSize>("passwords", "vantro_password_form_size");
        QVERIFY(formSize);
        QCOMPARE(formSize(), std::size_t(128));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("vantro_missing could not be loaded"));
        QVERIFY(!modules::resolve("missing", "vantro_anything"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("vantro_passwords could not be loaded"));
        QVERIFY(!modules::resolve("passwords", "vantro_no_such_function"));
    }

    // Modules come only from the folder the program started in. A copy of a
    // program whose file is removed before its first module load must not
    // take one planted in its current folder or on LD_LIBRARY_PATH.
    void modulesOnlyFromTheProgramsFolder_data()
    {
        QTest::addColumn<bool>("moduleBeside");
        QTest::addColumn<bool>("removeProgram");
        QTest::addColumn<QString>("expected");
        QTest::newRow("planted only, program kept") << false << false << "absent";
        QTest::newRow("planted only, program removed") << false << true << "absent";
        QTest::newRow("beside the program") << true << false << "loaded";
        QTest::newRow("beside the program, program removed") << true << true << "loaded";
    }

    void modulesOnlyFromTheProgramsFolder()
    {
        QFETCH(bool, moduleBeside);
        QFETCH(bool, removeProgram);
        QFETCH(QString, expected);
        const QString module = QStringLiteral(VANTRO_BUILD_MODULE_DIR "/libvantro_passwords.so");
        QVERIFY(QFile::exists(module));
        QTemporaryDir installed;
        QTemporaryDir planted;
        QVERIFY(installed.isValid() && planted.isValid());
        const QString program = installed.filePath("module_probe");
        QVERIFY(QFile::copy(QStringLiteral(VANTRO_MODULE_PROBE), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(QFile::copy(module, planted.filePath("libvantro_passwords.so")));
        QVERIFY(QFile::copy(module, planted.filePath("vantro_passwords.so")));
        if (moduleBeside)
            QVERIFY(QFile::copy(module, installed.filePath("libvantro_passwords.so")));

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_LIBRARY_PATH", planted.path());
        probe.setProcessEnvironment(env);
        probe.setWorkingDirectory(planted.path());
        QStringList arguments;
        if (removeProgram)
            arguments << "remove" << program;
        probe.start(program, arguments);
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed(), expected);
        QCOMPARE(QFile::exists(program), !removeProgram);
        const QString log = QString::fromLocal8Bit(probe.readAllStandardError());
        QCOMPARE(log.count("module vantro_passwords could not be loaded"),
                 expected == "absent" ? 1 : 0);
    }

    // Without the password library a backup's password is refused with a
    // message, never written as an empty stored form.
    void passwordsWithoutTheirLibrary_data()
    {
        QTest::addColumn<bool>("moduleBeside");
        QTest::addColumn<QString>("expected");
        QTest::newRow("loaded") << true << "form argon2id";
        QTest::newRow("absent") << false
                                << "refused: Passwords cannot be handled: the password library "
                                   "could not be loaded";
    }
    void passwordsWithoutTheirLibrary()
    {
        QFETCH(bool, moduleBeside);
        QFETCH(QString, expected);
        QTemporaryDir installed;
        QVERIFY(installed.isValid());
        const QString program = installed.filePath("module_probe");
        QVERIFY(QFile::copy(QStringLiteral(VANTRO_MODULE_PROBE), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        if (moduleBeside)
            QVERIFY(QFile::copy(QStringLiteral(VANTRO_BUILD_MODULE_DIR "/libvantro_passwords.so"),
                                installed.filePath("libvantro_passwords.so")));
        QProcess probe;
        probe.start(program, {"password"});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed(), expected);
    }

    // The first requests for modules may come from several threads at once
    // (a password hashed on a restore's thread): each module is loaded once
    // and every thread receives the same functions. Each run is a fresh
    // process, in which nothing is loaded yet.
    void modulesResolveFromManyThreadsAtOnce()
    {
        for (int run = 0; run < 5; ++run) {
            QProcess probe;
            probe.start(QStringLiteral(VANTRO_MODULE_PROBE), {"threads"});
            QVERIFY(probe.waitForFinished(30000));
            QCOMPARE(probe.exitCode(), 0);
            QCOMPARE(QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed(),
                     QString("agreed"));
            QCOMPARE(QString::fromLocal8Bit(probe.readAllStandardError())
                         .count("module vantro_missing could not be loaded"),
                     1);
        }
    }

    void pendingPasswordsHaveAnEntryPerRecord()
    {
        const QString a = Credentials::pendingPasswordKey("stores", "s1");
        const QString b = Credentials::pendingPasswordKey("employees", "s1");
        QVERIFY(a != b);
        QVERIFY(await(Credentials::write(a, "pw-a")));
        QVERIFY(await(Credentials::write(b, "pw-b")));
        QCOMPARE(await(Credentials::read(a)).value_or(QString()), QString("pw-a"));
        QVERIFY(await(Credentials::remove(a)));
        QVERIFY(!await(Credentials::read(a)));
        QCOMPARE(await(Credentials::read(b)).value_or(QString()), QString("pw-b"));
        QVERIFY(await(Credentials::remove(b)));
        QVERIFY(await(Credentials::remove(b))); // removing what is gone is fine
    }
};

VANTRO_TEST_MAIN(TestSession)
#include "test_session.moc"
