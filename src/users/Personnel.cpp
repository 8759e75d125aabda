/*
 * Carries out personnel and sales-credit changes for the super user. Each action trims its input,
 * validates names with personNameProblem, then passes a lambda to run. run checks the super-user
 * gate, opens a write transaction, runs the lambda and, unless it refused, writes the audit entry
 * and the Staff change and commits. Passwords are stored as a two-character role prefix ("80"
 * operator, "88" administrator) followed by a PasswordHasher hash. Listing queries come back as
 * ListQuery text for the screen to run.
 */
#include "users/Personnel.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "common/PasswordHasher.h"
#include "users/SuperUser.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Builds a failed ActionResult titled "提示", with the stop icon unless another is given.
ActionResult refused(const QString& text, Prompter::Icon icon = Prompter::Icon::Stop)
{
    return {false, {text, Personnel::tr("提示"), icon}};
}

// Rows of `name` whose stored password has the prefix and verifies against the typed one.
QList<qint64> matchingAccounts(const Database& db, const QString& name, const QString& prefix,
                               const QString& password, bool exceptSuperUser = false)
{
    // Every row of that name is examined, so duplicates of one name all take part.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, mima, beiyong FROM yonghu WHERE name = ? ORDER BY id"),
                          {name});
    QList<qint64> ids;
    while (q.next()) {
        const QString mima = q.value(1).toString();
        // Rows whose beiyong is "z" are skipped only when exceptSuperUser is set.
        if (exceptSuperUser && q.value(2).toString() == QLatin1String("z"))
            continue;
        // The prefix is checked before hashing, so rows of the other role cost no hash check.
        if (mima.startsWith(prefix) && PasswordHasher::verify(mima.mid(2), password))
            ids << q.value(0).toLongLong();
    }
    return ids;
}

} // namespace

Personnel::Personnel(const Database& db, const Session& session) : m_db(db), m_session(session) {}

std::optional<ActionResult> Personnel::refuseUnlessSuperUser() const
{
    if (SuperUser(m_db, m_session).isSuperUser())
        return std::nullopt;
    return refused(tr("权限不够！只有超级用户可以管理人员。"));
}

ActionResult Personnel::run(const QString& action, const QString& detail,
                                 const std::function<std::optional<ActionResult>()>& body,
                                 const QString& doneText) const
{
    try {
        // The gate runs inside the try, so a DbError raised while checking it becomes the warning
        // result.
        if (auto r = refuseUnlessSuperUser())
            return *r;
        WriteTransaction tx(m_db);
        // A refusal from the body returns before audit and commit, so nothing the body did is
        // committed.
        if (auto r = body())
            return *r;
        tx.audit(m_session, action, QString(), detail);
        tx.changed(ShopChange::Staff);
        tx.commit();
    } catch (const DbError& e) {
        return {false, {Messages::notChanged(tr("没有完成，什么也没有改变。"), e.text()), tr("警告"), Prompter::Icon::Exclamation}};
    }
    // With no doneText the title is empty as well, and no icon is shown.
    return {true, {doneText, doneText.isEmpty() ? QString() : tr("提示"), Prompter::Icon::None}};
}

ActionResult Personnel::addOperator(const QString& typedName, const QString& typedPassword) const
{
    const QString name = typedName.trimmed();
    const QString password = typedPassword.trimmed();
    if (name.isEmpty() || password.isEmpty())
        return refused(tr("用户姓名和密码不能为空！"));
    // Quotes and other name problems are refused before the super-user check is made.
    if (auto p = personNameProblem(name))
        return *p;
    return run(tr("增加电脑操作员"), tr("姓名：%1").arg(name), [&]() -> std::optional<ActionResult> {
        // No existing row of this name is looked for here; check() tries same-named rows in id
        // order.
        m_db.exec(QStringLiteral("INSERT INTO yonghu(name, mima, yuangong) VALUES (?, ?, '')"),
                  {name, QStringLiteral("80") + PasswordHasher::hash(password)})
            .finish();
        return std::nullopt;
    });
}

ActionResult Personnel::deleteOperator(const QString& typedName, const QString& typedPassword) const
{
    const QString name = typedName.trimmed();
    const QString password = typedPassword.trimmed();
    if (name.isEmpty() || password.isEmpty())
        return refused(tr("用户姓名和密码不能为空！"));
    return run(tr("删除电脑操作员"), tr("姓名：%1").arg(name), [&]() -> std::optional<ActionResult> {
        // Every operator row of this name whose password verifies is deleted, not just the first.
        const QList<qint64> ids = matchingAccounts(m_db, name, QStringLiteral("80"), password);
        if (ids.isEmpty())
            return refused(tr("没有这个操作员，或密码不对，没有删除。"));
        for (qint64 id : ids)
            m_db.exec(QStringLiteral("DELETE FROM yonghu WHERE id = ?"), {id}).finish();
        return std::nullopt;
    });
}

