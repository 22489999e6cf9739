/*
 * Keeps credentials in the system storage, filed under the application's name. A process-wide map
 * in memory stands in when the storage or its module fails. A write that fails keeps the value in
 * the map, and one that succeeds drops it from there. A read prefers the storage's answer and then
 * falls back to the map. A remove clears the map first and then asks the storage.
 */
#include "helper/credentials.h"

#include "helper/credential_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>

namespace {

using credential_store::Result;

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

// The storage's answer, or "no storage" when its module is missing.
template<typename Call>
QCoro::Task<Result> ask(Call call)
{
    const credential_store::Functions *store = credential_store::functions();
    if (!store)
        co_return Result{Result::Outcome::Failed, {}, QStringLiteral("no storage library")};
    co_return co_await call(*store);
}

} // namespace

QString Credentials::pendingPasswordKey(const QString &tableName, const QString &recordID)
{
    return QStringLiteral("pending-password/%1/%2").arg(tableName, recordID);
}

QCoro::Task<bool> Credentials::write(QString key, QString value)
{
    // The lambda is called only inside ask, while this coroutine's key and value are still alive.
    const auto call = [&](const credential_store::Functions &store) {
        return store.write(serviceName(), key, value);
    };
    const Result result = co_await ask(call);
    if (result.outcome == Result::Outcome::Done) {
        // A stored value replaces any copy kept from an earlier failed write, so the two never
        // disagree.
        memoryOnly().remove(key);
        co_return true;
    }
    qWarning().noquote() << "credential storage unavailable; kept for this run only:"
                         << result.errorString;
    memoryOnly().insert(key, value);
    co_return false;
}

QCoro::Task<std::optional<QString>> Credentials::read(QString key)
{
    const auto call = [&](const credential_store::Functions &store) {
        return store.read(serviceName(), key);
    };
    const Result result = co_await ask(call);
    if (result.outcome == Result::Outcome::Done)
        co_return result.text;
    // NotFound reaches here as well, so a value written while the storage was failing is still
    // found for this run.
    if (memoryOnly().contains(key))
        co_return memoryOnly().value(key);
    co_return std::nullopt;
}

QCoro::Task<bool> Credentials::remove(QString key)
{
    // The map is cleared even when the storage's answer is Failed, so a read afterwards can no
    // longer find the value in memory.
    memoryOnly().remove(key);
    const auto call = [&](const credential_store::Functions &store) {
        return store.remove(serviceName(), key);
    };
    const Result result = co_await ask(call);
    co_return result.outcome == Result::Outcome::Done ||
        result.outcome == Result::Outcome::NotFound;
}
