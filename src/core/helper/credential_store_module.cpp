// The system's credential storage (QtKeychain), in a module of its own: the
// program loads it with the first credential it reads or writes
// (helper/credential_store.h), not at every start.

#include "helper/credential_store.h"

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

using credential_store::Result;

template<typename Job>
std::unique_ptr<Job> makeJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<Job>(service);
    // The job belongs to the unique_ptr and is read after finished fires, so it must not delete
    // itself at that point.
    job->setAutoDelete(false);
    // Where no protected storage exists, the job fails rather than keeping the value somewhere
    // less protected.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

Result resultOf(const QKeychain::Job &job)
{
    Result result;
    result.errorString = job.errorString();
    // NoError becomes Done, EntryNotFound becomes NotFound, and any other error becomes Failed;
    // the error text is kept whatever the outcome.
    result.outcome = job.error() == QKeychain::NoError         ? Result::Outcome::Done
                     : job.error() == QKeychain::EntryNotFound ? Result::Outcome::NotFound
                                                               : Result::Outcome::Failed;
    return result;
}

QCoro::Task<Result> write(QString service, QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    job->setTextData(value);
    job->start();
    // Suspends until the job signals finished; the job stays in this coroutine's frame until then.
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return resultOf(*job);
}

QCoro::Task<Result> read(QString service, QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    Result result = resultOf(*job);
    // Text is taken only on success, so a NotFound or Failed result carries an empty text.
    if (result.outcome == Result::Outcome::Done)
        result.text = job->textData();
    co_return result;
}

QCoro::Task<Result> remove(QString service, QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return resultOf(*job);
}

} // namespace

// C linkage and default visibility let the loader find this function by its plain name. The table
// is a function-local static, made once and handed out by address for the rest of the program's
// life.
extern "C" __attribute__((visibility("default"))) const credential_store::Functions *
vantro_credential_store_functions()
{
    static const credential_store::Functions functions{&write, &read, &remove};
    return &functions;
}
