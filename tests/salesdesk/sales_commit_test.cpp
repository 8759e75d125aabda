/*
 * Tests SalesCommit on a temporary file shop holding two products. A test adds desk lines through
 * the fixture's draft with sell() and builds the commit input from the draft's running total and
 * profit with input(). snapshot() turns every table a commit writes into text, so refused or
 * failed commits can be shown to change nothing. The tests cover the input checks, a full commit
 * with its money record and customer, numbering, drawer cash, rollback, totals that leave out
 * stored lines, renamed products, broken UTF-16 text, and two tills committing on one database at
 * once.
 */
#include "DeskLines.h"
#include "TempShop.h"

#include "common/Formats.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>
#include <gtest/gtest.h>

namespace {

class SalesCommitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        shop.session.CurrentUser = "admin";
        // Ten pieces at a cost of 8, sold at 12.5. The value is inserted as 0 whatever the stock.
        addProduct("01010001", "扳手", "10", "8", "12.5");
        // A single quote in the name, with a stock of only 1.
        addProduct("01010002", "O'Neil 钳子", "1", "2", "3");
    }

    void addProduct(const QString& code, const QString& name, const QString& stock, const QString& cost,
                    const QString& price)
    {
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES (?, ?, '个', ?, ?, 0, ?)",
                     {code, name, stock, cost, price})
            .finish();
    }

    void sell(const QString& name, const QString& quantity, const QString& price,
              const QString& customer = "张三")
    {
        const auto r = draft.addLine(deskLine(name, quantity, price, customer));
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    }

    // Takes the total and profit from the draft's running figures at two decimals. The date is
    // fixed, so stored rows can be compared as text.
    SalesCommit::Input input(const QString& received, const QString& customer = "张三") const
    {
        SalesCommit::Input in;
        in.customer = customer;
        in.issuer = "admin";
        in.date = "2026-12-13";
        in.total = formatMoneyText(draft.runningTotal());
        in.received = received;
        in.profit = formatMoneyText(draft.runningProfit());
        return in;
    }

    static QString formatMoneyText(const Decimal& d) { return d.toFixed(2); }

    // Every table the commit writes, as text, to compare before and after.
    QString snapshot()
    {
        QString out;
        // songhuodantmp holds the desk's uncommitted lines, so a snapshot also shows whether those
        // lines survive a refused commit.
        for (const char* t : {"songhuodan", "xianjin", "kehu", "bianhao", "pinming", "songhuodantmp"}) {
            // Ordered by id, so equal contents give equal text. Every column value is followed by
            // "|", and each table ends its own line.
            QSqlQuery q = shop.db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t));
            out += QString::fromLatin1(t) + ":";
            while (q.next())
                for (int c = 0; c < q.record().count(); ++c)
                    out += q.value(c).toString() + "|";
            out += "\n";
        }
        return out;
    }

    QVariant scalar(const QString& sql, const QVariantList& p = {}) { return shop.db.scalar(sql, p); }

    TempShop shop;
    SalesDraft draft{shop.db, shop.session};
};

} // namespace

TEST_F(SalesCommitTest, TheFourChecksChangeNothing)
{
    sell("扳手", "2", "12.5");
    const QString before = snapshot();
    SalesCommit c(shop.db, shop.session);
    // The last three rows differ in one point: "-5x" is reported as characters, not as a negative
    // amount, while " -0.01" with its leading space still counts as a negative number.
    const struct { const char* total; const char* received; const char* message; } cases[] = {
        {"", "0", "没有数据！"},
        {"25.00", "", "金额不能为空！"},
        {"25.00", "25.01", "收款数不能大于应收款"},
        {"25.00", "2x", "不能输入字符，只能输入数字。"},
        {"25.00", "-5", "收款数不能小于0"},
        {"25.00", " -0.01", "收款数不能小于0"},
        {"25.00", "-5x", "不能输入字符，只能输入数字。"},
    };
    for (const auto& k : cases) {
        auto in = input(k.received);
        in.total = k.total;
        const auto r = c.commit(in);
        ASSERT_TRUE(r.refusal) << k.message;
        EXPECT_EQ(r.refusal->text, QString(k.message));
        EXPECT_EQ(r.refusal->title, "提示");
    }
    // No refusal writes a row or takes a slip number.
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(shop.session.SlipNumber.isEmpty());
}

