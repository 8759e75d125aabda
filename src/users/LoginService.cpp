/*
 * Checks a typed name and password against the yonghu rows of that name and, on success, writes
 * the logged-in name and key into the shared Session. Failures are counted across calls, and the
 * default-account hint is built while the first account still has its recorded password.
 */
#include "users/LoginService.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "common/PasswordHasher.h"

#include <QCoreApplication>
#include <QSqlQuery>

LoginService::LoginService(const Database& db, Session& session) : m_db(db), m_session(session) {}

const QStringList& LoginService::rolePrefixes()
{
    static const QStringList prefixes = {QStringLiteral("80"), QStringLiteral("88")};
    return prefixes;
}

LoginService::Result LoginService::check(const QString& typedName, const QString& typedPassword)
{
    const QString name = typedName.trimmed();
    const QString password = typedPassword.trimmed();

    // An empty yonghu table gives NoUsers before any hashing, and no failure is counted.
    if (!m_db.exists(QStringLiteral("SELECT 1 FROM yonghu LIMIT 1")))
        return {Outcome::NoUsers, {}};

    // Rows in stored order; the first that matches wins.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT name, mima FROM yonghu WHERE name = ? ORDER BY id"),
                            {name});
    bool checked = false;
    while (q.next()) {
        const QString storedName = q.value(0).toString();
        const QString mima = q.value(1).toString();
        if (storedName != name)
            continue;
        const QString prefix = mima.left(2);
        if (!rolePrefixes().contains(prefix))
            continue;
        // Only rows with a role prefix cost a hash check, and only they count as checked.
        checked = true;
        if (!PasswordHasher::verify(mima.mid(2), password))
            continue;
        m_session.CurrentUser = name;
        // The key is the name followed by the whole stored text, prefix included; isSuperUser
        // compares it as name || mima.
        m_session.CurrentUserKey = storedName.trimmed() + mima.trimmed();
        return {Outcome::Success, {}};
    }

    // An unknown name pays for one check too, so the time taken does not tell which names exist.
    if (!checked)
        PasswordHasher::verifyAgainstNothing(password);
    // m_failures is never reset here. The first two failures return Failed with one message; the
    // third and later return Exhausted with both messages.
    ++m_failures;
    Result r{Outcome::Failed,
             {QCoreApplication::translate("LoginService", "用户姓名或密码错误！登录失败！！")}};
    if (m_failures >= 3) {
        r.outcome = Outcome::Exhausted;
        r.messages << QCoreApplication::translate("LoginService", "你已经三次登录错误，系统将关闭！！");
    }
    return r;
}

QString LoginService::hintText(const Schema::InitialAccount& initial) const
{
    const QVariant initialMima = m_db.scalar(QStringLiteral("SELECT v FROM shop_meta WHERE k = ?"),
                                             {QStringLiteral("initial_mima")});
    if (!initialMima.isValid() || initialMima.toString().isEmpty())
        return {};
    // The stored text must equal the recorded one exactly. A new password is a newly salted hash,
    // so any change ends the hint.
    if (!m_db.exists(QStringLiteral("SELECT 1 FROM yonghu WHERE name = ? AND mima = ?"),
                     {initial.name, initialMima.toString()}))
        return {};
    return QCoreApplication::translate("LoginService", "默认  用户名：%1   密码：%2")
        .arg(initial.name, initial.password);
}
