#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The rows of a count grid as texts, read-only: a whole-shop count lists every product of
// the shop, which a grid shows without an item per cell. Columns from `firstNumber` on are
// figures, right-aligned.
class QTableView;
class QWidget;

class CountRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    CountRowsModel(QStringList headings, int firstNumber, QObject* parent);

    void setRows(QList<QStringList> rows);
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headings;
    int m_firstNumber;
    QList<QStringList> m_rows;
};

// A grid of the count window over its own model: whole rows chosen, the name (column 1)
// taking the room left, Tab leaving the grid.
QTableView* countGrid(const char* name, CountRowsModel* model, QWidget* parent);
