/*
 * Tests how the print settings and the company texts reach both the database and the running
 * session. PrintSettings::open loads the stored row into the session, and its choose calls change
 * only the session. Its save checks the values, trims them, and writes them to the single geshi
 * row and to the session, while read returns only what is stored. CompanyTexts::save splits a
 * multi-line note box into the name and two note lines on table A. A shop built with older schema
 * steps is upgraded on opening and keeps the values it held.
 */
#include "TempShop.h"

#include "datastore/Schema.h"
#include "maintenance/CompanyTexts.h"
#include "maintenance/PrintSettings.h"
#include "salesdesk/DeskOpening.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a scalar SQL query on the shop's database and returns its first value as an int, as used
// for the COUNT(*) checks below.
int count(const TempShop& shop, const char* sql)
{
    return shop.db.scalar(QString::fromUtf8(sql)).toInt();
}

} // namespace

TEST(PrintSettings, OptionsCountAtOnceAndConfirmStoresEverything)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    PrintSettings settings(shop.db, shop.session);
    const PrintSettings::Values opened = settings.open();
    // A fresh shop opens with these defaults, and open() also copies them into the session.
    EXPECT_EQ(opened.paperFormat, "2");
    EXPECT_EQ(opened.slipType, "销 售 单");
    EXPECT_EQ(opened.copies, "1");
    EXPECT_EQ(opened.numberPrefix, "");
    EXPECT_EQ(shop.session.PaperFormat, "2");

    // An option click is the running program's at once, and nothing is stored.
    settings.choosePaper("3");
    settings.chooseSlipType("出 货 单");
    EXPECT_EQ(shop.session.PaperFormat, "3");
    EXPECT_EQ(shop.session.DefaultSlipType, "出 货 单");
    // read goes to the database, so it still shows the value from before the clicks.
    EXPECT_EQ(PrintSettings::read(shop.db).paperFormat, "2");

    // Customer, copies and prefix carry outer spaces here, and the checks below expect them stored
    // trimmed.
    const ActionResult r = settings.save({"0", "收  据", " 零售客户 ", " 3 ", " XS "});
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    const PrintSettings::Values stored = PrintSettings::read(shop.db);
    EXPECT_EQ(stored.paperFormat, "0");
    EXPECT_EQ(stored.slipType, "收  据");
    EXPECT_EQ(stored.preferredCustomer, "零售客户");
    EXPECT_EQ(stored.copies, "3");
    EXPECT_EQ(stored.numberPrefix, "XS");
    // Saving updates the existing row and does not add a second one.
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM geshi"), 1);
    EXPECT_EQ(shop.session.PaperFormat, "0");
    EXPECT_EQ(shop.session.PreferredCustomer, "零售客户");
    EXPECT_EQ(shop.session.PrintCopies, "3");
    EXPECT_EQ(shop.session.DocNumberPrefix, "XS");

    // The next start reads them back.
    Session next;
    next.CurrentUser = "admin";
    const DeskStart start = DeskOpening::open(shop.db, next, QDate(2026, 12, 13));
    EXPECT_EQ(next.PreferredCustomer, "零售客户");
    EXPECT_EQ(next.PrintCopies, "3");
    EXPECT_EQ(next.DefaultSlipType, "收  据");
    // DeskOpening puts the stored prefix in front of the six-digit number, so "XS" and the first
    // number give "XS000001".
    EXPECT_EQ(start.documentNumber, "XS000001");

    // A database that lost its one row gets it back rather than saving nothing.
    shop.db.exec("DELETE FROM geshi").finish();
    // With the row deleted, save must insert a new one; the count of 1 below shows it did not
    // write zero rows.
    ASSERT_TRUE(settings.save({"1", "送 货 单", "", "2", ""}).saved());
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM geshi"), 1);
    EXPECT_EQ(PrintSettings::read(shop.db).slipType, "送 货 单");
}

