/*
 * Counts a day's money rows that no close of the same kind has yet marked: customer movements in
 * xianjin and supplier payments in fukuan, summed per payment way. A close with no operator covers
 * the whole day; a close with one operator covers only that operator's shift. close checks the
 * signer's rights and the typed figures first. Then, inside one write transaction, it computes the
 * figures, inserts a rijie row and stamps the counted rows with the new id. closes reads rijie
 * back in the same column order, and printSheet and ticketLines lay a Close out for the printer or
 * a ticket.
 */
#include "receivables/DayClose.h"

#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "common/ActionResult.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// The money rows of a day that no close of the same kind has counted yet.
struct Shift
{
    QString where;
    QVariantList params;
    // rijieid and banciid are separate marks, so a shift close does not stop the whole-day close
    // from counting the same rows later.
    QString mark; // the column a close of this kind marks its rows in
};

// An empty operator means a whole-day close and selects rows without rijieid. Any operator name
// also filters the operator column and selects rows without banciid.
Shift shiftOf(const QString& day, const QString& operatorName, const QString& dayColumn = QStringLiteral("shijian"),
              const QString& operatorColumn = QStringLiteral("shoukuanren"))
{
    if (operatorName.isEmpty())
        return {dayColumn + QStringLiteral(" = ? AND rijieid IS NULL"), {day}, QStringLiteral("rijieid")};
    return {QStringLiteral("%1 = ? AND %2 = ? AND banciid IS NULL").arg(dayColumn, operatorColumn), {day, operatorName},
            QStringLiteral("banciid")};
}

// The supplier money rows of the same shift: by day riqi and operator jingshouren.
Shift supplierShiftOf(const QString& day, const QString& operatorName)
{
    return shiftOf(day, operatorName, QStringLiteral("riqi"), QStringLiteral("jingshouren"));
}

// Rows with any other zhaiyao are counted as customer repayments.
const QString kSale = QStringLiteral("发货");
const QString kReturn = QStringLiteral("退货");

// A voided document keeps its row with its customer replaced by the void's note.
bool voided(const QString& customer)
{
    return customer.startsWith(QStringLiteral("说明："));
}

Decimal number(const QVariant& v)
{
    return Decimal::fromVariant(v);
}

// Columns of one way's figures in rijie, in the order of Payment::Way.
QStringList wayColumns(const QString& prefix)
{
    // rijie stores sixteen such columns, four prefixes times the ways, and close and closes must
    // list them in the same order.
    return {prefix + QStringLiteral("_xianjin"), prefix + QStringLiteral("_weixin"), prefix + QStringLiteral("_zhifubao"),
            prefix + QStringLiteral("_yinhangka")};
}

// Display width on a ticket: a Chinese character takes two columns.
int columnsOf(const QString& text)
{
    // Characters from 0x2E80 up count as two columns, all others as one.
    int n = 0;
    for (const QChar c : text)
        n += c.unicode() >= 0x2E80 ? 2 : 1;
    return n;
}

QString spread(const QString& left, const QString& right, int columns)
{
    // The gap is never below one space, so an over-long line still separates its two sides.
    // Example: 32 columns, a left side of 8 and a right side of 6 leave 18 spaces.
    const int gap = std::max(1, columns - columnsOf(left) - columnsOf(right));
    return left + QString(gap, QLatin1Char(' ')) + right;
}

} // namespace

// Net takings per way: sales plus repayments minus refunds. Supplier payments are not taken off
// here.
Payment DayClose::Figures::takenIn() const
{
    Payment p;
    for (int w = 0; w < Payment::WayCount; ++w) {
        const auto way = Payment::Way(w);
        p.setPart(way, sales.part(way) + repayments.part(way) - refunds.part(way));
    }
    return p;
}

DayClose::DayClose(const Database& db, const Session& session) : m_db(db), m_session(session) {}

QString DayClose::everyOperator()
{
    return tr("全部");
}

