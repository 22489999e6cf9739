/*
 * Hashes and checks passwords through libsodium functions looked up at run time in the "passwords"
 * module. sodium() resolves the four functions once and hands out the table only when all resolved
 * and the form size is nonzero; otherwise every call here answers empty or false. Stored forms
 * travel as Latin-1 text ended by a zero, so each check first makes sure the text fits within the
 * module's form size. verifyAway runs verify on a thread of its own and resumes once it has
 * finished.
 */
#include "helper/passwords.h"

#include "helper/modules.h"

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <QCoro/QCoroFuture>

#include <cstddef>
#include <memory>

namespace passwords {
namespace {

// libsodium is reached through a module loaded on first use.
struct Sodium
{
    using FormSize = std::size_t (*)();
    using Hash = int (*)(const char *, unsigned long long, char *, std::size_t);
    using Verify = int (*)(const char *, const char *, unsigned long long);
    using IsForm = int (*)(const char *);

    std::size_t formSize = 0;
    Hash hash = nullptr;
    Verify verify = nullptr;
    IsForm isForm = nullptr;
};

const Sodium *sodium()
{
    // The lambda runs once for the whole program, so a failed load is kept and later calls never
    // try again.
    static const Sodium loaded = [] {
        Sodium s;
        const auto formSize =
            modules::function<Sodium::FormSize>("passwords", "vantro_password_form_size");
        s.hash = modules::function<Sodium::Hash>("passwords", "vantro_password_hash");
        s.verify = modules::function<Sodium::Verify>("passwords", "vantro_password_verify");
        s.isForm = modules::function<Sodium::IsForm>("passwords", "vantro_password_is_form");
        if (formSize)
            s.formSize = formSize();
        return s;
    }();
    return loaded.formSize > 0 && loaded.hash && loaded.verify && loaded.isForm ? &loaded : nullptr;
}

std::function<void()> &verifyHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

QString hash(const QString &password)
{
    const Sodium *library = sodium();
    if (!library)
        return {};
    const QByteArray utf8 = password.toUtf8();
    // Sized to the module's form size; the hash writes a zero-ended text into it, and fromLatin1
    // below reads only up to that zero.
    QByteArray out(qsizetype(library->formSize), '\0');
    if (library->hash(utf8.constData(), static_cast<unsigned long long>(utf8.size()), out.data(),
                      library->formSize) != 0) {
        return {};
    }
    return QString::fromLatin1(out.constData()); // up to the closing zero
}

bool verify(const QString &stored, const QString &typed)
{
    const Sodium *library = sodium();
    if (stored.isEmpty() || !library)
        return false;
    const QByteArray form = stored.toLatin1();
    // The form size counts the closing zero, so a text that long or longer cannot be a whole form.
    if (std::size_t(form.size()) >= library->formSize)
        return false;
    if (verifyHook())
        verifyHook()();
    const QByteArray utf8 = typed.toUtf8();
    return library->verify(form.constData(), utf8.constData(),
                           static_cast<unsigned long long>(utf8.size())) == 0;
}

QCoro::Task<bool> verifyAway(QString stored, QString typed)
{
    auto matches = std::make_shared<bool>(false);
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> finished = promise->future();
    promise->start();
    // The result and the promise are shared with the thread, so neither dies while the thread
    // still writes them.
    std::unique_ptr<QThread> thread(
        QThread::create([stored = std::move(stored), typed = std::move(typed), matches, promise] {
            *matches = verify(stored, typed);
            promise->finish();
        }));
    thread->start();
    co_await finished;
    // The promise finishes just before the thread ends; waiting here joins it before unique_ptr
    // deletes the QThread.
    thread->wait();
    co_return *matches;
}

void setVerifyHookForTesting(std::function<void()> hook)
{
    verifyHook() = std::move(hook);
}

bool available()
{
    return sodium() != nullptr;
}

bool isStoredForm(const QString &text)
{
    const Sodium *library = sodium();
    if (text.isEmpty() || !library)
        return false;
    const QByteArray form = text.toLatin1();
    // Text with a zero inside, or changed by the Latin-1 conversion, would reach the module as
    // some other string and is refused first.
    if (std::size_t(form.size()) >= library->formSize || form.contains('\0') ||
        QString::fromLatin1(form) != text)
        return false;
    return library->isForm(form.constData()) == 1;
}

} // namespace passwords
