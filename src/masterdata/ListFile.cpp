/*
 * Turns a list file into rows of text cells numbered by sheet row or file line. read refuses files
 * over kMaxBytes and an old .xls, then sends zip content to readXlsx and anything else to readCsv.
 * readXlsx reads the first worksheet through Package, resolving shared strings and clearing all
 * but the first cell of merged ranges. readCsv decodes the bytes, picks a separator and splits
 * quoted fields. Both add rows through addRow, and damage returns a ListFile carrying only an
 * error.
 */
#include "masterdata/ListFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <optional>

namespace {

ListFile failed(const QString& error)
{
    ListFile f;
    f.error = error;
    return f;
}

bool blankRow(const QStringList& cells)
{
    for (const QString& c : cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

void addRow(ListFile& f, int line, QStringList cells)
{
    // Trailing empty or whitespace-only cells go, but empty cells before the last filled one stay,
    // so each value keeps its column. A row left with nothing is not added.
    while (!cells.isEmpty() && cells.last().trimmed().isEmpty())
        cells.removeLast();
    if (!blankRow(cells))
        f.rows.append({line, cells});
}

// ---- .xlsx ------------------------------------------------------------------------------

// The package of an .xlsx, open for reading.
class Package
{
public:
    explicit Package(const QString& path)
    {
        int error = 0;
        // A path that is not a readable zip leaves m_zip null, which isOpen reports and every
        // other member checks.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    }
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    bool isOpen() const { return m_zip != nullptr; }
    bool has(const QString& name) const
    {
        return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // The text of one part, found without regard to case; nullopt when there is no such
    // part or it cannot be read whole.
    std::optional<QByteArray> part(const QString& name) const
    {
        if (!m_zip)
            return std::nullopt;
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        zip_stat_t st;
        if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0)
            return std::nullopt;
        // The stored size may lie; reading stops at the limit either way.
        const qint64 wanted = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : ListFile::kMaxBytes;
        if (wanted > ListFile::kMaxBytes)
            return std::nullopt;
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return std::nullopt;
        QByteArray out;
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
            out.append(buffer, qsizetype(n));
            // The size is checked after each 64 KiB chunk, so memory stays within the limit plus
            // one chunk. Setting n = -1 makes the overflow fail like a read error.
            if (out.size() > ListFile::kMaxBytes) {
                n = -1;
                break;
            }
        }
        zip_fclose(file);
        if (n < 0)
            return std::nullopt;
        return out;
    }

private:
    zip_t* m_zip = nullptr;
};

// A part that is not well-formed XML makes the whole workbook unreadable: a reader that stops at
// the fault would hand on the rows before it as if they were all.
QString xmlFault(const QString& part, const QXmlStreamReader& xml)
{
    return ListFile::tr("读不出这个 .xlsx 文件：%1 的第 %2 行第 %3 个字处有错误（%4）。文件可能已损坏，没有导入任何数据。")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.columnNumber())
        .arg(xml.errorString());
}

// Text as a workbook stores it: a character XML cannot hold is written "_xHHHH_", and a
// "_x" that is really there as "_x005F_x".
QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        // Each escape becomes one UTF-16 unit. "_x005F_x0041_" yields "_x0041_", because the match
        // for "_x005F_" leaves "x0041_" with no "_x" to start another.
        out += QChar(char16_t(m.capturedView(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    // Compares local names only, so the prefixed r:id of a <sheet> answers to "id".
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// The part holding the first sheet, from the workbook and its relations; empty with the
// fault in `error` when one of them is damaged.
QString firstSheetPart(const Package& zip, QString* error)
{
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString workbook = QStringLiteral("xl/workbook.xml");
    const auto wbText = zip.part(workbook);
    // A missing workbook or relations part, or a sheet without an id, falls back to sheet1.xml;
    // only XML damage is an error.
    if (!wbText)
        return fallback;
    QString id;
    QXmlStreamReader wb(*wbText);
    while (!wb.atEnd() && id.isEmpty()) {
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
            id = attribute(wb, QLatin1String("id"));
    }
    if (wb.hasError()) {
        *error = xmlFault(workbook, wb);
        return {};
    }
    const QString relations = QStringLiteral("xl/_rels/workbook.xml.rels");
    const auto relsText = zip.part(relations);
    if (id.isEmpty() || !relsText)
        return fallback;
    QXmlStreamReader rels(*relsText);
    QString found;
    while (!rels.atEnd() && found.isEmpty()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")
            && attribute(rels, QLatin1String("Id")) == id) {
            const QString target = attribute(rels, QLatin1String("Target"));
            // Targets are relative to xl/ unless they start with a slash: "worksheets/sheet2.xml"
            // and "/xl/worksheets/sheet2.xml" both give "xl/worksheets/sheet2.xml".
            found = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    if (rels.hasError()) {
        *error = xmlFault(relations, rels);
        return {};
    }
    return found.isEmpty() ? fallback : found;
}

// The text of an <si> or <is>: its runs, without the phonetic guides (<rPh>).
QString richText(QXmlStreamReader& xml)
{
    // The name of the element it was called on, <si> or <is>, marks where its text ends.
    const QString end = xml.name().toString();
    QString text;
    // This is a depth count, so a <t> anywhere inside a phonetic guide is left out.
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += unescaped(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (t == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const Package& zip, QString* error)
{
    QStringList out;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    const auto text = zip.part(part);
    if (!text) {
        // A workbook without text cells may have no shared strings at all; only a part that exists
        // but cannot be read is damage.
        if (zip.has(part))
            *error = ListFile::tr("读不出这个 .xlsx 文件：%1 打不开（可能已损坏），没有导入任何数据。").arg(part);
        return out;
    }
    QXmlStreamReader xml(*text);
    while (!xml.atEnd()) {
        // There is one entry per <si>, even an empty one, so a cell's index still lands on its own
        // string.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            out << richText(xml);
    }
    if (xml.hasError())
        *error = xmlFault(part, xml);
    return out;
}

// "BC12" → column 54 (0-based) and row 12; false for anything else.
bool cellRef(QStringView ref, int* column, int* row)
{
    int col = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // Letters count in base 26 from 1: B = 2, then C gives 2 × 26 + 3 = 55, which is column
        // 54. The 20000 cap stops a long run of letters before the int overflows.
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (col > 20000)
            return false;
        ++i;
    }
    // A reference needs both letters and a row number of at least 1, so "A" and "12" are refused.
    if (col == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1)
        return false;
    *column = col - 1;
    *row = r;
    return true;
}

// A number as the spreadsheet shows it: at most 15 significant digits, never an exponent,
// so that 3.2999999999999998 reads 3.3 and a barcode kept as a number keeps its digits.
QString numberText(const QString& stored)
{
    const QString t = stored.trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return t;
    QString s = QString::number(d, 'g', 15);
    // 'g' with 15 digits already gives 3.3 for 3.2999999999999998 and keeps a 13-digit barcode
    // whole; only an exponent sends the number on.
    if (!s.contains(QLatin1Char('e')))
        return s;
    // Fixed notation uses decimals enough for 15 significant digits. 1e15 gets 14 - 15, held at 0,
    // and prints "1000000000000000"; 0.0000123 gets 14 + 5 = 19 decimals, trimmed below to
    // "0.0000123".
    s = QString::number(d, 'f', std::max(0, 14 - int(std::floor(std::log10(std::fabs(d))))));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

struct Range
{
    int c1, r1, c2, r2;
};

} // namespace

ListFile ListFile::readXlsx(const QString& path)
{
    const Package zip(path);
    if (!zip.isOpen())
        return failed(tr("读不出这个 .xlsx 文件：它不是完整的 Excel 工作簿（可能已损坏）。"));
    QString damage;
    const QStringList strings = sharedStrings(zip, &damage);
    const QString sheetPart = damage.isEmpty() ? firstSheetPart(zip, &damage) : QString();
    if (!damage.isEmpty())
        return failed(damage);
    const auto sheet = zip.part(sheetPart);
    if (!sheet)
        return failed(tr("读不出这个 .xlsx 文件：第一个工作表找不到或打不开（可能已损坏）。"));

    // The map is keyed by row number, so rows come out in ascending order whatever order the sheet
    // lists them in. Each list holds the row's cells by 0-based column.
    QMap<int, QStringList> cells;
    QList<Range> merged;
    QXmlStreamReader xml(*sheet);
    int row = 0;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("row")) {
            const int r = attribute(xml, QLatin1String("r")).toInt();
            row = r > 0 ? r : row + 1;
            column = -1;
        } else if (name == QLatin1String("c")) {
            int c = column + 1, r = row;
            const QString ref = attribute(xml, QLatin1String("r"));
            // A cell without a reference, or with one that does not parse, takes the column after
            // the previous cell in the current row.
            if (!ref.isEmpty() && !cellRef(ref, &c, &r)) {
                c = column + 1;
                r = row;
            }
            column = c;
            const QString type = attribute(xml, QLatin1String("t"));
            QString value;
            bool inlineText = false;
            while (!xml.atEnd()) {
                const auto t = xml.readNext();
                if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
                    break;
                if (t != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    value = richText(xml);
                    inlineText = true;
                } else {
                    xml.skipCurrentElement(); // a formula: its cached value is in <v>
                }
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                // An index that is not a number, or lies outside the shared strings, leaves the
                // cell empty.
                value = ok && index >= 0 && index < strings.size() ? strings[index] : QString();
            } else if (!inlineText && (type.isEmpty() || type == QLatin1String("n"))) {
                value = numberText(value);
            } else if (!inlineText && type == QLatin1String("str")) {
                value = unescaped(value);
            }
            // Columns at or past kMaxColumns, and empty values, are dropped. The row is padded
            // with empty cells up to the new column.
            if (c < kMaxColumns && r > 0 && !value.isEmpty()) {
                QStringList& line = cells[r];
                while (line.size() <= c)
                    line << QString();
                line[c] = value;
            }
        } else if (name == QLatin1String("mergeCell")) {
            const QString ref = attribute(xml, QLatin1String("ref"));
            const qsizetype colon = ref.indexOf(QLatin1Char(':'));
            Range m{};
            // For example, "A1:C2" becomes columns 0 to 2 of rows 1 and 2. A reference without a
            // colon, or with a bad end, is ignored.
            if (colon > 0 && cellRef(QStringView(ref).left(colon), &m.c1, &m.r1)
                && cellRef(QStringView(ref).mid(colon + 1), &m.c2, &m.r2))
                merged << m;
        }
    }
    if (xml.hasError())
        return failed(xmlFault(sheetPart, xml));
    // A merged range shows the value of its first cell only.
    for (const Range& m : merged) {
        // Only rows that hold cells are visited, and only up to each row's length, so clearing
        // creates no row.
        for (auto it = cells.lowerBound(m.r1); it != cells.end() && it.key() <= m.r2; ++it)
            for (int c = m.c1; c <= m.c2 && c < it->size(); ++c)
                if (it.key() != m.r1 || c != m.c1)
                    (*it)[c].clear();
    }
    ListFile f;
    f.ok = true;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        addRow(f, it.key(), *it);
    return f;
}

// ---- .csv -------------------------------------------------------------------------------

namespace {

QString unknownEncoding()
{
    return ListFile::tr("读不出这个文件的文字：它既不是 UTF-8 编码，也不是 GBK 编码（可能是别的编码，或者不是文本文件）。"
                        "请在表格程序里另存为“CSV UTF-8”后再导入。");
}

// A quote left open takes every line after it into one cell.
QString unclosedQuote(int line)
{
    return ListFile::tr("第 %1 行有一个引号（\"）没有配对的结束引号：从那里起的各行会并成一个格子，整个文件没有导入。"
                        "请在表格程序里改好这一行后再导入。")
        .arg(line);
}

} // namespace

ListFile ListFile::readCsv(const QByteArray& bytes)
{
    QString text;
    // A byte order mark chooses UTF-16 little- or big-endian, and its two bytes are dropped before
    // decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // "Unicode text" as a spreadsheet saves it.
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = utf16(bytes.mid(2));
    } else {
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(body);
        if (utf8.hasError()) {
            QStringDecoder gbk("GB18030");
            if (!gbk.isValid())
                return failed(tr("这个文件不是 UTF-8 编码，本机又不能读 GBK 编码：请在表格程序里另存为“CSV UTF-8”后再导入。"));
            text = gbk(body);
            // A replacement character in the GB18030 result counts as a decoding failure too.
            if (gbk.hasError() || text.contains(QChar::ReplacementCharacter))
                return failed(unknownEncoding());
        }
        // No text file of a spreadsheet holds a NUL: this is UTF-16 without its mark, or no text at all.
        if (text.contains(QChar(u'\0')))
            return failed(unknownEncoding());
    }
    // The separator is what the first line holds most of, outside quotes.
    QChar separator = u',';
    {
        int comma = 0, tab = 0, semicolon = 0;
        bool quoted = false;
        for (const QChar ch : text) {
            if (ch == u'"')
                quoted = !quoted;
            else if (!quoted && (ch == u'\n' || ch == u'\r'))
                break;
            else if (!quoted)
                comma += ch == u',', tab += ch == u'\t', semicolon += ch == u';';
        }
        // Ties go to the comma, and a tab beats an equal count of semicolons. On a first line
        // a;b;"c,d" the comma inside quotes is not counted, so the two semicolons win.
        if (tab > comma && tab >= semicolon)
            separator = u'\t';
        else if (semicolon > comma && semicolon > tab)
            separator = u';';
    }

    ListFile f;
    f.ok = true;
    QStringList cells;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    // line counts physical lines, including those inside quoted cells. rowLine keeps the line a
    // row began on, so a row whose cell spans lines is numbered from its first.
    int line = 1;
    int rowLine = 1;
    int quoteLine = 0; // where the quoted field now read opened
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                    // A quote that ran over lines and closes inside a cell's text was a
                    // stray one: the lines it took belong to rows of their own.
                    if (line > quoteLine && i + 1 < n && text[i + 1] != separator && text[i + 1] != u'\r'
                        && text[i + 1] != u'\n')
                        return failed(unclosedQuote(quoteLine));
                }
            } else {
                // A CR LF pair counts once, at the LF; a lone CR counts as a line break too.
                if (ch == u'\n' || (ch == u'\r' && !(i + 1 < n && text[i + 1] == u'\n')))
                    ++line;
                field += ch;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character; anywhere else the last branch
        // keeps it as text.
        if (ch == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (ch == separator) {
            cells << field;
            field.clear();
            fieldStarted = false;
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            cells << field;
            addRow(f, rowLine, cells);
            cells.clear();
            field.clear();
            fieldStarted = false;
            rowLine = ++line;
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    if (quoted)
        return failed(unclosedQuote(quoteLine));
    // A last line without a line break still becomes a row. After a closing break nothing is
    // pending, so no empty row is added, while a lone "" still counts through fieldStarted.
    if (fieldStarted || !field.isEmpty() || !cells.isEmpty()) {
        cells << field;
        addRow(f, rowLine, cells);
    }
    // Columns past kMaxColumns are cut after parsing, as the xlsx reader drops them.
    for (ListFile::Row& r : f.rows)
        if (r.cells.size() > kMaxColumns)
            r.cells = r.cells.mid(0, kMaxColumns);
    return f;
}

ListFile ListFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(tr("打不开文件 %1：%2").arg(path, file.errorString()));
    // The size is checked before anything is read; it is shown in whole megabytes, rounded down.
    if (file.size() > kMaxBytes)
        return failed(tr("文件太大（%1 MB），不像是商品或客户的清单。").arg(file.size() / (1024 * 1024)));
    // peek leaves the read position at the start, so readAll below still gets the whole file.
    const QByteArray head = file.peek(8);
    if (head.startsWith("PK\x03\x04")) {
        file.close();
        return readXlsx(path);
    }
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return failed(tr("这是旧版 Excel（.xls）文件，不能直接读取：请在表格程序里另存为 .xlsx 或 .csv 后再导入。"));
    // A .xlsx name without the zip signature is reported as a damaged workbook rather than read as
    // text.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return failed(tr("读不出这个 .xlsx 文件：它不是完整的 Excel 工作簿（可能已损坏）。"));
    return readCsv(file.readAll());
}