TEST_F(SalesCommitTest, CommitWritesEverythingAndRegistersTheCustomerOnce)
{
    sell("扳手", "2", "12.5");
    sell("O'Neil 钳子", "3", "3"); // more than the stock of 1
    SalesCommit c(shop.db, shop.session);
    // Nothing received, from a customer not yet registered. An empty total discount is accepted.
    auto in = input("0", "O'Brien");
    in.totalDiscount = "";
    const auto r = c.commit(in);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    // Numbers have six digits. The first is 000001, and the next is offered as 000002.
    EXPECT_EQ(r.number, "000001");
    EXPECT_EQ(r.nextNumber, "000002");
    EXPECT_EQ(shop.session.SlipNumber, "000001");
    EXPECT_EQ(shop.session.SlipCustomer, "O'Brien");
    EXPECT_EQ(shop.session.SlipIssuer, "admin");

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000001'").toInt(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM songhuodantmp").toInt(), 0);
    QSqlQuery x = shop.db.exec("SELECT bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, "
                               "shijian, yuangong, y1, y2 FROM xianjin");
    ASSERT_TRUE(x.next());
    // Amount due 2 × 12.5 + 3 × 3 = 34, all of it owed since 0 was received. The last value is the
    // profit: (12.5 − 8) × 2 + (3 − 2) × 3 = 12.
    const QStringList expected = {"000001", "O'Brien", "发货", "34", "0", "34", "admin", "2026-12-13",
                                  DefaultStaffName(), "0", "12"};
    for (int i = 0; i < expected.size(); ++i) {
        // Numeric columns go through Decimal, so the stored form of a number does not matter.
        const bool numeric = QList<int>{3, 4, 5, 9, 10}.contains(i);
        EXPECT_EQ(numeric ? Decimal::fromVariant(x.value(i)).toString() : x.value(i).toString(), expected[i])
            << i;
    }
    x.finish();
    // Stock: 10 - 2 = 8 worth 64; 1 - 3 = -2 worth 0.
    QSqlQuery p = shop.db.exec("SELECT shuliang, jine FROM pinming ORDER BY id");
    ASSERT_TRUE(p.next());
    EXPECT_EQ(Decimal::fromVariant(p.value(0)).toString(), "8");
    EXPECT_EQ(Decimal::fromVariant(p.value(1)).toString(), "64");
    ASSERT_TRUE(p.next());
    EXPECT_EQ(Decimal::fromVariant(p.value(0)).toString(), "-2");
    EXPECT_EQ(Decimal::fromVariant(p.value(1)).toString(), "0");
    p.finish();

    // A second document for the same customer: no second kehu row, the next number.
    draft.startNew();
    sell("扳手", "1", "12.5", "O'Brien");
    // Paid in full, so nothing is owed on the second document.
    const auto r2 = c.commit(input("12.50", "O'Brien"));
    ASSERT_FALSE(r2.refusal);
    EXPECT_EQ(r2.number, "000002");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM kehu WHERE kehu = ?", {"O'Brien"}).toInt(), 1);
    EXPECT_TRUE(Decimal::fromVariant(scalar("SELECT qiankuan FROM xianjin WHERE bianhao = '000002'")).isZero());
}

TEST_F(SalesCommitTest, NumbersNeverRepeat)
{
    // Numbers issued out of order elsewhere: the count + 1 is already taken.
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000002')").finish();
    sell("扳手", "1", "12.5");
    const auto r = SalesCommit(shop.db, shop.session).commit(input("0"));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.number, "000003");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000003'").toInt(), 1);
}

// The drawer takes the cash kept and the change given out of it; phone and card money never.
TEST_F(SalesCommitTest, OnlyCashMovesTheDrawer)
{
    const auto d = [](const char* text) { return val(QString::fromLatin1(text)); };
    const struct
    {
        const char* received;
        std::optional<Payment> payment;
        std::optional<Decimal> change;
        const char* drawer;
    } cases[] = {
        {"12.5", std::nullopt, std::nullopt, "12.5"},
        {"12.5", std::nullopt, d("7.5"), "20"}, // 20 handed over
        {"0", std::nullopt, std::nullopt, "0"}, // all on credit
        {"12.5", Payment::allBy(Payment::WeChat, d("12.5")), d("0"), "0"},
        {"12.5", Payment{d("2.5"), d("10"), d("0"), d("0")}, d("0"), "2.5"},
        {"12.5", Payment{d("2.5"), d("0"), d("0"), d("10")}, d("2.5"), "5"}, // 5 in cash for 2.50
    };
    for (const auto& c : cases) {
        sell("扳手", "1", "12.5");
        SalesCommit::Input in = input(c.received);
        in.payment = c.payment;
        in.change = c.change;
        const auto r = SalesCommit(shop.db, shop.session).commit(in);
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
        EXPECT_EQ(r.drawerCash, d(c.drawer)) << c.received << " " << c.drawer;
        // Each case sells one fresh line on a new document.
        draft.startNew();
    }
}

