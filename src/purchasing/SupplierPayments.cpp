/*
 * Records the shop's payments to suppliers as fukuan rows and reads them back as vouchers. pay()
 * checks the typed amount and the split over payment ways, then works inside one write
 * transaction. There it confirms the supplier still exists, reads the debt again, refuses an
 * overpayment unless advance is set, takes an FK number, inserts the row and writes an audit
 * entry. suppliers() and voucher() work out debts in SQL from exact sums of yingfu minus yifu,
 * while recent() and voucher() read only rows whose summary is the payment or advance text.
 * suppliers(), pay(), recent() and voucher() refuse or return nothing for a session that is not an
 * administrator's; debtOf() does not check.
 */
#include "purchasing/SupplierPayments.h"

#include "purchasing/SupplierAccount.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/DocumentNumbers.h"
#include "masterdata/EditRights.h"
#include "reports/QueryParts.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// Whole thousandths, so SQLite's binary arithmetic never reaches the debt.
QString debtSql(const QString& where)
{
    // `where` is pasted into the SQL as text. Values must go in as bound parameters, as voucher()
    // passes them.
    return QStringLiteral("SELECT %1 - %2 FROM fukuan WHERE %3")
        .arg(QueryParts::exactSum(QStringLiteral("yingfu")), QueryParts::exactSum(QStringLiteral("yifu")), where);
}

// readRow() reads these by position, with index 0 being id, which readRow() skips and voucher()
// uses. The list and readRow() must change together.
const QString kColumns = QStringLiteral("id, bianhao, gonghuo, zhaiyao, yifu, weixin, zhifubao, yinhangka, beizhu, "
                                        "riqi, shijian, jingshouren");

SupplierPayments::Voucher readRow(const QSqlQuery& q)
{
    SupplierPayments::Voucher v;
    v.number = q.value(1).toString();
    v.supplier = q.value(2).toString();
    v.summary = q.value(3).toString();
    v.amount = Decimal::fromVariant(q.value(4));
    // The cash column xianjin is not read. stored() gets the total and the three other ways.
    v.payment = Payment::stored(v.amount, Decimal::fromVariant(q.value(5)), Decimal::fromVariant(q.value(6)),
                                Decimal::fromVariant(q.value(7)));
    v.note = q.value(8).toString();
    v.date = q.value(9).toString();
    v.time = q.value(10).toString();
    v.operatorName = q.value(11).toString();
    return v;
}

} // namespace

SupplierPayments::SupplierPayments(const Database& db, const Session& session) : m_db(db), m_session(session) {}

Decimal SupplierPayments::debtOf(const QString& supplier) const
{
    return SupplierAccount::debtOf(m_db, supplier);
}

QList<SupplierPayments::SupplierDebt> SupplierPayments::suppliers() const
{
    QList<SupplierDebt> out;
    if (!m_session.isAdministrator())
        return out;
    // Names come from gonghuodanwei, so a registered supplier is listed even without money rows.
    // Blank and NULL names are left out.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT g.jianming, (SELECT %1 - %2 FROM fukuan f WHERE f.gonghuo = g.jianming) "
                                           "FROM gonghuodanwei g WHERE COALESCE(g.jianming, '') <> '' "
                                           "ORDER BY g.jianming")
                                .arg(QueryParts::exactSum(QStringLiteral("f.yingfu")),
                                     QueryParts::exactSum(QStringLiteral("f.yifu"))));
    while (q.next())
        out << SupplierDebt{q.value(0).toString(), QueryParts::thousandths(q.value(1))};
    return out;
}

