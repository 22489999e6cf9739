#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// The stored password form of the `password` columns: libsodium's Argon2id
// string (salt, parameters and hash in one PHC text). A password itself is
// never stored.
namespace passwords {
// Hashes with a fresh random salt and the interactive limits.
QString hash(const QString &password);
// true when the typed password matches; an empty stored form matches nothing.
bool verify(const QString &stored, const QString &typed);
// As verify, on a thread of its own: a stored form with the strongest limits
// isStoredForm takes keeps a thread busy for about two seconds.
QCoro::Task<bool> verifyAway(QString stored, QString typed);
// Called at each check of a stored form, on the thread that checks it.
void setVerifyHookForTesting(std::function<void()> hook);
// true when the text is a whole stored form (not a password, nor a damaged
// or foreign hash).
bool isStoredForm(const QString &text);
// false when the password library could not be loaded: nothing can be
// hashed, verified or told a stored form then.
bool available();
} // namespace passwords
