#include "test_env.h"

#include "await.h"
#include "helper/credentials.h"
#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/settings.h"
#include "models/login_model.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vantro_test {
namespace {
QTemporaryDir *home = nullptr;
}

void prepareEnvironment(const char *testName)
{
    home = new QTemporaryDir(QDir::tempPath() +
                             QStringLiteral("/vantro-%1-XXXXXX").arg(QLatin1String(testName)));
    const QByteArray path = home->path().toUtf8();
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    qputenv("XDG_DOCUMENTS_DIR", path + "/Documents");
    qputenv("XDG_DOWNLOAD_DIR", path + "/Downloads");
    qunsetenv("VANTRO_SERVICE_URL");
    QDir(home->path()).mkpath(QStringLiteral("Documents"));
    QDir(home->path()).mkpath(QStringLiteral("Downloads"));
}

void prepareApplication(const char *testName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("VantroTest"));
    QCoreApplication::setApplicationName(QStringLiteral("vantro-test-%1-%2")
                                             .arg(QLatin1String(testName))
                                             .arg(QCoreApplication::applicationPid()));
    QStandardPaths::setTestModeEnabled(true);
}

void prepareChildApplication(const char *variable)
{
    QCoreApplication::setOrganizationName(QStringLiteral("VantroTest"));
    QCoreApplication::setApplicationName(qEnvironmentVariable(variable));
    QStandardPaths::setTestModeEnabled(true);
}

QString homePath()
{
    return home ? home->path() : QString();
}

void resetData()
{
    const QString path = DBHelper::databasePath();
    DBHelper::closeForTesting();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    {
        QSettings all; // also the last signed-in store, which a sign-out keeps
        all.clear();
        all.sync();
    }
    await(LoginModel::deleteDB()); // the token and its in-memory copy
    // As at a fresh start, no sign-out is under way: passes may run.
    func_helper::syncSessionStarted();
    DBHelper::closeForTesting();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}
} // namespace vantro_test
