/*
 * A grid model over a StockLimits list query that lays unsaved limit edits over the fetched rows.
 * Edits are held in m_changes by product id rather than by row, so they survive a new query and
 * reappear whenever the same product is shown. data() consults them before the stored value, and
 * setData() fills them once parseLimit accepts the text. changes() returns them sorted by id in
 * the form StockLimits::save takes, and clearChanges() drops them and repaints the limit cells.
 */
#include "inventory/StockLimitsModel.h"

#include <algorithm>

StockLimitsModel::StockLimitsModel(QObject* parent) : QSqlQueryModel(parent) {}

void StockLimitsModel::setHeadings()
{
    const QStringList headings = {QStringLiteral("id"), tr("商品编号"), tr("名称及规格"),
                                  tr("库存数量"), tr("上限"), tr("下限")};
    // Stops at the query's column count, so a narrower or empty result gets no stray headings.
    for (int c = 0; c < headings.size() && c < columnCount(); ++c)
        setHeaderData(c, Qt::Horizontal, headings.at(c));
}

Qt::ItemFlags StockLimitsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QSqlQueryModel::flags(index);
    // Only the two limit columns become editable; every other column keeps QSqlQueryModel's
    // read-only flags.
    if (index.isValid() && (index.column() == Upper || index.column() == Lower))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant StockLimitsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
    if (role == Qt::TextAlignmentRole && (col == Quantity || col == Upper || col == Lower))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QSqlQueryModel::data(index, role);
    if (col == Upper || col == Lower) {
        // The id is read straight from the query, not through this data(), to find a pending edit
        // for the product.
        const qint64 id = QSqlQueryModel::data(index.siblingAtColumn(Id)).toLongLong();
        const auto it = m_changes.constFind(id);
        // A pending change applies only to the limit it flagged: after editing the upper limit,
        // the lower one still shows from the database.
        if (it != m_changes.constEnd() && (col == Upper ? it->upperChanged : it->lowerChanged)) {
            const std::optional<Decimal>& v = col == Upper ? it->upper : it->lower;
            return v ? v->toString() : QString();
        }
    }
    const QVariant raw = QSqlQueryModel::data(index, Qt::DisplayRole);
    switch (col) {
    case Code:
        return raw.toString().trimmed();
    case Quantity:
    case Upper:
    case Lower:
        // NULL and blank text both show as empty, in line with how hasLimit treats an empty limit.
        if (raw.isNull() || raw.toString().trimmed().isEmpty())
            return QString();
        return Decimal::fromVariant(raw).toString();
    default:
        return raw;
    }
}

bool StockLimitsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || (index.column() != Upper && index.column() != Lower))
        return false;
    const auto parsed = StockLimits::parseLimit(value.toString());
    if (!parsed)
        return false;
    // Compared with what the cell shows now, pending edits included, so retyping the shown figure
    // records no change and sends no signal.
    if (data(index, Qt::EditRole).toString() == (*parsed ? (*parsed)->toString() : QString()))
        return true; // unchanged
    const qint64 id = QSqlQueryModel::data(index.siblingAtColumn(Id)).toLongLong();
    // operator[] creates an empty Change the first time a product is edited; a later edit of its
    // other limit merges into the same entry.
    StockLimits::Change& c = m_changes[id];
    c.id = id;
    if (index.column() == Upper) {
        c.upperChanged = true;
        c.upper = *parsed;
    } else {
        c.lowerChanged = true;
        c.lower = *parsed;
    }
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QList<StockLimits::Change> StockLimitsModel::changes() const
{
    QList<StockLimits::Change> out = m_changes.values();
    // QHash order is arbitrary; sorting by id hands save a stable order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

void StockLimitsModel::clearChanges()
{
    m_changes.clear();
    // Only the limit columns can show pending values, so only the Upper to Lower block is
    // repainted.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, Upper), index(rowCount() - 1, Lower));
}