DayClose::Figures DayClose::figures(const QString& day, const QString& operatorName, const Decimal& openingFloat) const
{
    Figures f;
    f.day = day.trimmed();
    // Choosing 全部 becomes an empty operator, which makes this a whole-day count.
    f.operatorName = operatorName.trimmed() == everyOperator() ? QString() : operatorName.trimmed();
    f.openingFloat = openingFloat;
    const Shift shift = shiftOf(f.day, f.operatorName);
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT zhaiyao, kehu, yishou, weixin, zhifubao, yinhangka FROM xianjin WHERE ") + shift.where,
        shift.params);
    const auto add = [](Payment& to, const Payment& p) {
        for (int w = 0; w < Payment::WayCount; ++w)
            to.setPart(Payment::Way(w), to.part(Payment::Way(w)) + p.part(Payment::Way(w)));
    };
    while (q.next()) {
        const QString kind = q.value(0).toString().trimmed();
        const Payment paid =
            Payment::stored(number(q.value(2)), number(q.value(3)), number(q.value(4)), number(q.value(5)));
        // A voided sale counts under voids instead of documents, and its stored amounts go into
        // sales like the others.
        if (kind == kSale) {
            if (voided(q.value(1).toString()))
                ++f.voids;
            else
                ++f.documents;
            add(f.sales, paid);
        } else if (kind == kReturn) {
            ++f.returns;
            add(f.refunds, paid.negated()); // stored below 0: paid out
        } else {
            add(f.repayments, paid);
        }
    }
    const Shift paidOut = supplierShiftOf(f.day, f.operatorName);
    QSqlQuery s = m_db.exec(
        QStringLiteral("SELECT xianjin, weixin, zhifubao, yinhangka, yifu FROM fukuan WHERE ") + paidOut.where,
        paidOut.params);
    while (s.next()) {
        // A row that names no cash part paid in cash whatever the other ways leave of it.
        const Payment paid = s.value(0).isNull()
                                 ? Payment::stored(number(s.value(4)), number(s.value(1)), number(s.value(2)), number(s.value(3)))
                                 : Payment{number(s.value(0)), number(s.value(1)), number(s.value(2)), number(s.value(3))};
        add(f.suppliers, paid);
    }
    // Only cash moves the drawer. Example: float 200, cash sales 1000, cash repayments 50, cash
    // refunds 30 and cash to suppliers 100 expect 1120.
    f.expectedCash = f.openingFloat + f.sales.cash + f.repayments.cash - f.refunds.cash - f.suppliers.cash;
    return f;
}

// The first field tells whether anything was typed; the difference is counted minus expected, so
// counting 1100 against 1120 gives -20.
DayClose::DrawerCount DayClose::countDrawer(const QString& counted, const Decimal& expectedCash)
{
    const QString typed = counted.trimmed();
    const Decimal cash = val(typed);
    return {!typed.isEmpty(), cash, cash - expectedCash};
}

std::optional<QString> DayClose::rightsProblem(const QString& operatorName) const
{
    // A close marks money rows for good: nobody signs one anonymously, and an operator
    // counts only their own drawer.
    const QString who = operatorName.trimmed() == everyOperator() ? QString() : operatorName.trimmed();
    if (m_session.CurrentUser.trimmed().isEmpty())
        return tr("没有登录的操作员，不能日结。");
    // For a non-administrator the name must equal their own login. Choosing 全部 maps to an empty
    // name, which never matches, so only an administrator can close a whole day.
    if (!m_session.isAdministrator() && who != m_session.CurrentUser.trimmed())
        return tr("操作员只能结自己的班；“%1”和别人的班要由管理员来结。").arg(everyOperator());
    return std::nullopt;
}

