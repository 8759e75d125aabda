#pragma once

#include <QString>

class Database;

// Sales, returns and repayments draw their numbers from one sequence: the count of
// issued numbers plus one, six digits, after the session's prefix.
namespace DocumentNumbers {

QString next(const Database& db, const QString& prefix);

} // namespace DocumentNumbers
