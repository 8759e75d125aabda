#pragma once

#include <QTableView>

class QSqlQuery;
class StockListModel;

// The inventory window's result grid ("DataGrid1"): the listed products, read lazily; the
// selected rows are the ones "打印标签" prints.
class StockResultsGrid : public QTableView
{
    Q_OBJECT
public:
    explicit StockResultsGrid(QWidget* parent);

    void showRows(QSqlQuery&& rows, bool valueComputed);
    // The same listing read again: as many rows loaded, the cursor and the scrolling kept.
    void showAgain(QSqlQuery&& rows, bool valueComputed);
    // The codes of the selected rows, top to bottom.
    QStringList selectedCodes() const;
    // The code of the row under the cursor; empty when none.
    QString currentCode() const;

    // The look both stock grids share.
    static void styleGrid(QTableView* grid, const QString& name);

private:
    StockListModel* m_model = nullptr;
};
