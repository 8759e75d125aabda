#include "inventory/StockListModel.h"

#include "common/Formats.h"
#include "inventory/StockQuery.h"

StockListModel::StockListModel(QObject* parent) : QSqlQueryModel(parent) {}

void StockListModel::setValueComputed(bool computed)
{
    m_computed = computed;
    setHeadings();
}

void StockListModel::setHeadings()
{
    const QStringList headings = {tr("商品编号"), tr("名称及规格"),
                                  m_computed ? tr("最近进价") : tr("成本均价"),
                                  tr("单位"), tr("库存数量"), tr("金额"), tr("条码"), StockQuery::packsHeading()};
    for (int c = 0; c < headings.size() && c < columnCount(); ++c)
        setHeaderData(c, Qt::Horizontal, headings.at(c));
}

QVariant StockListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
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
        return raw.isNull() ? QString() : Decimal::fromVariant(raw).toString();
    case Value:
        if (m_computed) {
            const QVariant qty = QSqlQueryModel::data(index.siblingAtColumn(Quantity), Qt::DisplayRole);
            const QVariant price = QSqlQueryModel::data(index.siblingAtColumn(Price), Qt::DisplayRole);
            return formatMoney(StockQuery::valueAt(Decimal::fromVariant(qty), Decimal::fromVariant(price)));
        }
        return formatMoney(Decimal::fromVariant(raw)); // an empty value counts as 0, as in the total
    case PackStock:
        return StockQuery::packedStock(
            Decimal::fromVariant(QSqlQueryModel::data(index.siblingAtColumn(Quantity), Qt::DisplayRole)),
            QSqlQueryModel::data(index.siblingAtColumn(Unit), Qt::DisplayRole).toString(), raw,
            QSqlQueryModel::data(index.siblingAtColumn(PackFactor), Qt::DisplayRole));
    default:
        return raw;
    }
}
