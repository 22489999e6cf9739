#include "helper/credentials.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QHash>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

QString serviceName()
{
    return QCoreApplication::applicationName();
}

// Where no credential storage exists, values live only in this process for
// the run: a session then works until the program ends and is never saved.
QHash<QString, QString> &memoryOnly()
{
    static QHash<QString, QString> values;
    return values;
}

bool storageMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::AccessDenied || error == QKeychain::OtherError;
}

template<typename Job>
std::unique_ptr<Job> makeJob()
{
    auto job = std::make_unique<Job>(serviceName());
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    return job;
}

} // namespace

QString Credentials::pendingPasswordKey(const QString &tableName, const QString &recordID)
{
    return QStringLiteral("pending-password/%1/%2").arg(tableName, recordID);
}

QCoro::Task<bool> Credentials::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::NoError) {
        memoryOnly().remove(key);
        co_return true;
    }
    qWarning().noquote() << "credential storage unavailable; kept for this run only:"
                         << job->errorString();
    memoryOnly().insert(key, value);
    co_return false;
}

QCoro::Task<std::optional<QString>> Credentials::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>();
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    if (storageMissing(job->error()) || memoryOnly().contains(key)) {
        if (memoryOnly().contains(key))
            co_return memoryOnly().value(key);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> Credentials::remove(QString key)
{
    memoryOnly().remove(key);
    auto job = makeJob<QKeychain::DeletePasswordJob>();
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}
