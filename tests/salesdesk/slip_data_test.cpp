/*
 * Tests for SlipData, which turns stored sales, payments, settings and the session into the values
 * that printed slips and tickets need. load reads a stored document by its number, and
 * readPrintDefaults copies the print settings into a Session. copiesFrom turns typed text into a
 * copy count. saleSlip, reprintSlip and ticket assemble slips from the session and a document, and
 * payment supplies a ticket's stored money. deskLines reads the scratch document. The database
 * tests use TempShop; the pure builders use a Session filled by hand.
 */
#include "TempShop.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "salesdesk/SlipData.h"

#include <gtest/gtest.h>

namespace {

// Inserts one sold line with fixed code, unit, quantity 3, price 0.111, remark and shipper. Only
// the number, name, amount, customer and date vary. The customer and date have defaults so several
// lines of one document can share them.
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
    // A line of another document sits between the lines of 000007. The third line carries a
    // different customer and date, to show which line the header comes from.
    addSold(shop, "000007", "乙", "0.333");
    addSold(shop, "000008", "别的", "5");
    addSold(shop, "000007", "甲", "0.333", "后来的名字", "2020-01-01");
    addSold(shop, "000007", "丙", "0.333");

    const auto doc = SlipData::load(shop.db, "000007");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->number, "000007");
    // The header comes from the document's first line in table order, not from the later line with
    // another customer and date.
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
    // The number must match exactly: a shorter, longer or padded number, quote-bearing text and
    // "%" all find nothing.
    for (const char* number : {"", "000070", "0000007", "000007' OR '1'='1", "%"})
        EXPECT_FALSE(SlipData::load(shop.db, QString::fromUtf8(number))) << number;
}

TEST(SlipData, CopiesAreAWholeNumberFromOneTo99)
{
    // The text is trimmed and any fraction is dropped ("2.7" gives 2). Counts above 99 become 99.
    // Empty, zero, negative, non-numeric or overflowing text falls back to 1.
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
    // Sets every geshi row so the read cannot depend on which row it picks.
    shop.db.exec("UPDATE geshi SET geshi = ?, leixing = ?", {"0", "收  据"}).finish();
    Session s;
    s.PaperFormat = "3";
    s.DefaultSlipType = " 收  据 ";
    // The table's values replace what the session held: format 3 becomes 0, and the padded slip
    // type becomes the stored one.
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

    // An empty line list is enough here; the test checks only the heading, customer, issuer and
    // date taken from the session and the arguments.
    const SaleSlip slip = SlipData::saleSlip(s, s.SlipNumber, {}, "2024-05-05");
    EXPECT_EQ(slip.heading.title, "出 货 单");
    EXPECT_EQ(slip.heading.noteLine3, "说明三");
    EXPECT_EQ(slip.customer, "张三");
    EXPECT_EQ(slip.issuer, "李四");
    EXPECT_EQ(slip.date, "2024-05-05");
    // With an empty date the slip falls back to the session's TodayText.
    EXPECT_EQ(SlipData::saleSlip(s, s.SlipNumber, {}, "").date, "2024-05-06");

    SlipData::Document doc{"000001", "老主顾", "2019-03-05", "赵六", {}};
    // A reprint takes customer, date and shipper from the stored document, not from the session's
    // slip fields; false is passed through as withPrices.
    const ReprintSlip again = SlipData::reprintSlip(s, doc, false);
    EXPECT_EQ(again.customer, "老主顾");
    EXPECT_EQ(again.date, "2019-03-05");
    EXPECT_EQ(again.shipper, "赵六");
    EXPECT_FALSE(again.withPrices);

    // Without a stored payment, the payee is the session's current user and no handed amount is
    // set.
    const Ticket t = SlipData::ticket(s, "顺 发", "000009", "2024-05-06", {}, std::nullopt);
    EXPECT_EQ(t.number, "000009");
    EXPECT_EQ(t.date, "2024-05-06");
    EXPECT_EQ(t.payee, "收银员");
    EXPECT_FALSE(t.handed);
}

// The ticket's money comes from the sale's record: handed over is received plus change,
// whatever the ways; a debt is printed; a sale from before the change was kept prints as it did.
TEST(SlipData, TicketsPrintTheMoneyAsStored)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    struct Case
    {
        const char* name;
        const char* received;
        const char* debt;
        const char* wechat;
        const char* change; // NULL: not kept
        const char* time;   // NULL: not kept
        const char* handed;
        const char* printedChange; // "": no line
        const char* printedDebt;   // "": no line
        const char* date;
    };
    // Columns: received, debt, WeChat, stored change, stored time, then the expected handed
    // amount, printed change, printed debt and date. Handed is received + change: 20 + 30 = 50,
    // and 10 + 4 = 14. A NULL change prints no change line, and a zero debt prints no debt line. A
    // stored time is appended to the date.
    const Case cases[] = {
        {"cash, 50 for 20", "20", "0", "0", "30", "10:05:09", "50", "30", "", "2024-05-06 10:05:09"},
        {"6 cash 4 WeChat, 10 handed", "10", "0", "4", "4", "10:06:00", "14", "4", "", "2024-05-06 10:06:00"},
        {"credit", "0", "37.5", "0", nullptr, "10:07:00", "0", "", "37.5", "2024-05-06 10:07:00"},
        {"part paid", "20", "17.5", "0", "0", "10:08:00", "20", "0", "17.5", "2024-05-06 10:08:00"},
        {"from before", "37.5", "0", "0", nullptr, nullptr, "37.5", "", "", "2024-05-06"},
    };
    Session s;
    s.CurrentUser = "admin";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers each case's record with six zero-padded digits, so case 1 is "000001" and the
        // records never collide.
        const QString number = QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0'));
        shop.db
            .exec("INSERT INTO xianjin(bianhao, yishou, qiankuan, weixin, zhaoling, shike, shoukuanren) "
                  "VALUES (?, ?, ?, ?, ?, ?, '收银员')",
                  {number, c.received, c.debt, c.wechat, c.change ? QVariant(c.change) : QVariant(),
                   c.time ? QVariant(c.time) : QVariant()})
            .finish();
        // The payment is read back for the number just inserted. The ticket takes its money, time
        // and payee from that record.
        const Ticket t = SlipData::ticket(s, "顺发", number, "2024-05-06", {}, SlipData::payment(shop.db, number));
        EXPECT_EQ(t.date, QString::fromLatin1(c.date));
        // The payee comes from the stored record, not from the session's current user "admin".
        EXPECT_EQ(t.payee, "收银员");
        ASSERT_TRUE(t.handed);
        EXPECT_EQ(*t.handed, val(QString::fromLatin1(c.handed)));
        EXPECT_EQ(t.change ? t.change->toString() : QString(), QString::fromLatin1(c.printedChange));
        EXPECT_EQ(t.debt ? t.debt->toString() : QString(), QString::fromLatin1(c.printedDebt));
    }
}

TEST(SlipData, DeskLinesAreTheScratchDocumentInOrder)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // Two return lines with quantity −1 and amount −4.5 go straight into songhuodantmp, bypassing
    // SalesDraft.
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
    // The total keeps the sign: 2 × −4.5 = −9.
    EXPECT_EQ(slipTotal(lines).toString(), "-9");
}
