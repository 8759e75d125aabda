#pragma once

#include <QList>
#include <QString>

#include <functional>

// Moves a shop from its embedded database file (shd.db) onto the empty server database
// that a data folder's settings name: the schema as a new database gets it, then every
// row with its id, all in one transaction, every value as the file holds it (an amount
// column holding a text that is no number is refused, never stored as 0). Afterwards the row
// counts and the sums of every amount column, as read from the file and as the server holds
// them, are compared; any difference, refusal or failure leaves the server database as it was.
//
// run() opens its own connections in the thread that calls it, so it may run off the
// interface thread while the program stays connected to the same server.
class ShopImport
{
public:
    // One line of the comparison, as read on each side: a table's row count (column
    // empty), one amount column's sum, or a figure the program works out from the rows
    // (the next document number, the stock value).
    struct Line
    {
        QString table;
        QString column;
        QString source;
        QString target;
        bool equal = false;
        QString label; // what is compared, as shown: "行数", "jine 合计", "下一个单号" …
        QString meaning; // what the table holds: "商品", "客户" …
    };

    struct Result
    {
        bool ok = false;
        QString message;     // what the operator is shown
        QList<Line> compared; // empty when nothing was copied
        qint64 rows = 0;      // rows copied
        qint64 milliseconds = 0;
        // The comparison as plain text, one line per table or column, for a terminal.
        QString comparisonText() const;
    };

    // Told the table being copied and the rows done of all; false stops the import.
    using Progress = std::function<bool(const QString& table, qint64 done, qint64 total)>;

    explicit ShopImport(QString dataFolder);

    Result run(const QString& sqliteFile, const Progress& progress = {}) const;

private:
    QString m_home;
};
