/*
 * Writes an ExportTable to an .xlsx file through XlsxBook: heading lines, bold column headings,
 * data rows and bold total lines, then column widths, and last the pictures scaled into their
 * cells. Column widths are gathered in the shared widths list while cells are written. Number
 * formats are created once per decimal count and reused. The target is replaced by the ".part"
 * file only after the book closes without error, and every failure removes the part file and
 * reports its text through error.
 */
#include "reports/ExportTable.h"

#include "common/Messages.h"
#include "common/XlsxBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QImageReader>
#include <QSizeF>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace {

// Sheet geometry in libxlsxwriter's terms: a column of width w characters is 7w+5
// pixels wide, a row of h points is 4h/3 pixels high.
constexpr double PictureColumnWidth = 12.0; // characters
// A picture row of 60 points is int(4/3 × 60) = 80 pixels high.
constexpr double PictureRowHeight = 60.0;   // points
constexpr int PictureMargin = 2;            // pixels on each side
constexpr double MaxColumnWidth = 60.0;
constexpr int MaxCellText = 32767;          // the spreadsheet's limit per cell

// 12 characters give int(84.5) + 5 = 89 pixels.
int columnPixels(double width) { return int(width * 7 + 0.5) + 5; }
int rowPixels(double points) { return int(4.0 / 3.0 * points); }

// Reads two bytes as one big-endian value, the byte order of JPEG segment headers; at + 1 must lie
// inside b.
quint16 be16(const QByteArray& b, int at)
{
    return quint16((uchar(b.at(at)) << 8) | uchar(b.at(at + 1)));
}

// The size libxlsxwriter draws a picture at with scale 1: its pixels, stretched by
// 96 / the resolution stored in the file. JPEG headers are read the way the library
// reads them, so the scale computed here makes the picture fit its cell exactly.
std::optional<QSizeF> naturalSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that does not start with the JPEG start marker is measured by QImageReader in plain
    // pixels, with no resolution stretch.
    if (file.read(2) != QByteArray("\xFF\xD8", 2)) {
        const QSize size = QImageReader(path).size();
        if (!size.isValid() || size.isEmpty())
            return std::nullopt;
        return QSizeF(size);
    }
    // Each segment starts with 0xFF, a marker byte and a big-endian length that counts its own two
    // bytes, hence the seek to pos + length - 2.
    double width = 0, height = 0, xDpi = 96, yDpi = 96;
    while (!file.atEnd()) {
        const QByteArray head = file.read(4);
        if (head.size() < 4 || uchar(head.at(0)) != 0xFF)
            break;
        const quint16 marker = be16(head, 0);
        const int length = be16(head, 2);
        if (length < 2)
            break;
        const qint64 next = file.pos() + length - 2;
        // Start-of-frame markers are 0xFFC0 to 0xFFCF except C4, C8 and CC, which carry no frame
        // size. A frame starts with the sample precision byte, then height, then width.
        const bool frame = (marker & 0xFFF0) == 0xFFC0 && marker != 0xFFC4 && marker != 0xFFC8
                           && marker != 0xFFCC;
        if (frame) {
            const QByteArray f = file.read(5);
            if (f.size() == 5) {
                height = be16(f, 1);
                width = be16(f, 3);
            }
        } else if (marker == 0xFFE0) {
            // In an APP0 segment the density unit is at byte 7 and the horizontal and vertical
            // densities at bytes 8 and 10. Unit 1 is dots per inch, and unit 2 is dots per
            // centimetre, hence the × 2.54; any other unit leaves 96.
            const QByteArray a = file.read(12);
            if (a.size() == 12) {
                const int units = uchar(a.at(7));
                const double factor = units == 1 ? 1.0 : units == 2 ? 2.54 : 0.0;
                if (factor > 0) {
                    xDpi = be16(a, 8) * factor;
                    yDpi = be16(a, 10) * factor;
                }
            }
        }
        // Scan data follows the start-of-scan marker, so no header is looked for after it.
        if (marker == 0xFFDA)
            break;
        if (!file.seek(next))
            break;
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (xDpi <= 0)
        xDpi = 96;
    if (yDpi <= 0)
        yDpi = 96;
    // A 600 × 400 picture stored at 192 dpi gives 300 × 200; without an APP0 density it stays 600
    // × 400.
    return QSizeF(width * 96.0 / xDpi, height * 96.0 / yDpi);
}

