#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The token of the signed-in session, as requests send it. The token lives in
// the credential storage while a session row exists in `login`; the last one
// read or written is kept in memory so that a burst of requests does not ask
// the keyring each time.
namespace session_token {
// The token, or an empty text when nobody is signed in.
QCoro::Task<QString> read();
// What the next read answers without asking the credential storage; none
// makes it ask again.
void setCached(std::optional<QString> token);
} // namespace session_token
