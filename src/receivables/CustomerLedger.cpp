/*
 * Reads and writes one customer's unsettled xianjin rows. search reports whether any exist, their
 * summed totals and the grid query; findCustomer turns a typed name into one customer or a list to
 * choose from. repay checks the input, then checks the amount against the stored debt under the
 * customer's lock, and writes the row and its number in one shared write transaction. eachRow
 * walks the same unsettled rows oldest first and feeds both the export table and the printed
 * statement.
 */
#include "receivables/CustomerLedger.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/ProductCatalog.h"
#include "reports/QueryParts.h"
#include "datastore/DocumentNumbers.h"

namespace {

// Unsettled rows; a repayment leaves yingshou empty, which counts as 0.
const QString kUnsettled = QStringLiteral("kehu = ? AND COALESCE(yingshou, 0) <> COALESCE(yishou, 0)");

// Every refusal from repay is shown as a stop notice captioned 提示.
Notice notice(const QString& text)
{
    return {text, CustomerLedger::tr("提示"), Prompter::Icon::Stop};
}

} // namespace

CustomerLedger::CustomerLedger(const Database& db, const Session& session) : m_db(db), m_session(session) {}

QString CustomerLedger::amountCaption(const Decimal& amount)
{
    return formatMoney(amount) + tr(" 元");
}

CustomerLedger::Totals CustomerLedger::totalsOf(const QString& customer) const
{
    using QueryParts::exactSum;
    // Sums are taken in SQL over the unsettled rows only; COUNT(*) lets a customer with no such
    // rows keep the all-zero Totals.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*), %1, %2, %3 FROM xianjin WHERE %4")
                                .arg(exactSum(QStringLiteral("yingshou")), exactSum(QStringLiteral("yishou")),
                                     exactSum(QStringLiteral("y1")), kUnsettled),
                            {customer});
    Totals t;
    if (q.next() && q.value(0).toLongLong() > 0) {
        t.receivable = QueryParts::thousandths(q.value(1));
        t.received = QueryParts::thousandths(q.value(2));
        t.discount = QueryParts::thousandths(q.value(3));
    }
    return t;
}

CustomerLedger::Ledger CustomerLedger::search(const QString& customer) const
{
    Ledger out;
    // Totals are read only when a row exists; the grid query is returned either way, and with no
    // rows it shows nothing.
    out.found = m_db.exists(QStringLiteral("SELECT 1 FROM xianjin WHERE ") + kUnsettled, {customer});
    if (out.found)
        out.totals = totalsOf(customer);
    out.grid = {QStringLiteral("SELECT bianhao AS 单据编号, kehu AS 客户名称, zhaiyao AS 摘要, yingshou AS 应收款, "
                               "yishou AS 已收款, qiankuan AS 欠款, shijian AS 时间, shoukuanren AS 收款人, "
                               "y1 AS 优惠 FROM xianjin WHERE %1 ORDER BY shijian, bianhao")
                    .arg(kUnsettled),
                {customer}};
    return out;
}

ListQuery CustomerLedger::customersLike(const QString& typed)
{
    // The unsettled test is written out here without the kehu = ? part, because this query matches
    // names by LIKE with backslash as the escape character.
    return {QStringLiteral("SELECT DISTINCT kehu FROM xianjin WHERE kehu LIKE ? ESCAPE '\\' "
                           "AND COALESCE(yingshou, 0) <> COALESCE(yishou, 0) ORDER BY kehu"),
            {ProductCatalog::likePattern(typed.trimmed())}};
}

