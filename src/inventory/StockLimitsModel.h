#pragma once

#include "inventory/StockLimits.h"

#include <QHash>
#include <QSqlQueryModel>

// The limits grid: rows fetched lazily; the upper and lower limit cells are editable.
// What is typed is kept here, by product, until it is saved in one go; showing another
// list keeps it, so the user can set several categories before saving.
class StockLimitsModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    enum Column { Id, Code, Name, Quantity, Upper, Lower, ColumnCount };

    explicit StockLimitsModel(QObject* parent = nullptr);

    void setHeadings();

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Empty text clears the limit; anything that is not a number is refused (false).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool hasChanges() const { return !m_changes.isEmpty(); }
    QList<StockLimits::Change> changes() const;
    void clearChanges();

private:
    QHash<qint64, StockLimits::Change> m_changes;
};
