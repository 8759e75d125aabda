/*
 * Wraps libxlsxwriter's C workbook. The constructor makes the workbook, and addSheet picks the one
 * sheet that every later text, number, column, row and picture call writes to. Formats are created
 * on the workbook, so they last as long as it does. close() takes the workbook pointer and clears
 * it, so the destructor closes only a book that is still open, and the file is written once.
 */
#include "common/XlsxBook.h"

#include <xlsxwriter.h>

#include <utility>

XlsxBook::XlsxBook(const QByteArray& file) : m_book(workbook_new(file.constData())) {}

XlsxBook::~XlsxBook()
{
    if (m_book)
        workbook_close(m_book);
}

bool XlsxBook::addSheet(const QString& name)
{
    if (!name.isEmpty())
        m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    // When the library refuses the name it returns null, and this retry adds the sheet under the
    // library's default name.
    if (!m_sheet)
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    return m_sheet != nullptr;
}

XlsxBook::Format XlsxBook::bold()
{
    lxw_format* f = workbook_add_format(m_book);
    format_set_bold(f);
    return f;
}

XlsxBook::Format XlsxBook::title(double pointSize)
{
    // A title is built on bold()'s format, so one format object carries both the bold weight and
    // the size.
    lxw_format* f = bold();
    format_set_font_size(f, pointSize);
    return f;
}

XlsxBook::Format XlsxBook::numberFormat(const char* pattern)
{
    lxw_format* f = workbook_add_format(m_book);
    format_set_num_format(f, pattern);
    return f;
}

void XlsxBook::writeText(int row, int column, const QByteArray& utf8, Format format)
{
    worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format);
}

void XlsxBook::writeNumber(int row, int column, double value, Format format)
{
    worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format);
}

void XlsxBook::setColumn(int column, double width, Format format)
{
    worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, format);
}

void XlsxBook::setRowHeight(int row, double points)
{
    worksheet_set_row(m_sheet, lxw_row_t(row), points, nullptr);
}

bool XlsxBook::insertPicture(int row, int column, const QByteArray& file, const Picture& picture)
{
    // Zero-initialised, so every option not set below stays zero.
    lxw_image_options options = {};
    options.x_scale = picture.scale;
    options.y_scale = picture.scale;
    options.x_offset = int32_t(picture.xOffset);
    options.y_offset = int32_t(picture.yOffset);
    options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    // The library's field is a non-const char pointer; the cast only matches that type.
    options.description = const_cast<char*>(picture.description.constData());
    return worksheet_insert_image_opt(m_sheet, lxw_row_t(row), lxw_col_t(column), file.constData(), &options)
        == LXW_NO_ERROR;
}

int XlsxBook::close()
{
    // std::exchange clears m_book before closing, so the destructor finds null and skips a second
    // close, and isOpen() turns false.
    return workbook_close(std::exchange(m_book, nullptr));
}

QString XlsxBook::errorText(int code)
{
    // The int is cast back to lxw_error, so it should be a code that close() returned.
    return QString::fromUtf8(lxw_strerror(lxw_error(code)));
}
