#include "masterdata/CustomerDetails.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "users/AuditLog.h"

#include <QSqlQuery>

namespace {

const char* const kColumns = "kehu, quanming, dianhua, lianxiren, dizhi, yinhang, shuoming, zhanghao";

QVariantList values(const CustomerRecord& r)
{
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
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM kehu WHERE kehu = ? ORDER BY id LIMIT 1")
                                .arg(QLatin1String(kColumns)),
                            {shortName.trimmed()});
    if (!q.next())
        return std::nullopt;
    return CustomerRecord{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()};
}

EditOutcome CustomerDetails::save(const CustomerRecord& record) const
{
    const QString name = record.shortName.trimmed();
    if (name.isEmpty())
        return EditOutcome::quiet();
    try {
        WriteTransaction tx(m_db);
        QVariantList v = values(record);
        if (m_db.exists(QStringLiteral("SELECT 1 FROM kehu WHERE kehu = ?"), {name})) {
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
        tx.commit();
    } catch (const DbError& e) {
        return EditOutcome::failed(e.text());
    }
    return EditOutcome::ok(name);
}

QString CustomerDetails::deleteQuestion(const QString& shortName)
{
    return tr("是否真的要删除客户“%1”？（他的单据和欠款记录仍然保留）\n要请按“是”，不要请按“否”").arg(shortName.trimmed());
}

EditOutcome CustomerDetails::remove(const QString& shortName) const
{
    const QString name = shortName.trimmed();
    if (name.isEmpty())
        return EditOutcome::quiet();
    try {
        WriteTransaction tx(m_db);
        const auto old = load(name);
        if (!old)
            return EditOutcome::quiet();
        m_db.exec(QStringLiteral("DELETE FROM kehu WHERE kehu = ?"), {name}).finish();
        AuditLog(m_db, m_session)
            .record(tr("删除客户"), QString(),
                    tr("客户：%1；全名：%2；电话：%3；联系人：%4；地址：%5；开户银行：%6；账号：%7；说明：%8")
                        .arg(old->shortName, old->fullName, old->phone, old->contact, old->address, old->bank,
                             old->account, old->remarks));
        tx.commit();
    } catch (const DbError& e) {
        return EditOutcome::failed(e.text());
    }
    return EditOutcome::ok(name);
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
    const int valueRight = right - 200;
    // A long text shrinks until it fits its width; what still does not fit goes on a
    // second line (`below` twips under the first, which moves up by `raise`).
    auto printFitted = [&](int x, int y, int largest, const QString& text, int raise, int below) {
        const int width = valueRight - x;
        int size = largest;
        while (size > 9 && canvas.textWidth(size, text) > width)
            --size;
        if (canvas.textWidth(size, text) <= width) {
            canvas.printAt(x, y, size, text);
            return;
        }
        int cut = text.size();
        while (cut > 1 && canvas.textWidth(size, text.left(cut)) > width)
            --cut;
        QString rest = text.mid(cut);
        while (rest.size() > 1 && canvas.textWidth(size, rest) > width)
            rest.chop(1);
        canvas.printAt(x, y - raise, size, text.left(cut));
        canvas.printAt(x, y - raise + below, size, rest);
    };
    // Values sit on their rule: a second line goes above it.
    auto printValue = [&](int y, const QString& text) { printFitted(valueX, y, 13, text, 110, 220); };
    const struct
    {
        QString caption;
        QString value;
    } rows[] = {
        {tr("收件人姓名"), label.recipient}, {tr("收件人单位"), label.unit}, {tr("详细地址"), label.address},
        {tr("联系电话"), label.phone},       {tr("发件日期"), label.date},
    };
    int y = top + 1000;
    for (const auto& row : rows) {
        canvas.printAt(left + 250, y, 12, row.caption + tr("："));
        printValue(y, row.value);
        canvas.line(valueX, y + 380, valueRight, y + 380);
        y += 640;
    }
    printFitted(left + 250, y + 80, 12, tr("发货人：") + label.sender, 0, 240);
}
