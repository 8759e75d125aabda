#pragma once

#include <QString>

// Argon2id password hashes (libsodium). A stored password is never the password itself.
namespace PasswordHasher {

// The encoded hash text ("$argon2id$..."), with its own random salt.
QString hash(const QString& password);
bool verify(const QString& encodedHash, const QString& password);

} // namespace PasswordHasher
