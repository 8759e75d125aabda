/*
 * Holds the super-user panel's actions and the shared name rule. changePassword rehashes an
 * administrator account's password and carries the change into the live session when the
 * constructor was given a writable one. isSuperUser matches the logged-in row exactly.
 * clearDatabase writes and verifies a dated copy, then empties the listed tables in one
 * transaction, then deletes pictures.
 */
#include "users/SuperUser.h"

#include "common/Messages.h"
#include "common/PasswordHasher.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/Schema.h"
#include "datastore/StockJournal.h"
#include "datastore/FileChecks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

ActionResult refused(const QString& text, Prompter::Icon icon = Prompter::Icon::Stop)
{
    return {false, {text, SuperUser::tr("提示"), icon}};
}

} // namespace

std::optional<ActionResult> personNameProblem(const QString& name)
{
    // Quotes are refused before the general name rules from Messages.
    if (name.contains(u'\'') || name.contains(u'"'))
        return refused(SuperUser::tr("姓名里不能有引号（' 或 \"），请重新输入。"));
    if (const auto problem = Messages::nameProblem(name))
        return refused(*problem);
    return std::nullopt;
}

SuperUser::SuperUser(const Database& db, const Session& session) : m_db(db), m_session(session) {}

// Only this constructor sets m_ownSession; with the const one, changes never reach the session.
SuperUser::SuperUser(const Database& db, Session& session) : m_db(db), m_session(session), m_ownSession(&session) {}

ActionResult SuperUser::changePassword(const QString& oldName, const QString& oldPassword,
                                            const QString& newName, const QString& newPassword) const
{
    const QString name = newName.trimmed();
    const QString password = newPassword.trimmed();
    if (name.isEmpty() || password.isEmpty())
        return refused(tr("用户姓名和密码不能为空！"));
    if (auto p = personNameProblem(name))
        return *p;
    // The administrator check comes after input validation, so empty or quoted names are refused
    // first.
    if (!m_session.isAdministrator())
        return refused(tr("权限不够！只有管理员可以处理。"));
    const QString failed = tr("     密码不对，修改失败！   ");
    try {
        WriteTransaction tx(m_db);
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, mima FROM yonghu WHERE name = ? ORDER BY id"),
                                {oldName.trimmed()});
        qint64 id = 0;
        QString oldKey;
        while (q.next()) {
            const QString mima = q.value(1).toString();
            // The first "88" row of the old name in id order whose hash verifies is the one
            // changed; operator rows never match.
            if (mima.startsWith(QLatin1String("88")) && PasswordHasher::verify(mima.mid(2), oldPassword.trimmed())) {
                id = q.value(0).toLongLong();
                // Built as a login builds CurrentUserKey, so it can be compared with the live
                // session below.
                oldKey = oldName.trimmed() + mima.trimmed();
                break;
            }
        }
        q.finish();
        // Returning here leaves the transaction uncommitted; nothing has been written yet.
        if (id == 0)
            return {false, {failed, tr("提示"), Prompter::Icon::None}};
        const QString mima = QStringLiteral("88") + PasswordHasher::hash(password);
        // yuangong gets name plus stored text, the marker form the header's comment says carries
        // administrator rights to the next login.
        m_db.exec(QStringLiteral("UPDATE yonghu SET name = ?, mima = ?, yuangong = ? WHERE id = ?"),
                  {name, mima, name + mima, id})
            .finish();
        tx.audit(m_session, tr("修改超级用户密码"), QString(),
                                         tr("姓名：%1 → %2；密码已更改").arg(oldName.trimmed(), name));
        tx.changed(ShopChange::Staff);
        tx.commit();
        // The logged-in account changed: the keys of this run follow it (as the next
        // login would set them), or its rights would end until a restart.
        if (m_ownSession && !m_ownSession->CurrentUserKey.isEmpty() && m_ownSession->CurrentUserKey == oldKey) {
            const bool administrator = m_ownSession->AdminKey == oldKey;
            m_ownSession->CurrentUser = name;
            m_ownSession->CurrentUserKey = name + mima;
            if (administrator)
                m_ownSession->AdminKey = name + mima;
        }
    } catch (const DbError& e) {
        return {false, {Messages::notChanged(tr("修改没有完成，什么也没有改变。"), e.text()), tr("警告"), Prompter::Icon::Exclamation}};
    }
    return {true, {tr("      密码修改成功！   "), tr("提示"), Prompter::Icon::None}};
}

bool SuperUser::isSuperUser() const
{
    if (m_session.CurrentUser.isEmpty())
        return false;
    // The logged-in row itself (name and stored password), not any row of that name.
    return m_db.exists(QStringLiteral("SELECT 1 FROM yonghu WHERE name = ? AND name || mima = ? AND beiyong = 'z'"),
                       {m_session.CurrentUser, m_session.CurrentUserKey});
}

