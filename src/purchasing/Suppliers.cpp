/*
 * Lists supplier names from two sources, the free text of jinhuo.beizhu on stock-in lines and the
 * registered rows of gonghuodanwei, and reads, saves and deletes a registered supplier's details.
 * Reading needs no session. save() and remove() first go through refuseOperator(), then write
 * inside a WriteTransaction that announces which kinds of data changed.
 */
#include "purchasing/Suppliers.h"

#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/DistinctValues.h"

#include <QSqlQuery>

namespace {

// Takes the query by value and drains it, returning the first column in query order.
QStringList firstColumn(QSqlQuery q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

Suppliers::Suppliers(const Database& db, const Session* session) : m_db(db), m_session(session) {}

std::optional<ActionResult> Suppliers::refuseOperator() const
{
    // Without any session, the refusal uses the message that administratorOnly() gives for a
    // default Session.
    if (!m_session)
        return ActionResult::refusedSaying(*Messages::administratorOnly(Session{}), tr("提示"),
                                       Prompter::Icon::Exclamation);
    if (auto refusal = Messages::administratorOnly(*m_session))
        return ActionResult::refusedSaying(*refusal, tr("提示"), Prompter::Icon::Exclamation);
    return std::nullopt;
}

QStringList Suppliers::stockInSuppliers() const
{
    // Returns to a supplier are stored as "退货给…" in the same column.
    QStringList out;
    // Return lines share the beizhu column, so names beginning with "退货给" are filtered out here
    // rather than in SQL.
    for (const QString& name : firstColumn(m_db.exec(distinctValuesSql("jinhuo", "beizhu")))) {
        if (!name.startsWith(tr("退货给")))
            out << name;
    }
    return out;
}

QStringList Suppliers::suppliersOf(const QString& productName) const
{
    return firstColumn(m_db.exec(QStringLiteral("SELECT DISTINCT beizhu FROM jinhuo WHERE pinming = ? "
                                                "AND beizhu <> '' AND substr(beizhu, 1, 2) <> ? ORDER BY beizhu"),
                                 {productName.trimmed(), tr("退货")}));
}

QStringList Suppliers::suppliersOfDocument(const QString& number) const
{
    QStringList out;
    for (const QString& name : firstColumn(m_db.exec(
             QStringLiteral("SELECT DISTINCT beizhu FROM jinhuo WHERE b = ? AND beizhu <> '' ORDER BY beizhu"),
             {number}))) {
        if (!name.startsWith(tr("退货给")))
            out << name;
    }
    return out;
}

QStringList Suppliers::registered() const
{
    return firstColumn(
        m_db.exec(QStringLiteral("SELECT DISTINCT jianming FROM gonghuodanwei ORDER BY jianming")));
}

QStringList Suppliers::banks()
{
    return {tr("中国银行"), tr("中国人民银行"), tr("中国工商银行"), tr("中国建设银行"), tr("中国农业银行")};
}

std::optional<SupplierDetails> Suppliers::details(const QString& jianming) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT jianming, quanming, dianhua, lianxiren, dizhi, yinhang, "
                                           "shuoming, zhanghao FROM gonghuodanwei WHERE jianming = ? "
                                           "ORDER BY id LIMIT 1"),
                            {jianming.trimmed()});
    if (!q.next())
        return std::nullopt;
    return SupplierDetails{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                           q.value(6).toString(), q.value(7).toString()};
}

ActionResult Suppliers::save(const SupplierDetails& d)
{
    if (auto refusal = refuseOperator())
        return *refusal;
    // All eight fields are checked for invalid text first, then the two names on their own.
    if (auto bad = Messages::invalidTextRefusal(
            {d.jianming, d.quanming, d.dianhua, d.lianxiren, d.dizhi, d.yinhang, d.shuoming, d.zhanghao}))
        return ActionResult::refusedSaying(*bad, tr("提示"), Prompter::Icon::Stop);
    if (auto bad = Messages::nameProblem({d.jianming, d.quanming}))
        return ActionResult::refusedSaying(*bad, tr("提示"), Prompter::Icon::Stop);
    const QString key = d.jianming.trimmed();
    // Only the key is trimmed. The other fields are stored exactly as given.
    if (key.isEmpty())
        return ActionResult::refusedSaying(tr("  请选择供货单位简名。"));
    try {
        WriteTransaction tx(m_db);
        // jianming comes last, so the same value list fits the UPDATE and the INSERT.
        const QVariantList values{d.quanming, d.dianhua, d.lianxiren, d.dizhi, d.yinhang, d.shuoming,
                                  d.zhanghao, key};
        // The existence check runs inside the transaction. An existing short name is updated in
        // place, and otherwise a new row is inserted.
        if (m_db.exists(QStringLiteral("SELECT 1 FROM gonghuodanwei WHERE jianming = ?"), {key}))
            m_db.exec(QStringLiteral("UPDATE gonghuodanwei SET quanming = ?, dianhua = ?, lianxiren = ?, "
                                     "dizhi = ?, yinhang = ?, shuoming = ?, zhanghao = ? WHERE jianming = ?"),
                      values)
                .finish();
        else
            m_db.exec(QStringLiteral("INSERT INTO gonghuodanwei(quanming, dianhua, lianxiren, dizhi, yinhang, "
                                     "shuoming, zhanghao, jianming) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      values)
                .finish();
        tx.changed(ShopChange::Suppliers);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::doneSaying();
}

ActionResult Suppliers::remove(const QString& jianming)
{
    if (auto refusal = refuseOperator())
        return *refusal;
    const QString key = jianming.trimmed();
    if (key.isEmpty())
        return ActionResult::refusedSaying(tr("  请选择供货单位简名。"));
    try {
        WriteTransaction tx(m_db);
        m_db.exec(QStringLiteral("DELETE FROM gonghuodanwei WHERE jianming = ?"), {key}).finish();
        // Only lines whose beizhu equals the name exactly are blanked. Lines reading "退货给…" do not
        // match and keep their text.
        m_db.exec(QStringLiteral("UPDATE jinhuo SET beizhu = '' WHERE beizhu = ?"), {key}).finish();
        // Both suppliers and documents are announced, because stock-in lines changed too.
        tx.changed(ShopChange::Suppliers | ShopChange::Documents);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::doneSaying();
}