ActionResult Personnel::changeOperator(const QString& oldName, const QString& oldPassword,
                                            const QString& typedNewName, const QString& typedNewPassword,
                                            bool makeAdministrator) const
{
    const QString name = typedNewName.trimmed();
    const QString password = typedNewPassword.trimmed();
    if (name.isEmpty() || password.isEmpty())
        return refused(tr("用户姓名和密码不能为空！"));
    if (auto p = personNameProblem(name))
        return *p;
    // Example: "甲" renamed to "乙" as administrator gives "姓名：甲 → 乙；密码已更改；定为普通管理员".
    const QString detail = tr("姓名：%1 → %2；密码已更改%3")
                               .arg(oldName.trimmed(), name, makeAdministrator ? tr("；定为普通管理员") : QString());
    return run(
        tr("修改电脑操作员"), detail,
        [&]() -> std::optional<ActionResult> {
            // Only the old name and password are checked against the stored rows; the new ones are
            // validated above.
            const QList<qint64> ids =
                matchingAccounts(m_db, oldName.trimmed(), QStringLiteral("80"), oldPassword.trimmed());
            if (ids.isEmpty())
                return ActionResult{false, {tr("      密码不对,修改失败！   "), tr("提示"), Prompter::Icon::None}};
            if (makeAdministrator) {
                const QString mima = QStringLiteral("88") + PasswordHasher::hash(password);
                // Only the first matching row changes. yuangong gets name plus stored text, the
                // same form a login puts into CurrentUserKey, and beiyong becomes "y", which
                // administrators() lists.
                m_db.exec(QStringLiteral("UPDATE yonghu SET name = ?, mima = ?, yuangong = ?, beiyong = 'y' "
                                         "WHERE id = ?"),
                          {name, mima, name + mima, ids.first()})
                    .finish();
            } else {
                // Back to the operator prefix with yuangong cleared; beiyong is not written by
                // this statement.
                m_db.exec(QStringLiteral("UPDATE yonghu SET name = ?, mima = ?, yuangong = '' WHERE id = ?"),
                          {name, QStringLiteral("80") + PasswordHasher::hash(password), ids.first()})
                    .finish();
            }
            return std::nullopt;
        },
        tr("      密码修改成功！   "));
}

ActionResult Personnel::deleteAdministrator(const QString& typedName, const QString& typedPassword) const
{
    const QString name = typedName.trimmed();
    const QString password = typedPassword.trimmed();
    if (name.isEmpty() || password.isEmpty())
        return refused(tr("用户姓名和密码不能为空！"));
    return run(tr("删除管理员"), tr("姓名：%1").arg(name), [&]() -> std::optional<ActionResult> {
        // A first pass excludes the super user's rows.
        const QList<qint64> ids = matchingAccounts(m_db, name, QStringLiteral("88"), password, true);
        if (ids.isEmpty()) {
            // If that pass found nothing, a second pass including them tells whether the only
            // match was the super user.
            if (!matchingAccounts(m_db, name, QStringLiteral("88"), password).isEmpty())
                return refused(tr("超级用户不能删除。"));
            return refused(tr("没有这个管理员，或密码不对，没有删除。"));
        }
        for (qint64 id : ids)
            m_db.exec(QStringLiteral("DELETE FROM yonghu WHERE id = ? AND (beiyong IS NULL OR beiyong <> 'z')"), {id})
                .finish();
        return std::nullopt;
    });
}

ActionResult Personnel::addStaff(const QString& typedName) const
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return refused(tr("姓名不能为空！"));
    if (auto p = personNameProblem(name))
        return *p;
    return run(tr("新增员工"), tr("姓名：%1").arg(name), [&]() -> std::optional<ActionResult> {
        m_db.exec(QStringLiteral("INSERT INTO yuangong(yuangong1) VALUES (?)"), {name}).finish();
        return std::nullopt;
    });
}

ActionResult Personnel::deleteStaff(const QString& typedName) const
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return refused(tr("请在员工名单里选择要删除的员工。"));
    return run(tr("删除员工"), tr("姓名：%1").arg(name), [&]() -> std::optional<ActionResult> {
        // Every staff row with this exact name is deleted.
        m_db.exec(QStringLiteral("DELETE FROM yuangong WHERE yuangong1 = ?"), {name}).finish();
        return std::nullopt;
    });
}

