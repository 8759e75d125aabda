#pragma once

#include "common/Decimal.h"

#include <QChar>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct Session;

// One cell of an exported sheet. Text is written as text, so a product code keeps its
// eight digits and a name holding "," stays one cell; a number is written as a number
// the spreadsheet can add up, shown with `decimals` places (-1: as the value needs).
class ExportCell
{
public:
    enum class Kind { Empty, Text, Number };

    ExportCell() = default;
    static ExportCell text(const QString& value);
    static ExportCell number(const Decimal& value, int decimals = -1);
    // "####0.00" / "####0.000" columns.
    static ExportCell money(const Decimal& value) { return number(value, 2); }
    static ExportCell price(const Decimal& value) { return number(value, 3); }

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    QString text() const { return m_text; }
    Decimal number() const { return m_number; }
    int decimals() const { return m_decimals; }

private:
    Kind m_kind = Kind::Empty;
    QString m_text;
    Decimal m_number;
    int m_decimals = -1;
};

struct ExportRow
{
    QList<ExportCell> cells;
    // The product picture shown beside the row: a path from ProductImages, or empty.
    // A path whose file is missing is skipped without a word.
    QString picturePath;
};

// What a screen hands to the writer: the sheet as the shop's exports lay it out.
//
//   rows 1-3  the three heading lines (company, address, phone)
//   row 4     empty
//   row 5     the column headings
//   row 6...  one row per listed line
//   then      an empty row and the total line (a screen with several totals puts
//             each on a line of its own, one under the other)
//
// With a picture column set, each row's picture is anchored in that column on the row's
// own line. At most maxPictures pictures go into one sheet; later rows keep their cells
// and simply get none.
class ExportTable
{
    Q_DECLARE_TR_FUNCTIONS(ExportTable)

public:
    static constexpr int HeadingRow = 5;   // 1-based sheet rows, as the user sees them
    static constexpr int FirstDataRow = 6;
    static constexpr int MaxPictures = 201;

    QStringList headingLines;   // rows 1 to 3 (fewer leave their rows empty)
    QStringList columnHeadings; // row 5
    QList<ExportRow> rows;
    QList<ExportCell> totalLine;
    QList<QList<ExportCell>> moreTotalLines; // under totalLine, one sheet row each
    // 'H' on the inventory window, 'J' on purchasing; a null QChar exports no pictures.
    QChar pictureColumn;
    // The sales query keeps up to 300 pictures; the other screens the usual 201.
    int maxPictures = MaxPictures;
    QString sheetName;          // empty: the writer's default

    // The session's print heading (PrintUnitName, PrintAddress, PrintPhone).
    void setHeadingFrom(const Session& session);
    // Column headings from one comma-separated line, e.g. "商品编号,名称及规格,…".
    void setColumnHeadings(const QString& commaSeparated);
    // The usual total line: "合计金额：" + amount ("####0.00") + "元", in column A.
    void setTotalAmount(const Decimal& total);
    // Several totals, each a text in column A of its own row.
    void setTotalTexts(const QStringList& texts);

    ExportRow& addRow(QList<ExportCell> cells, const QString& picturePath = {});

    // 1-based sheet row of data row `index` (0-based), and of the total line.
    static int sheetRowOf(int index) { return FirstDataRow + index; }
    int totalRow() const { return FirstDataRow + int(rows.size()) + 1; }
    // 0-based column of a letter 'A'..'Z', or -1 for a null/other character.
    static int columnIndex(QChar letter);
};

// Turns an ExportTable into an .xlsx file (libxlsxwriter). Pictures are scaled to fit
// their cell, keeping their proportions; a picture row is made tall enough to show one.
class XlsxWriter
{
    Q_DECLARE_TR_FUNCTIONS(XlsxWriter)

public:
    // False with a user-readable reason when the file could not be written (an existing
    // file at `path` is replaced). `picturesPlaced` counts the pictures in the sheet.
    static bool write(const ExportTable& table, const QString& path, QString* error,
                      int* picturesPlaced = nullptr);
    // Told the rows written so far now and then; returning false stops the export, which
    // then leaves no file behind and fails with cancelledText().
    using Progress = std::function<bool(qsizetype written, qsizetype rows)>;
    static bool write(const ExportTable& table, const QString& path, QString* error, int* picturesPlaced,
                      const Progress& progress);
    static QString cancelledText() { return tr("已取消"); }
};