TEST(PrintSettings, CopiesAreAWholeNumberFrom1To99)
{
    // Only plain ASCII digits pass, with outer spaces allowed. Signs, decimals, exponents, the
    // full-width "２" and values outside 1..99 all fail. The 20-digit case checks that an
    // overflowing number is refused rather than wrapped into range.
    const struct { const char* text; bool ok; } cases[] = {
        {"1", true},    {"99", true},  {" 7 ", true},  {"09", true},  {"0", false},  {"100", false},
        {"", false},    {" ", false},  {"1.5", false}, {"abc", false}, {"-1", false}, {"+2", false},
        {"２", false},  {"1e1", false}, {"99999999999999999999", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!PrintSettings::copiesProblem(QString::fromUtf8(c.text)), c.ok) << c.text;
    EXPECT_EQ(PrintSettings::copiesProblem("0").value_or(""), "单据打印份数要填1到99之间的整数。");
}

TEST(PrintSettings, NumberPrefixStaysApartFromTheSixDigits)
{
    // A prefix may not contain inner whitespace or end in a digit, since "XS1" followed by
    // "000001" would run into the number. Inner spaces are refused, outer spaces are trimmed, and
    // "ABCDEFG" is refused as too long.
    const struct { const char* text; bool ok; } cases[] = {
        {"", true},        {"XS", true},      {"XS-", true},    {"销", true},  {" XS ", true},
        {"X S", false},    {"12", false},     {"XS1", false},   {"ABCDEFG", false}, {"X\tS", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!PrintSettings::prefixProblem(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(PrintSettings, ARefusedSaveStoresNothing)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    PrintSettings settings(shop.db, shop.session);
    settings.open();
    // Each value is refused for a different reason, in this order: copies 0, a prefix ending in a
    // digit, an empty paper format, and an empty slip type.
    const PrintSettings::Values refused[] = {
        {"2", "销 售 单", "甲", "0", ""}, {"2", "销 售 单", "甲", "1", "A1"},
        {"", "销 售 单", "甲", "1", ""},  {"2", "", "甲", "1", ""},
    };
    for (const auto& v : refused) {
        const ActionResult r = settings.save(v);
        EXPECT_EQ(r.outcome, ActionResult::Outcome::Refused) << v.copies.toStdString();
        EXPECT_FALSE(r.message.isEmpty());
    }
    // After every refusal both the database and the session still hold what open() gave them.
    EXPECT_EQ(PrintSettings::read(shop.db).preferredCustomer, "");
    EXPECT_EQ(shop.session.PreferredCustomer, "");
    EXPECT_EQ(shop.session.PrintCopies, "1");
}

TEST(CompanyTexts, NotesBoxOfAnyNumberOfLines)
{
    // Line breaks, including CRLF, split the box into name, note2 and note3, and each part is
    // trimmed. A fourth line is dropped, and a blank first line leaves the name empty.
    const struct { const char* box; const char* name; const char* note2; const char* note3; } cases[] = {
        {"", "", "", ""},
        {"顺发五金", "顺发五金", "", ""},
        {" 顺发五金 \r\n货物当面点清", "顺发五金", "货物当面点清", ""},
        {"甲\n乙\n丙\n丁", "甲", "乙", "丙"},
        {"\n乙\n", "", "乙", ""},
    };
    for (const auto& c : cases) {
        TempShop shop;
        ASSERT_TRUE(shop.ok());
        CompanyTexts texts(shop.db, shop.session);
        ASSERT_TRUE(texts.save(QString::fromUtf8(c.box), " 河西路88号 ", "电话 0371-5551234").saved());
        QSqlQuery q = shop.db.exec("SELECT A1, A2, A3, dizhi, dianhua FROM A");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.name)) << c.box;
        EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(c.note2)) << c.box;
        EXPECT_EQ(q.value(2).toString(), QString::fromUtf8(c.note3)) << c.box;
        EXPECT_EQ(q.value(3).toString(), "河西路88号");
        EXPECT_FALSE(q.next());
        // The missing lines are stored empty, not as NULL.
        EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM A WHERE A1 IS NULL OR A2 IS NULL OR A3 IS NULL"), 0) << c.box;
        // The session takes them at once, the heading lines included.
        EXPECT_EQ(shop.session.CompanyName, QString::fromUtf8(c.name));
        EXPECT_EQ(shop.session.PrintUnitName, QString::fromUtf8(c.name));
        EXPECT_EQ(shop.session.NoteLine3, QString::fromUtf8(c.note3));
        EXPECT_EQ(shop.session.PrintAddress, "河西路88号");
        EXPECT_EQ(shop.session.PrintPhone, "电话 0371-5551234");
        // The box shows them again as it got them, without the lines beyond the third.
        EXPECT_EQ(CompanyTexts::fromNoteBox(CompanyTexts::noteBoxText(CompanyTexts::read(shop.db))).note2,
                  QString::fromUtf8(c.note2));
    }
}

// A shop created before the address, telephone and number prefix existed keeps its texts
// and settings and gets the new ones empty.
TEST(CompanyTexts, AnOlderShopIsUpgraded)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    // Builds a shop with only the first two schema steps and then writes values into its columns
    // of that era.
    ASSERT_TRUE(makeOlderShop(folder, 2, [](const Database& old) {
        old.exec("UPDATE A SET A1 = '老字号', A2 = '说明'").finish();
        old.exec("UPDATE geshi SET kehu = '老客户'").finish();
    }));
    Database db;
    QString message;
    ASSERT_TRUE(folder.openDatabase(db, &message)) << message.toStdString();
    // Opening the folder runs the remaining migrations up to the latest version.
    EXPECT_EQ(Schema::storedVersion(db), Schema::latestVersion(Schema::migrations()));
    const CompanyTexts::Texts texts = CompanyTexts::read(db);
    EXPECT_EQ(texts.name, "老字号");
    EXPECT_EQ(texts.note2, "说明");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM A WHERE dizhi = '' AND dianhua = ''").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM geshi WHERE qianzhui = ''").toInt(), 1);
    EXPECT_EQ(PrintSettings::read(db).preferredCustomer, "老客户");
}