TEST_F(SalesCommitTest, AnEmptyDeskCommitsNothing)
{
    // Nothing was added to the desk, so the commit refuses before writing.
    const auto r = SalesCommit(shop.db, shop.session).commit(input("0"));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, "没有数据！");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM xianjin").toInt(), 0);
}

TEST_F(SalesCommitTest, AFailurePartWayStoresNothing)
{
    sell("扳手", "2", "12.5");
    sell("新客户专用品", "1", "4");
    const QString before = snapshot();
    // Break the commit in its middle: after the lines were copied, at the money record.
    shop.db.exec("CREATE TRIGGER boom BEFORE INSERT ON xianjin BEGIN SELECT RAISE(ABORT, 'disk full'); END")
        .finish();
    SalesCommit c(shop.db, shop.session);
    const auto r = c.commit(input("10", "新客户"));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->title, "警告");
    EXPECT_TRUE(r.refusal->text.contains("没有保存"));
    EXPECT_TRUE(r.refusal->text.contains("disk full"));
    // The rollback also keeps the desk's uncommitted lines, which is what lets the retry below
    // succeed.
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(shop.session.SlipNumber.isEmpty());

    // The document is still there for another try.
    shop.db.exec("DROP TRIGGER boom").finish();
    const auto again = c.commit(input("10", "新客户"));
    ASSERT_FALSE(again.refusal);
    // The failed attempt took no number, so the retry gets the first one.
    EXPECT_EQ(again.number, "000001");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 2);
}

// A line the desk never counted (an add whose end the server did not confirm, stored after
// all) is not sold under a total that leaves it out.
TEST_F(SalesCommitTest, StoresExactlyTheLinesWhoseTotalItCharges)
{
    sell("扳手", "2", "12.5");
    const Decimal shown = draft.runningTotal();
    // A second draft adds a line to the same desk's stored lines, while this draft's running total
    // stays 25.
    ASSERT_FALSE(SalesDraft(shop.db, shop.session).addLine(deskLine("O'Neil 钳子", "1", "3")).refusal);
    const QString before = snapshot();
    SalesCommit c(shop.db, shop.session);
    // The stored lines total 28: 25 leaves one line out, 28.01 is off by a cent, and 28 with a
    // discount of 3 implies 25.
    const struct { const char* total; const char* discount; } refused[] = {
        {"25.00", "0"},  // the desk's own total, without the unseen line
        {"28.01", ""},
        {"28.00", "3"},  // a discount that the total does not show
    };
    for (const auto& k : refused) {
        auto in = input("0");
        in.total = k.total;
        in.totalDiscount = k.discount;
        const auto r = c.commit(in);
        ASSERT_TRUE(r.refusal) << k.total;
        EXPECT_TRUE(r.refusal->text.contains("不符") && r.refusal->text.contains("没有保存")) << r.refusal->text.toStdString();
        // Each refusal asks the desk to show the lines as stored.
        EXPECT_TRUE(r.showStoredLines);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(shown.toFixed(2), "25.00");

    // Read again as stored, the desk charges for both lines, here with a discount.
    ASSERT_TRUE(draft.reread("0", nullptr));
    EXPECT_EQ(draft.runningTotal().toFixed(2), "28.00");
    auto in = input("0");
    // 28 − 2.5 = 25.5, which matches the stored lines with the discount.
    in.total = "25.50";
    in.totalDiscount = "2.5";
    const auto r = c.commit(in);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM songhuodan WHERE bianhao = ?", {r.number}).toInt(), 2);
    EXPECT_EQ(Decimal::fromVariant(scalar("SELECT yingshou FROM xianjin")).toString(), "25.5");
}

TEST_F(SalesCommitTest, ALineWhoseProductIsGoneIsRefusedAndNothingIsStored)
{
    sell("扳手", "2", "12.5");
    sell("O'Neil 钳子", "1", "3");
    // Renamed in the back office while the document waited on the desk.
    shop.db.exec("UPDATE pinming SET pinming = '钳子' WHERE pinming = ?", {"O'Neil 钳子"}).finish();
    const QString before = snapshot();
    const auto r = SalesCommit(shop.db, shop.session).commit(input("0"));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains("O'Neil 钳子")) << r.refusal->text.toStdString();
    EXPECT_TRUE(r.refusal->text.contains("没有保存"));
    // The commit refuses rather than store a line whose stock it cannot lower.
    EXPECT_EQ(snapshot(), before) << "no sale without its stock going down";
}

