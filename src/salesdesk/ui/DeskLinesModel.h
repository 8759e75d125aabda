#pragma once

#include "datastore/ScratchTables.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

// The rows of the desk's lines grid (column 0 the row id, then customer, code, name, unit,
// quantity, price, amount, remark).
// A line added is appended to what is shown; the rows shown before stay as they are.
class DeskLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DeskLinesModel(QObject* parent = nullptr);

    using Lines = QList<ScratchTables::DeskLine>;
    // Every line of `lines` in place of those shown.
    void replaceWith(const Lines& lines);
    // The id of the last line shown (0: none).
    qint64 lastId() const;
    // `lines`, added after those shown, appended.
    void appendLines(const Lines& lines);
    // The lines shown, whole: what the document holds as the operator sees it.
    const Lines& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static QList<QVariant> rowOf(const ScratchTables::DeskLine& line);

    QList<QList<QVariant>> m_rows;
    Lines m_lines;
};
