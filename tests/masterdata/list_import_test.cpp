/*
 * Tests reading list files and importing them into the shop. ListFile::read is fed CSV in several
 * encodings and separators, workbooks written by libxlsxwriter, and packages built part by part
 * with libzip to reach cells and faults no writer makes. ListImport then turns the rows into a
 * Sheet with sheetOf and maps the headings with matchHeadings. preview gives a verdict for each
 * row and writes nothing, while apply writes all rows or none. ImportShop seeds a signed-in shop
 * with category 12 and one pen, which the expected codes and verdicts depend on.
 */
#include "Notices.h"
#include "TempShop.h"

#include "common/Decimal.h"
#include "inventory/StockQuery.h"
#include "masterdata/Barcode.h"
#include "masterdata/ListFile.h"
#include "masterdata/ListImport.h"
#include "masterdata/PackUnits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>
#include <QStringEncoder>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <iostream>

namespace {

using Kind = ListImport::Kind;
using Verdict = ListImport::Verdict;

// The bytes are written exactly as given, with no encoding applied. The path is returned so the
// call can sit inside a table's initializer.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A workbook as libxlsxwriter writes one; constant memory writes its strings inline.
QString writeXlsx(const QString& path, const QList<QStringList>& rows, bool inlineStrings = false)
{
    // The options start zeroed, so constant_memory is the only setting that differs from the
    // library's defaults.
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            // A cell that parses as a number is stored as a number, so the reader must turn it
            // back into the same text. For example "1.5" must read back as "1.5", not as "1.50".
            // Empty cells are not written at all.
            bool number = false;
            const double d = rows[r][c].toDouble(&number);
            if (number)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), d, nullptr);
            else if (!rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
        }
    // The file only exists once the workbook is closed.
    workbook_close(book);
    return path;
}

// A workbook written part by part, for cells no writer library makes on request.
QString writeRawXlsx(const QString& path, const QByteArray& sheetXml, const QByteArray& sharedStrings,
                     const QByteArray& relations = {})
{
    int error = 0;
    // ZIP_TRUNCATE makes a second call with the same path replace the file instead of adding to
    // it.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QList<QByteArray> kept; // the library reads the parts when it closes the package
    const auto add = [&](const char* name, const QByteArray& text) {
        kept << text;
        // With freep 0 libzip neither copies nor frees the buffer, so the bytes must stay in kept
        // until zip_close.
        zip_source_t* source = zip_source_buffer(zip, kept.last().constData(), zip_uint64_t(text.size()), 0);
        zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8);
    };
    add("[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    // The sheet listed first, 清单, points at rId7, and the second at rId1. The reader has to follow
    // the first sheet's relation instead of opening sheet1.xml by its name.
    add("xl/workbook.xml",
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"清单\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"别的\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>");
    // By default rId7's target is absolute, starting with /xl/, while rId1's is relative to xl/,
    // so both forms of target must resolve.
    add("xl/_rels/workbook.xml.rels",
        !relations.isEmpty()
            ? relations
            : QByteArray("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                         "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/list.xml\"/></Relationships>"));
    // This sheet only holds 错的表, so reading the wrong sheet shows up as a wrong first row.
    add("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>错的表</t></is></c></row></sheetData></worksheet>");
    add("xl/worksheets/list.xml", sheetXml);
    add("xl/sharedStrings.xml", sharedStrings);
    zip_close(zip);
    return path;
}

// Rows are numbered from 1 as if they were file lines. The name 清单.csv is what later shows up in
// the operation log.
ListImport::Sheet sheetFrom(const QList<QStringList>& rows, Kind kind = Kind::Products)
{
    ListFile f;
    f.ok = true;
    for (int i = 0; i < rows.size(); ++i)
        f.rows.append({i + 1, rows[i]});
    return ListImport::sheetOf(f, kind, QStringLiteral("清单.csv"));
}

// Signed in as admin, with category 12 文具 holding subcategories 01 笔 and 02 本子, and the pen
// 12010001. The pen has stock 5, cost 2, amount 10, sale price 4, by5 3 and a barcode that later
// rows collide with.
struct ImportShop : TempShop
{
    ImportShop()
    {
        signInAdmin();
        db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('12', '12、文具')").finish();
        db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('12', '01、笔')").finish();
        db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('12', '02、本子')").finish();
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5, tiaoma) "
                "VALUES ('12010001', '钢笔', '支', 5, 2, 10, 4, 3, '6901234567892')")
            .finish();
    }
    ListImport import() const { return ListImport(db, session); }
    ListImport::Preview preview(const QList<QStringList>& rows, Kind kind = Kind::Products, bool create = false) const
    {
        const auto sheet = sheetFrom(rows, kind);
        // Headings are matched automatically. The options are {create, {}}: create says whether
        // unknown categories may be made, and the second member is the parent that later tests set
        // to "" or "12".
        return import().preview(kind, sheet, ListImport::matchHeadings(sheet.headings, kind), {create, {}});
    }
    ListImport::Result apply(const QList<QStringList>& rows, Kind kind = Kind::Products, bool create = false,
                             const ListImport::Progress& progress = {}) const
    {
        const auto sheet = sheetFrom(rows, kind);
        return import().apply(kind, sheet, ListImport::matchHeadings(sheet.headings, kind), {create, {}}, progress);
    }
    QString product(const QString& name, const char* columns) const
    {
        // Each column goes through Decimal so that numbers compare as plain text. For example a
        // new pencil reads "12010002|100|0.35|35|1". A missing product gives "(none)".
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM pinming WHERE pinming = ?").arg(QLatin1String(columns)), {name});
        if (!q.next())
            return QStringLiteral("(none)");
        QStringList out;
        for (int i = 0; i < q.record().count(); ++i)
            out << Decimal::fromVariant(q.value(i)).toString();
        return out.join(QLatin1Char('|'));
    }
    int count(const char* sql) const { return db.scalar(QLatin1String(sql)).toInt(); }
};

