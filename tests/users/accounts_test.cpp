/*
 * Tests for operator and administrator accounts, the super user, clearing the shop database, the
 * audit log, staff credits and the printed audit log. Each fixture test gets its own TempShop and
 * starts logged in as admin, and logIn repeats the program's two login steps so that rights checks
 * see a realistic session. Most tests act through Personnel, SuperUser or AuditLog and then read
 * the tables back with count or scalar, so both the returned notice and what was written are
 * checked. The AuditLogPrint tests lay a sheet out on a RecordingCanvas and check where every
 * recorded line and text landed.
 */
#include "TempShop.h"
#include "common/ListPrint.h"

#include "datastore/DataFolder.h"
#include "salesdesk/DeskOpening.h"
#include "datastore/DocumentNumbers.h"
#include "datastore/StockJournal.h"
#include "users/AuditLog.h"
#include "users/Personnel.h"
#include "users/SuperUser.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class AccountsTest : public ::testing::Test
{
protected:
    // Runs before every test in the fixture, so each test sees a fresh shop with admin logged in;
    // a failed ASSERT here stops that test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        ASSERT_TRUE(logIn("admin", "888888"));
    }

    // A login as the program does it: the check, then the desk's administrator key.
    bool logIn(const QString& name, const QString& password)
    {
        // The session is reset first, so a failed login leaves no name or key from the previous
        // user behind.
        shop.session = Session();
        if (!shop.logIn(name, password))
            return false;
        // The administrator key is looked up for the name shop.logIn stored, so it reflects the
        // account's current row.
        shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
        return true;
    }

    // Runs a single-value query; a NULL or non-numeric result reads as 0.
    int count(const QString& sql, const QVariantList& p = {}) { return shop.db.scalar(sql, p).toInt(); }

    TempShop shop;
};

TEST_F(AccountsTest, AnOperatorMadeAdministratorHasItsRightsAtTheNextLogin)
{
    const Personnel people(shop.db, shop.session);
    ASSERT_TRUE(people.addOperator("小王", "123").done);
    // Exactly one stored password starts with 80, and it is not 80 followed by the plain password
    // 123.
    EXPECT_EQ(count("SELECT COUNT(*) FROM yonghu WHERE mima LIKE '80%' AND mima NOT LIKE '80123%'"), 1);
    ASSERT_TRUE(logIn("小王", "123"));
    EXPECT_FALSE(shop.session.isAdministrator());

    ASSERT_TRUE(logIn("admin", "888888"));
    const Personnel super(shop.db, shop.session);
    // A wrong old password is refused with this exact notice, spaces included, and the account
    // keeps its name.
    EXPECT_EQ(super.changeOperator("小王", "999", "小王", "456", true).notice.text, "      密码不对,修改失败！   ");
    const auto changed = super.changeOperator("小王", "123", "王经理", "456", true);
    EXPECT_TRUE(changed.done);
    EXPECT_EQ(changed.notice.text, "      密码修改成功！   ");
    // After the change with the flag set, the renamed row has beiyong 'y' and a stored password
    // starting with 88.
    EXPECT_EQ(count("SELECT COUNT(*) FROM yonghu WHERE name = '王经理' AND beiyong = 'y' AND mima LIKE '88%'"), 1);

    ASSERT_TRUE(logIn("王经理", "456"));
    EXPECT_TRUE(shop.session.isAdministrator());
    // The old name no longer exists, so this login fails.
    EXPECT_FALSE(logIn("小王", "123"));
    // Administrators work the panel, but personnel is the super user's.
    ASSERT_TRUE(logIn("王经理", "456"));
    EXPECT_FALSE(SuperUser(shop.db, shop.session).isSuperUser());
    // Being an administrator is not enough: adding an operator needs the super user.
    EXPECT_FALSE(Personnel(shop.db, shop.session).addOperator("x", "1").done);
}

