/*
 * Builds the sales-line queries on songhuodan for the fourteen numbered query types held in
 * types(). Each type names up to two selectors (Pick values), and condition() turns the selector
 * texts into one ANDed Condition, or refuses when a required text is empty. run() returns the grid
 * statement and whether any line matches, and total() and totalQuery() sum jine under the same
 * condition. exportTable() and statement() read the rows through rowsOf() into an export table or
 * a printed sheet. Every public entry looks its type number up with type(), and an unknown number
 * gives an empty or zero result rather than an error.
 */
#include "reports/SalesQuery.h"

#include "common/Capitals.h"
#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/RowReader.h"
#include "masterdata/ProductImages.h"

namespace {

using QueryParts::Period;

// Maps a text selector to its column; every other Pick, including Day, Month, Year and None, falls
// through to shijian.
QString pickColumn(Pick pick)
{
    switch (pick) {
    case Pick::Product:
        return QStringLiteral("pinming");
    case Pick::Customer:
        return QStringLiteral("kehu");
    case Pick::Shipper:
        return QStringLiteral("fahuoren");
    case Pick::Number:
        return QStringLiteral("bianhao");
    default:
        return QStringLiteral("shijian");
    }
}

// Month and Year match a period of shijian against the text; every other Pick is an equality on
// the column from pickColumn, so Day compares the whole shijian value with the text.
Condition pickCondition(Pick pick, const QString& value)
{
    switch (pick) {
    case Pick::Month:
        return QueryParts::period(QStringLiteral("shijian"), Period::Month, value);
    case Pick::Year:
        return QueryParts::period(QStringLiteral("shijian"), Period::Year, value);
    default:
        return QueryParts::equals(pickColumn(pick), value);
    }
}


} // namespace

SalesQuery::SalesQuery(const Database& db, const Session& session) : m_db(db), m_session(session) {}

// The list is a function-local static built once, on the first call, by the immediately invoked
// lambda, so the tr() texts are fixed at that moment. The returned reference, and the pointers
// type() hands out into it, stay valid for the program's life.
const QList<SalesQueryType>& SalesQuery::types()
{
    static const QList<SalesQueryType> all = [] {
        const QString day = tr("选择日期：");
        const QString product = tr("选择商品名称：");
        const QString customer = tr("选择客户名称：");
        const QString found = tr("没有查询结果！");
        const QString customerMissing = tr("请选择客户名称及日期！");
        // The tens digit follows the first selector: 11 to 13 pick a date, month or year only, 21
        // to 23 a product, 31 to 34 a customer and 41 to 43 a shipper, while 35 picks a document
        // number alone. Types 11 to 13 have no missing text, so condition() never refuses them,
        // and 11 has no noRows text either, so its empty result shows nothing.
        return QList<SalesQueryType>{
            {11, tr("按日查询"), tr("输入日期："), Pick::Day, {}, Pick::None, {}, {}},
            {12, tr("按月查询"), tr("请输入 年-月："), Pick::Month, {}, Pick::None, {}, tr("没有数据")},
            {13, tr("按年查询"), tr("请输入 年："), Pick::Year, {}, Pick::None, {}, tr("没有数据")},
            {21, tr("商品按日期查询"), product, Pick::Product, day, Pick::Day, tr("请选择商品名称及日期！"), found},
            {22, tr("商品按月份查询"), product, Pick::Product, day, Pick::Month, tr("请选择商品名称及月份！"), found},
            {23, tr("商品按年份查询"), product, Pick::Product, day, Pick::Year, tr("请选择商品名称及年份！"), found},
            {31, tr("客户按日查询"), customer, Pick::Customer, day, Pick::Day, customerMissing, found},
            {32, tr("客户按月份查询"), customer, Pick::Customer, day, Pick::Month, customerMissing, found},
            {33, tr("客户按年份查询"), customer, Pick::Customer, day, Pick::Year, customerMissing, found},
            {34, tr("客户按单据编号查询"), customer, Pick::Customer, tr("选择单据编号："), Pick::Number,
             tr("请选择客户名称及单据编号！"), found},
            {35, tr("按单据单号查询"), {}, Pick::None, tr("选择单据单号："), Pick::Number, tr("请选择单据单号！"), found},
            {41, tr("发货人按日查询"), tr("选择发货人名："), Pick::Shipper, day, Pick::Day, tr("请选择发货人名及日期！"), found},
            {42, tr("发货人按月份查询"), tr("选择发货人姓名："), Pick::Shipper, day, Pick::Month,
             tr("请选择发货人姓名及月份！"), found},
            {43, tr("发货人按年份查询"), tr("选择发货人姓名："), Pick::Shipper, day, Pick::Year,
             tr("请选择发货人姓名及年份！"), found},
        };
    }();
    return all;
}

