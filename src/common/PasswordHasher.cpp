#include "common/PasswordHasher.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace PasswordHasher {
namespace {

std::atomic<int> g_runs{0};

void ensureInit()
{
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
    ++g_runs;
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

int hashRuns()
{
    return g_runs.load();
}

void verifyAgainstNothing(const QString& password)
{
    // Hashing the typed password with a fresh salt is one run at the same limits as a
    // check, from the very first unknown name on; a dummy hash made on first use would
    // make that first one cost twice.
    hash(password);
}

bool verify(const QString& encodedHash, const QString& password)
{
    ensureInit();
    const QByteArray stored = encodedHash.toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    ++g_runs;
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace PasswordHasher
