/*
 * Checks what DeskOpening::open sets up for the sales desk on a temporary shop database. Covered
 * are the next document number, with any prefix, the date, and session fields read from the geshi
 * and A tables. Also covered are a leftover draft, the slip type mapping, and who counts as
 * administrator after opening. Each test logs in through the loggedIn helper and then inspects the
 * DeskStart result and the session.
 */
#include "TempShop.h"

#include "salesdesk/DeskOpening.h"

#include <gtest/gtest.h>

namespace {

// Login failure is recorded with EXPECT_TRUE, not ASSERT, so a default Session is still returned
// and the test keeps running.
Session loggedIn(TempShop& shop, const QString& name, const QString& password)
{
    Session s;
    EXPECT_TRUE(shop.logIn(name, password, &s)) << name.toStdString();
    return s;
}

} // namespace

TEST(DeskOpening, FreshDatabase)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    Session s = loggedIn(shop, "admin", "888888");
    // A fixed date makes the date texts predictable. With no bianhao rows, numbering starts at
    // 000001.
    const DeskStart start = DeskOpening::open(shop.db, s, QDate(2026, 12, 13));
    EXPECT_EQ(start.documentNumber, "000001");
    EXPECT_EQ(start.date, "2026-12-13");
    EXPECT_EQ(s.TodayText, "2026-12-13");
    EXPECT_EQ(s.PreferredCustomer, "");
    EXPECT_EQ(start.issuer, "admin");
    EXPECT_EQ(start.staff, DefaultStaffName());
    EXPECT_EQ(start.slipOption, "销售单");
    EXPECT_EQ(s.PaperFormat, "2");
    EXPECT_EQ(s.PrintCopies, "1");
    // A new shop has no name until its owner types one; nothing stands in for it.
    EXPECT_EQ(s.CompanyName, "");
    EXPECT_EQ(s.PrintUnitName, "");
    EXPECT_EQ(s.PrintAddress, "");
    EXPECT_EQ(s.DocNumberPrefix, "");
    EXPECT_EQ(s.QuoteTitle, "报 价 单");
    EXPECT_FALSE(start.draftLeftOver);
    EXPECT_TRUE(s.isAdministrator());
}

TEST(DeskOpening, SettingsCompanyTextsAndALeftoverDraft)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // Bound parameters keep the apostrophe in the customer name intact. The spaced title "送 货 单"
    // is expected to preselect the option "送货单".
    shop.db.exec("UPDATE geshi SET kehu = ?, kucun1 = '2', leixing = ?, geshi = '1'",
                 {"老客户's店", "送 货 单"}).finish();
    shop.db.exec("UPDATE A SET A1 = ?, A2 = ?, A3 = ?, dizhi = ?, dianhua = ?",
                 {"顺发五金", "货物当面点清", "电话 123", "河西路88号", "0371-5551234"}).finish();
    // Numbers 000001 through 000041 are used, so the next is 000042. The leftover line's own
    // 000045 does not raise it.
    for (int i = 1; i <= 41; ++i)
        shop.db.exec("INSERT INTO bianhao(bianhao) VALUES (?)", {QString::asprintf("%06d", i)}).finish();
    // A desk line left by a program that was killed, carrying the number it showed.
    shop.db.exec("INSERT INTO songhuodantmp(kehu, dingdan, pinming, bianhao, yongtu) VALUES (?, ?, ?, ?, ?)",
                 {"某某商行", "某路1号", "电话8888", "000045", "xiaoshou"}).finish();
    // open is expected to empty songhuodantmp1 but keep the songhuodantmp draft, which it reports
    // as draftLeftOver.
    shop.db.exec("INSERT INTO songhuodantmp1(kehu) VALUES ('x')").finish();

    Session s = loggedIn(shop, "admin", "888888");
    const DeskStart start = DeskOpening::open(shop.db, s, QDate(2026, 1, 2));
    EXPECT_EQ(s.PreferredCustomer, "老客户's店");
    EXPECT_EQ(s.PrintCopies, "2");
    EXPECT_EQ(s.PaperFormat, "1");
    EXPECT_EQ(start.slipOption, "送货单");
    EXPECT_EQ(s.CompanyName, "顺发五金");
    EXPECT_EQ(s.NoteLine2, "货物当面点清");
    EXPECT_EQ(s.NoteLine3, "电话 123");
    // The heading is the shop's own; the leftover line is a draft, never a heading or a prefix.
    EXPECT_EQ(s.PrintUnitName, "顺发五金");
    EXPECT_EQ(s.PrintAddress, "河西路88号");
    EXPECT_EQ(s.PrintPhone, "0371-5551234");
    EXPECT_EQ(s.DocNumberPrefix, "");
    EXPECT_EQ(start.documentNumber, "000042");
    EXPECT_TRUE(start.draftLeftOver);
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM songhuodantmp").toInt(), 1);
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM songhuodantmp1").toInt(), 0);

    // A prefix set on the print settings screen goes in front of the six digits.
    shop.db.exec("UPDATE geshi SET qianzhui = 'XS'").finish();
    EXPECT_EQ(DeskOpening::open(shop.db, s, QDate(2026, 1, 2)).documentNumber, "XS000042");
}

TEST(DeskOpening, SlipTypePreselection)
{
    // Only the spaced titles map to an option, and "收  据" keeps its two spaces. A return title,
    // the unspaced 销售单 and the empty string all give "".
    const struct { const char* stored; const char* option; } cases[] = {
        {"销 售 单", "销售单"}, {"送 货 单", "送货单"}, {"出 货 单", "出货单"},
        {"收  据", "收  据"}, {"退 货 单", ""}, {"销售单", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeskOpening::optionForSlipType(QString::fromUtf8(c.stored)), QString::fromUtf8(c.option))
            << c.stored;
}

TEST(DeskOpening, AdministratorRightsComeFromTheMarkerOnly)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    shop.addUser("操作员", "80", "1", false);
    shop.addUser("无标记管理员", "88", "1", false, "y");
    shop.addUser("管理员", "88", "1", true, "y");
    shop.addUser("假标记", "80", "1", false);
    // Per the cases below, only the user added with true, plus the built-in admin, comes out as
    // administrator. The "88" and "y" arguments alone grant nothing, and neither does 假标记's
    // changed yuangong column.
    shop.db.exec("UPDATE yonghu SET yuangong = 'somebody else' WHERE name = '假标记'").finish();

    const struct { const char* name; bool admin; } cases[] = {
        {"操作员", false}, {"无标记管理员", false}, {"管理员", true}, {"假标记", false}, {"admin", true},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        Session s = loggedIn(shop, name, name == "admin" ? "888888" : "1");
        // Rights are checked only after open runs, with today's date since no date value is
        // checked.
        DeskOpening::open(shop.db, s, QDate::currentDate());
        EXPECT_EQ(s.isAdministrator(), c.admin) << c.name;
    }
}
