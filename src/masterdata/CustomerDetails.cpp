/*
 * Reads, saves and deletes kehu rows and lays out a customer's shipping label. save and remove
 * each run their check and write inside one WriteTransaction, mark the customers as changed and
 * turn a DbError into a failed result. labelFor copies a record's trimmed fields into a
 * ShippingLabel, which drawLabel places on the labelPaper page in twips.
 */
#include "masterdata/CustomerDetails.h"

#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"

#include <QSqlQuery>

namespace {

// One column order serves load's SELECT, values() and the INSERT. load reads positions 0 to 7 by
// index and save reorders values() by position, so all three must change together.
const char* const kColumns = "kehu, quanming, dianhua, lianxiren, dizhi, yinhang, shuoming, zhanghao";

QVariantList values(const CustomerRecord& r)
{
    // Only the key is trimmed; the other fields are stored as typed. The short name must stay
    // first, because save moves it to the end for the UPDATE.
    return {r.shortName.trimmed(), r.fullName, r.phone, r.contact, r.address, r.bank, r.remarks, r.account};
}

} // namespace

CustomerDetails::CustomerDetails(const Database& db, const Session& session) : m_db(db), m_session(session) {}

QStringList CustomerDetails::banks()
{
    return {tr("中国银行"), tr("中国人民银行"), tr("中国工商银行"), tr("中国建设银行"), tr("中国农业银行")};
}

std::optional<CustomerRecord> CustomerDetails::load(const QString& shortName) const
{
    // The lookup trims the name as save does. ORDER BY id LIMIT 1 picks the oldest row when more
    // than one carries the name.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM kehu WHERE kehu = ? ORDER BY id LIMIT 1")
                                .arg(QLatin1String(kColumns)),
                            {shortName.trimmed()});
    if (!q.next())
        return std::nullopt;
    return CustomerRecord{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()};
}

