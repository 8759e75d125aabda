#pragma once

#include <QByteArray>
#include <QString>

struct lxw_format;
struct lxw_workbook;
struct lxw_worksheet;

// One .xlsx workbook of one sheet, written through libxlsxwriter: the exports' sheets and
// the import templates alike. Rows and columns are 0-based; texts are handed over as UTF-8.
// A book not closed is closed (and so written) when it goes.
class XlsxBook
{
public:
    using Format = lxw_format*;

    // `file` as the file system names it. isOpen() is false when no book could be made.
    explicit XlsxBook(const QByteArray& file);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    bool isOpen() const { return m_book != nullptr; }
    // The sheet under `name`, or the default name when it has none or refuses it. False
    // when no sheet could be added.
    bool addSheet(const QString& name);

    Format bold();
    Format title(double pointSize); // bold, larger
    // A number format by its pattern: "@" keeps typed digits as text, "0.00" two decimals.
    Format numberFormat(const char* pattern);

    void writeText(int row, int column, const QByteArray& utf8, Format format = nullptr);
    void writeNumber(int row, int column, double value, Format format = nullptr);
    void setColumn(int column, double width, Format format = nullptr);
    void setRowHeight(int row, double points);
    struct Picture
    {
        double scale = 1;
        int xOffset = 0, yOffset = 0; // pixels inside the cell
        QByteArray description;
    };
    // The picture anchored at its cell, moving and sizing with it. False when refused.
    bool insertPicture(int row, int column, const QByteArray& file, const Picture& picture);

    // Writes the file: 0 when written, else libxlsxwriter's error code.
    int close();
    static QString errorText(int code);

private:
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
};