TEST_F(AccountsTest, TheSuperUserIsNeverDeletedAndListsShowNoPassword)
{
    const Personnel people(shop.db, shop.session);
    // Even with the right password, the super user's row cannot be deleted.
    const auto r = people.deleteAdministrator("admin", "888888");
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.notice.text, "超级用户不能删除。");
    EXPECT_EQ(count("SELECT COUNT(*) FROM yonghu WHERE beiyong = 'z'"), 1);

    ASSERT_TRUE(people.addOperator("小李", "pw").done);
    // For both list queries, no value in the first two columns of any row may contain the hash
    // marker.
    for (const ListQuery& list : {Personnel::operators(), Personnel::administrators()}) {
        QSqlQuery q = shop.db.exec(list.sql, list.params);
        while (q.next())
            for (int c = 0; c < 2; ++c)
                EXPECT_FALSE(q.value(c).toString().contains("$argon2")) << list.sql.toStdString();
    }
}

TEST_F(AccountsTest, BadNamesAndEmptyFieldsWriteNothing)
{
    const Personnel people(shop.db, shop.session);
    const int users = count("SELECT COUNT(*) FROM yonghu");
    struct Case { ActionResult outcome; const char* text; };
    // Every call in this list runs as the list is built, before the loop checks them, so the
    // counts at the end cover all seven attempts together.
    for (const Case& c : {Case{people.addOperator("", "1"), "用户姓名和密码不能为空！"},
                          Case{people.addOperator("a", " "), "用户姓名和密码不能为空！"},
                          Case{people.addOperator("O'Neil", "1"), "姓名里不能有引号（' 或 \"），请重新输入。"},
                          Case{people.addStaff("\"x\""), "姓名里不能有引号（' 或 \"），请重新输入。"},
                          Case{people.addStaff("张\x1b三"), "名称里有控制字符（例如 ESC、NUL 或换行），不能保存。请删除后重新输入。"},
                          Case{people.addOperator(QString("李") + QChar(0), "1"), "名称里有控制字符（例如 ESC、NUL 或换行），不能保存。请删除后重新输入。"},
                          Case{people.changeOperator("a", "b", "", "c", false), "用户姓名和密码不能为空！"}}) {
        EXPECT_FALSE(c.outcome.done);
        EXPECT_EQ(c.outcome.notice.text, c.text);
    }
    // None of the refused attempts added a row to either table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM yonghu"), users);
    EXPECT_EQ(count("SELECT COUNT(*) FROM yuangong"), 0);
}

TEST_F(AccountsTest, ChangingTheSuperPasswordKeepsTheMarkerForTheNextLogin)
{
    const SuperUser su(shop.db, shop.session);
    EXPECT_EQ(su.changePassword("admin", "wrong", "boss", "1").notice.text, "     密码不对，修改失败！   ");
    EXPECT_EQ(su.changePassword("admin", "888888", "", "1").notice.text, "用户姓名和密码不能为空！");
    const auto r = su.changePassword("admin", "888888", "boss", "secret");
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.notice.text, "      密码修改成功！   ");
    ASSERT_TRUE(logIn("boss", "secret"));
    EXPECT_TRUE(shop.session.isAdministrator());
    // The session's user key is the yuangong value now stored on the renamed row.
    EXPECT_EQ(shop.session.CurrentUserKey,
              shop.db.scalar("SELECT yuangong FROM yonghu WHERE name = 'boss'").toString());
    EXPECT_TRUE(SuperUser(shop.db, shop.session).isSuperUser());
    // The audit entry for the change does not contain the new password.
    EXPECT_FALSE(shop.db.scalar("SELECT neirong FROM caozuojilu WHERE dongzuo = '修改超级用户密码'").toString().contains("secret"));
}