// These headings have no code column, so apply matches existing products by name.
const QStringList kHeadings{"商品名称", "单位", "进价", "销售价", "库存数量", "一级分类", "二级分类"};

} // namespace

TEST(ListFile, EachFormatAndEncodingReadsTheSameRows)
{
    QTemporaryDir dir;
    const QList<QStringList> rows{{"商品名称", "单位", "销售价", "说明"},
                                  {"铅笔 HB", "支", "1.5", "两行\n的说明"},
                                  {"本子, A5", "本", "3", "说“好”"}};
    // The CSV has CRLF endings, a quoted field with a line break inside, an empty line, a comma
    // inside quotes, and full-width quote marks inside a quoted field.
    QByteArray csv = "商品名称,单位,销售价,说明\r\n铅笔 HB,支,1.5,\"两行\n的说明\"\r\n\r\n\"本子, A5\",本,3,\"说“好”\"\r\n";
    QStringEncoder gbk("GB18030");
    const QByteArray gbkCsv = gbk(QString::fromUtf8(csv));
    // If the GB18030 bytes equalled the UTF-8 bytes, the gbk case would not test encoding
    // detection.
    ASSERT_NE(gbkCsv, csv);
    const struct
    {
        const char* what;
        QString path;
    } files[] = {
        {"utf-8", write(dir, "a.csv", csv)},
        {"utf-8 with BOM", write(dir, "b.csv", "\xEF\xBB\xBF" + csv)},
        {"gbk", write(dir, "c.csv", gbkCsv)},
        {"tab separated", write(dir, "d.txt", QByteArray(csv).replace(",", "\t").replace("\"本子\t A5\"", "\"本子, A5\""))},
        {"xlsx shared strings", writeXlsx(dir.filePath("e.xlsx"), rows)},
        {"xlsx inline strings", writeXlsx(dir.filePath("f.xlsx"), rows, true)},
    };
    for (const auto& f : files) {
        const ListFile read = ListFile::read(f.path);
        ASSERT_TRUE(read.ok) << f.what << read.error.toStdString();
        ASSERT_EQ(read.rows.size(), 3) << f.what;
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(read.rows[r].cells, rows[r]) << f.what << " row " << r;
    }
    // The blank line is skipped; the rows keep the lines they started on.
    const ListFile csvRead = ListFile::read(files[0].path);
    EXPECT_EQ(csvRead.rows[2].line, 5);

    // A file named .xls that starts with these eight bytes is refused, and the error names the
    // extension.
    const ListFile old = ListFile::read(write(dir, "old.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    EXPECT_FALSE(old.ok);
    EXPECT_TRUE(old.error.contains(".xls")) << old.error.toStdString();
    // A PK header alone is not enough; a body that is no zip makes the read fail.
    EXPECT_FALSE(ListFile::read(write(dir, "broken.xlsx", "PK\x03\x04 not a zip")).ok);
}

TEST(ListFile, HostileXlsxCells)
{
    QTemporaryDir dir;
    const QString longText(10000, QChar(u'长'));
    // Shared strings with a phonetic guide; a formula with its cached number and one with a
    // cached text; a date kept as a number; a float as some writers store 3.3; a row with
    // no references; empty rows; a merged range whose second cell still holds a stale value.
    const QByteArray shared = "<sst><si><t>商品名称</t></si><si><r><t>销</t></r><r><t>售价</t></r>"
                              "<rPh><t>xiaoshoujia</t></rPh></si><si><t>" + longText.toUtf8() + "</t></si></sst>";
    const QByteArray sheet =
        "<worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>日期</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"铅\"&amp;\"笔\"</f><v>铅笔</v></c><c r=\"B2\"><f>1+2.5</f><v>3.5</v></c>"
        "<c r=\"C2\" s=\"1\"><v>45292</v></c></row>"
        "<row r=\"3\"/>"
        "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>2</v></c><c r=\"B5\"><v>3.2999999999999998</v></c></row>"
        "<row><c t=\"inlineStr\"><is><t>合并</t></is></c><c t=\"inlineStr\"><is><t>旧值</t></is></c><c><v>6901234567892</v></c></row>"
        "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A6:B6\"/></mergeCells></worksheet>";
    const ListFile f = ListFile::read(writeRawXlsx(dir.filePath("hostile.xlsx"), sheet, shared));
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    // Four rows: the row with no cells and the missing row 4 yield nothing.
    ASSERT_EQ(f.rows.size(), 4);
    EXPECT_EQ(f.rows[0].cells, (QStringList{"商品名称", "销售价", "日期"}));
    // The formula cells give their cached values, and the date comes back as its stored serial
    // number, not as a formatted date.
    EXPECT_EQ(f.rows[1].cells, (QStringList{"铅笔", "3.5", "45292"}));
    EXPECT_EQ(f.rows[2].line, 5);
    EXPECT_EQ(f.rows[2].cells, (QStringList{longText, "3.3"}));
    // A row with no r attribute takes the line after the previous row, here 6.
    EXPECT_EQ(f.rows[3].line, 6);
    // The stale 旧值 in the merged range's second cell reads as empty. The long number without a
    // cell reference keeps every digit, not an exponent.
    EXPECT_EQ(f.rows[3].cells, (QStringList{"合并", "", "6901234567892"}));

    // A merged range as a writer library makes it, and a formula with its cached value.
    const QString made = dir.filePath("made.xlsx");
    lxw_workbook* book = workbook_new(made.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(ws, 0, 0, "商品名称", nullptr);
    worksheet_write_string(ws, 0, 1, "进价", nullptr);
    // A2:A3 are merged with 毛笔 in the first cell, and B2 caches 6 for its formula.
    worksheet_merge_range(ws, 1, 0, 2, 0, "毛笔", nullptr);
    worksheet_write_formula_num(ws, 1, 1, "=2*3", nullptr, 6);
    worksheet_write_number(ws, 2, 1, 7, nullptr);
    workbook_close(book);
    const ListFile m = ListFile::read(made);
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(m.rows.size(), 3);
    EXPECT_EQ(m.rows[1].cells, (QStringList{"毛笔", "6"}));
    // Only the merged range's top cell carries the text; the cell below reads as empty, not as a
    // copy.
    EXPECT_EQ(m.rows[2].cells, (QStringList{"", "7"}));
}

// A fault anywhere in the workbook's XML refuses the whole file, naming the part and where:
// read up to the fault, a cut name and the rows after it would go in as if they were all.
TEST(ListFile, DamagedXlsxPartsRefuseTheWholeFile)
{
    QTemporaryDir dir;
    const QByteArray sheet = "<worksheet><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c></row></sheetData></worksheet>";
    const QByteArray strings = "<sst><si><t>商品名称</t></si><si><t>铅笔 HB</t></si><si><t>橡皮</t></si></sst>";
    const struct
    {
        const char* part;
        QByteArray sheet, strings, relations;
        const char* where;
    } cases[] = {
        {"xl/sharedStrings.xml", sheet,
         "<sst><si><t>商品名称</t></si>\n<si><t>铅笔&nbsp;HB</t></si><si><t>橡皮</t></si></sst>", {}, "第 2 行"},
        {"xl/worksheets/list.xml", QByteArray(sheet).replace("<v>2</v>", "<v>2</v"), strings, {}, "第 1 行"},
        {"xl/_rels/workbook.xml.rels", sheet, strings, "<Relationships><Relationship Id=\"rId7\" Target=\"a&b\"/>", "第 1 行"},
    };
    // The same package without damage reads, so each failure below comes from its one change.
    ASSERT_TRUE(ListFile::read(writeRawXlsx(dir.filePath("sound.xlsx"), sheet, strings)).ok);
    int n = 0;
    for (const auto& c : cases) {
        const ListFile f = ListFile::read(writeRawXlsx(dir.filePath(QStringLiteral("%1.xlsx").arg(++n)), c.sheet, c.strings, c.relations));
        EXPECT_FALSE(f.ok) << c.part;
        // No rows are handed back, so nothing read before the fault can be imported.
        EXPECT_TRUE(f.rows.isEmpty()) << c.part;
        EXPECT_TRUE(f.error.contains(QLatin1String(c.part))) << f.error.toStdString();
        EXPECT_TRUE(f.error.contains(QString::fromUtf8(c.where))) << f.error.toStdString();
    }
}

// Characters XML cannot hold are stored "_xHHHH_"; "_x005F_" keeps a written "_x".
TEST(ListFile, XlsxTextEscapesAreDecoded)
{
    QTemporaryDir dir;
    const QByteArray strings = "<sst><si><t>商品名称</t></si><si><t>_x0041_4 纸_x005F_x0041_</t></si></sst>";
    const QByteArray sheet = "<worksheet><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>单_x4F4D_</t></is></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"str\"><f>A2</f><v>包_x000D__x000A_盒</v></c></row>"
                             "</sheetData></worksheet>";
    const ListFile f = ListFile::read(writeRawXlsx(dir.filePath("x.xlsx"), sheet, strings));
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    ASSERT_EQ(f.rows.size(), 2);
    EXPECT_EQ(f.rows[0].cells, (QStringList{"商品名称", "单位"}));
    // _x005F_ stands for the underscore itself, so "_x005F_x0041_" ends as the literal "_x0041_",
    // while the earlier "_x0041_" becomes "A". _x000D__x000A_ becomes a CR LF pair.
    EXPECT_EQ(f.rows[1].cells, (QStringList{"A4 纸_x0041_", "包\r\n盒"}));
}

// A .csv that cannot be read right is refused whole, saying why, never read in part.
TEST(ListFile, CsvFilesReadWrongAreRefusedWithTheCause)
{
    QTemporaryDir dir;
    const QString utf16Text = "商品名称,销售价\n铅笔,1\n";
    // The bytes are taken straight from QString's UTF-16 storage, with no byte-order mark in
    // front.
    const QByteArray utf16(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"latin-1", "Name,Price\nCaf\xE9,1\n", "编码"},
        {"utf-16 without its mark", utf16, "编码"},
        {"quote never closed", "商品名称,单位\n铅笔,支\n\"橡皮,块\n尺子,把\n", "第 3 行"},
        {"stray quote closed lines later", "商品名称,单位\n\"铅笔,支\n尺子 12\"寸,把\n", "第 2 行"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const ListFile f = ListFile::read(write(dir, QStringLiteral("%1.csv").arg(++n), c.bytes));
        EXPECT_FALSE(f.ok) << c.what;
        EXPECT_TRUE(f.error.contains(QString::fromUtf8(c.error))) << c.what << ": " << f.error.toStdString();
    }
}

TEST(ListImport, HeadingsFindTheirFields)
{
    const QStringList headings{"序号", " 品名 ", "规格型号", "零售价（元）", "进价*", "条形码", "数量", "名称", "大类", "小类"};
    // Surrounding spaces and marks such as （元） and * are ignored, and 序号 matches nothing. 名称 gets
    // -1 because 品名 already took the name field, so only the first heading per field is used.
    const QList<int> m = ListImport::matchHeadings(headings, Kind::Products);
    EXPECT_EQ(m, (QList<int>{-1, ListImport::Name, ListImport::Spec, ListImport::Price, ListImport::Cost,
                             ListImport::Barcode, ListImport::Stock, -1, ListImport::Level1, ListImport::Level2}));
    // The stock list's export comes back in: all but its amount column.
    EXPECT_EQ(ListImport::matchHeadings(StockQuery::exportHeading().split(','), Kind::Products),
              (QList<int>{ListImport::Code, ListImport::Name, ListImport::Stock, ListImport::Unit, ListImport::Cost, -1,
                          ListImport::Barcode}));
    // For customers and suppliers the numbers are positions in ListImport::fields(kind), the same
    // order the template test checks.
    EXPECT_EQ(ListImport::matchHeadings({"客户", "联系电话", "备注"}, Kind::Customers), (QList<int>{0, 3, 7}));
    EXPECT_EQ(ListImport::matchHeadings({"供应商名称", "单位全名", "地址："}, Kind::Suppliers), (QList<int>{0, 1, 4}));

    // An export of this program has its title lines above the headings.
    ListFile f;
    f.rows = {{1, {"某某商店"}}, {2, {"地址"}}, {3, {"电话"}}, {5, {"商品编号", "商品名称"}}, {6, {"12010001", "钢笔"}}};
    const auto sheet = ListImport::sheetOf(f, Kind::Products, "x.xlsx");
    EXPECT_EQ(sheet.headings, (QStringList{"商品编号", "商品名称"}));
    ASSERT_EQ(sheet.rows.size(), 1);
    EXPECT_EQ(sheet.rows[0].line, 6);
}

TEST(ListImport, PreviewTellsWhatEachRowBecomes)
{
    ImportShop shop;
    ASSERT_TRUE(shop.ok());
    const QString longName(10000, QChar(u'名'));
    // Rows are checked in file order, so codes follow one another across rows. Each row's expected
    // verdict, reason fragment and code are listed in the table below. 作业本 gets 12020006 because
    // 墨盒 holds 12020005. Rows without categories go to default category 10. The trailing-space 钢笔
    // repeats the pen that row 6 already updates. The unused code 99999999 still gives 毛笔 a fresh
    // code, 12010004. 笔盒 reuses the barcode of 笔袋 in the file and names that row. The
    // 600-character unit is cut to 500 and the row still goes in.
    const struct
    {
        QStringList row; // 商品编号, 商品名称, 单位, 进价, 销售价, 库存数量, 条码, 一级分类, 二级分类
        Verdict verdict;
        const char* reason; // a part of it
        const char* code;
    } cases[] = {
        {{"", "铅笔", "支", "0.5", "1", "100", "", "12、文具", "01、笔"}, Verdict::New, "", "12010002"},
        {{"", "圆珠笔", "支", "", "", "", "", "文具", "笔"}, Verdict::New, "", "12010003"},
        {{"", "作业本", "本", "", "", "", "", "12", "02"}, Verdict::New, "", "12020006"},
        {{"", "散装糖", "斤", "", "", "", "", "", ""}, Verdict::New, "", "10010001"},
        {{"12010001", "钢笔", "", "", "5", "", "", "", ""}, Verdict::UpdateByCode, "", "12010001"},
        {{"", "钢笔 ", "", "", "5", "", "", "", ""}, Verdict::Refused, "重复", ""},
        {{"77777777", "墨盒", "", "", "", "", "", "美术", "水彩"}, Verdict::UpdateByName, "商品的编号仍是 12020005", "12020005"},
        {{"12010001", "钢笔改名", "", "", "", "", "", "", ""}, Verdict::Refused, "与这一行的名称不同", ""},
        {{"99999999", "毛笔", "", "", "", "", "", "文具", "笔"}, Verdict::New, "没有用上", "12010004"},
        {{"", "", "支", "1", "", "", "", "", ""}, Verdict::Refused, "没有商品名称", ""},
        {{"", "尺子", "把", "一元", "", "", "", "", ""}, Verdict::Refused, "进价“一元”不是数字", ""},
        {{"", "胶水", "瓶", "", "¥1,200.50", "", "", "", ""}, Verdict::New, "", "10010002"},
        {{"", "橡皮", "块", "", "", "-3", "", "", ""}, Verdict::Refused, "库存数量不能是负数", ""},
        {{"", "颜料", "盒", "", "", "", "", "美术", "水彩"}, Verdict::Refused, "没有一级分类“美术”", ""},
        {{"", "画板", "块", "", "", "", "", "文具", "画具"}, Verdict::Refused, "下没有二级分类“画具”", ""},
        {{"", "订书机", "个", "", "", "", "", "文具", ""}, Verdict::Refused, "没有二级分类", ""},
        {{"", "墨水", "瓶", "", "", "", "6901234567892", "", ""}, Verdict::Refused, "钢笔", ""},
        {{"", "墨囊", "盒", "", "", "", "6901234567891", "", ""}, Verdict::Refused, "校验位", ""},
        {{"", "笔袋", "个", "", "", "", "4006381333931", "", ""}, Verdict::New, "", "10010003"},
        {{"", "笔盒", "个", "", "", "", "4006381333931", "", ""}, Verdict::Refused, "条码与第", ""},
        {{"", longName, "个", "", "", "", "", "", ""}, Verdict::Refused, "太长", ""},
        {{"", "夹子", QString(600, QChar(u'个')), "", "", "", "", "", ""}, Verdict::New, "只取前 500 个字", "10010004"},
    };
    QList<QStringList> rows{{"商品编号", "商品名称", "单位", "进价", "销售价", "库存数量", "条码", "一级分类", "二级分类"}};
    for (const auto& c : cases)
        rows << c.row;
    // 墨盒 at 12020005 lets the row carrying code 77777777 match by name. It also raises the next
    // code in 12/02 to 0006.
    shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('12020005', '墨盒')").finish();
    const ListImport::Preview p = shop.preview(rows);
    ASSERT_TRUE(p.refusal.isEmpty()) << p.refusal.toStdString();
    ASSERT_EQ(p.rows.size(), std::size(cases));
    for (int i = 0; i < p.rows.size(); ++i) {
        const auto& r = p.rows[i];
        const auto& c = cases[i];
        EXPECT_EQ(r.line, i + 2);
        EXPECT_EQ(r.verdict, c.verdict) << "row " << i + 2 << ": " << r.reason.toStdString();
        EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason))) << "row " << i + 2 << ": " << r.reason.toStdString();
        EXPECT_EQ(r.code, QString::fromUtf8(c.code)) << "row " << i + 2;
    }
    // The currency sign and the thousands comma are dropped, and the cents are kept as written.
    EXPECT_EQ(p.rows[11].values[ListImport::Price], "1200.50");
    // Each unknown pair is listed once as "level one / level two", in the order first seen.
    EXPECT_EQ(p.unknownCategories, (QStringList{"美术 / 水彩", "文具 / 画具"}));
    // Every row is counted exactly once, as added, updated or refused.
    EXPECT_EQ(p.added + p.updated + p.refused, p.rows.size());

    // The unknown categories offered and taken: made with the next codes.
    const ListImport::Preview made = shop.preview(rows, Kind::Products, true);
    EXPECT_EQ(made.rows[13].verdict, Verdict::New);
    EXPECT_EQ(made.rows[13].code, "13010001");
    EXPECT_EQ(made.rows[14].code, "12030001");

    // Nothing was written by looking.
    EXPECT_EQ(shop.count("SELECT COUNT(*) FROM pinming"), 2);

    // Without a name column the whole sheet is refused, and the refusal names the missing 商品名称
    // heading.
    const auto noName = shop.preview({{"单位", "进价"}, {"支", "1"}});
    EXPECT_TRUE(noName.refusal.contains("商品名称")) << noName.refusal.toStdString();
}