ActionResult Personnel::deleteShipper(const QString& typedName) const
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return refused(tr("姓名不能为空！"));
    return run(tr("删除发货人"), tr("姓名：%1").arg(name), [&]() -> std::optional<ActionResult> {
        // Every shipper row with this name is deleted; the list query shows each name once
        // (DISTINCT).
        m_db.exec(QStringLiteral("DELETE FROM fahuoren WHERE fahuoren = ?"), {name}).finish();
        return std::nullopt;
    });
}

ListQuery Personnel::operators()
{
    // Operators are recognised by the "80" prefix of the stored text; the password itself is never
    // selected.
    return {QStringLiteral("SELECT name AS 姓名, '电脑操作员' AS 角色 FROM yonghu "
                           "WHERE substr(mima, 1, 2) = '80' ORDER BY id"),
            {}};
}

ListQuery Personnel::administrators()
{
    // Administrators are the rows marked "y", whatever their prefix.
    return {QStringLiteral("SELECT name AS 姓名, '管理员' AS 角色 FROM yonghu WHERE beiyong = 'y' ORDER BY id"), {}};
}

ListQuery Personnel::staff()
{
    return {QStringLiteral("SELECT yuangong1 FROM yuangong ORDER BY id"), {}};
}

ListQuery Personnel::shippers()
{
    return {QStringLiteral("SELECT DISTINCT fahuoren FROM fahuoren ORDER BY fahuoren"), {}};
}

QStringList Personnel::staffNames() const
{
    return firstColumnOf(m_db, staff());
}

Personnel::CreditRows Personnel::creditRows(const QString& month) const
{
    // Column 4 is 应收 in credits(): id, 编号, 客户, 摘要, 应收.
    constexpr int kAmountColumn = 4;
    const ListQuery list = credits(month);
    QSqlQuery q = m_db.exec(list.sql, list.params);
    const QSqlRecord record = q.record();
    CreditRows out;
    for (int c = 0; c < record.count(); ++c)
        out.headings << record.fieldName(c);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < record.count(); ++c)
            row << (c == kAmountColumn ? formatMoney(Decimal::fromVariant(q.value(c))) : q.value(c).toString());
        out.rows << row;
    }
    return out;
}

ListQuery Personnel::credits(const QString& month)
{
    QString sql = QStringLiteral("SELECT id, bianhao AS 编号, kehu AS 客户, zhaiyao AS 摘要, yingshou AS 应收, "
                                 "shijian AS 日期, yuangong AS 业绩归属 FROM xianjin");
    QVariantList params;
    if (!month.trimmed().isEmpty()) {
        sql += QStringLiteral(" WHERE shijian >= ? AND shijian < ?");
        // A month M selects texts from M up to M followed by "~". "~" sorts after digits and "-"
        // in byte order, so every shijian starting with M falls in range.
        params << month.trimmed() << month.trimmed() + QStringLiteral("~");
    }
    sql += QStringLiteral(" ORDER BY shijian DESC, id DESC");
    return {sql, params};
}

ActionResult Personnel::changeCredits(const QList<Credit>& changes) const
{
    // An empty list is refused with no icon and touches nothing.
    if (changes.isEmpty())
        return refused(tr("没有修改业绩归属。"), Prompter::Icon::None);
    // All names are validated before any write, so one bad name stops the whole batch.
    for (const Credit& c : changes)
        if (auto p = personNameProblem(c.staff))
            return *p;
    try {
        if (auto r = refuseUnlessSuperUser())
            return *r;
        WriteTransaction tx(m_db);
        for (const Credit& c : changes) {
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT bianhao, yuangong FROM xianjin WHERE id = ?"), {c.id});
            // An id with no row is skipped silently.
            if (!q.next())
                continue;
            const QString number = q.value(0).toString();
            const QString old = q.value(1).toString();
            // The reading query is finished before the update on the same table.
            q.finish();
            // The trimmed new name is compared with the stored one; an unchanged credit gets no
            // update and no audit line.
            if (old == c.staff.trimmed())
                continue;
            m_db.exec(QStringLiteral("UPDATE xianjin SET yuangong = ? WHERE id = ?"), {c.staff.trimmed(), c.id})
                .finish();
            tx.audit(m_session, tr("修改业绩归属"), number, tr("业绩归属：%1 → %2").arg(old, c.staff.trimmed()));
        }
        // The Documents change is signalled even when every entry was skipped.
        tx.changed(ShopChange::Documents);
        tx.commit();
    } catch (const DbError& e) {
        return {false, {Messages::notChanged(tr("没有完成，什么也没有改变。"), e.text()), tr("警告"), Prompter::Icon::Exclamation}};
    }
    return {true, {tr("业绩归属已修改。"), tr("提示"), Prompter::Icon::Information}};
}
