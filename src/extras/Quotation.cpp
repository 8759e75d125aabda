/*
 * Quotation keeps its lines as scratch desk lines stored under its own ScratchTables owner, apart
 * from other owners' lines. addLine checks and converts the typed text and stores one line. scan
 * looks a product up by code and either adds it through addLine or raises by one the quantity of
 * the line that already holds it. Every write runs in a Draft-durability WriteTransaction. lines,
 * total, openGrid and exportTable read the same lines back. sheet copies them together with the
 * session's heading texts, and the static draw lays that Sheet out over as many sheets as its rows
 * need, with no database access.
 */
#include "extras/Quotation.h"

#include "common/Capitals.h"
#include "common/Formats.h"
#include "common/PaperFormat.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "masterdata/Barcode.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"
#include "reports/ExportTable.h"
#include "salesdesk/SalesDraft.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>

namespace {

// Quotation is not a QObject, so this helper gives its texts a translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("Quotation", text);
}

// Every ScratchTables call here passes this owner, so clear() and deleteLine() never touch another
// owner's lines.
constexpr auto kOwner = ScratchTables::Owner::Quotation;

} // namespace

Quotation::Quotation(const Database& db, Session& session) : m_db(db), m_session(session) {}

// The chosen title is kept in the session, where heading() and sheet() read it later; a custom
// text is stored as given, even when empty.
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
    // Customer, name, quantity, price and amount are required, and text of spaces alone counts as
    // blank; code, unit and remark may be empty.
    for (const QString& field : {in.customer, in.name, in.quantity, in.price, in.amount})
        if (field.trimmed().isEmpty())
            return tr("客户、商品名称规格、数量、单价、金额不能空白！");
    // Each number is checked after trimming; the text of the first problem found is returned and
    // nothing is stored.
    for (const QString& number : {in.quantity, in.price, in.amount})
        if (const auto problem = Notice::numberProblem(number.trimmed()))
            return problem->text;
    // The date must also pass dateProblem, so scan's lines need a valid date in `in` too.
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
    // A line in one of the product's packs keeps that pack's size, as a sale of it would.
    if (const PackUnits packs(m_db); !line.danwei.isEmpty() && packs.any()) {
        const ProductCatalog catalog(m_db);
        auto product = line.bianma.isEmpty() ? std::nullopt : catalog.byCode(line.bianma);
        if (!product || product->name.trimmed() != line.pinming)
            product = catalog.byName(line.pinming);
        if (product) {
            if (const auto unit = packs.unitNamed(*product, line.danwei)) {
                if (!PackUnits::baseQuantity(line.shuliang, unit->factor))
                    return tr("数量“%1%2”换算成基本单位是 %1 × %3，超出了能记的 6 位小数或太大，请改一下数量。")
                        .arg(line.shuliang.toString(), unit->name, unit->factor.toString());
                line.huansuan = unit->factor;
            }
        }
    }
    // Working lines: kept through a crash of the program, not synced to disk each time.
    WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
    ScratchTables(m_db).addDeskLine(line, kOwner);
    tx.commit();
    return {};
}

QString Quotation::scan(const QString& code, const LineInput& in, bool* unknown) const
{
    // In a shop with packs a pack's barcode names the product in that pack.
    std::optional<Product> product;
    std::optional<LineUnit> unit;
    // With packs, the pack lookup gives both the product and the pack that was scanned; without
    // them only the product is looked up, so unit stays empty and the base line is used.
    if (const PackUnits packs(m_db); packs.any()) {
        if (auto scanned = packs.byScan(code)) {
            product = scanned->product;
            unit = scanned->unit;
        }
    } else {
        product = ProductCatalog(m_db).byScan(code);
    }
    // unknown is set whenever a pointer is given, before either return.
    if (unknown)
        *unknown = !product;
    if (!product)
        return Barcode::unknownText(code.trimmed());
    // A pack's barcode raises the line in that pack, the product's own the base line.
    const auto sameUnit = [&](const ScratchTables::DeskLine& l) {
        if (!unit || unit->isBase())
            return l.huansuan == Decimal::fromInt(1);
        return l.danwei == unit->name && l.huansuan == unit->factor;
    };
    const ScratchTables scratch(m_db);
    std::optional<ScratchTables::DeskLine> line;
    // If several lines match, the last one in deskLines order is the one raised.
    for (const auto& l : scratch.deskLines(kOwner))
        if (l.bianma == product->code && l.pinming == product->name.trimmed() && sameUnit(l))
            line = l;
    // With no matching line, a new line goes through addLine with quantity 1 at the pack's retail
    // price or the product's sale price, and with the customer, remark and date from `in`;
    // addLine's checks apply, so an empty amount is refused there as blank.
    if (!line) {
        LineInput add = in;
        add.code = product->code;
        add.name = product->name;
        add.unit = unit ? unit->name : product->unit;
        add.quantity = QStringLiteral("1");
        add.price = (unit ? unit->retailPrice : product->salePrice).toString();
        add.amount = SalesDraft::amountText(add.quantity, add.price);
        return addLine(add);
    }
    // An existing line is raised by one and its amount is worked out again from the new quantity
    // and its stored price; an empty result means the figure is out of range and nothing is
    // written.
    const Decimal quantity = line->shuliang + Decimal::fromInt(1);
    const QString amount = SalesDraft::amountText(quantity.toString(), line->danjia.toString());
    if (amount.isEmpty())
        return tr("数字太大，请重新输入。");
    WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
    // beiyong1 is passed back as it was stored.
    scratch.updateDeskLine(line->id, quantity, val(amount), line->beiyong1, kOwner);
    tx.commit();
    return {};
}

