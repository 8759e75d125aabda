/*
 * A stock list model over QSqlQueryModel that formats numbers for display. It can add one computed
 * column showing stock in packs, and in computed mode it values stock from quantity and price
 * instead of reading the value column. Packs are looked up lazily by product name in blocks of 32
 * rows and cached per row in m_rowPacks, with m_blocksRead marking the blocks already tried.
 * queryChange clears both, so a new query does not show the packs of the old rows. The pack column
 * follows the query's own columns and exists only while m_packsShown is set and the query has
 * columns.
 */
#include "inventory/StockListModel.h"

#include "common/Formats.h"
#include "inventory/StockQuery.h"
#include "datastore/Database.h"

#include <algorithm>

namespace {

// A screenful of rows: the packs of a block are read with one statement.
constexpr int kBlock = 32;

} // namespace

StockListModel::StockListModel(QObject* parent) : QSqlQueryModel(parent) {}

void StockListModel::queryChange()
{
    m_blocksRead.clear();
    m_rowPacks.clear();
}

// Each block is tried once, even when the look-up fails or finds nothing, until queryChange. Row
// 70, for example, is in block 2, which covers rows 64 to 95, cut short at rowCount. m_rowPacks
// grows only when a block finds packs, and rows past its end get the shared empty list.
const QList<PackUnit>& StockListModel::packsOfRow(int row) const
{
    static const QList<PackUnit> none;
    const int block = row / kBlock;
    if (m_db && !m_blocksRead.contains(block)) {
        m_blocksRead.insert(block);
        const int first = block * kBlock;
        const int end = std::min(rowCount(), first + kBlock);
        QStringList names;
        for (int r = first; r < end; ++r)
            names << QSqlQueryModel::data(index(r, Name), Qt::DisplayRole).toString();
        try {
            const QHash<QString, QList<PackUnit>> found = StockQuery::packsOf(*m_db, names);
            if (!found.isEmpty()) {
                // The cache only ever grows; rows of earlier blocks keep their entries.
                if (m_rowPacks.size() < end)
                    m_rowPacks.resize(end);
                for (int r = first; r < end; ++r)
                    m_rowPacks[r] = found.value(names.at(r - first));
            }
        } catch (const DbError&) {
            // The column stays empty; the next query tells of a database gone.
        }
    }
    return row < m_rowPacks.size() ? m_rowPacks.at(row) : none;
}

QString StockListModel::packStock(int row) const
{
    // Most products have no pack: their cell costs no more than the look-up.
    const QList<PackUnit>& packs = packsOfRow(row);
    if (packs.isEmpty())
        return {};
    // Quantity and unit are read raw from the query, so the display formatting in data() does not
    // enter the calculation.
    return StockQuery::packedStock(Decimal::fromVariant(QSqlQueryModel::data(index(row, Quantity), Qt::DisplayRole)),
                                   QSqlQueryModel::data(index(row, Unit), Qt::DisplayRole).toString(), packs);
}

int StockListModel::columnCount(const QModelIndex& parent) const
{
    const int columns = QSqlQueryModel::columnCount(parent);
    // The extra column is added only at the top level and only when the query has columns, so an
    // empty model stays empty.
    return columns > 0 && m_packsShown && !parent.isValid() ? columns + 1 : columns;
}

QVariant StockListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Every other section, including the pack section while packs are hidden, falls through to
    // QSqlQueryModel.
    if (orientation == Qt::Horizontal && section == PackStock && packsShown() && role == Qt::DisplayRole)
        return StockQuery::packsHeading();
    return QSqlQueryModel::headerData(section, orientation, role);
}

void StockListModel::setValueComputed(bool computed)
{
    m_computed = computed;
    // Headings are set again because the price column's heading depends on the mode.
    setHeadings();
}

void StockListModel::setHeadings()
{
    const QStringList headings = {tr("商品编号"), tr("名称及规格"),
                                  m_computed ? tr("最近进价") : tr("成本均价"),
                                  tr("单位"), tr("库存数量"), tr("金额"), tr("条码")};
    // The pack column's heading is not set here; headerData supplies it.
    for (int c = 0; c < headings.size() && c < columnCount(); ++c)
        setHeaderData(c, Qt::Horizontal, headings.at(c));
}

QVariant StockListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
    // Checked first because PackStock is not a query column; it has display and edit text only.
    if (col == PackStock)
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(packStock(index.row())) : QVariant();
    const bool numeric = col == Price || col == Quantity || col == Value;
    if (role == Qt::TextAlignmentRole && numeric)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QSqlQueryModel::data(index, role);

    const QVariant raw = QSqlQueryModel::data(index, Qt::DisplayRole);
    switch (col) {
    case Code:
        return raw.toString().trimmed();
    case Price:
        if (raw.isNull() || raw.toString().trimmed().isEmpty())
            return QString();
        return formatPrice(Decimal::fromVariant(raw));
    case Quantity:
        // Only NULL shows as empty here; an empty text still goes through Decimal::fromVariant.
        return raw.isNull() ? QString() : Decimal::fromVariant(raw).toString();
    case Value:
        // In computed mode, the stored value column is ignored and the value is worked out by
        // StockQuery::valueAt from the raw quantity and price.
        if (m_computed) {
            const QVariant qty = QSqlQueryModel::data(index.siblingAtColumn(Quantity), Qt::DisplayRole);
            const QVariant price = QSqlQueryModel::data(index.siblingAtColumn(Price), Qt::DisplayRole);
            return formatMoney(StockQuery::valueAt(Decimal::fromVariant(qty), Decimal::fromVariant(price)));
        }
        return formatMoney(Decimal::fromVariant(raw)); // an empty value counts as 0, as in the total
    default:
        return raw;
    }
}
