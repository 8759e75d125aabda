#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Reads back what a test needs from an .xlsx file: the cells of the first sheet and the
// anchors of its pictures. An .xlsx is a zip; its parts are taken out with `unzip -p`.
struct XlsxContents
{
    struct Cell
    {
        QString type;  // "s" shared string, "n" number, "str", "inlineStr", "b"
        QString value; // the text for strings, the stored number text otherwise
    };
    struct Anchor
    {
        int column = -1; // 0-based, as in the drawing part
        int row = -1;    // 0-based
        int toColumn = -1; // where the picture's lower right corner lies
        int toRow = -1;
        QString mediaTarget;
    };

    bool ok = false;
    QString error;
    QHash<QString, Cell> cells; // by reference, "A6"
    QList<Anchor> pictures;

    QString text(const QString& ref) const { return cells.value(ref).value; }
    bool isText(const QString& ref) const;
    bool isNumber(const QString& ref) const;
    double number(const QString& ref) const { return cells.value(ref).value.toDouble(); }
    // Highest 1-based row that holds a cell, 0 when empty.
    int lastRow() const;
    // References like "H6" for every picture.
    QStringList pictureCells() const;
};

// Whether `unzip` is there to read .xlsx files with.
bool xlsxReaderAvailable();
XlsxContents readXlsx(const QString& path);
