/*
 * Tests the two-level product category rules against a temporary shop database. First-level codes
 * are two digits from 10 to 99, and second-level entries are stored as a two-digit number and a
 * name joined by "、". Every change goes through a Categories object built from the shop's database
 * and session. CategoryShop signs in an administrator and empties both category tables, so each
 * test starts with no categories. Tests check the returned ActionResult (done, notice text, next
 * proposed value) and then read the tables directly to confirm what was stored.
 */
#include "TempShop.h"

#include "masterdata/Categories.h"

#include <gtest/gtest.h>

namespace {

struct CategoryShop : TempShop
{
    CategoryShop()
    {
        signInAdmin();
        // An empty shop: not even the built-in category.
        db.exec("DELETE FROM spfl").finish();
        db.exec("DELETE FROM spfl2").finish();
    }
    // A new Categories is built on each call, so one taken after signInAdmin(false) sees the
    // changed session.
    Categories categories() const { return Categories(db, session); }
    // The rows are sorted by their text, so the two-digit prefixes come back in number order.
    QStringList level2(const QString& first) const
    {
        QSqlQuery q = db.exec("SELECT erjifenlei FROM spfl2 WHERE yijihao = ? ORDER BY erjifenlei", {first});
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

TEST(Categories, FirstLevelCodes)
{
    CategoryShop shop;
    ASSERT_TRUE(shop.ok());
    const Categories c = shop.categories();
    EXPECT_EQ(c.proposedLevel1Code(), "10");

    // The steps run in order on one shop, so "10" is already taken when the third step repeats it.
    // The fifth step shows that blanks around the code and name are trimmed before storing.
    const struct { const char* code; const char* name; bool done; const char* message; } steps[] = {
        {"9", "杂货", false, "一级分类代号不能小于10！"},
        {"10", "杂货", true, ""},
        {"10", "又一个", false, "此一级分类代号已被使用，请换另一代号！"},
        {"15", "", false, "     请填写一级分类代号,填写一级分类名称！    "},
        {" 15 ", "五金 ", true, ""},
        {"100", "太大", false, "一级分类代号只能是10到99之间的两位数字！"},
        {"10.5", "小数", false, "一级分类代号只能是10到99之间的两位数字！"},
    };
    for (const auto& s : steps) {
        const ActionResult r = c.addLevel1(s.code, s.name);
        EXPECT_EQ(r.done, s.done) << s.code;
        EXPECT_EQ(r.notice.text, QString(s.message)) << s.code;
    }
    EXPECT_EQ(shop.db.scalar("SELECT shangpinfenlei FROM spfl WHERE shouhao = '15'").toString(), "15、五金");
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM spfl").toInt(), 2);
    // With 10 and 15 stored, the proposal is 16, one past the highest code, not the free 11.
    EXPECT_EQ(c.proposedLevel1Code(), "16");
}

TEST(Categories, AfterTenComesEleven)
{
    CategoryShop shop;
    const ActionResult r = shop.categories().addLevel1("10", "杂货");
    EXPECT_EQ(r.value, "11");
    EXPECT_EQ(shop.categories().proposedLevel1Code(), "11");
}

TEST(Categories, SecondLevelCodesAndDeletion)
{
    CategoryShop shop;
    const Categories c = shop.categories();
    ASSERT_TRUE(c.addLevel1("12", "文具").done);
    EXPECT_EQ(c.addLevel2("", "钢笔").notice.text, "     请选择一级分类,填写二级分类名称！    ");
    for (const char* name : {"圆珠笔", "钢笔", "铅笔"})
        ASSERT_TRUE(c.addLevel2("12", name).done);
    EXPECT_EQ(shop.level2("12"), (QStringList{"01、圆珠笔", "02、钢笔", "03、铅笔"}));

    EXPECT_TRUE(c.deleteLevel2("12", "02、钢笔").done);
    // A text that matches nothing removes nothing and says nothing.
    const ActionResult none = c.deleteLevel2("12", "02、钢笔");
    EXPECT_FALSE(none.done);
    EXPECT_TRUE(none.notice.text.isEmpty());
    // Numbering continues past the highest number left (03), so the freed 02 is not reused.
    EXPECT_EQ(c.addLevel2("12", "毛笔").value, "04、毛笔");

    // A category that still holds products stays, and the message says how many.
    for (const char* code : {"12010001", "12010002"})
        shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES (?, ?)", {code, code}).finish();
    // Both products inserted above have codes starting 1201, and the refusal counts them under
    // 01、圆珠笔.
    const ActionResult held = c.deleteLevel2("12", "01、圆珠笔");
    EXPECT_FALSE(held.done);
    EXPECT_EQ(held.notice.text, "二级分类“01、圆珠笔”下还有 2 个商品，请先删除这些商品，再删除此二级分类。");
    EXPECT_EQ(shop.level2("12").size(), 3);
    // Only the one deletion that actually removed a row is logged.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '删除二级分类'").toInt(), 1);
}

TEST(Categories, NoHundredthSecondLevelAndOnlyForAdministrators)
{
    CategoryShop shop;
    const Categories c = shop.categories();
    ASSERT_TRUE(c.addLevel1("20", "百货").done);
    // With 99 already used, the next number would be 100, so addLevel2 must refuse.
    shop.db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('20', '99、最后')").finish();
    const ActionResult r = c.addLevel2("20", "多余");
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.notice.text, "每一个一级分类下边只能分99个二级分类，“20”下已经没有空余的代号。");

    shop.signInAdmin(false);
    EXPECT_EQ(shop.categories().addLevel1("30", "食品").notice.text, "权限不够！只有管理员可以处理。");
    // The refused add wrote nothing; only 20 remains.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM spfl").toInt(), 1);
}

TEST(Categories, AfterNinetyNineAFreedCodeOrTheLevelIsFull)
{
    CategoryShop shop;
    const Categories c = shop.categories();
    ASSERT_TRUE(c.addLevel1("97", "甲").done);
    EXPECT_EQ(c.addLevel1("98", "乙").value, "99");
    // Never "100": a code left free below comes next.
    const ActionResult last = c.addLevel1("99", "丙");
    EXPECT_TRUE(last.done);
    EXPECT_EQ(last.value, "10");
    EXPECT_EQ(c.proposedLevel1Code(), "10");

    // Together with 97 to 99, these rows leave 96 as the only free first-level code.
    for (int code = 10; code <= 95; ++code)
        shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES (?, ?)",
                     {QString::number(code), QString::number(code) + "、类"})
            .finish();
    EXPECT_EQ(c.proposedLevel1Code(), "96");
    const ActionResult full = c.addLevel1("96", "丁");
    EXPECT_TRUE(full.done);
    // Taking the last free code still succeeds, but there is no next code to propose, and the
    // notice says the level is full.
    EXPECT_EQ(full.value, QString());
    EXPECT_EQ(full.notice.text, Categories::level1FullText());
    EXPECT_EQ(c.proposedLevel1Code(), QString());
}

TEST(Categories, NamesWithControlCharactersAreRefused)
{
    CategoryShop shop;
    const Categories c = shop.categories();
    ASSERT_TRUE(c.addLevel1("12", "文具").done);
    // The three names contain an escape, a NUL and a newline; both levels must refuse each with
    // the same text.
    for (const QString& name : {QString("文\x1b具"), QString("笔") + QChar(0), QString("钢\n笔")}) {
        const ActionResult first = c.addLevel1("13", name);
        const ActionResult second = c.addLevel2("12", name);
        EXPECT_FALSE(first.done || second.done);
        EXPECT_TRUE(first.notice.text.contains("控制字符")) << first.notice.text.toStdString();
        EXPECT_EQ(second.notice.text, first.notice.text);
    }
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM spfl").toInt(), 1);
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM spfl2").toInt(), 0);
}
