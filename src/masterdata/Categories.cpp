/*
 * Reads and edits the two levels of product categories. Level-1 rows carry a two-digit code from
 * 10 to 99; level-2 rows belong to a level-1 code and carry their own two-digit code at the front
 * of their text. Every edit requires an administrator, runs in a write transaction and reports
 * ShopChange::Categories; the grid methods only supply queries for the windows to run. Level-1
 * codes are proposed from the ones already stored, while a level-2 code is assigned as the highest
 * one used plus one.
 */
#include "masterdata/Categories.h"

#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace {

bool twoDigits(const QString& code)
{
    // The pattern is anchored, so "5", " 5" and "100" all fail.
    static const QRegularExpression re(QStringLiteral("^[0-9]{2}$"));
    return re.match(code).hasMatch();
}

QString twoDigitText(int n)
{
    // Zero-pads to two places: 5 gives "05".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Highest two-digit code of a list; codes are stored as text, so compare them as numbers.
int highestCode(const Database& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(sql, params);
    int highest = 0;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        // Entries that do not start with two digits are skipped, so they never raise the next
        // code.
        if (twoDigits(code))
            highest = std::max(highest, code.toInt());
    }
    return highest;
}

} // namespace

Categories::Categories(const Database& db, const Session& session) : m_db(db), m_session(session) {}

ListQuery Categories::level1Grid()
{
    return {QStringLiteral("SELECT shouhao AS 代号, shangpinfenlei AS 一级分类 FROM spfl ORDER BY shouhao"), {}};
}

ListQuery Categories::level2Grid(const QString& level1Code)
{
    // Level-2 entries begin with their two-digit code, so ordering by the text also orders them by
    // code.
    return {QStringLiteral("SELECT yijihao AS 一级代号, erjifenlei AS 二级分类 FROM spfl2 WHERE yijihao = ? "
                           "ORDER BY erjifenlei"),
            {level1Code.trimmed()}};
}

QString Categories::proposedLevel1Code() const
{
    QSet<int> used;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT DISTINCT shouhao FROM spfl"));
    int highest = 0;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        if (twoDigits(code)) {
            used.insert(code.toInt());
            highest = std::max(highest, code.toInt());
        }
    }
    // The query is finished before any return, so it holds no open statement.
    q.finish();
    if (highest < 99)
        return QString::number(std::max(highest + 1, 10));
    // After 99 a code freed by an earlier deletion is the only room left.
    for (int code = 10; code <= 99; ++code)
        if (!used.contains(code))
            return QString::number(code);
    // When all 90 codes from 10 to 99 are taken, the proposal is empty.
    return {};
}

ActionResult Categories::addLevel1(const QString& typedCode, const QString& typedName) const
{
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    const QString code = typedCode.trimmed();
    const QString name = typedName.trimmed();
    if (val(code) < Decimal::fromInt(10))
        return ActionResult::refused(tr("一级分类代号不能小于10！"));
    if (code.isEmpty() || name.isEmpty())
        return ActionResult::refused(tr("     请填写一级分类代号,填写一级分类名称！    "));
    if (const auto problem = Messages::nameProblem(name))
        return ActionResult::refused(*problem);
    // The code is the first two digits of every product code of the category.
    if (!twoDigits(code))
        return ActionResult::refused(tr("一级分类代号只能是10到99之间的两位数字！"));
    try {
        WriteTransaction tx(m_db);
        // The existence check runs inside the transaction, so the check and the insert see the
        // same data.
        if (m_db.exists(QStringLiteral("SELECT 1 FROM spfl WHERE shouhao = ?"), {code}))
            return ActionResult::refused(tr("此一级分类代号已被使用，请换另一代号！"));
        m_db.exec(QStringLiteral("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES (?, ?)"),
                  {code, code + tr("、") + name})
            .finish();
        tx.changed(ShopChange::Categories);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    // The code after the one added; when that is taken or past 99, the proposal of the
    // opened window.
    QString next = code.toInt() < 99 ? QString::number(code.toInt() + 1) : QString();
    try {
        if (next.isEmpty() || m_db.exists(QStringLiteral("SELECT 1 FROM spfl WHERE shouhao = ?"), {next}))
            next = proposedLevel1Code();
    } catch (const DbError&) {
        // The category is stored; only the proposal is missing.
    }
    if (next.isEmpty())
        return {true, {level1FullText(), tr("提示"), Prompter::Icon::Information}, {}};
    return ActionResult::ok(next);
}

ActionResult Categories::addLevel2(const QString& level1Code, const QString& typedName) const
{
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    const QString first = level1Code.trimmed();
    const QString name = typedName.trimmed();
    if (first.isEmpty() || name.isEmpty())
        return ActionResult::refused(tr("     请选择一级分类,填写二级分类名称！    "));
    if (const auto problem = Messages::nameProblem(name))
        return ActionResult::refused(*problem);
    try {
        WriteTransaction tx(m_db);
        const int highest = highestCode(
            m_db, QStringLiteral("SELECT substr(erjifenlei, 1, 2) FROM spfl2 WHERE yijihao = ?"), {first});
        if (highest >= 99)
            return ActionResult::refused(
                tr("每一个一级分类下边只能分99个二级分类，“%1”下已经没有空余的代号。").arg(first));
        // With 01 to 04 in use the new entry is "05、" followed by the name. A gap left by a
        // deletion is not reused, and the read and the insert share one transaction.
        const QString entry = twoDigitText(highest + 1) + tr("、") + name;
        m_db.exec(QStringLiteral("INSERT INTO spfl2(yijihao, erjifenlei) VALUES (?, ?)"), {first, entry})
            .finish();
        tx.changed(ShopChange::Categories);
        tx.commit();
        return ActionResult::ok(entry);
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
}

ActionResult Categories::deleteLevel2(const QString& level1Code, const QString& typedEntry) const
{
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    const QString first = level1Code.trimmed();
    const QString entry = typedEntry.trimmed();
    try {
        WriteTransaction tx(m_db);
        if (first.isEmpty() || entry.isEmpty()
            || !m_db.exists(QStringLiteral("SELECT 1 FROM spfl2 WHERE yijihao = ? AND erjifenlei = ?"),
                            {first, entry}))
            return ActionResult::quiet();
        // Products of a level-2 category have codes that start with the level-1 code and the
        // entry's two digits: level 1 "12" with the entry "03、水果" gives "1203".
        const QString code4 = first + entry.left(2);
        const qint64 held = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM pinming WHERE substr(bianma, 1, 4) = ?"),
                                        {code4})
                                .toLongLong();
        if (held > 0)
            return ActionResult::refused(
                tr("二级分类“%1”下还有 %2 个商品，请先删除这些商品，再删除此二级分类。").arg(entry).arg(held));
        m_db.exec(QStringLiteral("DELETE FROM spfl2 WHERE yijihao = ? AND erjifenlei = ?"), {first, entry})
            .finish();
        // The deletion is written to the audit log in the same transaction as the delete itself.
        tx.audit(m_session, tr("删除二级分类"), QString(), tr("一级分类：%1；二级分类：%2").arg(first, entry));
        tx.changed(ShopChange::Categories);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::ok();
}