CustomerLedger::NameMatch CustomerLedger::findCustomer(const QString& typed) const
{
    NameMatch m;
    const QString name = typed.trimmed();
    // A blank entry is returned untouched without a query. An exact name with any row, settled or
    // not, wins before the LIKE search is tried.
    if (name.isEmpty() || m_db.exists(QStringLiteral("SELECT 1 FROM xianjin WHERE kehu = ?"), {typed})) {
        m.customer = typed;
        return m;
    }
    const ListQuery like = customersLike(name);
    QSqlQuery q = m_db.exec(like.sql, like.params);
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    // One hit is taken as meant. No hit keeps the typed text, so the search then reports no
    // records. Several hits leave customer empty and list them as candidates.
    if (found.size() == 1)
        m.customer = found.first();
    else if (found.isEmpty())
        m.customer = typed;
    else
        m.candidates = found;
    return m;
}

CustomerLedger::Repayment CustomerLedger::repay(const RepaymentInput& in) const
{
    Repayment r;
    // All four fields are checked after trimming, before any number is parsed.
    if (in.customer.trimmed().isEmpty() || in.summary.trimmed().isEmpty() || in.amount.trimmed().isEmpty()
        || in.payee.trimmed().isEmpty()) {
        r.refusal = notice(tr("客户名称、摘要、金额、收款人 不能空白!"));
        return r;
    }
    // The box lets a minus sign through so that "-5" gets the message below.
    QString digits = in.amount.trimmed();
    if (digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    // Paid to the cent: a thousandth left over would be a debt no one can pay.
    if (auto problem = Notice::numberProblem(digits, Messages::NumberKind::Money)) {
        r.refusal = problem;
        return r;
    }
    // The amount is parsed with its sign, so "-5" passes the format check above but is refused
    // below once the debt checks pass.
    const Decimal amount = val(in.amount.trimmed());
    // With no split given, the whole amount counts as cash; the split must then fit the amount.
    const Payment paid = in.payment.value_or(Payment::allCash(amount));
    if (auto problem = paid.problem(amount)) {
        r.refusal = notice(*problem);
        return r;
    }
    try {
        // Beside the other tills' sales; the customer's lock keeps the debt read here until
        // the commit, the number is taken last (WriteTransaction::Turn).
        WriteTransaction tx(m_db, WriteTransaction::Turn::Shared);
        tx.lockCustomer(in.customer);
        // The debt as stored now, of the customer named in the panel.
        const Decimal debt = QueryParts::thousandths(
            m_db.scalar(QStringLiteral("SELECT %1 - %2 FROM xianjin WHERE kehu = ?")
                            .arg(QueryParts::exactSum(QStringLiteral("yingshou")),
                                 QueryParts::exactSum(QStringLiteral("yishou"))),
                        {in.customer}));
        // The checks run in this order: no debt, then more than the debt, then zero or below. With
        // a debt of 0, even a valid amount gets the no-debt message.
        if (debt.isZero() || debt.isNegative()) {
            r.refusal = notice(tr("客户没有欠款!"));
            return r;
        }
        if (amount > debt) {
            r.refusal = notice(tr("金额不能大于欠款!"));
            return r;
        }
        if (amount.isZero() || amount.isNegative()) {
            r.refusal = notice(tr("还款金额不能小于或等于 0 ！"));
            return r;
        }
        const QString number = DocumentNumbers::take(m_db, m_session.DocNumberPrefix);
        // yingshou stays NULL, yishou holds the amount and qiankuan its negative. For 50.00 that
        // is yishou 50.00 and qiankuan -50.00, and the row is unsettled because 0 differs from 50.
        // Only the non-cash parts get columns of their own.
        m_db.exec(QStringLiteral("INSERT INTO xianjin(kehu, zhaiyao, yishou, qiankuan, shoukuanren, shijian, bianhao, "
                                 "weixin, zhifubao, yinhangka) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {in.customer, in.summary, amount.toString(), (Decimal() - amount).toString(), in.payee, in.date,
                   number, paid.wechat.toString(), paid.alipay.toString(), paid.card.toString()})
            .finish();
        // The number is also recorded in bianhao, in the same transaction as the row.
        m_db.exec(QStringLiteral("INSERT INTO bianhao(bianhao) VALUES (?)"), {number}).finish();
        tx.changed(ShopChange::Documents);
        tx.commit();
        r.number = number;
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("还款没有保存，请重试。"), e.text());
        return r;
    }
    // The repayment is already committed; failing to read the next number only leaves the box's
    // text empty.
    try {
        r.nextNumber = nextNumber();
    } catch (const DbError&) {
        r.nextNumber.clear();
    }
    return r;
}