TEST(ListImport, ApplyWritesProductsAsAStockInWould)
{
    ImportShop shop;
    ShopChange heard;
    // The last change notice is kept to check which parts of the shop the import announced.
    QObject::connect(&shop.db.changes(), &ChangeNotifier::changed, [&](const ShopChange& c) { heard = c; });
    const auto r = shop.apply({kHeadings,
                               {"铅笔", "支", "0.35", "1", "100", "12、文具", "01、笔"},
                               {"钢笔", "", "3", "", "", "", ""},
                               {"彩笔", "盒", "2.5", "6", "4", "美术", "水彩"},
                               {"", "没名字", "1", "", "", "", ""}},
                              Kind::Products, true);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.refused, 1);
    // The pencil's amount is stock times cost: 100 × 0.35 = 35.
    EXPECT_EQ(shop.product("铅笔", "bianma, shuliang, jinhuojia, jine, xiaoshoujia"), "12010002|100|0.35|35|1");
    // An update keeps what the file leaves empty; the stock value follows the new cost.
    EXPECT_EQ(shop.product("钢笔", "bianma, shuliang, jinhuojia, jine, xiaoshoujia, by5"), "12010001|5|3|15|4|3");
    // The new category 13 美术 is made because create is on, and the amount is 4 × 2.5 = 10.
    EXPECT_EQ(shop.product("彩笔", "bianma, jine"), "13010001|10");
    EXPECT_EQ(shop.db.scalar("SELECT shangpinfenlei FROM spfl WHERE shouhao = '13'").toString(), "13、美术");
    EXPECT_EQ(shop.db.scalar("SELECT erjifenlei FROM spfl2 WHERE yijihao = '13'").toString(), "01、水彩");
    EXPECT_EQ(shop.db.scalar("SELECT neirong FROM caozuojilu WHERE dongzuo = '导入商品'").toString(),
              "文件：清单.csv；新增 2 个，更新 1 个，不导入 1 行");
    // The notices are delivered through the event loop, so they have to be let through before
    // heard is read.
    letNoticesArrive();
    EXPECT_TRUE(heard.touches(ShopChange::Products | ShopChange::Stock));
    EXPECT_TRUE(heard.touches(ShopChange::Categories));
}

