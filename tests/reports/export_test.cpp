/*
 * Writes ExportTable contents to an .xlsx file with XlsxWriter::write, reads the file back through
 * readXlsx and checks where each cell, picture and total lands. The layout these tests pin down
 * has three heading rows from the session and an empty row 4. Column headings sit on row 5, with
 * one sheet row per table row from row 6, then one empty row and the total line. Pictures go one
 * per row in the column named by pictureColumn, capped in the large test at
 * ExportTable::MaxPictures. A failed write returns false with an error text.
 */
#include "common/Session.h"
#include "reports/ExportTable.h"

#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// A small JPEG; dotsPerMeter sets the resolution stored in its header.
QString makeJpeg(const QString& path, int w, int h, int dotsPerMeter = 3780)
{
    // 3780 dots per metre is about 96 dpi and 2835 about 72; the save is checked, yet the path is
    // returned even when it fails.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
}

// Three rows covering a code with leading zeros, a name with a comma, a name with quote and markup
// characters, a negative quantity and amount, and a fractional quantity; the total -33.5 is 1.50 -
// 45 + 10.
ExportTable inventorySample()
{
    Session s;
    s.PrintUnitName = QStringLiteral("顺发五金交电");
    s.PrintAddress = QStringLiteral("东门路 8 号");
    s.PrintPhone = QStringLiteral("0571-1234567");
    ExportTable t;
    t.setHeadingFrom(s);
    // One comma-separated string, split into one heading cell per column, A5 to F5.
    t.setColumnHeadings(QStringLiteral("商品编号,名称及规格,库存数量,单位,成本均价,金额"));
    t.addRow({ExportCell::text("01020003"), ExportCell::text("螺丝 M6,镀锌"), ExportCell::number(dec("12")),
              ExportCell::text("个"), ExportCell::price(dec("0.125")), ExportCell::money(dec("1.50"))});
    t.addRow({ExportCell::text("10010001"), ExportCell::text("扳手"), ExportCell::number(dec("-3")),
              ExportCell::text("把"), ExportCell::price(dec("15")), ExportCell::money(dec("-45"))});
    t.addRow({ExportCell::text("00000009"), ExportCell::text("O'Neil <b>&"), ExportCell::number(dec("2.5")),
              ExportCell::text("米"), ExportCell::price(dec("4")), ExportCell::money(dec("10"))});
    t.setTotalAmount(dec("-33.5"));
    return t;
}

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reading the file back depends on the external unzip program, so each test here fails at
        // setup without it.
        ASSERT_TRUE(xlsxReaderAvailable()) << "reading .xlsx back needs the program unzip";
    }
    // Writes to the same out.xlsx in this test's own folder, optionally passing back how many
    // pictures were placed; a failed write or read is recorded, but the contents are still
    // returned so the later checks run.
    XlsxContents writeAndRead(const ExportTable& t, int* pictures = nullptr)
    {
        const QString path = dir.filePath("out.xlsx");
        QString error;
        EXPECT_TRUE(XlsxWriter::write(t, path, &error, pictures)) << error.toStdString();
        XlsxContents c = readXlsx(path);
        EXPECT_TRUE(c.ok) << c.error.toStdString();
        return c;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ExportTest, CellLayoutOfThreeProducts)
{
    const XlsxContents c = writeAndRead(inventorySample());
    EXPECT_EQ(c.text("A1"), "顺发五金交电");
    EXPECT_EQ(c.text("A2"), "东门路 8 号");
    EXPECT_EQ(c.text("A3"), "0571-1234567");
    // Row 4 parts the heading from the column headings, and row 9 parts the data rows 6 to 8 from
    // the total on row 10; neither holds a cell.
    for (const char* empty : {"A4", "B4", "A9", "B9"})
        EXPECT_FALSE(c.cells.contains(empty)) << empty;
    const QStringList heading = {"商品编号", "名称及规格", "库存数量", "单位", "成本均价", "金额"};
    for (int i = 0; i < heading.size(); ++i)
        EXPECT_EQ(c.text(QString(QChar(u'A' + i)) + "5"), heading[i]);

    // A code keeps its leading zeros as text, a name with a comma stays in its cell.
    EXPECT_TRUE(c.isText("A6"));
    EXPECT_EQ(c.text("A6"), "01020003");
    EXPECT_EQ(c.text("A8"), "00000009");
    EXPECT_EQ(c.text("B6"), "螺丝 M6,镀锌");
    EXPECT_EQ(c.text("D6"), "个");
    EXPECT_EQ(c.text("B8"), "O'Neil <b>&");
    // Quantities, prices and amounts are numbers a spreadsheet can add up.
    for (const char* ref : {"C6", "E6", "F6", "C7", "F7", "C8"})
        EXPECT_TRUE(c.isNumber(ref)) << ref;
    EXPECT_DOUBLE_EQ(c.number("E6"), 0.125);
    EXPECT_DOUBLE_EQ(c.number("C7"), -3);
    EXPECT_DOUBLE_EQ(c.number("F7"), -45);
    EXPECT_DOUBLE_EQ(c.number("C8"), 2.5);

    EXPECT_EQ(c.text("A10"), "合计金额：-33.50元");
    // Three rows end the sheet at 3 + 7 = 10, the same as ExportTable::totalRow().
    EXPECT_EQ(c.lastRow(), 10);
    EXPECT_TRUE(c.pictures.isEmpty());
}

