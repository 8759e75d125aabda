/*
 * Tests PriceEdits, which applies a batch of grid cell edits to products. The cells are purchase
 * price, sale price, unit, name and barcode, and renames also move the products' pictures.
 * PriceShop signs in as admin and adds three products with stock, cost and stock value but no sale
 * price. The tests cover cost carried into stock value, per-cell checks, all-or-nothing saves, one
 * audit row per change, barcode checks, the grid's row queries, and picture moves on rename,
 * including those that cannot be done.
 */
#include "TempShop.h"

#include "masterdata/PriceEdits.h"
#include "masterdata/ProductImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct PriceShop : TempShop
{
    // Red pen: stock 10, cost 1.5, value 15. Blue pen: stock -3, value 7. Pencil: stock 4, cost
    // 0.5, value 2. All three have sale prices of 0.
    PriceShop()
    {
        signInAdmin();
        add("12010001", "红色圆珠笔", "10", "1.5", "15");
        add("12010002", "蓝色圆珠笔", "-3", "1.5", "7");
        add("12020001", "铅笔", "4", "0.5", "2");
    }
    // Every product gets the unit 支 and zero sale and wholesale prices.
    qint64 add(const QString& code, const QString& name, const QString& stock, const QString& cost,
               const QString& value)
    {
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5) "
                "VALUES (?, ?, '支', ?, ?, ?, 0, 0)",
                {code, name, stock, cost, value})
            .finish();
        return db.scalar("SELECT id FROM pinming WHERE bianma = ?", {code}).toLongLong();
    }
    qint64 id(const QString& name) const { return db.scalar("SELECT id FROM pinming WHERE pinming = ?", {name}).toLongLong(); }
    // The column name is joined into the SQL text, so only fixed column names may be passed.
    Decimal number(const QString& column, const QString& name) const
    {
        return Decimal::fromVariant(db.scalar("SELECT " + column + " FROM pinming WHERE pinming = ?", {name}));
    }
    // Built with the current session, so a later change of sign-in affects the next edits() call.
    PriceEdits edits() const { return PriceEdits(db, session); }
};

} // namespace

TEST(PriceEdits, SaveFollowsCostIntoStockValueExceptNegativeStock)
{
    PriceShop shop;
    ASSERT_TRUE(shop.ok());
    const qint64 red = shop.id("红色圆珠笔");
    const qint64 blue = shop.id("蓝色圆珠笔");
    const ActionResult r = shop.edits().save({{red, PriceEdits::PurchasePrice, "2"},
                                             {blue, PriceEdits::PurchasePrice, "2"},
                                             {red, PriceEdits::SalePrice, "3.5"},
                                             {red, PriceEdits::Unit, "盒"}});
    ASSERT_TRUE(r.done) << r.notice.text.toStdString();
    // Red's value follows its new cost: 10 × 2 = 20. Blue's stock is negative, so its value stays
    // 7.
    EXPECT_EQ(shop.number("jine", "红色圆珠笔"), *Decimal::parse(u"20"));
    EXPECT_EQ(shop.number("jine", "蓝色圆珠笔"), *Decimal::parse(u"7")); // negative stock keeps its value
    EXPECT_EQ(shop.number("xiaoshoujia", "红色圆珠笔"), *Decimal::parse(u"3.5"));
    EXPECT_EQ(shop.db.scalar("SELECT danwei FROM pinming WHERE id = ?", {red}).toString(), "盒");
    // One audit row per changed cell, with the old and the new value.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM caozuojilu").toInt(), 4);
    EXPECT_EQ(shop.db.scalar("SELECT neirong FROM caozuojilu WHERE dongzuo = '修改进货价' ORDER BY id").toString(),
              "商品：红色圆珠笔（12010001）；1.5 → 2");
}