DayClose::Outcome DayClose::close(const QString& day, const QString& operatorName, const QString& openingFloat,
                                  const QString& counted) const
{
    Outcome out;
    if (auto refusal = rightsProblem(operatorName)) {
        out.refusal = refusal;
        return out;
    }
    // Only the exact yyyy-MM-dd form passes, so 2026-1-5 is refused.
    if (!QDate::fromString(day.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid()) {
        out.refusal = tr("请输入日期，格式为 年-月-日，例如 2026-12-13。");
        return out;
    }
    // The float is checked before the counted cash, each for blank, then number format, then below
    // zero; the first problem found is returned.
    for (const auto& [text, caption] : {std::pair{openingFloat, tr("备用金")}, std::pair{counted, tr("实点现金")}}) {
        if (text.trimmed().isEmpty()) {
            out.refusal = tr("请输入%1。").arg(caption);
            return out;
        }
        if (auto problem = Notice::numberProblem(text.trimmed(), Messages::NumberKind::Money)) {
            out.refusal = caption + tr("：") + problem->text;
            return out;
        }
        if (val(text.trimmed()).isNegative()) {
            out.refusal = tr("%1不能小于 0。").arg(caption);
            return out;
        }
    }
    try {
        // The figures are computed inside the transaction, so the rows stamped below are exactly
        // the rows counted.
        WriteTransaction tx(m_db);
        Close c;
        // Only the Figures part of the Close is filled here; counting and signing follow.
        static_cast<Figures&>(c) = figures(day, operatorName, val(openingFloat.trimmed()));
        const DrawerCount drawer = countDrawer(counted, c.expectedCash);
        c.counted = drawer.counted;
        c.difference = drawer.difference;
        c.closedBy = m_session.CurrentUser;
        c.closedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QStringList columns{QStringLiteral("riqi"), QStringLiteral("caozuoyuan"), QStringLiteral("jiezhangren"),
                            QStringLiteral("shijian")};
        QVariantList values{c.day, c.operatorName, c.closedBy, c.closedAt};
        // Names and values grow in step, one value per column, so the INSERT pairs them by
        // position.
        for (const auto& [prefix, p] : {std::pair{QStringLiteral("xs"), c.sales}, std::pair{QStringLiteral("hk"), c.repayments},
                                        std::pair{QStringLiteral("tk"), c.refunds},
                                        std::pair{QStringLiteral("fk"), c.suppliers}}) {
            columns << wayColumns(prefix);
            for (int w = 0; w < Payment::WayCount; ++w)
                values << p.part(Payment::Way(w)).toString();
        }
        columns << QStringLiteral("beiyongjin") << QStringLiteral("yingyou") << QStringLiteral("shidian")
                << QStringLiteral("chae") << QStringLiteral("danshu") << QStringLiteral("zuofei") << QStringLiteral("tuihuo");
        values << c.openingFloat.toString() << c.expectedCash.toString() << c.counted.toString()
               << c.difference.toString() << c.documents << c.voids << c.returns;
        // One placeholder per column, joined by commas.
        const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(','));
        m_db.exec(QStringLiteral("INSERT INTO rijie(%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks), values)
            .finish();
        // The new row's id is read while the transaction is still open, and it becomes the mark
        // written to the counted rows.
        c.id = m_db.scalar(QStringLiteral("SELECT MAX(id) FROM rijie")).toLongLong();
        // The rows just counted are this shift's; the write turn let no other action in between.
        const Shift shift = shiftOf(c.day, c.operatorName);
        // The id is bound first because its placeholder comes before the shift's own parameters.
        m_db.exec(QStringLiteral("UPDATE xianjin SET %1 = ? WHERE ").arg(shift.mark) + shift.where,
                  QVariantList{c.id} + shift.params)
            .finish();
        const Shift paidOut = supplierShiftOf(c.day, c.operatorName);
        m_db.exec(QStringLiteral("UPDATE fukuan SET %1 = ? WHERE ").arg(paidOut.mark) + paidOut.where,
                  QVariantList{c.id} + paidOut.params)
            .finish();
        // The audit text shows 全部 for an empty operator.
        tx.audit(m_session, tr("交班日结"), QString(),
                    tr("日期：%1；操作员：%2；应有现金：%3；实点现金：%4；差额：%5")
                        .arg(c.day, c.operatorName.isEmpty() ? everyOperator() : c.operatorName,
                             formatMoney(c.expectedCash), formatMoney(c.counted), formatMoney(c.difference)));
        tx.changed(ShopChange::Documents);
        tx.commit();
        out.close = c;
    } catch (const DbError& e) {
        out.refusal = Messages::databaseError(tr("日结没有保存，请重试。"), e.text());
    }
    return out;
}

QList<DayClose::Close> DayClose::closes(const QString& day) const
{
    // These columns must stay in the order close writes them, because the values are read back by
    // position.
    QStringList columns{QStringLiteral("id"), QStringLiteral("riqi"), QStringLiteral("caozuoyuan"),
                        QStringLiteral("jiezhangren"), QStringLiteral("shijian")};
    for (const QString& prefix : {QStringLiteral("xs"), QStringLiteral("hk"), QStringLiteral("tk"), QStringLiteral("fk")})
        columns << wayColumns(prefix);
    columns << QStringLiteral("beiyongjin") << QStringLiteral("yingyou") << QStringLiteral("shidian")
            << QStringLiteral("chae") << QStringLiteral("danshu") << QStringLiteral("zuofei") << QStringLiteral("tuihuo");
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM rijie WHERE riqi = ? ORDER BY id").arg(columns.join(QLatin1Char(','))),
                            {day.trimmed()});
    QList<Close> out;
    while (q.next()) {
        Close c;
        c.id = q.value(0).toLongLong();
        c.day = q.value(1).toString();
        c.operatorName = q.value(2).toString();
        c.closedBy = q.value(3).toString();
        c.closedAt = q.value(4).toString();
        // Values after the five head columns are read in order: sixteen way figures, then four
        // amounts and three counts.
        int i = 5;
        // A close from before paid no supplier: its empty columns read as 0.
        for (Payment* p : {&c.sales, &c.repayments, &c.refunds, &c.suppliers})
            for (int w = 0; w < Payment::WayCount; ++w)
                p->setPart(Payment::Way(w), number(q.value(i++)));
        c.openingFloat = number(q.value(i++));
        c.expectedCash = number(q.value(i++));
        c.counted = number(q.value(i++));
        c.difference = number(q.value(i++));
        // The three counts are read as integers.
        c.documents = q.value(i++).toInt();
        c.voids = q.value(i++).toInt();
        c.returns = q.value(i++).toInt();
        out << c;
    }
    return out;
}

// UNION removes duplicate names, and ORDER BY 1 sorts the merged list. Empty and NULL names are
// left out.
QStringList DayClose::operatorsOf(const QString& day) const
{
    // Someone who only paid a supplier that day has a shift to close too.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT shoukuanren FROM xianjin WHERE shijian = ? "
                                           "AND shoukuanren IS NOT NULL AND shoukuanren <> '' UNION "
                                           "SELECT jingshouren FROM fukuan WHERE riqi = ? "
                                           "AND jingshouren IS NOT NULL AND jingshouren <> '' ORDER BY 1"),
                            {day.trimmed(), day.trimmed()});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Every row has six cells: the caption, the four ways in Payment::Way order, then the total.
