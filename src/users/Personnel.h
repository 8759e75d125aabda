#pragma once

#include "datastore/ListQuery.h"
#include "returns/Corrections.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
struct Session;

// "人员管理": login operators and administrators, the staff credited with sales, the
// shippers, and the staff member a document is credited to. Only the super user may do
// any of it (checked here). Passwords are stored hashed and never listed.
class Personnel
{
    Q_DECLARE_TR_FUNCTIONS(Personnel)

public:
    Personnel(const Database& db, const Session& session);

    ActionResult addOperator(const QString& name, const QString& password) const;
    ActionResult deleteOperator(const QString& name, const QString& password) const;
    // "确认修改": an operator gets a new name and password; with makeAdministrator the
    // account becomes an ordinary administrator, without it any marker is removed.
    ActionResult changeOperator(const QString& oldName, const QString& oldPassword, const QString& newName,
                                     const QString& newPassword, bool makeAdministrator) const;
    // The super user ('z') is never deleted here.
    ActionResult deleteAdministrator(const QString& name, const QString& password) const;
    ActionResult addStaff(const QString& name) const;
    ActionResult deleteStaff(const QString& name) const;
    ActionResult deleteShipper(const QString& name) const;

    // Lists for the screen: names and roles only.
    static ListQuery operators();      // 姓名, 角色
    static ListQuery administrators(); // 姓名, 角色
    static ListQuery staff();          // yuangong1
    static ListQuery shippers();       // fahuoren
    // The staff list as its box shows it. Throws DbError.
    QStringList staffNames() const;

    // "业绩管理": the money rows of a month ("yyyy-mm"; empty: all), newest first, with the
    // staff member each is credited to. Columns: id, 编号, 客户, 摘要, 应收, 日期, 业绩归属.
    static ListQuery credits(const QString& month);
    // The credits of a month as the grid shows them: the columns' names, and each row's
    // texts with 应收 as "####0.00". Throws DbError.
    struct CreditRows
    {
        QStringList headings;
        QList<QStringList> rows;
    };
    CreditRows creditRows(const QString& month) const;
    struct Credit
    {
        qint64 id;     // xianjin row
        QString staff; // the new staff member
    };
    // "修改业绩确定": all changes in one transaction, each in the audit log.
    ActionResult changeCredits(const QList<Credit>& changes) const;

private:
    std::optional<ActionResult> refuseUnlessSuperUser() const;
    ActionResult run(const QString& action, const QString& detail,
                          const std::function<std::optional<ActionResult>()>& body,
                          const QString& doneText = {}) const;

    const Database& m_db;
    const Session& m_session;
};
