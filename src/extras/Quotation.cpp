#include "extras/Quotation.h"

#include "common/Capitals.h"
#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "reports/ExportTable.h"
#include "salesdesk/SalesDraft.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Quotation", text);
}

constexpr auto kOwner = ScratchTables::Owner::Quotation;

} // namespace

Quotation::Quotation(const Database& db, Session& session) : m_db(db), m_session(session) {}

QString Quotation::chooseTitle(Title title, const QString& custom)
{
    switch (title) {
    case Title::Quotation:
        m_session.QuoteTitle = tr("报 价 单");
        break;
    case Title::Order:
        m_session.QuoteTitle = tr("订 货 单");
        break;
    case Title::Custom:
        m_session.QuoteTitle = custom;
        break;
    }
    return heading();
}

QString Quotation::heading() const
{
    return tr("开 ") + m_session.QuoteTitle;
}

QString Quotation::addLine(const LineInput& in) const
{
    for (const QString& field : {in.customer, in.name, in.quantity, in.price, in.amount})
        if (field.trimmed().isEmpty())
            return tr("客户、商品名称规格、数量、单价、金额不能空白！");
    for (const QString& number : {in.quantity, in.price, in.amount})
        if (const auto problem = SalesDraft::numberProblem(number.trimmed()))
            return problem->text;
    if (const QString problem = dateProblem(in.date); !problem.isEmpty())
        return problem;
    ScratchTables::DeskLine line;
    line.kehu = in.customer.trimmed();
    line.bianma = in.code.trimmed();
    line.pinming = in.name.trimmed();
    line.danwei = in.unit.trimmed();
    line.shuliang = val(in.quantity);
    line.danjia = val(in.price);
    line.jine = val(in.amount);
    line.beizhu = in.remark;
    line.shijian = in.date.trimmed();
    // Working lines: kept through a crash of the program, not synced to disk each time.
    WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
    ScratchTables(m_db).addDeskLine(line, kOwner);
    tx.commit();
    return {};
}

QString Quotation::dateProblem(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() == 10 && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
        return {};
    return tr("日期请按“yyyy-mm-dd”输入，例如 2026-01-31。");
}

bool Quotation::deleteLine(qint64 id) const
{
    WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
    const bool deleted = ScratchTables(m_db).deleteDeskLine(id, kOwner);
    tx.commit();
    return deleted;
}

void Quotation::clear() const
{
    WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
    ScratchTables(m_db).clearDesk(kOwner);
    tx.commit();
}

QList<SlipLine> Quotation::lines() const
{
    QList<SlipLine> out;
    for (const ScratchTables::DeskLine& l : ScratchTables(m_db).deskLines(kOwner))
        out << SlipLine{l.bianma, l.pinming, l.danwei, l.shuliang, l.danjia, l.jine, l.beizhu};
    return out;
}

std::optional<Decimal> Quotation::total() const
{
    const auto sums = ScratchTables(m_db).deskSums(kOwner);
    if (!sums)
        return std::nullopt;
    return sums->amount;
}

QSqlQuery Quotation::openGrid() const
{
    return ScratchTables(m_db).openDeskGrid(kOwner);
}

ExportTable Quotation::exportTable() const
{
    ExportTable t;
    t.setHeadingFrom(m_session);
    t.setColumnHeadings(tr("商品编号,商品名称及规格,单位,数量,单价,金额,备注"));
    const QList<SlipLine> all = lines();
    for (const SlipLine& l : all)
        t.addRow({ExportCell::text(l.code), ExportCell::text(l.name), ExportCell::text(l.unit),
                  ExportCell::number(l.quantity), ExportCell::price(l.price), ExportCell::money(l.amount),
                  ExportCell::text(l.remark)});
    t.setTotalAmount(slipTotal(all));
    return t;
}

Quotation::Sheet Quotation::sheet(const QString& customer, const QString& date) const
{
    return {m_session.PrintUnitName, m_session.PrintAddress, m_session.PrintPhone, m_session.QuoteTitle,
            customer, date, lines()};
}

void Quotation::draw(PrintCanvas& c, const Sheet& s)
{
    const auto centred = [&](int size, const QString& text) {
        return std::max(0, (10500 - c.textWidth(size, text)) / 2 + 700);
    };
    c.printAt(centred(16, s.unitName), 400, 16, s.unitName);
    c.printAt(centred(10, s.address), 800, 10, s.address);
    c.printAt(centred(10, s.phone), 1000, 10, s.phone);
    c.printAt(centred(15, s.title), 1200, 15, s.title);
    c.printAt(700, 1600, 11, tr("客名户称: ") + s.customer);
    c.printAt(9200, 1600, 10, tr("日期: ") + s.date);

    c.line(700, 1900, 11200, 1900);
    const std::pair<int, const char*> headings[] = {{800, "编 号"},   {3000, "品 名 及 规 格"}, {5455, "单 位"},
                                                    {6200, "数 量"},  {7150, "单 价"},         {8200, "金 额"},
                                                    {9600, "备 注"}};
    for (const auto& [x, text] : headings)
        c.printAt(x, 2100, 10, tr(text));
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        const SlipLine& l = s.lines.at(i);
        const int y = 2500 + 400 * int(i);
        c.printAt(800, y, 10, l.code);
        c.printAt(2100, y, 10, l.name);
        c.printAt(5500, y, 10, l.unit);
        c.printAt(6100, y, 10, l.quantity.toString());
        c.printAt(7000, y, 10, formatPrice(l.price));
        c.printAt(8000, y, 10, formatMoney(l.amount));
        c.printAt(9100, y, 10, l.remark);
    }
    // A short quotation still gets five ruled rows.
    const int rows = std::max(int(s.lines.size()), 5);
    const int grow = 400 * rows;
    c.line(700, 2000, 11200, 2000);
    for (int x : {700, 1950, 5400, 6000, 6900, 7900, 9000})
        c.line(x, 2000, x, 2390 + grow);
    c.line(11200, 2000, 11200, 2350 + grow);
    for (int k = 0; k <= rows; ++k)
        c.line(700, 2390 + 400 * k, 11200, 2390 + 400 * k);

    const Decimal total = slipTotal(s.lines);
    c.printAt(800, 2540 + grow, 10, tr("合计金额（大写）：") + AmountToCapitals(total));
    c.printAt(8700, 2540 + grow, 10, AmountFigureForm(total));
    c.line(700, 2000, 700, 2790 + grow);
    c.line(11200, 2000, 11200, 2790 + grow);
    c.line(700, 2790 + grow, 11200, 2790 + grow);
}
