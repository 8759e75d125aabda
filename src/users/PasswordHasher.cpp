/*
 * Wraps libsodium's Argon2id string hashing: hash makes a salted, self-describing hash text,
 * verify checks a password against one and counts each full check, and verifyAgainstNothing spends
 * one check on a fixed dummy hash. Each entry point initialises the library first.
 */
#include "users/PasswordHasher.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace PasswordHasher {
namespace {

void ensureInit()
{
    // Set once, on the first call; if initialisation failed, this and every later call throws.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hash(const QString& password)
{
    ensureInit();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: about 0.1 to 0.2 s per check on a shop PC.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The encoded hash is ASCII, NUL-terminated inside the buffer.
    return QString::fromLatin1(out);
}

namespace {
std::atomic<int> g_checks{0};
}

int checksMade()
{
    return g_checks.load();
}

void verifyAgainstNothing(const QString& password)
{
    // Made on first use, so that first call pays one hash plus one check.
    static const QString dummy = hash(QStringLiteral("no account has this password"));
    verify(dummy, password);
}

bool verify(const QString& encodedHash, const QString& password)
{
    ensureInit();
    const QByteArray stored = encodedHash.toLatin1();
    // Empty or over-long text is refused before the library sees it and is not counted in
    // g_checks.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    ++g_checks;
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace PasswordHasher
