#pragma once

#include <QString>

// Argon2id password hashes (libsodium). A stored password is never the password itself.
namespace PasswordHasher {

// The encoded hash text ("$argon2id$..."), with its own random salt.
QString hash(const QString& password);
bool verify(const QString& encodedHash, const QString& password);
// Checks the password against a hash of no account (made once per run), costing what a
// real check costs: a login with an unknown name takes as long as a wrong password.
void verifyAgainstNothing(const QString& password);
// How many full checks this run has made (the cost a login paid).
int checksMade();

} // namespace PasswordHasher