ActionResult SupplierPayments::pay(const Input& in) const
{
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    const QString supplier = in.supplier.trimmed();
    if (supplier.isEmpty())
        return ActionResult::refused(tr("请先选择供货商！"));
    QString digits = in.amount.trimmed();
    if (digits.isEmpty())
        return ActionResult::refused(tr("请输入付款金额！"));
    // The minus sign is dropped only for the format check. The sign is judged on the full text
    // below, so "-5" gets the "must be greater than 0" refusal rather than a format one.
    if (digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    // Paid to the cent: a thousandth left over would be a debt no one can pay.
    if (auto problem = Notice::numberProblem(digits, Messages::NumberKind::Money))
        return {false, *problem, {}};
    const Decimal amount = val(in.amount.trimmed());
    if (amount.isZero() || amount.isNegative())
        return ActionResult::refused(tr("付款金额必须大于 0 ！"));
    // With no split given, the whole amount counts as cash. problem() then checks that the split
    // fits the amount.
    const Payment paid = in.payment.value_or(Payment::allCash(amount));
    if (auto problem = paid.problem(amount))
        return ActionResult::refused(*problem);

    try {
        WriteTransaction tx(m_db);
        // Every write on a server takes its turn already; the supplier's row is held as well,
        // so a deletion of the supplier waits for this payment.
        const QString lock = m_db.isSqlite() ? QString() : QStringLiteral(" FOR UPDATE");
        // The supplier is checked inside the transaction, so one deleted since the screen opened
        // is refused here.
        if (!m_db.exists(QStringLiteral("SELECT 1 FROM gonghuodanwei WHERE jianming = ?") + lock, {supplier}))
            return ActionResult::refused(tr("没有供货商“%1”，它可能已被删除。").arg(supplier));
        // The debt is read only after the lock, so a second payment made at the same moment sees
        // the first one.
        const Decimal debt = debtOf(supplier);
        // With a debt of 300, paying 500 without advance is refused with both sums. With a debt of
        // 0 or -50, any amount is refused as nothing being owed. When advance is set, any amount
        // passes.
        if (!in.advance && amount > debt) {
            if (!debt.isNegative() && !debt.isZero())
                return ActionResult::refused(
                    tr("付款金额 %1 元大于所欠的 %2 元。多付的钱要作为预付款，请勾选“预付”。")
                        .arg(formatMoney(amount), formatMoney(debt)));
            return ActionResult::refused(tr("现在不欠“%1”的钱。预先付款请勾选“预付”。").arg(supplier));
        }
        const QString number = DocumentNumbers::takeInSeries(m_db, QStringLiteral("FK"));
        const QDateTime now = QDateTime::currentDateTime();
        // The session's day wins over the clock's date. The time always comes from the clock.
        const QString date =
            m_session.TodayText.isEmpty() ? now.toString(QStringLiteral("yyyy-MM-dd")) : m_session.TodayText;
        // Only what goes beyond the debt is paid in advance; the voucher says which it was.
        const QString summary = amount > debt ? advanceText() : paymentText();
        // yingfu is 0 and yifu is the amount, so the row lowers the debt by exactly the amount
        // paid.
        m_db.exec(QStringLiteral("INSERT INTO fukuan(bianhao, gonghuo, zhaiyao, yingfu, yifu, xianjin, weixin, zhifubao, "
                                 "yinhangka, jingshouren, riqi, shijian, beizhu) "
                                 "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {number, supplier, summary, amount.toString(), paid.cash.toString(), paid.wechat.toString(),
                   paid.alipay.toString(), paid.card.toString(), m_session.CurrentUser, date,
                   now.toString(QStringLiteral("hh:mm:ss")), in.note.trimmed()})
            .finish();
        const QString ways = paid.listed();
        // The audit line shows the debt before and after, such as 300 → -200 for the 500 example.
        tx.audit(m_session, actionText(), number,
                 tr("%1 %2 %3 元（%4），欠款 %5 → %6")
                     .arg(supplier, summary, formatMoney(amount), ways, formatMoney(debt), formatMoney(debt - amount)));
        tx.changed(ShopChange::Kinds(ShopChange::Suppliers) | ShopChange::Documents);
        tx.commit();
        // On success the result carries the new number.
        return ActionResult::ok(number);
    } catch (const DbError& e) {
        return ActionResult::failed(tr("付款没有保存，请重试。"), e.text());
    }
}

QList<SupplierPayments::Voucher> SupplierPayments::recent(const QString& supplier, int limit) const
{
    QList<Voucher> out;
    if (!m_session.isAdministrator())
        return out;
    // The limit is bound as a parameter. Newest first means highest id first, and the debts are
    // left at their defaults.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM fukuan WHERE gonghuo = ? AND zhaiyao IN (?, ?) "
                                           "ORDER BY id DESC LIMIT ?")
                                .arg(kColumns),
                            {supplier, paymentText(), advanceText(), limit});
    while (q.next())
        out << readRow(q);
    return out;
}

std::optional<SupplierPayments::Voucher> SupplierPayments::voucher(const QString& number) const
{
    if (!m_session.isAdministrator())
        return std::nullopt;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM fukuan WHERE bianhao = ? AND zhaiyao IN (?, ?)").arg(kColumns),
                            {number.trimmed().toUpper(), paymentText(), advanceText()});
    if (!q.next())
        return std::nullopt;
    Voucher v = readRow(q);
    // The rows are never changed, so the debt before is what the earlier rows add up to.
    v.debtBefore = QueryParts::thousandths(
        m_db.scalar(debtSql(QStringLiteral("gonghuo = ? AND id < ?")), {v.supplier, q.value(0).toLongLong()}));
    // Before 300 and an amount of 500 give -200, which is credit held by the supplier.
    v.debtAfter = v.debtBefore - v.amount;
    return v;
}
