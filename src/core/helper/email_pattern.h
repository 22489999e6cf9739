#pragma once

#include <QString>

// The e-mail address test of the account forms: the whole text must be one
// address (local part, "@", a domain name or a bracketed IPv4 address).
namespace email_pattern {
bool matches(const QString &text);
} // namespace email_pattern