// Width in characters a text needs: wide (CJK) characters count twice.
double textWidth(const QString& text)
{
    // Counts UTF-16 units: "合计12" gives 2 + 2 + 1 + 1 = 6.
    double w = 0;
    for (const QChar ch : text)
        w += ch.unicode() >= 0x1100 ? 2.0 : 1.0;
    return w;
}

QByteArray utf8Cell(const QString& text)
{
    // A longer text is cut at the limit, in UTF-16 units, before encoding.
    return text.left(MaxCellText).toUtf8();
}

} // namespace

bool XlsxWriter::write(const ExportTable& table, const QString& path, QString* error,
                       int* picturesPlaced)
{
    return write(table, path, error, picturesPlaced, {});
}

bool XlsxWriter::write(const ExportTable& table, const QString& path, QString* error, int* picturesPlaced,
                       const Progress& progress)
{
    // Stores the text only when error is non-null and always returns false, so each failing path
    // is a single return.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Zeroed first so a failed write reports no pictures; the count is stored only after the
    // rename succeeds.
    if (picturesPlaced)
        *picturesPlaced = 0;

    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return fail(tr("无法建立文件夹 %1").arg(QDir::toNativeSeparators(target.absolutePath())));
    // Written beside the target and moved over it at the end, so a failed export never
    // leaves a damaged file where a good one was.
    const QString partPath = target.absoluteFilePath() + QStringLiteral(".part");
    // A part file left from an earlier run is removed before the book opens it.
    QFile::remove(partPath);

    XlsxBook book(QFile::encodeName(partPath));
    if (!book.isOpen())
        return fail(tr("内存不足，无法生成表格"));

    if (!book.addSheet(table.sheetName)) {
        book.close();
        QFile::remove(partPath);
        return fail(tr("内存不足，无法生成表格"));
    }

    const XlsxBook::Format bold = book.bold();
    const XlsxBook::Format title = book.title(14);
    // One slot per decimal count from 0 to Decimal::Decimals, filled on first use.
    XlsxBook::Format numberFormats[Decimal::Decimals + 1] = {};
    auto numberFormat = [&](int decimals) -> XlsxBook::Format {
        // A negative count gives no format, so the cell takes the default one.
        if (decimals < 0)
            return nullptr;
        if (!numberFormats[decimals]) {
            const QByteArray pattern = decimals == 0
                ? QByteArray("0")
                : QByteArray("0.") + QByteArray(decimals, '0');
            numberFormats[decimals] = book.numberFormat(pattern.constData());
        }
        return numberFormats[decimals];
    };

    QList<double> widths;
    // Missing columns start at 8 characters. A text widens its column to its width plus 2, capped
    // at MaxColumnWidth, and a column never narrows: width 6 gives 8 and leaves an 8 column as it
    // is.
    auto widen = [&widths](int col, double w) {
        if (widths.size() <= col)
            widths.resize(col + 1, 8.0);
        widths[col] = std::max(widths[col], std::min(w + 2, MaxColumnWidth));
    };

    auto writeCells = [&](int row, const QList<ExportCell>& cells, XlsxBook::Format textFormat, bool measure) {
        for (int c = 0; c < cells.size(); ++c) {
            const ExportCell& cell = cells.at(c);
            // Empty texts and cells of any other kind write nothing.
            if (cell.kind() == ExportCell::Kind::Number) {
                // A spreadsheet number is binary floating point by nature; the value was
                // computed exactly and is only handed over here.
                book.writeNumber(row, c, cell.number().toDouble(), numberFormat(cell.decimals()));
                if (measure)
                    widen(c, textWidth(cell.number().toString()));
            } else if (cell.kind() == ExportCell::Kind::Text && !cell.text().isEmpty()) {
                book.writeText(row, c, utf8Cell(cell.text()), textFormat);
                if (measure)
                    widen(c, textWidth(cell.text()));
            }
        }
    };

    // At most three heading lines, on rows 0 to 2; the first takes the 14-point title format.
    for (int i = 0; i < table.headingLines.size() && i < 3; ++i) {
        if (!table.headingLines.at(i).isEmpty())
            book.writeText(i, 0, utf8Cell(table.headingLines.at(i)), i == 0 ? title : nullptr);
    }
    QList<ExportCell> headings;
    for (const QString& h : table.columnHeadings)
        headings << ExportCell::text(h);
    // HeadingRow and sheetRowOf count sheet rows from 1, hence the - 1 for the writer's 0-based
    // rows.
    writeCells(ExportTable::HeadingRow - 1, headings, bold, true);

    for (int i = 0; i < table.rows.size(); ++i) {
        // Asked on rows 0, 1000, 2000 and so on. A false answer fails with cancelledText(), which
        // the caller tells apart from a real error.
        if (progress && i % 1000 == 0 && !progress(i, table.rows.size())) {
            book.close();
            QFile::remove(partPath);
            return fail(cancelledText());
        }
        writeCells(ExportTable::sheetRowOf(i) - 1, table.rows.at(i).cells, nullptr, true);
    }
    // Totals are not measured, so they never widen a column; further total lines go on the rows
    // after the first.
    writeCells(table.totalRow() - 1, table.totalLine, bold, false);
    for (int i = 0; i < table.moreTotalLines.size(); ++i)
        writeCells(table.totalRow() + i, table.moreTotalLines.at(i), bold, false);

    const int pictureCol = ExportTable::columnIndex(table.pictureColumn);
    // Keeps the picture column at least 12 characters wide (10 + 2).
    if (pictureCol >= 0)
        widen(pictureCol, PictureColumnWidth - 2);
    for (int c = 0; c < widths.size(); ++c)
        book.setColumn(c, widths.at(c));

    int placed = 0;
    if (pictureCol >= 0) {
        // A 12-character column gives 89 - 4 = 85 by 80 - 4 = 76 pixels inside the margins.
        const double cellW = columnPixels(widths.value(pictureCol, PictureColumnWidth)) - 2 * PictureMargin;
        const double cellH = rowPixels(PictureRowHeight) - 2 * PictureMargin;
        // Rows with no path, an unreadable picture or a failed insert do not count towards
        // maxPictures.
        for (int i = 0; i < table.rows.size() && placed < table.maxPictures; ++i) {
            const QString& picture = table.rows.at(i).picturePath;
            if (picture.isEmpty())
                continue;
            const std::optional<QSizeF> size = naturalSize(picture);
            if (!size)
                continue; // a missing or unreadable picture is skipped, the row stays
            // The smaller ratio keeps the aspect and fits both sides, and the offsets centre the
            // picture: 200 × 100 in 85 × 76 scales by 0.425 to 85 × 42.5, placed at 2, 18.
            const double scale = std::min(cellW / size->width(), cellH / size->height());
            const XlsxBook::Picture options{scale, int(PictureMargin + (cellW - size->width() * scale) / 2),
                                            int(PictureMargin + (cellH - size->height() * scale) / 2),
                                            QFileInfo(picture).fileName().toUtf8()};
            const int row = ExportTable::sheetRowOf(i) - 1;
            if (!book.insertPicture(row, pictureCol, QFile::encodeName(picture), options))
                continue;
            // Only rows that received a picture are made taller.
            book.setRowHeight(row, PictureRowHeight);
            ++placed;
        }
    }

    const int result = book.close();
    // Less than 1 MiB free counts as full even when errno names another cause.
    if (result != 0) {
        // Told before the part file goes, while the disk is still as full as the writer found it.
        const bool full = errno == ENOSPC || QStorageInfo(target.absolutePath()).bytesAvailable() < 1024 * 1024;
        QFile::remove(partPath);
        return fail(tr("无法写入文件 %1（%2）")
                        .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                             XlsxBook::errorText(result))
                    + (full ? QLatin1Char('\n') + Messages::diskFullAdvice() : QString()));
    }
    // A target held open by another program fails here and keeps the old file.
    if (QFile::exists(target.absoluteFilePath()) && !QFile::remove(target.absoluteFilePath())) {
        QFile::remove(partPath);
        return fail(tr("文件 %1 正在被使用或不允许改写，请关闭它或换一个文件名")
                        .arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    }
    if (!QFile::rename(partPath, target.absoluteFilePath())) {
        QFile::remove(partPath);
        return fail(tr("无法写入文件 %1").arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    }
    if (picturesPlaced)
        *picturesPlaced = placed;
    return true;
}