TEST(PriceEdits, CellChecksAndRefusedSaveChangesNothing)
{
    PriceShop shop;
    const PriceEdits e = shop.edits();
    const qint64 red = shop.id("红色圆珠笔");
    // An empty problem text means the cell is accepted. A negative price gets the same message as
    // letters do.
    const struct { PriceEdits::Column column; const char* text; const char* problem; } cells[] = {
        {PriceEdits::SalePrice, "12a", "不能输入字符，只能输入数字。"},
        {PriceEdits::SalePrice, "-1", "不能输入字符，只能输入数字。"},
        {PriceEdits::PurchasePrice, "99999999999999", "数字太大，请重新输入。"},
        {PriceEdits::SalePrice, "2.5", ""},
        {PriceEdits::Name, "铅笔", "已经有名称为“铅笔”的商品，请换另一个名称。"},
        {PriceEdits::Name, "  ", "商品名称不能为空。"},
        {PriceEdits::Name, "红色圆珠笔", ""}, // its own name
        {PriceEdits::Name, "O'Brien 笔", ""},
        {PriceEdits::Name, "红色\x1b圆珠笔", "名称里有控制字符（例如 ESC、NUL 或换行），不能保存。请删除后重新输入。"},
        {PriceEdits::Unit, "支\r", "名称里有控制字符（例如 ESC、NUL 或换行），不能保存。请删除后重新输入。"},
    };
    for (const auto& c : cells) {
        const auto problem = e.cellProblem(red, c.column, c.text);
        EXPECT_EQ(problem ? problem->text : QString(), QString(c.problem)) << c.text;
    }
    // Half a character is refused as such, never thrown at the grid that asks.
    const QString half = QString("红色") + QChar(0xD800);
    for (const auto column : {PriceEdits::Name, PriceEdits::Unit, PriceEdits::SalePrice}) {
        std::optional<Notice> problem;
        EXPECT_NO_THROW(problem = e.cellProblem(red, column, half));
        ASSERT_TRUE(problem);
    }

    // One bad cell refuses the whole save: the good edit before it is not stored either.
    const ActionResult r = e.save({{red, PriceEdits::SalePrice, "4"}, {red, PriceEdits::Name, "铅笔"}});
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(shop.number("xiaoshoujia", "红色圆珠笔").isZero());
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM caozuojilu").toInt(), 0);

    // A name containing an apostrophe is stored as typed and is found again by it.
    ASSERT_TRUE(e.save({{red, PriceEdits::Name, "O'Brien 笔"}}).done);
    EXPECT_EQ(shop.id("O'Brien 笔"), red);

    shop.signInAdmin(false);
    // Even an empty batch is refused for a non-admin, so rights are checked before contents.
    EXPECT_EQ(shop.edits().save({}).notice.text, "权限不够！只有管理员可以处理。");
}

TEST(PriceEdits, BarcodesAreCheckedThenStored)
{
    PriceShop shop;
    const PriceEdits e = shop.edits();
    const qint64 red = shop.id("红色圆珠笔");
    const qint64 blue = shop.id("蓝色圆珠笔");
    EXPECT_TRUE(e.cellProblem(red, PriceEdits::Barcode, "6901234567893")->text.contains("校验位不对"));
    EXPECT_FALSE(e.cellProblem(red, PriceEdits::Barcode, "6901234567892"));
    // Surrounding spaces are removed before storing. The audit shows an empty old value before the
    // arrow.
    ASSERT_TRUE(e.save({{red, PriceEdits::Barcode, " 6901234567892 "}}).done);
    EXPECT_EQ(shop.db.scalar("SELECT tiaoma FROM pinming WHERE id = ?", {red}).toString(), "6901234567892");
    EXPECT_EQ(shop.db.scalar("SELECT neirong FROM caozuojilu WHERE dongzuo = '修改商品条码'").toString(),
              "商品：红色圆珠笔（12010001）； → 6901234567892");

    // The barcode is the red pen's: the blue one is refused, naming it, and nothing is stored.
    const auto taken = e.save({{blue, PriceEdits::Barcode, "6901234567892"}});
    EXPECT_FALSE(taken.done);
    EXPECT_TRUE(taken.notice.text.contains("红色圆珠笔")) << taken.notice.text.toStdString();
    EXPECT_TRUE(shop.db.scalar("SELECT tiaoma FROM pinming WHERE id = ?", {blue}).isNull());

    // Emptied, the product has no barcode, and another may take it.
    ASSERT_TRUE(e.save({{red, PriceEdits::Barcode, ""}, {blue, PriceEdits::Barcode, "6901234567892"}}).done);
    EXPECT_TRUE(shop.db.scalar("SELECT tiaoma FROM pinming WHERE id = ?", {red}).isNull());
    EXPECT_EQ(shop.db.scalar("SELECT tiaoma FROM pinming WHERE id = ?", {blue}).toString(), "6901234567892");
}