TEST(ListImport, CustomersAndSuppliers)
{
    ImportShop shop;
    // An existing customer whose empty cells in the file must not clear his address.
    shop.db.exec("INSERT INTO kehu(kehu, dianhua, dizhi) VALUES ('老王', '111', '东街')").finish();
    const QString longAddress(10000, QChar(u'路'));
    const auto r = shop.apply({{"客户名称", "电话", "地址", "说明"},
                               {"老王", "222", "", ""},
                               {"小李", "333", longAddress, "常客"},
                               {"小李", "444", "", ""}},
                              Kind::Customers);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.refused, 1);
    // The phone is replaced by 222, while the empty address cell leaves 东街 in place.
    EXPECT_EQ(shop.db.scalar("SELECT dianhua || '|' || dizhi FROM kehu WHERE kehu = '老王'").toString(), "222|东街");
    // Text longer than kMaxText is stored cut to that length, not refused.
    EXPECT_EQ(shop.db.scalar("SELECT length(dizhi) FROM kehu WHERE kehu = '小李'").toInt(), ListImport::kMaxText);
    // The second 小李 repeats a name already in the file and is refused, so only two customers
    // exist.
    EXPECT_EQ(shop.count("SELECT COUNT(*) FROM kehu"), 2);

    const auto s = shop.apply({{"简称", "全称", "联系人"}, {"文具厂", "某某文具有限公司", "张三"}}, Kind::Suppliers);
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    EXPECT_EQ(shop.db.scalar("SELECT quanming || '|' || lianxiren FROM gonghuodanwei WHERE jianming = '文具厂'").toString(),
              "某某文具有限公司|张三");

    TempShop operatorShop;
    // signInAdmin(false) gives this shop the session the name operatorShop stands for, and import
    // under it is not allowed.
    operatorShop.signInAdmin(false);
    // The mapping {0} assigns the sheet's single column to field 0.
    EXPECT_FALSE(ListImport(operatorShop.db, operatorShop.session).apply(Kind::Suppliers, sheetFrom({{"简称"}, {"甲"}}, Kind::Suppliers), {0}, {}).ok);
}