TEST_F(AccountsTest, TheSuperUsersOwnChangeKeepsTheirRightsInThisRun)
{
    // Only the password: the name stays, the key of the session must follow the new hash.
    ASSERT_TRUE(SuperUser(shop.db, shop.session).changePassword("admin", "888888", "admin", "secret").done);
    EXPECT_TRUE(shop.session.isAdministrator());
    EXPECT_TRUE(SuperUser(shop.db, shop.session).isSuperUser());
    EXPECT_TRUE(Personnel(shop.db, shop.session).addStaff("王五").done);
    // The session's AdminKey was recomputed and now equals what a fresh lookup for admin returns.
    EXPECT_EQ(shop.session.AdminKey, DeskOpening::adminKeyFor(shop.db, "admin"));

    // Name and password: the session goes by the new name.
    ASSERT_TRUE(SuperUser(shop.db, shop.session).changePassword("admin", "secret", "boss", "s2").done);
    EXPECT_EQ(shop.session.CurrentUser, "boss");
    EXPECT_TRUE(SuperUser(shop.db, shop.session).isSuperUser());

    // Another administrator's account changed from this session leaves its keys alone.
    shop.addUser("chief", "88", "c1", true);
    // A copy of the session keys, compared below to show they stay untouched.
    const Session before = shop.session;
    ASSERT_TRUE(SuperUser(shop.db, shop.session).changePassword("chief", "c1", "chief", "c2").done);
    EXPECT_EQ(shop.session.CurrentUserKey, before.CurrentUserKey);
    EXPECT_EQ(shop.session.AdminKey, before.AdminKey);
}

TEST_F(AccountsTest, OperatorsCannotChangeTheSuperPassword)
{
    shop.addUser("op", "80", "1", false);
    ASSERT_TRUE(logIn("op", "1"));
    // An operator calling changePassword on their own account is refused.
    EXPECT_FALSE(SuperUser(shop.db, shop.session).changePassword("op", "1", "op", "2").done);
}