ListSheet DayClose::printSheet(const Session& session, const Close& c)
{
    ListSheet sheet;
    sheet.company = session.PrintUnitName;
    sheet.contact = ListPrint::contactLine(session);
    sheet.title = tr("交 班 日 结 单");
    sheet.noteLeft = tr("日期：%1").arg(c.day);
    sheet.noteCentre = tr("操作员：%1").arg(c.operatorName.isEmpty() ? everyOperator() : c.operatorName);
    sheet.noteRight = tr("结帐：%1 %2").arg(c.closedBy, c.closedAt);
    sheet.columns = {{tr("项目"), 2200}, {tr("现金"), 1300, true}, {tr("微信"), 1300, true},
                     {tr("支付宝"), 1300, true}, {tr("银行卡"), 1300, true}, {tr("合计"), 1400, true}};
    const auto row = [](const QString& caption, const Payment& p) {
        QStringList r{caption};
        for (int w = 0; w < Payment::WayCount; ++w)
            r << formatMoney(p.part(Payment::Way(w)));
        r << formatMoney(p.total());
        return r;
    };
    sheet.rows << row(tr("销售收款"), c.sales) << row(tr("客户还款"), c.repayments) << row(tr("退货退款"), c.refunds)
               << row(tr("净收入"), c.takenIn());
    // Each way paid to suppliers on a line of its own, its amount under its way.
    for (int w = 0; w < Payment::WayCount; ++w) {
        const Decimal amount = c.suppliers.part(Payment::Way(w));
        if (amount.isZero())
            continue;
        // The supplier amount goes into its own way's cell, column 1 + w, and into the total cell.
        QStringList r{tr("付供货商") + Payment::wayName(Payment::Way(w)), {}, {}, {}, {}, formatMoney(amount)};
        r[1 + w] = formatMoney(amount);
        sheet.rows << r;
    }
    // Count and cash rows put their single figure in the cash column and leave the rest blank.
    sheet.rows << QStringList{tr("单据数"), QString::number(c.documents), {}, {}, {}, {}}
               << QStringList{tr("作废"), QString::number(c.voids), {}, {}, {}, {}}
               << QStringList{tr("退货"), QString::number(c.returns), {}, {}, {}, {}};
    sheet.rows << QStringList{tr("备用金"), formatMoney(c.openingFloat), {}, {}, {}, {}}
               << QStringList{tr("应有现金"), formatMoney(c.expectedCash), {}, {}, {}, {}}
               << QStringList{tr("实点现金"), formatMoney(c.counted), {}, {}, {}, {}}
               << QStringList{tr("差额"), formatMoney(c.difference), {}, {}, {}, {}};
    return sheet;
}

