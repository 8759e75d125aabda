/*
 * Checks how tills' reports of the offline sales they hold are read back: which tills still hold
 * sales, how many in all, the warning text asked before a day close, and the administrator-only
 * rights check. A last test shows an uploaded offline sale counted once in its day's close. The
 * till helper writes zhongduan rows directly, and each test reads them back only through
 * TillStatus's static methods.
 */
#include "ReceivablesFixture.h"

#include "common/Formats.h"
#include "datastore/Database.h"
#include "receivables/DayClose.h"
#include "receivables/TillStatus.h"

namespace {

class TillStatusTest : public ReceivablesTest
{
protected:
    // Every row gets the same report stamp, so the last check in the naming test can compare
    // reported against one fixed value.
    void till(const QString& machine, const QString& name, int unsent, int refused) const
    {
        shop.db.exec("INSERT INTO zhongduan(jiqi, mingcheng, weishangchuan, shibai, gengxin) VALUES (?, ?, ?, ?, ?)",
                     {machine, name, unsent, refused, QStringLiteral("2026-12-13 09:30:00")})
            .finish();
    }
};

TEST_F(TillStatusTest, AnEmbeddedShopHasNoTillsAndWarnsOfNothing)
{
    EXPECT_TRUE(TillStatus::holding(shop.db).isEmpty());
    EXPECT_EQ(TillStatus::unsentTotal(shop.db), 0);
    EXPECT_EQ(TillStatus::dayCloseWarning(shop.db), "");
}

TEST_F(TillStatusTest, TheDayCloseNamesEachTillThatHoldsSales)
{
    till("m-a", "前台", 3, 0);
    EXPECT_EQ(TillStatus::dayCloseWarning(shop.db),
              "收银机 1 还有 3 张离线单没有上传，这些销售上传后才计入日结。仍要日结吗？");

    till("m-b", "后台", 0, 0); // sent everything: not named
    till("m-c", "", 0, 2);     // refused ones are not on the server either
    till("m-d", "仓库", 1, 1);
    EXPECT_EQ(TillStatus::dayCloseWarning(shop.db),
              "收银机 1 还有 3 张离线单没有上传，\n"
              "收银机 3 还有 2 张离线单没有上传，\n"
              "收银机 4 还有 2 张离线单没有上传，\n"
              "这些销售上传后才计入日结。仍要日结吗？");
    // Refused sales are counted with unsent ones, as the warning lines show: m-a 3 + 0, m-c 0 + 2
    // and m-d 1 + 1 make 7.
    EXPECT_EQ(TillStatus::unsentTotal(shop.db), 7);
    // Tills holding nothing are left out, so m-b drops and the third entry is m-d, still numbered
    // 4 by its place among all tills.
    const QList<TillStatus::Till> held = TillStatus::holding(shop.db);
    ASSERT_EQ(held.size(), 3);
    EXPECT_EQ((std::tuple{held[2].number, held[2].unsent, held[2].refused, held[2].reported}),
              (std::tuple{qint64(4), 1, 1, QString("2026-12-13 09:30:00")}));
}

TEST_F(TillStatusTest, OnlyAnAdministratorSeesTheTills)
{
    EXPECT_FALSE(TillStatus::rightsProblem(shop.session));
    shop.signInAdmin(false);
    EXPECT_EQ(TillStatus::rightsProblem(shop.session).value_or(""), "权限不够！只有管理员可以处理。");
}

// An offline sale reaches the server as an ordinary money row under its own number and its
// sale day: the close of that day counts it, once.
TEST_F(TillStatusTest, AnUploadedOfflineSaleCountsInItsDaysCloseOnce)
{
    sale("000001", "甲", "40", "40", "2026-12-13");
    sale("L3-000012", "乙", "25.50", "25.50", "2026-12-13");
    sale("L3-000013", "丙", "10", "0", "2026-12-13"); // on credit: nothing taken
    const DayClose close(shop.db, shop.session);
    const DayClose::Figures f = close.figures("2026-12-13", "admin", {});
    EXPECT_EQ(f.documents, 3);
    // Only money taken counts: the credit sale adds a document but nothing taken, so 40 + 25.50 =
    // 65.50.
    EXPECT_EQ(f.sales, Payment::allCash(val(QStringLiteral("65.50"))));
    ASSERT_FALSE(close.close("2026-12-13", "admin", "0", "65.50").refusal);
    // Once the day is closed, its figures find no documents left, so the same sales cannot be
    // closed twice.
    EXPECT_EQ(close.figures("2026-12-13", "admin", {}).documents, 0);
}

} // namespace
