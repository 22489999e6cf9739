// Password hashing with libsodium, in a module of its own: the program loads
// it on the first sign-in or new password (helper/passwords.cpp), not at
// every start.

#include <sodium.h>

#include <cstddef>
#include <cstring>

#define VANTRO_EXPORT extern "C" __attribute__((visibility("default")))

// The size of a stored form, its closing zero included.
VANTRO_EXPORT std::size_t vantro_password_form_size()
{
    return crypto_pwhash_STRBYTES;
}

// Writes the stored form of the password (a fresh random salt, the
// interactive limits) into out; 0 on success.
VANTRO_EXPORT int vantro_password_hash(const char *password, unsigned long long length, char *out,
                                       std::size_t outSize)
{
    if (outSize < crypto_pwhash_STRBYTES || sodium_init() < 0)
        return -1;
    return crypto_pwhash_str(out, password, length, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                             crypto_pwhash_MEMLIMIT_INTERACTIVE);
}

// 0 when the password matches the stored form.
VANTRO_EXPORT int vantro_password_verify(const char *stored, const char *password,
                                         unsigned long long length)
{
    if (sodium_init() < 0)
        return -1;
    return crypto_pwhash_str_verify(stored, password, length);
}

// 1 when the text is a stored form libsodium reads (an Argon2id string with
// its parameters, salt and hash) whose limits a sign-in can afford: at most
// the moderate memory and the sensitive passes. A form with larger ones (a
// file's m=4 GiB would make every sign-in ask for 4 GiB) is not one, nor is
// an Argon2i form.
VANTRO_EXPORT int vantro_password_is_form(const char *stored)
{
    if (sodium_init() < 0)
        return 0;
    constexpr char kPrefix[] = "$argon2id$v=19$m=";
    if (std::strncmp(stored, kPrefix, sizeof kPrefix - 1) != 0)
        return 0;
    const char *at = stored + sizeof kPrefix - 1;
    // A bounded decimal followed by `end`, else 0.
    const auto number = [&at](char end, unsigned long long most) -> unsigned long long {
        unsigned long long value = 0;
        const char *first = at;
        while (*at >= '0' && *at <= '9' && at - first < 12)
            value = value * 10 + unsigned(*at++ - '0');
        if (at == first || *at != end || value > most)
            return 0;
        ++at;
        return value;
    };
    const unsigned long long memoryKib = number(',', crypto_pwhash_MEMLIMIT_MODERATE / 1024);
    if (memoryKib == 0 || std::strncmp(at, "t=", 2) != 0)
        return 0;
    at += 2;
    if (number(',', crypto_pwhash_OPSLIMIT_SENSITIVE) == 0)
        return 0;
    return crypto_pwhash_str_needs_rehash(stored, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}