TEST_F(AccountsTest, ClearingEmptiesTheShopAfterASafetyCopy)
{
    shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang) VALUES ('11010001', '锤子', 3)").finish();
    shop.db.exec("INSERT INTO baozhuang(spid, mingcheng, huansuan, tiaoma) SELECT id, '箱', 20, '4006381333931' "
                 "FROM pinming").finish();
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('11', '11、五金')").finish();
    shop.db.exec("DROP TABLE \"E\"").finish(); // an older database
    shop.db.exec("INSERT INTO fukuan(bianhao, gonghuo, zhaiyao, yingfu, yifu) VALUES ('000001', '甲', '进货', 9, 0)")
        .finish();
    ASSERT_TRUE(shop.addPicture("锤子", QSize(8, 8), Qt::red));

    // The result carries the outcome, the number of pictures removed and the path of the safety
    // copy made before clearing.
    const auto result = SuperUser(shop.db, shop.session).clearDatabase(shop.home(), shop.folder->imageDir());
    ASSERT_TRUE(result.outcome.done) << result.outcome.notice.text.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM pinming"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM baozhuang"), 0); // the packs go with their products
    // The categories survive the clear, and only the super user's row is left in yonghu.
    EXPECT_EQ(count("SELECT COUNT(*) FROM spfl"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM yonghu"), 1);
    // Document numbering starts over at 000001, although 000001 was taken before the clear.
    EXPECT_EQ(DocumentNumbers::next(shop.db, {}), "000001");
    EXPECT_EQ(result.picturesRemoved, 1);
    EXPECT_TRUE(QDir(shop.folder->imageDir()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '清空数据库'"), 1);
    // What was owed for the documents goes with them; new rows are guarded again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM fukuan"), 0);
    // A new payable row can still be added, but deleting it afterwards throws DbError.
    shop.db.exec("INSERT INTO fukuan(gonghuo, yingfu) VALUES ('乙', 1)").finish();
    EXPECT_THROW(shop.db.exec("DELETE FROM fukuan").finish(), DbError);

    ASSERT_TRUE(QFile::exists(result.safetyCopy));
    EXPECT_TRUE(result.safetyCopy.startsWith(shop.home()));
    {
        // A separate named connection reads the copy; the braces destroy the query and handle
        // before removeDatabase, which Qt expects when it drops a connection.
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
        copy.setDatabaseName(result.safetyCopy);
        ASSERT_TRUE(copy.open());
        QSqlQuery q(copy);
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM pinming") && q.next());
        // The copy still holds the one product that existed before the clear.
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase("copy");
}

// The movements, counts and adjustments go with the products: a product made afterwards,
// given the first row again, starts a book of its own.
TEST_F(AccountsTest, ClearingStartsTheStockBooksAfresh)
{
    shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang, jinhuojia, jine) VALUES ('11010001', '锤子', 3, 2, 6)")
        .finish();
    {
        WriteTransaction tx(shop.db);
        // Writes opening movements for the existing product, so its stock book has a first row.
        StockJournal::recordOpenings(shop.db);
        shop.db.exec("INSERT INTO pandian(bianhao, zhuangtai) VALUES (?, '进行中')",
                     {DocumentNumbers::takeInSeries(shop.db, "PD")})
            .finish();
        // Links the count document's first row to product 1, so clearing has a scope row to remove
        // as well.
        shop.db.exec("INSERT INTO pandianfanwei(pdid, spid, kai) VALUES (1, 1, 1)").finish();
        shop.db.exec("INSERT INTO kucuntiaozheng(bianhao, spid, shuliang) VALUES ('TZ000001', 1, 1)").finish();
        tx.commit();
    }
    ASSERT_TRUE(SuperUser(shop.db, shop.session).clearDatabase(shop.home(), shop.folder->imageDir()).outcome.done);
    for (const char* table : {"kucunmingxi", "kucuntiaozheng", "pandian", "pandianfanwei", "pandianmingxi"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;

    WriteTransaction tx(shop.db);
    // The count series restarts after the clear: the first number taken is PD000001 again.
    EXPECT_EQ(DocumentNumbers::takeInSeries(shop.db, "PD"), "PD000001");
    shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang, jinhuojia, jine) VALUES ('11010001', '钳子', 4, 1, 4)")
        .finish();
    const qint64 id = StockJournal::productIdByName(shop.db, "钳子");
    StockJournal::record(shop.db, {id, StockJournal::Kind::Purchase, "000001", Decimal::fromInt(4), "admin", {}});
    // The balance is 4 and not 7, so no movement of the cleared product with 3 in stock carried
    // over.
    EXPECT_EQ(StockJournal::lastBalance(shop.db, id), Decimal::fromInt(4));
}

TEST_F(AccountsTest, ClearingWithoutRightsOrWithAFailureChangesNothing)
{
    shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang) VALUES ('11010001', '锤子', 3)").finish();
    // The trigger makes any delete from xianjin abort, so the clear fails partway through its
    // work.
    shop.db.exec("CREATE TRIGGER boom BEFORE DELETE ON xianjin BEGIN SELECT RAISE(ABORT, 'forced'); END").finish();
    shop.db.exec("INSERT INTO xianjin(bianhao) VALUES ('1')").finish();
    EXPECT_FALSE(SuperUser(shop.db, shop.session).clearDatabase(shop.home(), shop.folder->imageDir()).outcome.done);
    // The product deleted before the failure is back, so the clear was undone as a whole.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pinming"), 1);
    // With no administrator key in the session, the clear is refused before anything is touched.
    shop.session.AdminKey.clear();
    EXPECT_FALSE(SuperUser(shop.db, shop.session).clearDatabase(shop.home(), shop.folder->imageDir()).outcome.done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pinming"), 1);
}

TEST_F(AccountsTest, TheAuditLogRefusesUpdateAndDelete)
{
    {
        WriteTransaction tx(shop.db);
        // The entry is written through the transaction's audit call and only kept once the commit
        // runs.
        tx.audit(shop.session, "作废销售单", "000001", "客户：张三");
        tx.commit();
    }
    EXPECT_THROW(shop.db.exec("UPDATE caozuojilu SET neirong = 'x'").finish(), DbError);
    EXPECT_THROW(shop.db.exec("DELETE FROM caozuojilu").finish(), DbError);
    // SQLite's REPLACE deletes the old row without a DELETE trigger: refused all the same.
    const qint64 id = shop.db.scalar("SELECT id FROM caozuojilu").toLongLong();
    for (const char* replace : {"INSERT OR REPLACE INTO caozuojilu(id, neirong) VALUES (?, 'x')",
                                "REPLACE INTO caozuojilu(id, neirong) VALUES (?, 'x')"})
        EXPECT_THROW(shop.db.exec(replace, {id}).finish(), DbError) << replace;
    // Only one entry falls inside the range, with the session's user and the detail as given.
    const auto rows = AuditLog(shop.db, shop.session).entries("2000-01-01", "2999-12-31");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].who, "admin");
    EXPECT_EQ(rows[0].detail, "客户：张三");
    // A range that ends before the entry was written returns nothing.
    EXPECT_TRUE(AuditLog(shop.db, shop.session).entries("2000-01-01", "2000-01-02").isEmpty());
}

TEST_F(AccountsTest, CreditedStaffChangesAreLogged)
{
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, yingshou, shijian, yuangong) "
                 "VALUES ('000001', '张三', 10, '2026-12-01', '甲')").finish();
    const qint64 id = shop.db.scalar("SELECT id FROM xianjin").toLongLong();
    // Moving the credit of row id from 甲 to 乙 updates xianjin and logs the old and the new name.
    EXPECT_TRUE(Personnel(shop.db, shop.session).changeCredits({{id, "乙"}}).done);
    EXPECT_EQ(shop.db.scalar("SELECT yuangong FROM xianjin").toString(), "乙");
    EXPECT_EQ(shop.db.scalar("SELECT neirong FROM caozuojilu WHERE bianhao = '000001'").toString(), "业绩归属：甲 → 乙");
}

