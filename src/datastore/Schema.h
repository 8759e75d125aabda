#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Database;

// The shop's tables, their version and the numbered upgrade steps.
namespace Schema {

// Steps are applied in order; step N brings a database from version N-1 to N.
struct Migration
{
    int version;
    std::function<void(const Database&)> apply;
};

const std::vector<Migration>& migrations();
int latestVersion(const std::vector<Migration>& steps = migrations());

// Version recorded in the database; 0 when it holds no tables at all; -1 when it holds
// tables but not this program's (no version table).
int storedVersion(const Database& db);

// The tables every screen needs; a database lacking one of them is not the shop's.
QStringList coreTables();

enum class Check { Ok, NotOurs, Newer, Damaged };
// Read-only check before anything writes to the database.
Check check(const Database& db, QString* detail, const std::vector<Migration>& steps = migrations());

// Brings an empty or older database to the latest version in one transaction.
// Throws DbError when a step fails; nothing of the upgrade is then kept.
void upgrade(const Database& db, const std::vector<Migration>& steps = migrations());
// The same steps inside a transaction the caller holds (a new database filled in the
// same transaction as its schema).
void upgradeWithin(const Database& db, const std::vector<Migration>& steps = migrations());

// Empties the supplier money rows (fukuan), which refuse a DELETE otherwise: the shop's
// clearing, inside its transaction, on an embedded database only.
void clearSupplierMoney(const Database& db);

struct InitialAccount
{
    QString name;
    QString password;
};
// Fills a new database: built-in category, print settings, company texts, first account.
void seed(const Database& db, const InitialAccount& account);

} // namespace Schema
