#pragma once

#include <QString>

// Argon2id password hashes (libsodium). A stored password is never the password itself.
namespace PasswordHasher {

// The encoded hash text ("$argon2id$..."), with its own random salt.
QString hash(const QString& password);
bool verify(const QString& encodedHash, const QString& password);
// Costs what a real check costs, checking nothing: a login with an unknown name takes as
// long as a wrong password.
void verifyAgainstNothing(const QString& password);
// How many Argon2 runs (hashes made and checks) this process has paid for.
int hashRuns();

} // namespace PasswordHasher