// A ticket of `columns` width: a header, then each money group as its total followed by its
// nonzero ways indented two spaces, then supplier lines, then counts and cash.
QStringList DayClose::ticketLines(const Close& c, int columns)
{
    QStringList lines;
    lines << tr("交班日结") << tr("日期：%1").arg(c.day)
          << tr("操作员：%1").arg(c.operatorName.isEmpty() ? everyOperator() : c.operatorName)
          << tr("结帐：%1").arg(c.closedBy) << c.closedAt << QString(columns, QLatin1Char('-'));
    for (const auto& [caption, p] : {std::pair{tr("销售收款"), c.sales}, std::pair{tr("客户还款"), c.repayments},
                                     std::pair{tr("退货退款"), c.refunds}}) {
        lines << spread(caption, formatMoney(p.total()), columns);
        for (int w = 0; w < Payment::WayCount; ++w)
            if (!p.part(Payment::Way(w)).isZero())
                lines << spread(QStringLiteral("  ") + Payment::wayName(Payment::Way(w)), formatMoney(p.part(Payment::Way(w))),
                                columns);
    }
    // Only the ways actually paid to suppliers appear; when nothing was paid, no supplier line is
    // printed.
    for (const auto& [caption, amount] : supplierLines(c.suppliers))
        lines << spread(caption, formatMoney(amount), columns);
    lines << QString(columns, QLatin1Char('-'));
    lines << spread(tr("单据数"), QString::number(c.documents), columns)
          << spread(tr("作废"), QString::number(c.voids), columns)
          << spread(tr("退货"), QString::number(c.returns), columns)
          << spread(tr("备用金"), formatMoney(c.openingFloat), columns)
          << spread(tr("应有现金"), formatMoney(c.expectedCash), columns)
          << spread(tr("实点现金"), formatMoney(c.counted), columns)
          << spread(tr("差额"), formatMoney(c.difference), columns);
    return lines;
}

// Returns one caption and amount per nonzero way, in Payment::Way order; nothing paid gives an
// empty list.
QList<std::pair<QString, Decimal>> DayClose::supplierLines(const Payment& paid)
{
    QList<std::pair<QString, Decimal>> lines;
    for (int w = 0; w < Payment::WayCount; ++w)
        if (!paid.part(Payment::Way(w)).isZero())
            lines.append({tr("付供货商") + Payment::wayName(Payment::Way(w)), paid.part(Payment::Way(w))});
    return lines;
}