const QList<QPair<QString, QString>>& SuperUser::clearedTables()
{
    // Each entry pairs a table with a WHERE condition for the rows to keep; an empty condition
    // empties the table.
    static const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("bianhao"), {}},       {QStringLiteral("chaxun"), {}},
        {QStringLiteral("danwei"), {}},        {QStringLiteral("fahuoren"), {}},
        {QStringLiteral("gonghuodanwei"), {}}, {QStringLiteral("guanjian"), {}},
        {QStringLiteral("guanjian2"), {}},     {QStringLiteral("jinhuo"), {}},
        {QStringLiteral("kehu"), {}},          {QStringLiteral("pinming"), {}},
        {QStringLiteral("qiankuan"), {}},      {QStringLiteral("shouhuoren"), {}},
        {QStringLiteral("songhuodan"), {}},    {QStringLiteral("songhuodantmp"), {}},
        {QStringLiteral("songhuodantmp1"), {}},
        {QStringLiteral("spfl"), QStringLiteral("shouhao <> '10'")},
        {QStringLiteral("spfl2"), QStringLiteral("yijihao <> '10'")},
        {QStringLiteral("xianjin"), {}},       {QStringLiteral("yuangong"), {}},
        {QStringLiteral("B"), {}},             {QStringLiteral("C"), {}},
        {QStringLiteral("D"), {}},             {QStringLiteral("E"), {}},
        // The products are gone, and with them their movements, counts and adjustments.
        {QStringLiteral("kucunmingxi"), {}},   {QStringLiteral("kucuntiaozheng"), {}},
        {QStringLiteral("pandian"), {}},       {QStringLiteral("pandianfanwei"), {}},
        {QStringLiteral("pandianmingxi"), {}}, {QStringLiteral("danhaoxulie"), {}},
        {QStringLiteral("baozhuang"), {}},
    };
    return tables;
}

SuperUser::Clearing SuperUser::clearDatabase(const QString& dataFolder, const QString& imageDir) const
{
    Clearing c;
    if (!m_session.isAdministrator()) {
        c.outcome = refused(tr("权限不够！只有管理员可以处理。"));
        return c;
    }
    // Only an SQLite file is cleared here; any other database is refused before a copy is made.
    if (!m_db.isSqlite()) {
        c.outcome = refused(tr("共享数据库不能在这里清空：请先在数据库服务器上备份，再由服务器管理员清空。"));
        return c;
    }
    // The stamp has one-second resolution; a copy of the same name is removed before writing.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString copy = QDir(dataFolder).filePath(QStringLiteral("shd-清空前-%1.db").arg(stamp));
    QString error;
    try {
        QFile::remove(copy);
        // SQLite's VACUUM INTO writes a complete copy while the live database stays as it is.
        m_db.exec(QStringLiteral("VACUUM INTO ?"), {copy}).finish();
    } catch (const DbError& e) {
        error = e.text();
    }
    if (error.isEmpty()) {
        // The copy must pass a quick integrity check; its findings become the error text.
        const QuickCheck check = QuickCheck::of(copy);
        if (!check.whole())
            error = check.found.join(QLatin1Char('\n'));
    }
    if (!error.isEmpty()) {
        // A failed or damaged copy is deleted, and nothing is emptied.
        QFile::remove(copy);
        c.outcome = {false,
                     {Messages::notChanged(tr("清空前的安全副本没有写成，数据库没有清空。"), error), tr("警告"),
                      Prompter::Icon::Exclamation}};
        return c;
    }
    // The copy is left readable and writable by its owner only.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    c.safetyCopy = copy;
    try {
        WriteTransaction tx(m_db);
        QStringList skipped;
        for (const auto& [table, keep] : clearedTables()) {
            // An older database may lack some of these tables.
            if (!m_db.tableExists(table)) {
                skipped << table;
                continue;
            }
            // Table names come from clearedTables and are quoted; each keep condition is inserted
            // as written there.
            const QString sql = keep.isEmpty() ? QStringLiteral("DELETE FROM \"%1\"").arg(table)
                                               : QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(table, keep);
            m_db.exec(sql).finish();
        }
        // The documents are gone, and with them what the shop owed and paid for them.
        Schema::clearSupplierMoney(m_db);
        // Whatever stock stays opens the new book.
        StockJournal::recordOpenings(m_db);
        // The audit entry names the copy's file and any tables that were missing.
        tx.audit(m_session, tr("清空数据库"), QString(),
                    tr("安全副本：%1%2")
                        .arg(QFileInfo(copy).fileName(),
                             skipped.isEmpty() ? QString() : tr("；没有的表：%1").arg(skipped.join(u','))));
        tx.changed(ShopChange::Everything);
        tx.commit();
    } catch (const DbError& e) {
        c.outcome = {false, {Messages::notChanged(tr("清空没有完成，什么也没有改变。"), e.text()), tr("警告"), Prompter::Icon::Exclamation}};
        return c;
    }
    // Only now that the tables are empty: pictures cannot be rolled back.
    QDir img(imageDir);
    if (!imageDir.isEmpty() && img.exists()) {
        // Only plain files in the folder are removed, not subfolders. The count includes only
        // files actually deleted, so a locked picture is left and not counted.
        for (const QString& f : img.entryList(QDir::Files))
            c.picturesRemoved += img.remove(f) ? 1 : 0;
    }
    c.outcome = {true,
                 {tr("数据库已清空。清空前的数据保存在：\n%1").arg(QDir::toNativeSeparators(copy)), tr("提示"),
                  Prompter::Icon::Information}};
    return c;
}