QString CustomerLedger::nextNumber() const
{
    return DocumentNumbers::next(m_db, m_session.DocNumberPrefix);
}

CustomerLedger::Totals CustomerLedger::eachRow(const QString& customer,
                                              const std::function<void(const Row&)>& use) const
{
    // Same rows and order as the grid, without y1.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shijian, "
                                           "shoukuanren FROM xianjin WHERE %1 ORDER BY shijian, bianhao")
                                .arg(kUnsettled),
                            {customer});
    Totals t;
    while (q.next()) {
        const Row row{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                      q.value(2).toString().trimmed(), Decimal::fromVariant(q.value(3)),
                      Decimal::fromVariant(q.value(4)), Decimal::fromVariant(q.value(5)),
                      q.value(6).toString().trimmed(), q.value(7).toString().trimmed()};
        // Totals are summed here row by row, and discount stays zero in this path.
        t.receivable += row.receivable;
        t.received += row.received;
        use(row);
    }
    return t;
}

ExportTable CustomerLedger::exportTable(const QString& customer) const
{
    ExportTable table;
    table.setHeadingFrom(m_session);
    table.setColumnHeadings(tr("单据编号,客户名称,摘要,应收款,已收款,欠款,欠款小计,时间,收款人"));
    // The subtotal column is that row's receivable minus received, not a running sum.
    const Totals t = eachRow(customer, [&](const Row& r) {
        table.addRow({ExportCell::text(r.number), ExportCell::text(r.customer), ExportCell::text(r.summary),
                      ExportCell::money(r.receivable), ExportCell::money(r.received), ExportCell::money(r.debt),
                      ExportCell::money(r.receivable - r.received), ExportCell::text(r.date),
                      ExportCell::text(r.payee)});
    });
    table.setTotalTexts({tr("应收款合计：") + amountCaption(t.receivable), tr("已收款合计：") + amountCaption(t.received),
                         tr("欠款合计：") + amountCaption(t.debt())});
    return table;
}

ListSheet CustomerLedger::statement(const QString& customer) const
{
    ListSheet sheet;
    sheet.company = m_session.PrintUnitName;
    sheet.title = tr("对 帐 单");
    sheet.noteLeft = tr("客户名称： ") + customer;
    // Address and telephone under the company, as on the other lists: the note line
    // keeps its room for a long customer or product name.
    sheet.contact = ListPrint::contactLine(m_session);
    sheet.noteRight = tr("日期：") + m_session.TodayText;
    // The statement has no payee column; each row's cells follow these headings in order.
    sheet.columns = {{tr("单据编号"), 1000}, {tr("客户名称"), 1900}, {tr("摘要"), 1500}, {tr("应收款"), 1250, true},
                     {tr("收款"), 1250, true}, {tr("欠款"), 1250, true}, {tr("小计"), 1150, true}, {tr("时间"), 1200}};
    const Totals t = eachRow(customer, [&](const Row& r) {
        sheet.rows << QStringList{r.number, r.customer, r.summary, formatMoney(r.receivable), formatMoney(r.received),
                                  formatMoney(r.debt), formatMoney(r.receivable - r.received), r.date};
    });
    // The remaining debt on the total line is the summed receivable minus the summed received of
    // the rows listed.
    sheet.totalLine = tr("应收款合计：%1  实收款：%2  仍欠款：%3")
                          .arg(amountCaption(t.receivable), amountCaption(t.received), amountCaption(t.debt()));
    return sheet;
}