TEST(PriceEdits, GridStatements)
{
    PriceShop shop;
    // Runs a grid statement and collects the value in its PriceEdits::Code column from each row.
    auto codes = [&](const ListQuery& l) {
        QSqlQuery q = shop.db.exec(l.sql, l.params);
        QStringList out;
        while (q.next())
            out << q.value(PriceEdits::Code).toString();
        return out;
    };
    EXPECT_EQ(codes(PriceEdits::rowsWithPrefix("12")), (QStringList{"12010001", "12010002", "12020001"}));
    EXPECT_EQ(codes(PriceEdits::rowsWithPrefix("1202")), QStringList{"12020001"});
    // An empty prefix lists nothing, rather than every product.
    EXPECT_TRUE(codes(PriceEdits::rowsWithPrefix("")).isEmpty());
    // Only the pencil keeps a sale price of 0. The new product has no price at all. Both must be
    // listed as unpriced.
    shop.db.exec("UPDATE pinming SET xiaoshoujia = 2 WHERE bianma <> '12020001'").finish();
    shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('12020002', '新到')").finish(); // no price at all
    EXPECT_EQ(codes(PriceEdits::unpriced()), (QStringList{"12020001", "12020002"}));
}

namespace {

// Creates the folder if needed and writes the bytes at the path ProductImages gives for the name.
// The test fails if the file cannot be opened.
QString writePicture(const QString& dir, const QString& name, const QByteArray& content)
{
    QDir().mkpath(dir);
    QFile f(ProductImages::pathFor(dir, name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return f.fileName();
}

// Returns empty bytes when no readable file exists for the name.
QByteArray pictureOf(const QString& dir, const QString& name)
{
    QFile f(ProductImages::pathFor(dir, name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PriceEdits, RenamedProductsTakeTheirPicturesAlong)
{
    PriceShop shop;
    ASSERT_TRUE(shop.ok());
    // The picture folder is passed as the third PriceEdits argument.
    const QString img = shop.home() + "/img";
    writePicture(img, "蓝色圆珠笔", "blue");
    writePicture(img, "铅笔", "pencil");
    // The pencil takes the name the blue pen gives up in the same save; the red pen has
    // no picture; the new name needs an encoded file name.
    const ActionResult r = PriceEdits(shop.db, shop.session, img)
                              .save({{shop.id("蓝色圆珠笔"), PriceEdits::Name, "蓝笔/细"},
                                     {shop.id("铅笔"), PriceEdits::Name, "蓝色圆珠笔"},
                                     {shop.id("红色圆珠笔"), PriceEdits::Name, "红笔"}});
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.notice.text.isEmpty()) << r.notice.text.toStdString();
    EXPECT_EQ(pictureOf(img, "蓝笔/细"), "blue");
    EXPECT_EQ(pictureOf(img, "蓝色圆珠笔"), "pencil");
    EXPECT_FALSE(QFileInfo::exists(ProductImages::pathFor(img, "铅笔")));
    EXPECT_FALSE(QFileInfo::exists(ProductImages::pathFor(img, "红笔")));
    // Exactly the two moved pictures remain, with no copies left behind.
    EXPECT_EQ(QDir(img).entryList(QDir::Files).size(), 2);
}

TEST(PriceEdits, PictureThatCannotFollowIsToldAndTheRenameStands)
{
    PriceShop shop;
    ASSERT_TRUE(shop.ok());
    const QString img = shop.home() + "/img";
    writePicture(img, "铅笔", "pencil");
    // A picture left behind by a product deleted long ago is never overwritten.
    writePicture(img, "木杆铅笔", "old");
    const ActionResult r =
        PriceEdits(shop.db, shop.session, img).save({{shop.id("铅笔"), PriceEdits::Name, "木杆铅笔"}});
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.notice.icon, Prompter::Icon::Exclamation);
    EXPECT_TRUE(r.notice.text.contains("“铅笔”→“木杆铅笔”")) << r.notice.text.toStdString();
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM pinming WHERE pinming = '木杆铅笔'").toInt(), 1);
    EXPECT_EQ(pictureOf(img, "铅笔"), "pencil");
    EXPECT_EQ(pictureOf(img, "木杆铅笔"), "old");

    // A folder that cannot be written keeps the picture under its old name, and says so.
    writePicture(img, "红色圆珠笔", "red");
    // Leaves the folder readable but not writable. Full rights are restored right after the save
    // so the temporary folder can be removed.
    QFile::setPermissions(img, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const ActionResult locked =
        PriceEdits(shop.db, shop.session, img).save({{shop.id("红色圆珠笔"), PriceEdits::Name, "红笔"}});
    QFile::setPermissions(img, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(locked.done);
    // Root ignores folder permissions, so the picture is checked only when not running as root.
    if (getuid() != 0) {
        EXPECT_TRUE(locked.notice.text.contains("“红色圆珠笔”→“红笔”")) << locked.notice.text.toStdString();
        EXPECT_EQ(pictureOf(img, "红色圆珠笔"), "red");
    }
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM pinming WHERE pinming = '红笔'").toInt(), 1);
}
