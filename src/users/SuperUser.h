#pragma once

#include "returns/Corrections.h"

#include <QCoreApplication>
#include <QString>

class Database;
struct Session;

// The super-user panel's own actions: the password of an administrator account, the gate
// of personnel management, and the clearing of the database. The panel is for
// administrators; each action checks that here, not only the window.
class SuperUser
{
    Q_DECLARE_TR_FUNCTIONS(SuperUser)

public:
    SuperUser(const Database& db, const Session& session);
    // The running program's own session: a change of the logged-in account's name or
    // password carries over to it, so the rights of this run stay as they were.
    SuperUser(const Database& db, Session& session);

    // "修改超级用户密码" → "确 认". The stored password stays a hash; the marker follows the
    // new name and password, so the next login has administrator rights.
    ActionResult changePassword(const QString& oldName, const QString& oldPassword,
                                     const QString& newName, const QString& newPassword) const;

    // "员工管理": true when the logged-in account is the super user.
    bool isSuperUser() const;

    struct Clearing
    {
        ActionResult outcome;
        QString safetyCopy; // the dated copy written before anything was emptied
        int picturesRemoved = 0;
    };
    // "清空数据库" after "是": a dated safety copy into the data folder (VACUUM INTO, checked),
    // then every listed table present emptied in one transaction (the built-in category,
    // users, settings, company texts, phone book and the audit log stay), then the
    // pictures in `imageDir`.
    Clearing clearDatabase(const QString& dataFolder, const QString& imageDir) const;

    // Tables the clearing empties, in order, with the condition of what stays.
    static const QList<QPair<QString, QString>>& clearedTables();

private:
    const Database& m_db;
    const Session& m_session;
    Session* m_ownSession = nullptr;
};

// A name a person is stored under: not empty, no quote characters (names are keys shown
// and compared everywhere). nullopt when fine, else the refusal.
std::optional<ActionResult> personNameProblem(const QString& name);
