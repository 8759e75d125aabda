#pragma once

#include <QSqlQueryModel>

// The inventory grid over a StockListing's rows: fetched in chunks as the grid scrolls,
// numbers shown in the shop's formats (price "####0.000", value "####0.00"). When the
// value is computed (supplier listing), it is quantity × price, exactly.
class StockListModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    // With packs the rows carry the largest pack's name and factor: PackStock shows the
    // stock in it, PackFactor stays hidden.
    enum Column { Code, Name, Price, Unit, Quantity, Value, Barcode, ColumnCount, PackStock = ColumnCount, PackFactor };

    explicit StockListModel(QObject* parent = nullptr);

    // Sets the headings; a computed value means the price column is the latest price.
    void setValueComputed(bool computed);
    bool packsShown() const { return columnCount() > PackStock; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void setHeadings();
    bool m_computed = false;
};
