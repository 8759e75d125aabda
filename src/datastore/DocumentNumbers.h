#pragma once

#include <QString>

class Database;

// Sales, returns and repayments draw their numbers from one sequence: the count of
// issued numbers plus one, six digits, after the session's prefix.
namespace DocumentNumbers {

QString next(const Database& db, const QString& prefix);
// next(), moved on past any number already taken; called inside the writing transaction
// so that two documents never share one. On a server it locks the sequence until the
// commit: an action beside others (WriteTransaction::Turn::Shared) takes it last.
QString take(const Database& db, const QString& prefix);

// Counts and stock adjustments number their documents in series of their own (danhaoxulie):
// the prefix and the series' next value, six digits ("PD000001"). Taken inside the writing
// transaction; the row's lock makes a second till wait for the first's commit.
QString takeInSeries(const Database& db, const QString& prefix);

} // namespace DocumentNumbers