// Linear search over the static list.
const SalesQueryType* SalesQuery::type(int type)
{
    for (const SalesQueryType& t : types())
        if (t.type == type)
            return &t;
    return nullptr;
}

// Dates, months, years and numbers list newest first; products, customers and shippers list in
// ascending order. None gives an empty ListQuery for a selector the type does not use.
ListQuery SalesQuery::pickList(Pick pick)
{
    const QString table = QStringLiteral("songhuodan");
    switch (pick) {
    case Pick::Day:
        return QueryParts::distinctDescending(table, QStringLiteral("shijian"));
    case Pick::Month:
        return QueryParts::distinctDescending(table, QStringLiteral("shijian"), Period::Month);
    case Pick::Year:
        return QueryParts::distinctDescending(table, QStringLiteral("shijian"), Period::Year);
    case Pick::Number:
        return QueryParts::distinctDescending(table, QStringLiteral("bianhao"));
    case Pick::None:
        return {};
    default:
        return QueryParts::distinctAscending(table, pickColumn(pick));
    }
}

ListQuery SalesQuery::productsLike(const QString& typed)
{
    return ProductCatalog::productsNamedLike(typed);
}

// Refuses only when the type has a missing text and a used selector's text is empty: type 21 with
// a product but no date gives nullopt. For types 11 to 13 an empty text is not refused and becomes
// a condition on an empty value. Each used selector adds its condition with &=, starting from a
// default Condition.
std::optional<Condition> SalesQuery::condition(const SalesQueryType& t, const QString& first,
                                               const QString& second) const
{
    if (!t.missing.isEmpty()
        && ((t.first != Pick::None && first.isEmpty()) || (t.second != Pick::None && second.isEmpty())))
        return std::nullopt;
    Condition where;
    if (t.first != Pick::None)
        where &= pickCondition(t.first, first);
    if (t.second != Pick::None)
        where &= pickCondition(t.second, second);
    return where;
}

// An unknown type number returns the default Outcome: Empty, with no message and an empty grid
// statement.
SalesQuery::Outcome SalesQuery::run(int typeNumber, const QString& first, const QString& second) const
{
    Outcome out;
    const SalesQueryType* t = type(typeNumber);
    if (!t)
        return out;
    const auto where = condition(*t, first, second);
    if (!where) {
        out.kind = Outcome::Kind::Refused;
        out.message = t->missing;
        return out;
    }
    // The aliases become the grid's captions; type 35 adds beizhu as a ninth column.
    QString columns = QStringLiteral("bianhao AS 编号, kehu AS 客户, pinming AS 商品名称, danwei AS 单位, "
                                     "shuliang AS 數量, danjia AS 单价, jine AS 金额, shijian AS 时间");
    if (typeNumber == 35)
        columns += QStringLiteral(", beizhu AS 备注");
    // The grid gets the full statement to fetch as it scrolls. The Listed or Empty decision comes
    // from a separate SELECT 1 with the same condition and parameters.
    out.grid = {QStringLiteral("SELECT %1 FROM songhuodan WHERE %2 ORDER BY shijian, id").arg(columns, where->sql),
                where->params};
    const bool found = m_db.exists(QStringLiteral("SELECT 1 FROM songhuodan WHERE %1").arg(where->sql), where->params);
    out.kind = found ? Outcome::Kind::Listed : Outcome::Kind::Empty;
    if (out.kind == Outcome::Kind::Empty)
        out.message = t->noRows;
    return out;
}

Decimal SalesQuery::total(int typeNumber, const QString& first, const QString& second) const
{
    const auto sum = totalQuery(typeNumber, first, second);
    // A refused or unknown selection gives a default Decimal without touching the database;
    // otherwise the single sum is passed through QueryParts::thousandths.
    return sum ? QueryParts::thousandths(m_db.scalar(sum->sql, sum->params)) : Decimal();
}

std::optional<ListQuery> SalesQuery::totalQuery(int typeNumber, const QString& first, const QString& second) const
{
    const SalesQueryType* t = type(typeNumber);
    const auto where = t ? condition(*t, first, second) : std::nullopt;
    if (!where)
        return std::nullopt;
    return ListQuery{
        QStringLiteral("SELECT %1 FROM songhuodan WHERE %2").arg(QueryParts::exactSum(QStringLiteral("jine")), where->sql),
        where->params};
}