ActionResult CustomerDetails::save(const CustomerRecord& record) const
{
    const QString name = record.shortName.trimmed();
    if (name.isEmpty())
        return ActionResult::quiet();
    if (const auto problem = Messages::nameProblem(name))
        return ActionResult::refused(*problem);
    try {
        WriteTransaction tx(m_db);
        QVariantList v = values(record);
        if (m_db.exists(QStringLiteral("SELECT 1 FROM kehu WHERE kehu = ?"), {name})) {
            // Moving the key from first to last turns the INSERT's order into the UPDATE's: the
            // seven SET values, then the short name for the WHERE.
            v.removeFirst();
            v << name;
            m_db.exec(QStringLiteral("UPDATE kehu SET quanming = ?, dianhua = ?, lianxiren = ?, dizhi = ?, yinhang = ?, "
                                     "shuoming = ?, zhanghao = ? WHERE kehu = ?"),
                      v)
                .finish();
        } else {
            m_db.exec(QStringLiteral("INSERT INTO kehu(%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(QLatin1String(kColumns)),
                      v)
                .finish();
        }
        tx.changed(ShopChange::Customers);
        tx.commit();
    } catch (const DbError& e) {
        // A DbError from any statement or from the commit ends here as a failed result carrying
        // the engine's text.
        return ActionResult::failed(e.text());
    }
    return ActionResult::ok(name);
}

QString CustomerDetails::deleteQuestion(const QString& shortName)
{
    return tr("是否真的要删除客户“%1”？（他的单据和欠款记录仍然保留）\n要请按“是”，不要请按“否”").arg(shortName.trimmed());
}

ActionResult CustomerDetails::remove(const QString& shortName) const
{
    const QString name = shortName.trimmed();
    if (name.isEmpty())
        return ActionResult::quiet();
    try {
        WriteTransaction tx(m_db);
        // The old details are read inside the transaction, before the row goes, for the audit
        // entry. A name with no row ends quietly, with nothing deleted or logged.
        const auto old = load(name);
        if (!old)
            return ActionResult::quiet();
        // Deletes every row with this short name, while the audit text lists only the one load
        // returned.
        m_db.exec(QStringLiteral("DELETE FROM kehu WHERE kehu = ?"), {name}).finish();
        tx.audit(m_session, tr("删除客户"), QString(),
                    tr("客户：%1；全名：%2；电话：%3；联系人：%4；地址：%5；开户银行：%6；账号：%7；说明：%8")
                        .arg(old->shortName, old->fullName, old->phone, old->contact, old->address, old->bank,
                             old->account, old->remarks));
        tx.changed(ShopChange::Customers);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::ok(name);
}

ShippingLabel CustomerDetails::labelFor(const CustomerRecord& r, const QString& sender, const QDate& day)
{
    return {r.contact.trimmed(), r.fullName.trimmed(), r.address.trimmed(), r.phone.trimmed(),
            day.toString(QStringLiteral("yyyy-MM-dd")), sender.trimmed()};
}

PaperFormat CustomerDetails::labelPaper()
{
    return {QStringLiteral("label"), QSizeF(150, 100)};
}

void CustomerDetails::drawLabel(PrintCanvas& canvas, const ShippingLabel& label)
{
    // Every position is in twips: the frame sits 400 in from each side and 300 from the top and
    // bottom.
    const QSize page = labelPaper().sizeTwips();
    const int left = 400;
    const int right = page.width() - 400;
    const int top = 300;
    const int bottom = page.height() - 300;
    canvas.line(left, top, right, top);
    canvas.line(left, bottom, right, bottom);
    canvas.line(left, top, left, bottom);
    canvas.line(right, top, right, bottom);

    const QString heading = tr("发货标签");
    canvas.printAt((page.width() - canvas.textWidth(20, heading)) / 2, top + 150, 20, heading);

    const int valueX = left + 2100;
    const int width = right - 200 - valueX;
    // A value sits on its rule, smaller where it must be; a long one (an address) goes on
    // two or more lines, and a third line and beyond push the rows under it down.
    auto valueText = [&](const QString& text) {
        // The second fit is tried only when the first gave more than one line, and the third only
        // when the second gave more than two.
        WrappedText value = fitInLines(canvas, text, width, 1, 13, 9);
        if (value.lines.size() > 1)
            value = fitInLines(canvas, text, width, 2, 12, 9);
        if (value.lines.size() > 2)
            value = fitInLines(canvas, text, width, 3, 9, 6);
        return value;
    };
    const struct
    {
        QString caption;
        QString value;
    } rows[] = {
        {tr("收件人姓名"), label.recipient}, {tr("收件人单位"), label.unit}, {tr("详细地址"), label.address},
        {tr("联系电话"), label.phone},       {tr("发件日期"), label.date},
    };
    constexpr int RowHeight = 640, RuleBelow = 380, RoomAbove = 570;
    int y = top + 1000;
    for (const auto& row : rows) {
        canvas.printAt(left + 250, y, 12, row.caption);
        const WrappedText value = valueText(row.value);
        const int lines = int(value.lines.size());
        const int step = lineStep(value.size);
        // For example, with a step of 300, a three-line address needs 900, which is 330 more than
        // the 570 of room. Its rule drops to y + 710 and the next row starts 970 lower instead of
        // 640.
        const int extra = std::max(0, lines * step - RoomAbove);
        const int ruleY = y + RuleBelow + extra;
        for (int k = 0; k < lines; ++k)
            canvas.printAt(valueX, lines == 1 ? y : ruleY - 40 - (lines - k) * step, value.size, value.lines.at(k));
        canvas.line(valueX, ruleY, right - 200, ruleY);
        y += RowHeight + extra;
    }
    // The sender text spans caption and value columns, up to two lines, starting 80 below where a
    // next row would have gone.
    const WrappedText sender = fitInLines(canvas, tr("发货人：") + label.sender, right - 200 - (left + 250), 2, 12, 9);
    for (qsizetype k = 0; k < sender.lines.size(); ++k)
        canvas.printAt(left + 250, y + 80 + lineStep(sender.size) * int(k), sender.size, sender.lines.at(k));
}