// The credits grid: one month (or all) newest first, the amount to the cent, and the staff
// list in the order it was entered.
TEST_F(AccountsTest, CreditRowsOfAMonthAndTheStaffNames)
{
    // Three sales: one on 30 November, one on 1 December with amount 2.675, and one on 9 December
    // with no amount and no staff.
    for (const char* row : {"('000001', '张三', 10, '2026-11-30', '甲')", "('000002', '李四', 2.675, '2026-12-01', '乙')",
                            "('000003', '王五', NULL, '2026-12-09', NULL)"})
        shop.db.exec(QStringLiteral("INSERT INTO xianjin(bianhao, kehu, yingshou, shijian, yuangong) VALUES ")
                     + QString::fromUtf8(row))
            .finish();
    // Staff are entered with 乙 first, so the order checked at the end is not the sorted order.
    for (const char* name : {"乙", "甲"})
        shop.db.exec("INSERT INTO yuangong(yuangong1) VALUES (?)", {QString::fromUtf8(name)}).finish();
    const Personnel personnel(shop.db, shop.session);

    const Personnel::CreditRows december = personnel.creditRows("2026-12");
    EXPECT_EQ(december.headings, QStringList({"id", "编号", "客户", "摘要", "应收", "日期", "业绩归属"}));
    ASSERT_EQ(december.rows.size(), 2);
    // Newest first, the id column skipped; a NULL amount prints as 0.00 and a NULL staff as empty.
    EXPECT_EQ(december.rows[0].mid(1), QStringList({"000003", "王五", "", "0.00", "2026-12-09", ""}));
    // 2.675 is shown to the cent as 2.68.
    EXPECT_EQ(december.rows[1].mid(1), QStringList({"000002", "李四", "", "2.68", "2026-12-01", "乙"}));
    // A blank month selects every row, November included.
    EXPECT_EQ(personnel.creditRows(" ").rows.size(), 3) << "no month: every row";
    EXPECT_EQ(personnel.creditRows("2026-10").rows.size(), 0);

    EXPECT_EQ(personnel.staffNames(), QStringList({"乙", "甲"}));
}

} // namespace

