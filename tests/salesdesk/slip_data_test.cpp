#include "TempShop.h"

#include "salesdesk/SlipData.h"

#include <gtest/gtest.h>

namespace {

void addSold(TempShop& shop, const QString& number, const QString& name, const QString& amount,
             const QString& customer = QStringLiteral("老主顾"), const QString& date = QStringLiteral("2019-03-05"))
{
    shop.db
        .exec(QStringLiteral("INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, "
                             "bianhao, shijian, fahuoren) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {customer, QStringLiteral("10010001"), name, QStringLiteral("个"), QStringLiteral("3"),
               QStringLiteral("0.111"), amount, QStringLiteral("急"), number, date, QStringLiteral("赵六")})
        .finish();
}

} // namespace

TEST(SlipData, LoadsTheDocumentInTableOrderWithItsFirstLinesHeader)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    addSold(shop, "000007", "乙", "0.333");
    addSold(shop, "000008", "别的", "5");
    addSold(shop, "000007", "甲", "0.333", "后来的名字", "2020-01-01");
    addSold(shop, "000007", "丙", "0.333");

    const auto doc = SlipData::load(shop.db, "000007");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->number, "000007");
    EXPECT_EQ(doc->customer, "老主顾");
    EXPECT_EQ(doc->date, "2019-03-05");
    EXPECT_EQ(doc->shipper, "赵六");
    ASSERT_EQ(doc->lines.size(), 3);
    EXPECT_EQ(doc->lines[0].name, "乙");
    EXPECT_EQ(doc->lines[1].name, "甲");
    EXPECT_EQ(doc->lines[2].name, "丙");
    EXPECT_EQ(doc->lines[0].quantity, Decimal::fromInt(3));
    EXPECT_EQ(doc->lines[0].price.toString(), "0.111");
    EXPECT_EQ(doc->lines[0].remark, "急");
    // Each amount counts as printed ("0.33"), not as stored.
    EXPECT_EQ(doc->total().toString(), "0.99");
}

TEST(SlipData, UnknownOrOddNumbersFindNothing)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    addSold(shop, "000007", "甲", "1");
    for (const char* number : {"", "000070", "0000007", "000007' OR '1'='1", "%"})
        EXPECT_FALSE(SlipData::load(shop.db, QString::fromUtf8(number))) << number;
}

TEST(SlipData, CopiesAreAWholeNumberFromOneTo99)
{
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"2", 2}, {" 3", 3}, {"2.7", 2}, {"99", 99}, {"100", 99}, {"", 1}, {"0", 1},
        {"-2", 1}, {"abc", 1}, {"99999999999999999999999", 1},
    };
    for (const auto& [text, copies] : cases)
        EXPECT_EQ(SlipData::copiesFrom(QString::fromLatin1(text)), copies) << text;
}

TEST(SlipData, PrintDefaultsComeFromTheSettings)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    shop.db.exec("UPDATE geshi SET geshi = ?, leixing = ?", {"0", "收  据"}).finish();
    Session s;
    s.PaperFormat = "3";
    s.DefaultSlipType = " 收  据 ";
    SlipData::readPrintDefaults(shop.db, s);
    EXPECT_EQ(s.PaperFormat, "0");
    EXPECT_EQ(s.DefaultSlipType, "收  据");
}

TEST(SlipData, SlipsTakeTheirTextsFromTheSessionAndTheDocument)
{
    Session s;
    s.PrintUnitName = "顺发";
    s.PrintAddress = "地址";
    s.PrintPhone = "电话";
    s.DefaultSlipType = "出 货 单";
    s.NoteLine2 = "说明二";
    s.NoteLine3 = "说明三";
    s.SlipNumber = "000009";
    s.SlipCustomer = "张三";
    s.SlipIssuer = "李四";
    s.TodayText = "2024-05-06";
    s.CurrentUser = "收银员";

    const SaleSlip slip = SlipData::saleSlip(s, s.SlipNumber, {}, "2024-05-05");
    EXPECT_EQ(slip.heading.title, "出 货 单");
    EXPECT_EQ(slip.heading.noteLine3, "说明三");
    EXPECT_EQ(slip.customer, "张三");
    EXPECT_EQ(slip.issuer, "李四");
    EXPECT_EQ(slip.date, "2024-05-05");
    EXPECT_EQ(SlipData::saleSlip(s, s.SlipNumber, {}, "").date, "2024-05-06");

    SlipData::Document doc{"000001", "老主顾", "2019-03-05", "赵六", {}};
    const ReprintSlip again = SlipData::reprintSlip(s, doc, false);
    EXPECT_EQ(again.customer, "老主顾");
    EXPECT_EQ(again.date, "2019-03-05");
    EXPECT_EQ(again.shipper, "赵六");
    EXPECT_FALSE(again.withPrices);

    const Ticket t = SlipData::ticket(s, "顺 发", {});
    EXPECT_EQ(t.number, "000009");
    EXPECT_EQ(t.date, "2024-05-06");
    EXPECT_EQ(t.payee, "收银员");
}

TEST(SlipData, DeskLinesAreTheScratchDocumentInOrder)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    for (const char* name : {"退一", "退二"})
        shop.db
            .exec("INSERT INTO songhuodantmp(bianma, pinming, danwei, shuliang, danjia, jine, beizhu) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {"10010002", QString::fromUtf8(name), "箱", "-1", "4.5", "-4.5", ""})
            .finish();
    const QList<SlipLine> lines = SlipData::deskLines(shop.db);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, "退一");
    EXPECT_EQ(lines[1].amount.toString(), "-4.5");
    EXPECT_EQ(slipTotal(lines).toString(), "-9");
}
