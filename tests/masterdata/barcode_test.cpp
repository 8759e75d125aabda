#include "TempShop.h"

#include "masterdata/Barcode.h"
#include "masterdata/ProductCatalog.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using Kind = Barcode::Kind;

struct CheckCase
{
    const char* typed;
    Kind kind;
    bool ok;
    const char* inRefusal; // a piece of the refusal that tells what is wrong
};

class BarcodeCheck : public testing::TestWithParam<CheckCase>
{
};

TEST_P(BarcodeCheck, ClassifiesAndVerifies)
{
    const CheckCase c = GetParam();
    const Barcode::Checked r = Barcode::check(QString::fromUtf8(c.typed));
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.ok(), c.ok) << r.refusal.toStdString();
    if (*c.inRefusal)
        EXPECT_TRUE(r.refusal.contains(QString::fromUtf8(c.inRefusal))) << r.refusal.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, BarcodeCheck,
    testing::Values(CheckCase{"6901234567892", Kind::Ean13, true, ""},
                    CheckCase{" 4006381333931 ", Kind::Ean13, true, ""}, // blanks around are no part of it
                    CheckCase{"6901234567893", Kind::Ean13, false, "校验位不对"},
                    CheckCase{"6901234567893", Kind::Ean13, false, "应是 2"},
                    CheckCase{"96385074", Kind::Ean8, true, ""},
                    CheckCase{"96385075", Kind::Ean8, false, "EAN-8"},
                    CheckCase{"036000291452", Kind::UpcA, true, ""},
                    CheckCase{"036000291453", Kind::UpcA, false, "UPC-A"},
                    CheckCase{"69012345O7892", Kind::Ean13, false, "第 9 位“O”不是数字"},
                    CheckCase{"1234567A", Kind::Ean8, false, "第 8 位"},
                    CheckCase{"ABC-123/x", Kind::Code128, true, ""},
                    CheckCase{"123456", Kind::Code128, true, ""},        // digits of no EAN length
                    CheckCase{"AB123456", Kind::Code128, true, ""},      // EAN length, letters enough to be a text
                    CheckCase{"条码123", Kind::Code128, false, "只能由数字、英文字母"},
                    CheckCase{"AB\tC", Kind::Code128, false, "控制字符"},
                    CheckCase{"0123456789012345678901234567890123456789012345678", Kind::Code128, false, "最多 48"},
                    CheckCase{"   ", Kind::None, true, ""}));

TEST(BarcodeCheckDigit, MatchesPublishedCodes)
{
    EXPECT_EQ(Barcode::checkDigit(u"400638133393"), u'1');
    EXPECT_EQ(Barcode::checkDigit(u"03600029145"), u'2');
    EXPECT_EQ(Barcode::checkDigit(u"9638507"), u'4');
}

TEST(BarcodeCheck, TheStartOfACodeIsNoWholeBarcode)
{
    for (const char* start : {"", "0", "0305", "0305000"})
        EXPECT_FALSE(Barcode::looksWhole(start)) << start;
    for (const char* whole : {"03050001", "6901234567892", "AB1", "123456789"})
        EXPECT_TRUE(Barcode::looksWhole(whole)) << whole;
}

struct ScanShop : TempShop
{
    ScanShop()
    {
        add("12010001", "红色圆珠笔", "6901234567892");
        add("12010002", "蓝色圆珠笔", "");
        add("12010003", "铅笔", "12010002"); // an odd barcode that reads as another's code
        add("12010004", "橡皮", QVariant());
    }
    qint64 add(const QString& code, const QString& name, const QVariant& barcode)
    {
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, xiaoshoujia, tiaoma) "
                "VALUES (?, ?, '支', 1, 2, ?)",
                {code, name, barcode})
            .finish();
        return id(name);
    }
    qint64 id(const QString& name) const
    {
        return db.scalar("SELECT id FROM pinming WHERE pinming = ?", {name}).toLongLong();
    }
};

TEST(BarcodeLookup, FindsByBarcodeThenByCode)
{
    ScanShop shop;
    ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
    const ProductCatalog catalog(shop.db);
    const struct
    {
        const char* scanned;
        const char* name; // "" when nothing is found
    } cases[] = {
        {"6901234567892", "红色圆珠笔"},
        {" 6901234567892\r", "红色圆珠笔"}, // what a scanner adds around is no part of the code
        {"12010004", "橡皮"},
        {"12010002", "铅笔"}, // the barcode wins over a code that reads the same
        {"6901234567893", ""},
        {"", ""}, // products without a barcode are not found by an empty one
    };
    for (const auto& c : cases) {
        const auto p = catalog.byScan(QString::fromUtf8(c.scanned));
        EXPECT_EQ(p ? p->name.toStdString() : std::string(), c.name) << c.scanned;
    }
    EXPECT_EQ(catalog.byScan("6901234567892")->barcode, "6901234567892");
}

TEST(BarcodeLookup, EachHalfOfTheScanUsesAnIndex)
{
    ScanShop shop;
    ASSERT_TRUE(shop.ok());
    // The same statement as the lookup, planned by SQLite: no pass over every product.
    QSqlQuery q = shop.db.exec("EXPLAIN QUERY PLAN SELECT bianma, 0 AS r, id FROM pinming WHERE tiaoma = ? "
                               "AND tiaoma <> '' UNION ALL SELECT bianma, 1 AS r, id FROM pinming "
                               "WHERE bianma = ? ORDER BY r, id LIMIT 1",
                               {"1", "1"});
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    EXPECT_TRUE(plan.join(' ').contains("ux_pinming_tiaoma")) << plan.join(" | ").toStdString();
    for (const QString& step : plan)
        EXPECT_FALSE(step.startsWith("SCAN pinming")) << step.toStdString();
}

TEST(BarcodeStore, RefusesABarcodeAnotherProductHas)
{
    ScanShop shop;
    ASSERT_TRUE(shop.ok());
    const qint64 blue = shop.id("蓝色圆珠笔");
    const auto taken = Barcode::storeProblem(shop.db, "6901234567892", blue);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->contains("红色圆珠笔")) << taken->toStdString();
    EXPECT_TRUE(taken->contains("12010001"));
    // Another product's own code would make its scans ambiguous.
    const auto code = Barcode::storeProblem(shop.db, "12010004", blue);
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->contains("橡皮"));
    // A product keeps its own barcode; a fresh one, or none, is fine.
    EXPECT_FALSE(Barcode::storeProblem(shop.db, "6901234567892", shop.id("红色圆珠笔")));
    EXPECT_FALSE(Barcode::storeProblem(shop.db, "96385074", blue));
    EXPECT_FALSE(Barcode::storeProblem(shop.db, "", blue));
    EXPECT_TRUE(Barcode::storeProblem(shop.db, "96385075", blue)->contains("校验位"));
    // A product not stored yet is held to the same rule.
    EXPECT_TRUE(Barcode::storeProblem(shop.db, "6901234567892", 0));
}

} // namespace
