#pragma once

#include <QTableView>

class Database;
class QSqlQuery;
class StockListModel;

// The inventory window's result grid ("DataGrid1"): the listed products, read lazily; the
// selected rows are the ones "打印标签" prints.
class StockResultsGrid : public QTableView
{
    Q_OBJECT
public:
    explicit StockResultsGrid(QWidget* parent);

    // Where the "折合包装" column reads the packs of the rows shown.
    void readPacksFrom(const Database& db);
    // With packsShown, a column "折合包装" follows the listing's own.
    void showRows(QSqlQuery&& rows, bool valueComputed, bool packsShown = false);
    // The same listing read again: as many rows loaded, the cursor and the scrolling kept.
    void showAgain(QSqlQuery&& rows, bool valueComputed, bool packsShown = false);
    // The codes of the selected rows, top to bottom.
    QStringList selectedCodes() const;
    // The code of the row under the cursor; empty when none.
    QString currentCode() const;

    // The look both stock grids share.
    static void styleGrid(QTableView* grid, const QString& name);

private:
    void fitColumns();

    StockListModel* m_model = nullptr;
};