TEST(ListImport, AllOrNothing)
{
    ImportShop shop;
    const QList<QStringList> rows{kHeadings,
                                  {"铅笔", "支", "1", "2", "3", "新类", "新小类"},
                                  {"钢笔", "", "9", "", "", "", ""},
                                  {"坏商品", "个", "1", "", "", "", ""}};
    // The database refuses the last row.
    shop.db.exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON pinming WHEN NEW.pinming = '坏商品' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")
        .finish();
    // The trigger fails the last row after the rows before it have been handled. The whole import
    // is rolled back, and the message says nothing was imported.
    const auto failed = shop.apply(rows, Kind::Products, true);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.contains("没有导入任何数据")) << failed.message.toStdString();
    shop.db.exec("DROP TRIGGER refuse_bad").finish();

    // Cancelled half-way.
    const auto cancelled = shop.apply(rows, Kind::Products, true, [](qint64 done, qint64) { return done == 0; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.ok);

    // After both attempts: only the pen exists, its cost is still 2, and no category or log entry
    // was added.
    EXPECT_EQ(shop.count("SELECT COUNT(*) FROM pinming"), 1);
    EXPECT_EQ(shop.product("钢笔", "jinhuojia"), "2");
    EXPECT_EQ(shop.count("SELECT COUNT(*) FROM spfl"), 2);
    EXPECT_EQ(shop.count("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '导入商品'"), 0);

    // With the trigger gone, the same rows go in, adding 铅笔 and 坏商品 to the pen.
    EXPECT_TRUE(shop.apply(rows, Kind::Products, true).ok);
    EXPECT_EQ(shop.count("SELECT COUNT(*) FROM pinming"), 3);
}

