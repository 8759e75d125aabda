#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// A list a shop keeps in a spreadsheet, read as rows of text: the first sheet of an .xlsx,
// or a .csv as spreadsheet programs in China save it (UTF-8 with or without a BOM, or GBK).
// Rows without any text are left out; each row keeps the line it had in the file.
class ListFile
{
    Q_DECLARE_TR_FUNCTIONS(ListFile)

public:
    struct Row
    {
        int line = 0; // 1-based row of the sheet or line of the file where the row starts
        QStringList cells;
    };

    bool ok = false;
    QString error; // why the file could not be read
    QList<Row> rows;

    // Longest file read; a shop's list is a few megabytes.
    static constexpr qint64 kMaxBytes = 256LL * 1024 * 1024;
    // Columns beyond this are not read: no list has that many, and a stray far cell
    // would make every row that wide.
    static constexpr int kMaxColumns = 256;

    static ListFile read(const QString& path);
    static ListFile readXlsx(const QString& path);
    // Bytes of a .csv file in UTF-8 (a BOM is dropped) or, when they are not valid UTF-8, GBK.
    static ListFile readCsv(const QByteArray& bytes);
};