// The printed range reads whole whichever end of it is left open.
TEST(AuditLogPrint, TheDateRangeNoteReadsWholeWithAnOpenEnd)
{
    // Each case pairs a from and a to date, either of which may be empty, with the note the sheet
    // should carry.
    const struct { const char* from; const char* to; const char* note; } cases[] = {
        {"2026-01-01", "2026-12-31", "日期：2026-01-01 至 2026-12-31"},
        {"2026-01-01", "", "日期：2026-01-01 以后"},
        {"", "2026-12-31", "日期：2026-12-31 以前"},
        {"", "", ""},
    };
    Session session;
    for (const auto& c : cases) {
        const ListSheet sheet = AuditLog::printSheet(session, {}, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(sheet.noteLeft, QString::fromUtf8(c.note)) << c.from << " / " << c.to;
    }
}

// Every column, the long detail included, stays between the table's rules.
TEST(AuditLogPrint, TheColumnsFitBetweenTheRules)
{
    Session session;
    // An 80-character detail, longer than its column can hold on one line.
    const QString detail = QString(80, QChar(u'内'));
    const ListSheet sheet = AuditLog::printSheet(
        session, {{"2026-12-13 08:08:16", "admin", "增加电脑操作员", "000006", detail}}, "2026-01-01", "");
    RecordingCanvas canvas;
    // The right edge is the furthest x reached by any ruled line, and no text may run past it.
    ASSERT_TRUE(printCopies(canvas, ListPrint::pageCount(sheet), ListPrint::pagesLayout(sheet)));
    int right = 0;
    for (const PrintOp& l : canvas.lines())
        right = std::max({right, l.x, l.x2});
    for (const PrintOp& t : canvas.texts())
        EXPECT_LE(t.x + canvas.textWidth(t.size, t.text), right) << t.text.toStdString();
}

// What changed is read whole: a long 内容 wraps inside its column, the row grows to hold
// it, and a log of such rows goes on over as many pages as it takes.
TEST(AuditLogPrint, LongContentWrapsInsteadOfBeingCut)
{
    Session session;
    QList<AuditLog::Entry> rows;
    // Forty rows whose detail grows by three characters per row, from 60 up to 177 after the
    // prefix, so rows of many heights spread over several pages.
    for (int i = 0; i < 40; ++i)
        rows << AuditLog::Entry{"2026-12-13 08:08:16", "admin", "修改客户", QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')),
                                QStringLiteral("第%1条：").arg(i) + QString(60 + 3 * i, QChar(u'改'))};
    const ListSheet sheet = AuditLog::printSheet(session, rows, "2026-01-01", "");
    // Real font widths make the wrapping depend on measured text, as it would on paper.
    RecordingCanvas canvas(RecordingCanvas::Widths::RealFont);
    ASSERT_TRUE(printCopies(canvas, ListPrint::pageCount(sheet), ListPrint::pagesLayout(sheet)));

    const QList<PrintJob> pages = canvas.jobs();
    ASSERT_GT(pages.size(), 1);
    // Both placeholders take the page count, so this finds the footer of the last page, for
    // example 第 3 页 共 3 页 with three pages.
    EXPECT_TRUE(canvas.findText(QStringLiteral("第 %1 页 共 %1 页").arg(pages.size())));
    // 6600 is the x where the detail column starts; text placed less than 200 after it is taken as
    // a wrapped detail line.
    const int contentX = 700 + 2300 + 1100 + 1500 + 1000;
    for (int i = 0; i < rows.size(); ++i) {
        QString printed;
        int numberY = -1, lastLineY = -1, page = -1;
        for (int p = 0; p < pages.size(); ++p)
            for (const PrintOp& t : pages.at(p).texts) {
                // Finding the row's number fixes its page and y; later texts on that page at or
                // below it that extend the collected prefix are taken as its detail lines.
                if (t.text == rows.at(i).number) {
                    numberY = t.y;
                    page = p;
                }
                if (page == p && t.x >= contentX && t.x < contentX + 200 && t.y >= numberY
                    && rows.at(i).detail.startsWith(printed + t.text)) {
                    printed += t.text;
                    lastLineY = t.y;
                }
            }
        // Joined in order, the wrapped pieces must give back the whole detail, so nothing was cut
        // off.
        EXPECT_EQ(printed, rows.at(i).detail) << i;
        // The next row starts under the last line of this one.
        if (i + 1 < rows.size() && pages.at(page).findText(rows.at(i + 1).number)) {
            // The next row's number, when on the same page, is printed below this row's last
            // detail line.
            EXPECT_GT(pages.at(page).findText(rows.at(i + 1).number)->y, lastLineY) << i;
        }
    }
    for (const PrintOp& t : canvas.texts()) {
        // Every text ends at or before 11906 - 700 = 11206.
        EXPECT_LE(t.x + canvas.textWidth(t.size, t.text), 11906 - 700) << t.text.toStdString();
        // No text ends with an ellipsis, which would mean it was shortened.
        EXPECT_FALSE(t.text.endsWith(u'…')) << t.text.toStdString();
        // Every text ends at or above 16838, measured with printTextHeight for its size.
        EXPECT_LE(t.y + printTextHeight(t.size), 16838) << t.text.toStdString();
    }
}
