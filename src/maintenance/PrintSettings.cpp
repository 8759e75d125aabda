/*
 * Reads and writes the single row of table geshi for the print settings screen and mirrors its
 * values into the shared Session. open() loads the row and copies paper format and slip type into
 * the session. choosePaper and chooseSlipType change only the session. save() checks every field
 * with the static checks, writes the row in a write transaction, and only then copies the stored
 * values into the session.
 */
#include "maintenance/PrintSettings.h"

#include "common/Session.h"
#include "datastore/Database.h"

#include <QSqlQuery>

namespace {

constexpr int MaxCopies = 99;
constexpr int MaxPrefixLength = 6;

} // namespace

PrintSettings::PrintSettings(const Database& db, Session& session) : m_db(db), m_session(session) {}

PrintSettings::Values PrintSettings::read(const Database& db)
{
    // If several rows exist, the lowest id is read, while save's UPDATE has no WHERE and rewrites
    // them all.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT geshi, leixing, kehu, kucun1, qianzhui FROM geshi ORDER BY id LIMIT 1"));
    // No row gives a Values of empty strings.
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

PrintSettings::Values PrintSettings::open()
{
    const Values v = read(m_db);
    m_session.PaperFormat = v.paperFormat;
    m_session.DefaultSlipType = v.slipType;
    return v;
}

void PrintSettings::choosePaper(const QString& code)
{
    m_session.PaperFormat = code;
}

void PrintSettings::chooseSlipType(const QString& slipType)
{
    m_session.DefaultSlipType = slipType;
}

QStringList PrintSettings::paperCodes()
{
    return {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")};
}

QStringList PrintSettings::slipTypes()
{
    return {QStringLiteral("销 售 单"), QStringLiteral("送 货 单"), QStringLiteral("出 货 单"),
            QStringLiteral("退 货 单"), QStringLiteral("收  据")};
}

std::optional<QString> PrintSettings::copiesProblem(const QString& copies)
{
    const QString t = copies.trimmed();
    // The length cap and the digit loop reject signs, inner spaces and long digit strings before
    // toInt is trusted. For example, " 12 " trims to "12" and passes, "0" and "100" fail the
    // range, and "1.5" fails the digit loop.
    bool digits = !t.isEmpty() && t.size() <= 3;
    for (const QChar ch : t)
        digits = digits && ch >= u'0' && ch <= u'9';
    if (digits && t.toInt() >= 1 && t.toInt() <= MaxCopies)
        return std::nullopt;
    return tr("单据打印份数要填1到%1之间的整数。").arg(MaxCopies);
}

std::optional<QString> PrintSettings::prefixProblem(const QString& prefix)
{
    const QString t = prefix.trimmed();
    // An empty or whitespace-only prefix is accepted and means no prefix.
    if (t.isEmpty())
        return std::nullopt;
    // For example, "NO-" passes, "A B" fails on the space, "AB12" fails on its final digit, and a
    // seven-character prefix fails the length.
    bool plain = t.size() <= MaxPrefixLength;
    for (const QChar ch : t)
        plain = plain && ch.isPrint() && !ch.isSpace() && !ch.isSurrogate();
    // A digit at its end would run into the number ("12" + "000046").
    if (plain && !t.back().isDigit())
        return std::nullopt;
    return tr("单号前缀最多%1个字符，中间不能有空格，最后一个字符不能是数字。").arg(MaxPrefixLength);
}

ActionResult PrintSettings::save(const Values& values)
{
    // The checks run in order, and only the first problem found is reported.
    if (!paperCodes().contains(values.paperFormat))
        return ActionResult::refused(tr("请选择默认打印纸张大小格式。"));
    if (!slipTypes().contains(values.slipType))
        return ActionResult::refused(tr("请选择默认表单类型。"));
    if (const auto problem = copiesProblem(values.copies))
        return ActionResult::refused(*problem);
    if (const auto problem = prefixProblem(values.numberPrefix))
        return ActionResult::refused(*problem);

    Values stored = values;
    stored.preferredCustomer = values.preferredCustomer.trimmed();
    // Copies are stored normalised, so " 007 " becomes "7".
    stored.copies = QString::number(values.copies.trimmed().toInt());
    stored.numberPrefix = values.numberPrefix.trimmed();
    const QVariantList bound{stored.paperFormat, stored.slipType, stored.preferredCustomer, stored.copies,
                             stored.numberPrefix};
    try {
        WriteTransaction tx(m_db);
        // One row; a database that lost it gets it back rather than saving nothing.
        if (m_db.exists(QStringLiteral("SELECT 1 FROM geshi")))
            m_db.exec(QStringLiteral("UPDATE geshi SET geshi = ?, leixing = ?, kehu = ?, kucun1 = ?, qianzhui = ?"),
                      bound)
                .finish();
        else
            m_db.exec(QStringLiteral("INSERT INTO geshi(geshi, leixing, kehu, kucun1, qianzhui) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      bound)
                .finish();
        tx.changed(ShopChange::Settings);
        tx.commit();
    } catch (const DbError& e) {
        // A DbError from any statement or from the commit returns here, before the session is
        // touched.
        return ActionResult::failed(e.text());
    }
    // The session takes the trimmed, stored values only after a successful commit.
    m_session.PaperFormat = stored.paperFormat;
    m_session.DefaultSlipType = stored.slipType;
    m_session.PreferredCustomer = stored.preferredCustomer;
    m_session.PrintCopies = stored.copies;
    m_session.DocNumberPrefix = stored.numberPrefix;
    return ActionResult::ok();
}
