// Password hashing with libsodium, in a module of its own: the program loads
// it on the first sign-in or new password (helper/passwords.cpp), not at
// every start.

#include <sodium.h>

#include <cstddef>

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
// its parameters, salt and hash), else 0.
VANTRO_EXPORT int vantro_password_is_form(const char *stored)
{
    if (sodium_init() < 0)
        return 0;
    return crypto_pwhash_str_needs_rehash(stored, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}