// Always selects all nine columns, beizhu last at index 8, in the grid's shijian, id order;
// exportTable and statement read them by these indices.
std::unique_ptr<RowReader> SalesQuery::rowsOf(const Condition& where) const
{
    return std::make_unique<RowReader>(m_db,
                                       QStringLiteral("SELECT bianhao, kehu, pinming, danwei, shuliang, danjia, jine, "
                                                      "shijian, beizhu FROM songhuodan WHERE %1 ORDER BY shijian, id")
                                           .arg(where.sql),
                                       where.params);
}

ExportTable SalesQuery::exportTable(int typeNumber, const QString& first, const QString& second,
                                    bool withPictures, const QString& imageDir) const
{
    ExportTable table;
    table.setHeadingFrom(m_session);
    const QString heading = tr("编号,客户,商品名称,单位,数量,单价,金额,时间");
    table.setColumnHeadings(typeNumber == 35 ? heading + tr(",备注") : heading);
    table.maxPictures = MaxPictures;
    if (withPictures)
        table.pictureColumn = QLatin1Char('I');
    const SalesQueryType* t = type(typeNumber);
    const auto where = t ? condition(*t, first, second) : std::nullopt;
    Decimal total;
    if (where) {
        const auto rows = rowsOf(*where);
        RowReader& q = *rows;
        // A document's lines follow each other: its number, customer and date are shared.
        QString number, customer, date;
        while (q.next()) {
            const Decimal amount = q.decimal(6);
            const QString product = q.text(2);
            number = q.text(0, number);
            customer = q.text(1, customer);
            date = q.text(7, date);
            QList<ExportCell> cells = {ExportCell::text(number),             ExportCell::text(customer),
                                       ExportCell::text(product),            ExportCell::text(q.text(3)),
                                       ExportCell::number(q.decimal(4)),     ExportCell::price(q.decimal(5)),
                                       ExportCell::money(amount),            ExportCell::text(date)};
            if (typeNumber == 35)
                cells << ExportCell::text(q.text(8));
            // table.rows.size() counts the rows already added, so only rows 0 to 299 can get a
            // picture path; later rows get an empty one.
            const bool picture = withPictures && table.rows.size() < MaxPictures;
            table.addRow(cells, picture ? ProductImages::pathFor(imageDir, product.trimmed()) : QString());
            // Summed from the exact Decimal amounts as they are written, so the total matches the
            // table's rows.
            total += amount;
        }
    }
    table.setTotalAmount(total);
    return table;
}

// Same rows and order as exportTable, but every cell is text: quantity and price through
// Decimal::toString, amount through formatMoney. A refused selection leaves no rows and a zero
// total.
ListSheet SalesQuery::statement(int typeNumber, const QString& first, const QString& second,
                                const QString& title) const
{
    ListSheet sheet;
    sheet.company = m_session.PrintUnitName;
    sheet.title = tr("对 帐 单");
    sheet.noteLeft = tr("查询对象： ") + first;
    // Address and telephone under the company, as on the other lists: the note line
    // keeps its room for a long customer or product name.
    sheet.contact = ListPrint::contactLine(m_session);
    sheet.noteRight = tr("查询类型： ") + title;
    // Long names go on over further lines rather than lose their middle (a size, a length);
    // the time keeps clear of the amount before it.
    sheet.columns = {{tr("单据编号"), 1000},      {tr("客户名称"), 1900, false, true}, {tr("商品名称"), 2500, false, true},
                     {tr("单位"), 600},           {tr("数量"), 900, true},            {tr("单价"), 1000, true},
                     {tr("金 额"), 1200, true},   {tr("时 间"), 1400, false, false, 200}};
    Decimal total;
    const SalesQueryType* t = type(typeNumber);
    if (const auto where = t ? condition(*t, first, second) : std::nullopt) {
        const auto rows = rowsOf(*where);
        RowReader& q = *rows;
        while (q.next()) {
            const Decimal amount = q.decimal(6);
            sheet.rows << QStringList{q.text(0), q.text(1), q.text(2), q.text(3), q.decimal(4).toString(),
                                      q.decimal(5).toString(), formatMoney(amount), q.text(7)};
            total += amount;
        }
    }
    // The total is printed twice, in capitals through AmountToCapitals and in figures through
    // formatMoney.
    sheet.totalLeft = tr("合计金额（大写）：") + AmountToCapitals(total);
    sheet.totalLine = tr("￥：") + formatMoney(total);
    return sheet;
}