QString Quotation::dateProblem(const QString& text)
{
    const QString t = text.trimmed();
    // Exactly ten characters that form a real date: "2026-1-31" fails on length (9) and
    // "2026-02-30" fails as a date.
    if (t.size() == 10 && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
        return {};
    return tr("日期请按“yyyy-mm-dd”输入，例如 2026-01-31。");
}

bool Quotation::deleteLine(qint64 id) const
{
    WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
    // False when this owner has no line with that id.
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
        out << SlipLine{l.bianma, l.pinming, l.danwei, l.shuliang, l.danjia, l.jine, l.beizhu, l.huansuan};
    return out;
}

std::optional<Decimal> Quotation::total() const
{
    const auto sums = ScratchTables(m_db).deskSums(kOwner);
    // With no lines there are no sums, and nullopt is returned rather than zero.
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
    // The export total comes from the same lines as its rows, through slipTotal, as on the printed
    // sheet.
    t.setTotalAmount(slipTotal(all));
    return t;
}

Quotation::Sheet Quotation::sheet(const QString& customer, const QString& date) const
{
    // A snapshot taken at call time, so draw works from these values alone.
    return {m_session.PrintUnitName, m_session.PrintAddress, m_session.PrintPhone, m_session.QuoteTitle,
            customer, date, lines()};
}

namespace {

// The 210x140 sheet's grid: the rule to the right of each column and the rows a sheet holds.
constexpr int GridLeft = 700, GridRight = 11200, RowStep = 400, MinimumRows = 5, CellPadding = 60;
// The x positions of the vertical grid rules, the left border 700 included; GridRight is the right
// border.
constexpr int Rules[] = {700, 1950, 5400, 6000, 6900, 7900, 9000};

// Width up to the nearest rule right of x, less padding: x = 2100 reaches the rule at 5400, giving
// 5400 - 2100 - 60 = 3240; x = 9100 has no rule before 11200, giving 2040.
int cellWidth(int x)
{
    int end = GridRight;
    for (int rule : Rules)
        if (rule > x && rule < end)
            end = rule;
    return end - x - CellPadding;
}

// As many rows as leave the totals band on the paper.
int rowsPerSheet()
{
    // The totals band ends 2790 + 400 × rows down the sheet, so rows are as many as keep that on
    // the paper: a height of 7937 twips gives (7937 - 2790) / 400 = 12 rows, and never fewer than
    // 5.
    const int paper = paperFormatFor(QStringLiteral("0"))->sizeTwips().height();
    return std::max(MinimumRows, (paper - 2790) / RowStep);
}

// Where one quotation line goes: its index in Sheet::lines, its page, its first row there and its
// name split into printed lines.
struct Placed
{
    qsizetype line;
    int page, row;
    WrappedText name;
};

} // namespace

void Quotation::draw(PrintCanvas& c, const Sheet& s)
{
    // Headings wider than the sheet print smaller; address and telephone share the centre
    // of the wider of the two, as on the slips.
    constexpr int Band = 10500, Offset = 700, Room = Band - 600;
    // Centres a width in the 10500-wide band starting at 700: a width of 4500 starts at (10500 -
    // 4500) / 2 + 700 = 3700, and an over-wide one at 0.
    const auto centred = [&](int width) { return std::max(0, (Band - width) / 2 + Offset); };
    const FittedText unitName = fitToWidth(c, s.unitName, Room, 16);
    const FittedText address = fitToWidth(c, s.address, Room, 10);
    const FittedText phone = fitToWidth(c, s.phone, Room, 10);
    // Address and telephone share the smaller of their two fitted sizes and one x, taken from the
    // wider text, so they line up.
    const int lineSize = std::min(address.size, phone.size);
    const int lineX = centred(std::max(c.textWidth(lineSize, address.text), c.textWidth(lineSize, phone.text)));

    // A name too long for its column even at a smaller size wraps over further rows; a
    // quotation longer than the sheet goes on over further sheets.
    const int capacity = rowsPerSheet();
    const int nameWidth = cellWidth(2100);
    QList<Placed> placed;
    QList<int> rowsUsed{0};
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        const QString& text = s.lines.at(i).name;
        // A name is first tried on one line, shrinking from size 10 down to 8; if it still had to
        // be cut, it is wrapped over several rows at size 10 instead.
        WrappedText name{10, {text}};
        const FittedText oneLine = fitToWidth(c, text, nameWidth, 10, 8);
        if (oneLine.text == text)
            name.size = oneLine.size;
        else
            name.lines = wrapToWidth(c, text, nameWidth, 10);
        // A name longer than a whole sheet is cut to a sheet's rows, with an ellipsis on the last
        // one, so every line fits on one sheet.
        if (name.lines.size() > capacity) {
            name.lines.resize(capacity);
            name.lines.last() = cutToWidth(c, name.lines.last() + QStringLiteral("…"), nameWidth, 10);
        }
        // A line that does not fit in the rows left starts a new sheet; a line is never split over
        // two sheets. rowsUsed holds the rows taken on each sheet.
        if (rowsUsed.last() + int(name.lines.size()) > capacity)
            rowsUsed << 0;
        placed << Placed{i, int(rowsUsed.size()) - 1, rowsUsed.last(), name};
        rowsUsed.last() += int(name.lines.size());
    }
    // rowsUsed starts as {0}, so a quotation with no lines still prints one sheet with an empty
    // grid.
    const int pages = int(rowsUsed.size());

    const auto cell = [&](int x, int y, const QString& text) {
        const FittedText fitted = fitToWidth(c, text, cellWidth(x), 10);
        c.printAt(x, y, fitted.size, fitted.text);
    };
    // placed is in page order, so next carries on from sheet to sheet.
    qsizetype next = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            c.newPage();
        c.printAt(centred(c.textWidth(unitName.size, unitName.text)), 400, unitName.size, unitName.text);
        c.printAt(lineX, 800, lineSize, address.text);
        c.printAt(lineX, 1000, lineSize, phone.text);
        c.printAt(centred(c.textWidth(15, s.title)), 1200, 15, s.title);
        if (pages > 1)
            c.printAt(9200, 1400, 10, tr("第 %1 页 共 %2 页").arg(page + 1).arg(pages));
        c.printAt(700, 1600, 11, tr("客名户称: ") + s.customer);
        c.printAt(9200, 1600, 10, tr("日期: ") + s.date);

        c.line(700, 1900, 11200, 1900);
        const std::pair<int, const char*> headings[] = {{800, "编 号"},   {3000, "品 名 及 规 格"}, {5455, "单 位"},
                                                        {6200, "数 量"},  {7150, "单 价"},         {8200, "金 额"},
                                                        {9600, "备 注"}};
        for (const auto& [x, text] : headings)
            c.printAt(x, 2100, 10, tr(text));
        // Rows that continue a wrapped name; the rule above each is left out so the name's rows
        // read as one cell.
        QList<int> joined;
        for (; next < placed.size() && placed.at(next).page == page; ++next) {
            const Placed& at = placed.at(next);
            const SlipLine& l = s.lines.at(at.line);
            const int y = 2500 + RowStep * at.row;
            cell(800, y, l.code);
            for (qsizetype k = 0; k < at.name.lines.size(); ++k) {
                // The name is printed at its own size rather than through cell, so wrapped rows
                // are not refitted or cut again.
                c.printAt(2100, y + RowStep * int(k), at.name.size, at.name.lines.at(k));
                if (k > 0)
                    joined << at.row + int(k);
            }
            cell(5500, y, l.unit);
            cell(6100, y, l.quantity.toString());
            cell(7000, y, formatPrice(l.price));
            cell(8000, y, formatMoney(l.amount));
            cell(9100, y, l.remark);
        }
        // A short quotation still gets five ruled rows.
        const int rows = std::max(rowsUsed.at(page), MinimumRows);
        const int grow = RowStep * rows;
        c.line(700, 2000, 11200, 2000);
        for (int x : Rules)
            c.line(x, 2000, x, 2390 + grow);
        c.line(11200, 2000, 11200, 2350 + grow);
        for (int k = 0; k <= rows; ++k)
            if (!joined.contains(k))
                c.line(700, 2390 + RowStep * k, 11200, 2390 + RowStep * k);

        // Only the last sheet carries the total in capitals and figures; the others say the
        // quotation continues.
        if (page == pages - 1) {
            const Decimal total = slipTotal(s.lines);
            c.printAt(800, 2540 + grow, 10, tr("合计金额（大写）：") + AmountToCapitals(total));
            c.printAt(8700, 2540 + grow, 10, AmountFigureForm(total));
        } else {
            c.printAt(800, 2540 + grow, 10, tr("（续下页）"));
        }
        c.line(700, 2000, 700, 2790 + grow);
        c.line(11200, 2000, 11200, 2790 + grow);
        c.line(700, 2790 + grow, 11200, 2790 + grow);
    }
}