TEST(ListImport, TemplateHoldsTheHeadings)
{
    QTemporaryDir dir;
    for (const Kind kind : {Kind::Products, Kind::Customers, Kind::Suppliers}) {
        // One file per kind, named by the enum's number.
        const QString path = dir.filePath(QStringLiteral("t%1.xlsx").arg(int(kind)));
        QString error;
        ASSERT_TRUE(ListImport::writeTemplate(kind, path, &error)) << error.toStdString();
        const ListFile f = ListFile::read(path);
        ASSERT_TRUE(f.ok);
        ASSERT_EQ(f.rows.size(), 1);
        QStringList expected;
        QList<int> identity;
        for (const auto& field : ListImport::fields(kind))
            expected << field.heading, identity << int(identity.size());
        EXPECT_EQ(f.rows[0].cells, expected);
        // Reading the template back maps each heading to its own field, in order.
        EXPECT_EQ(ListImport::matchHeadings(f.rows[0].cells, kind), identity);
    }
    QString error;
    // A folder that does not exist makes writing fail and leaves a non-empty error.
    EXPECT_FALSE(ListImport::writeTemplate(Kind::Products, dir.filePath("no/such/folder/t.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ListImport, TenThousandProducts)
{
    ImportShop shop;
    QTemporaryDir dir;
    QList<QStringList> rows{{"商品名称", "规格", "单位", "进价", "销售价", "批发价", "库存数量", "条码", "一级分类", "二级分类"}};
    for (int i = 0; i < 10000; ++i) {
        // "69" plus the zero-padded index gives 12 digits, and the check digit makes a valid,
        // distinct 13-digit barcode for every row. The 5 × 7 category names are all new and are
        // made because create is on.
        const QString digits = QStringLiteral("69%1").arg(i, 10, 10, QLatin1Char('0'));
        rows << QStringList{QStringLiteral("商品%1").arg(i), QStringLiteral("%1g").arg(i % 50), "个",
                            QStringLiteral("%1.25").arg(i % 90), QStringLiteral("%1.5").arg(i % 90 + 1), "", "12",
                            digits + ::Barcode::checkDigit(digits), QStringLiteral("类%1").arg(i % 5),
                            QStringLiteral("小类%1").arg(i % 7)};
    }
    const QString path = writeXlsx(dir.filePath("big.xlsx"), rows);
    // The timer covers the read, then the read and import; the times are only printed, never
    // asserted.
    QElapsedTimer timer;
    timer.start();
    const ListFile f = ListFile::read(path);
    const auto sheet = ListImport::sheetOf(f, Kind::Products, "big.xlsx");
    const qint64 readMs = timer.elapsed();
    const auto r = shop.import().apply(Kind::Products, sheet, ListImport::matchHeadings(sheet.headings, Kind::Products),
                                       {true, {}});
    std::cout << "10,000 products: read " << readMs << " ms, read and imported " << timer.elapsed() << " ms\n";
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.added, 10000);
    EXPECT_EQ(shop.count("SELECT COUNT(*) FROM pinming"), 10001);
    // Every imported product got a code of its own, none shared with the pen.
    EXPECT_EQ(shop.count("SELECT COUNT(DISTINCT bianma) FROM pinming"), 10001);
}

// 规格 is joined to the name: a 规格 too long is told as the 规格, not as the name.
TEST(ListImport, ALongSizeTextIsToldAsItsOwnColumn)
{
    ImportShop shop;
    // 10 × 1024 × 1024 = 10485760 characters of 规格, which must be named in the reason as the 规格's
    // length. The next name is one character over kMaxName.
    const auto p = shop.preview({{"商品名称", "规格"},
                                 {"铅笔", QString(10 * 1024 * 1024, QChar(u'规'))},
                                 {QString(ListImport::kMaxName + 1, QChar(u'名')), "HB"},
                                 {"橡皮", "4B"}});
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_EQ(p.rows[0].verdict, Verdict::Refused);
    EXPECT_TRUE(p.rows[0].reason.startsWith("规格太长（10485760 个字）")) << p.rows[0].reason.toStdString();
    EXPECT_TRUE(p.rows[1].reason.startsWith("商品名称太长")) << p.rows[1].reason.toStdString();
    // 规格 is joined to the name with one space.
    EXPECT_EQ(p.rows[2].values[ListImport::Name], "橡皮 4B");
}

// One category column (类别) names a category of either level; the missing ones are made
// where the user chooses.
TEST(ListImport, OneCategoryColumnMatchesEitherLevel)
{
    ImportShop shop;
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('13', '13、美术'), ('14', '14、办公')").finish();
    shop.db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('13', '01、水彩'), ('13', '02、笔'), ('14', '01、纸张')").finish();
    // Categories are seeded so the single column gives each case: 本子 is only a second level; 办公 is
    // first level 14 with the single sub 01; 美术 has two subs; 笔 names 1201 and 1302. 五金 is
    // unknown, and an empty cell falls to default category 10.
    const QList<QStringList> rows{{"商品名称", "类别"},  {"作业本", "本子"}, {"打印纸", "办公"}, {"水彩笔", "美术"},
                                  {"圆珠笔", "笔"},      {"订书机", "五金"}, {"夹子", "五金"},  {"胶水", ""}};
    const struct
    {
        Verdict verdict;
        const char* reason;
        const char* code;           // nothing made
        const char* asFirstLevel;   // made as first-level categories
        const char* underStationery; // made under 12、文具
    } cases[] = {
        {Verdict::New, "", "12020001", "12020001", "12020001"},
        {Verdict::New, "", "14010001", "14010001", "14010001"},
        {Verdict::Refused, "不止一个分类（1301、1302）", "", "", ""},
        {Verdict::Refused, "不止一个分类（1201、1302）", "", "", ""},
        {Verdict::Refused, "没有分类“五金”", "", "15010001", "12030001"},
        {Verdict::Refused, "没有分类“五金”", "", "15010002", "12030002"},
        {Verdict::New, "", "10010001", "10010001", "10010001"},
    };
    const auto sheet = sheetFrom(rows);
    const QList<int> mapping = ListImport::matchHeadings(sheet.headings, Kind::Products);
    const ListImport::Preview plain = shop.import().preview(Kind::Products, sheet, mapping, {});
    const ListImport::Preview first = shop.import().preview(Kind::Products, sheet, mapping, {true, ""});
    const ListImport::Preview under = shop.import().preview(Kind::Products, sheet, mapping, {true, "12"});
    EXPECT_TRUE(plain.oneCategoryColumn);
    // The first-level categories are offered as parents for made categories, including 10、默认分类.
    EXPECT_EQ(plain.level1Entries, (QStringList{"10、默认分类", "12、文具", "13、美术", "14、办公"}));
    EXPECT_EQ(plain.unknownCategories, QStringList{"五金"});
    ASSERT_EQ(plain.rows.size(), std::size(cases));
    for (int i = 0; i < plain.rows.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(plain.rows[i].verdict, c.verdict) << "row " << i << ": " << plain.rows[i].reason.toStdString();
        EXPECT_TRUE(plain.rows[i].reason.contains(QString::fromUtf8(c.reason))) << plain.rows[i].reason.toStdString();
        EXPECT_EQ(plain.rows[i].code, QString::fromUtf8(c.code)) << "row " << i;
        // Made as a first level, 五金 becomes 15 with sub 01, so its two rows get 15010001 and
        // 15010002. Made under 12 it becomes sub 03 there.
        EXPECT_EQ(first.rows[i].code, QString::fromUtf8(c.asFirstLevel)) << "row " << i;
        EXPECT_EQ(under.rows[i].code, QString::fromUtf8(c.underStationery)) << "row " << i;
    }
    // A second-level column alone reads the same way.
    EXPECT_TRUE(shop.preview({{"商品名称", "小类"}, {"作业本", "本子"}}).rows.value(0).code == "12020001");

    const auto r = shop.import().apply(Kind::Products, sheet, mapping, {true, ""});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Made at the top level, 五金 gets a sub of the same name, 01、五金.
    EXPECT_EQ(shop.db.scalar("SELECT shangpinfenlei FROM spfl WHERE shouhao = '15'").toString(), "15、五金");
    EXPECT_EQ(shop.db.scalar("SELECT erjifenlei FROM spfl2 WHERE yijihao = '15'").toString(), "01、五金");
    EXPECT_EQ(shop.product("夹子", "bianma"), "15010002");
}

TEST(ListImport, PackColumnsAddOrUpdateThePacksOfARow)
{
    ImportShop shop;
    const qint64 penId = shop.db.scalar("SELECT id FROM pinming WHERE pinming = '钢笔'").toLongLong();
    // The pen gets a box 盒 of 12 with a barcode and a packet 包 of 5.
    PackUnits(shop.db).save(penId, {{0, penId, "盒", *Decimal::parse(u"12"), "4006381333931", {}, {}},
                                    {0, penId, "包", *Decimal::parse(u"5"), {}, {}, {}}});
    // The box's id is kept to show that the import resizes this row instead of replacing it.
    const qint64 boxId = PackUnits(shop.db).of(penId)[0].id;
    // The refusals cover: a factor without a pack name; a zero factor; a factor that is not a
    // number; a pack named like the base unit; a pack barcode already on the pen; a pack barcode
    // repeated from row 2; a base barcode already used by the pen's box; a negative pack price;
    // one pack name used twice; and a pack-2 factor with no pack-2 name.
    const struct
    {
        QStringList row; // 商品名称, 单位, 条码, 包装1, 包装1换算, 包装1条码, 包装1零售价, 包装2, 包装2换算
        Verdict verdict;
        const char* reason;
    } cases[] = {
        {{"铅笔", "支", "", "盒", "10", "5012345678900", "9", "", ""}, Verdict::New, ""},
        {{"钢笔", "", "", "箱", "100", "", "", "盒", "10"}, Verdict::UpdateByName, ""},
        {{"橡皮", "块", "", "", "", "", "", "", ""}, Verdict::New, ""},
        {{"尺子", "把", "", "", "12", "", "", "", ""}, Verdict::Refused, "没有包装1"},
        {{"胶水", "瓶", "", "箱", "0", "", "", "", ""}, Verdict::Refused, "包装1换算"},
        {{"胶带", "卷", "", "箱", "一箱", "", "", "", ""}, Verdict::Refused, "包装1换算“一箱”不是数字"},
        {{"圆规", "个", "", "个", "10", "", "", "", ""}, Verdict::Refused, "基本单位相同"},
        {{"墨水", "瓶", "", "箱", "10", "6901234567892", "", "", ""}, Verdict::Refused, "钢笔"},
        {{"墨囊", "盒", "", "箱", "10", "5012345678900", "", "", ""}, Verdict::Refused, "与第 2 行"},
        {{"笔芯", "支", "4006381333931", "", "", "", "", "", ""}, Verdict::Refused, "包装"},
        {{"笔袋", "个", "", "袋", "5", "", "-1", "", ""}, Verdict::Refused, "负数"},
        {{"笔盒", "个", "", "盒", "10", "", "", "盒", "20"}, Verdict::Refused, "重复"},
        {{"笔筒", "个", "", "箱", "10", "", "", "", "2.0000001"}, Verdict::Refused, "没有包装2"},
    };
    QList<QStringList> rows{{"商品名称", "单位", "条码", "包装1", "包装1换算", "包装1条码", "包装1零售价", "包装2", "包装2换算"}};
    for (const auto& c : cases)
        rows << c.row;
    const ListImport::Preview p = shop.preview(rows);
    ASSERT_EQ(p.rows.size(), std::size(cases));
    for (int i = 0; i < p.rows.size(); ++i) {
        const auto& r = p.rows[i];
        EXPECT_EQ(r.line, i + 2);
        EXPECT_EQ(r.verdict, cases[i].verdict) << "row " << i + 2 << ": " << r.reason.toStdString();
        EXPECT_TRUE(r.reason.contains(QString::fromUtf8(cases[i].reason))) << "row " << i + 2 << ": " << r.reason.toStdString();
    }
    // 橡皮 has no pack cells, so its packs stay unset instead of being cleared.
    EXPECT_FALSE(p.rows[2].packs); // a row without packs leaves the packs alone

    const auto r = shop.apply(rows);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.added, 2);
    // 铅笔 and 橡皮 are added and 钢笔 is updated, leaving 10 of the 13 rows refused.
    EXPECT_EQ(r.refused, 10);
    const qint64 pencilId = shop.db.scalar("SELECT id FROM pinming WHERE pinming = '铅笔'").toLongLong();
    const QList<PackUnit> pencil = PackUnits(shop.db).of(pencilId);
    ASSERT_EQ(pencil.size(), 1);
    EXPECT_EQ(pencil[0].barcode, "5012345678900");
    EXPECT_EQ(pencil[0].retailPrice.value_or(Decimal()).toString(), "9");
    // No wholesale column was given, so the pencil's box has no wholesale price.
    EXPECT_FALSE(pencil[0].wholesalePrice);
    // The pen's box is resized in place, its packet kept, the carton added.
    const QList<PackUnit> pen = PackUnits(shop.db).of(penId);
    ASSERT_EQ(pen.size(), 3);
    EXPECT_EQ(pen[0].id, boxId);
    EXPECT_EQ(pen[0].factor.toString(), "10");
    EXPECT_EQ(pen[0].barcode, "4006381333931");
    EXPECT_EQ(pen[1].name, "包");
    EXPECT_EQ(pen[2].name, "箱");
    // One pack for the pencil and three for the pen make four rows.
    EXPECT_EQ(shop.count("SELECT COUNT(*) FROM baozhuang"), 4);
}
