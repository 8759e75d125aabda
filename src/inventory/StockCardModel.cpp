/*
 * Fills the cells of the two grids: each column index picks one field of a card line or a drift
 * row, formatted for display. The base model supplies headings, counts and alignment.
 */
#include "inventory/StockCardModel.h"

#include "common/Formats.h"

// In is passed as the first number column, so in, out, balance, cost and value align right while
// date through name stay left.
StockCardModel::StockCardModel(QObject* parent) : HeldRowsModel(StockCard::columnHeadings(), In, parent) {}

QString StockCardModel::text(const StockCard::Line& l, int column) const
{
    switch (column) {
    case Date: return l.date;
    case Number: return l.number;
    case Kind: return l.kind;
    case Code: return l.code;
    case Name: return l.name;
    case In: return StockCard::movedText(l, l.in);
    case Out: return StockCard::movedText(l, l.out);
    case Balance: return l.balance.toString();
    case Cost: return formatPrice(l.cost);
    case Value: return formatMoney(l.value);
    }
    return {};
}

// Stock is the first number column, so the three quantity columns align right.
StockDriftModel::StockDriftModel(QObject* parent)
    : HeldRowsModel({StockCard::tr("编码"), StockCard::tr("商品名称"), StockCard::tr("库存数量"),
                     StockCard::tr("结存数量"), StockCard::tr("相差")},
                    Stock, parent)
{
}

QString StockDriftModel::text(const StockCard::Drift& d, int column) const
{
    switch (column) {
    case Code: return d.code;
    case Name: return d.name;
    case Stock: return d.stock.toString();
    case Balance: return d.balance.toString();
    case Difference: return d.difference().toString();
    }
    return {};
}