TEST_F(SalesCommitTest, BrokenTextIsRefusedBeforeAnythingIsStored)
{
    // A lone high surrogate, which forms no valid character on its own.
    const QString half(QChar(0xD83D)); // the first half of an emoji, pasted alone
    const auto line = draft.addLine(deskLine("扳手", "1", "12.5", "张" + half));
    ASSERT_TRUE(line.refusal);
    EXPECT_TRUE(line.refusal->text.startsWith("输入的文字中有无法识别的字符"));
    sell("扳手", "2", "12.5");
    const QString before = snapshot();
    auto in = input("0");
    in.customer = "张三" + half;
    const auto r = SalesCommit(shop.db, shop.session).commit(in);
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.startsWith("输入的文字中有无法识别的字符"));
    EXPECT_EQ(snapshot(), before);
    // The last guard: no statement ever binds such text.
    EXPECT_THROW(shop.db.exec("INSERT INTO kehu(kehu) VALUES (?)", {half}), DbError);
}

// A second till whose data folder names this shop's database: each desk commits its own
// lines only, both selling at the same moment, under numbers of their own.
TEST_F(SalesCommitTest, TwoTillsOnOneDatabaseSellTheirOwnLinesAtTheSameMoment)
{
    QTemporaryDir otherHome;
    // The other home's settings name this shop's database file, so the thread's DataFolder opens
    // the same database.
    QSettings(otherHome.filePath("shd.ini"), QSettings::IniFormat)
        .setValue("datasource/database", shop.folder->databasePath());
    // One line waits on this desk before the loop, for the first commit below.
    sell("扳手", "1", "12.5", "张三");

    constexpr int kSales = 20;
    QStringList numbers;
    QString otherFailure;
    // The thread uses its own connection and session. Each round it builds a new draft, adds one
    // line for 李四, and commits it.
    std::thread other([&] {
        DataFolder folder(otherHome.path());
        Database db;
        QString msg;
        if (!folder.openDatabase(db, &msg)) {
            otherFailure = msg;
            return;
        }
        Session session;
        session.CurrentUser = "admin";
        for (int i = 0; i < kSales; ++i) {
            SalesDraft till(db, session);
            const auto added = till.addLine(deskLine("扳手", "1", "12.5", "李四"));
            SalesCommit::Input in;
            in.customer = "李四";
            in.issuer = "admin";
            in.date = "2026-12-13";
            in.total = till.runningTotal().toFixed(2);
            in.received = "0";
            in.profit = till.runningProfit().toFixed(2);
            const auto r = SalesCommit(db, session).commit(in);
            // The first refusal is kept and ends the thread, which the assertion after join
            // reports.
            if (added.refusal || r.refusal) {
                otherFailure = (added.refusal ? added.refusal : r.refusal)->text;
                return;
            }
            numbers << r.number;
        }
    });
    for (int i = 0; i < kSales; ++i) {
        const auto r = SalesCommit(shop.db, shop.session).commit(input("0"));
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
        numbers << r.number;
        // Committing here always sells the single line added just before.
        draft.startNew(); // as the desk does after a commit: the next document's total
        sell("扳手", "1", "12.5", "张三");
    }
    other.join();
    ASSERT_TRUE(otherFailure.isEmpty()) << otherFailure.toStdString();

    // 2 × 20 documents with 40 distinct numbers between them.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT bianhao) FROM songhuodan").toInt(), 2 * kSales);
    EXPECT_EQ(numbers.size(), 2 * kSales);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 2 * kSales);
    for (const QString& n : numbers)
        EXPECT_EQ(n.size(), 6) << n.toStdString();
    // Every document holds one line of its own customer.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 2 * kSales);
    // Counts money records whose lines carry more than one customer, or a customer other than the
    // record's. Zero means neither desk committed the other's lines.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM xianjin x WHERE (SELECT COUNT(DISTINCT kehu) FROM songhuodan s "
                     "WHERE s.bianhao = x.bianhao) <> 1 OR (SELECT kehu FROM songhuodan s WHERE s.bianhao = x.bianhao "
                     "LIMIT 1) <> x.kehu")
                  .toInt(),
              0);
    // Each of the 40 sales took one piece from 10.
    EXPECT_EQ(scalar("SELECT shuliang FROM pinming WHERE pinming = '扳手'").toString(), QString::number(10 - 2 * kSales));
    // The line still on this desk is this desk's.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM songhuodantmp").toInt(), 1);
}
