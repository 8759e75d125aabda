#pragma once

#include "datastore/Schema.h"

#include <QString>
#include <QStringList>

class Database;
struct Session;

// Checks a user against yonghu. The stored password is the role prefix ("80" operator,
// "88" administrator and super user) followed by an Argon2id hash.
class LoginService
{
public:
    LoginService(const Database& db, Session& session);

    enum class Outcome {
        Success,   // CurrentUser and CurrentUserKey are set
        Failed,    // wrong name or password; try again
        Exhausted, // third failure: the program ends
        NoUsers,   // yonghu is empty: nothing happens
    };
    struct Result
    {
        Outcome outcome;
        QStringList messages; // shown in order, title "警告", exclamation icon
    };

    Result check(const QString& typedName, const QString& typedPassword);
    int failures() const { return m_failures; }

    // "默认  用户名：…   密码：…" while the first account still has its initial password;
    // empty once it was changed.
    QString hintText(const Schema::InitialAccount& initial) const;

    static const QStringList& rolePrefixes();

private:
    const Database& m_db;
    Session& m_session;
    int m_failures = 0;
};
