#pragma once

#include "masterdata/PackUnits.h"

#include <QHash>
#include <QSet>
#include <QSqlQueryModel>

class Database;

// The inventory grid over a StockListing's rows: fetched in chunks as the grid scrolls,
// numbers shown in the shop's formats (price "####0.000", value "####0.00"). When the
// value is computed (supplier listing), it is quantity × price, exactly. When the shop keeps
// packs, a column PackStock after the listing's own shows each product's stock in its largest
// pack, the packs read for a block of rows at a time as they are shown.
class StockListModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    enum Column { Code, Name, Price, Unit, Quantity, Value, Barcode, ColumnCount, PackStock = ColumnCount };

    explicit StockListModel(QObject* parent = nullptr);

    // Sets the headings; a computed value means the price column is the latest price.
    void setValueComputed(bool computed);
    // Where the packs of the rows shown are read from.
    void setPackSource(const Database* db) { m_db = db; }
    // Whether the next query shows PackStock; set before setQuery.
    void setPacksShown(bool shown) { m_packsShown = shown; }
    bool packsShown() const { return m_packsShown && QSqlQueryModel::columnCount() > 0; }

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    void queryChange() override;

private:
    void setHeadings();
    const QList<PackUnit>& packsOfRow(int row) const;
    QString packStock(int row) const;

    bool m_computed = false;
    bool m_packsShown = false;
    const Database* m_db = nullptr;
    mutable QSet<int> m_blocksRead;
    mutable QList<QList<PackUnit>> m_rowPacks; // by row, for the blocks read
};