TEST_F(ExportTest, EmptyListStillHasHeadingAndTotal)
{
    ExportTable t;
    t.setColumnHeadings(QStringLiteral("商品编号,名称及规格"));
    t.setTotalAmount(Decimal());
    const XlsxContents c = writeAndRead(t);
    EXPECT_EQ(c.text("A5"), "商品编号");
    // With no rows, row 6 stays blank and the total falls on 0 + 7 = 7.
    EXPECT_EQ(c.text("A7"), "合计金额：0.00元");
    EXPECT_EQ(c.lastRow(), 7);
}

TEST_F(ExportTest, PicturesSitInTheirRowsAtTheGivenColumn)
{
    const QString small = makeJpeg(dir.filePath("a.jpg"), 40, 30);
    // 72 dpi and much larger than a cell: still drawn inside its own cell.
    const QString big = makeJpeg(dir.filePath("b.jpg"), 900, 1200, 2835);
    for (const QChar column : {QChar(u'H'), QChar(u'J')}) {
        ExportTable t = inventorySample();
        t.pictureColumn = column;
        t.rows[0].picturePath = small;
        t.rows[1].picturePath = dir.filePath("missing.jpg"); // skipped, row kept
        t.rows[2].picturePath = big;
        int placed = -1;
        const XlsxContents c = writeAndRead(t, &placed);
        EXPECT_EQ(placed, 2);
        const QString col(column);
        EXPECT_EQ(c.pictureCells(), QStringList({col + "6", col + "8"}));
        // Every anchor begins and ends in one cell, so even the 900 by 1200 picture is fitted into
        // its own cell.
        for (const auto& a : c.pictures) {
            EXPECT_EQ(a.toColumn, a.column);
            EXPECT_EQ(a.toRow, a.row);
        }
        EXPECT_EQ(c.text("B7"), "扳手");
        EXPECT_EQ(c.text("A10"), "合计金额：-33.50元");
    }
}

TEST_F(ExportTest, AtMost201PicturesLaterRowsKeepTheirCells)
{
    const QString jpeg = makeJpeg(dir.filePath("p.jpg"), 20, 20);
    ExportTable t;
    t.setColumnHeadings(QStringLiteral("商品编号,名称及规格"));
    t.pictureColumn = u'H';
    // 205 rows with a picture each: the first 201 get one, on sheet rows 6 to 206; row index 204
    // still lands on 204 + 6 = 210 and the total on 205 + 7 = 212.
    for (int i = 0; i < 205; ++i)
        t.addRow({ExportCell::text(QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0'))),
                  ExportCell::text(QStringLiteral("商品%1").arg(i))},
                 jpeg);
    t.setTotalAmount(Decimal());
    int placed = 0;
    const XlsxContents c = writeAndRead(t, &placed);
    EXPECT_EQ(placed, ExportTable::MaxPictures);
    ASSERT_EQ(c.pictures.size(), 201);
    EXPECT_EQ(c.pictureCells().first(), "H6");
    EXPECT_EQ(c.pictureCells().last(), "H206");
    EXPECT_EQ(c.text("A210"), "00000205");
    EXPECT_EQ(c.text("A212"), "合计金额：0.00元");
}

TEST_F(ExportTest, FailureIsReportedAndLeavesTheOldFileAlone)
{
    // A folder that cannot be made: its parent is a file.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // blocker is a plain file, so the folder blocker/x cannot be made, and the write must fail
    // with a message.
    EXPECT_FALSE(XlsxWriter::write(inventorySample(), dir.filePath("blocker/x/out.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());

    // Writing over an existing export replaces it as a whole.
    const QString path = dir.filePath("again.xlsx");
    ASSERT_TRUE(XlsxWriter::write(inventorySample(), path, &error));
    ExportTable small;
    small.setColumnHeadings(QStringLiteral("甲"));
    // The second table has a heading and no rows, so an A6 left over would show the old file was
    // only partly overwritten.
    ASSERT_TRUE(XlsxWriter::write(small, path, &error));
    const XlsxContents c = readXlsx(path);
    EXPECT_EQ(c.text("A5"), "甲");
    EXPECT_FALSE(c.cells.contains("A6"));
    EXPECT_FALSE(QFile::exists(path + ".part"));
}

TEST(ExportTableLayout, RowNumbersAndColumnLetters)
{
    ExportTable t;
    // totalRow is the row count plus 7 and sheetRowOf(i) is i + 6; columnIndex maps a letter of
    // either case to a zero-based column and a null QChar to -1.
    EXPECT_EQ(t.totalRow(), 7);
    t.addRow({});
    t.addRow({});
    t.addRow({});
    EXPECT_EQ(ExportTable::sheetRowOf(0), 6);
    EXPECT_EQ(ExportTable::sheetRowOf(2), 8);
    EXPECT_EQ(t.totalRow(), 10);
    EXPECT_EQ(ExportTable::columnIndex(u'H'), 7);
    EXPECT_EQ(ExportTable::columnIndex(u'j'), 9);
    EXPECT_EQ(ExportTable::columnIndex(QChar()), -1);
}
