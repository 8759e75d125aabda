// A month of buying on credit, worked by hand, through the windows' own services: the
// supplier's ledger, what is owed and its ages, and the drawer at the shift's end.
#include "PurchasingFixture.h"

#include "purchasing/Payables.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "purchasing/SupplierAccount.h"
#include "purchasing/SupplierLedger.h"
#include "purchasing/SupplierPayments.h"
#include "receivables/DayClose.h"
#include "returns/Corrections.h"

#include <QDate>

namespace {

Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text)).value();
}

} // namespace

class CreditMonthTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        shop.session.TodayText = today.toString("yyyy-MM-dd");
        addProduct("铅笔", "03050001", "0", "2");
        addProduct("橡皮", "03050002", "0", "1");
        ASSERT_TRUE(SupplierAccount::setStockInDefault(shop.db, shop.session, SupplierAccount::StockInDefault::OnCredit).done);
    }

    // A delivery dated `daysAgo` days back; `paidNow` in cash unless ways are given. Its number.
    QString deliver(int daysAgo, const char* name, const char* quantity, const char* price,
                    const char* supplier = "甲公司", const QString& paidNow = {}, std::optional<Payment> ways = {})
    {
        PurchaseLineInput l = line(name, quantity, price, supplier);
        l.date = today.addDays(-daysAgo).toString("yyyy-MM-dd");
        StockIn in(shop.db, shop.session, document);
        EXPECT_TRUE(in.addLine(l).done);
        if (!paidNow.isEmpty())
            in.payNow(paidNow, ways);
        const ActionResult r = in.commit();
        EXPECT_TRUE(r.done) << r.notice.text.toStdString();
        return in.committedNumber();
    }

    QString pay(const char* supplier, const char* amount, std::optional<Payment> ways = {}, bool advance = false)
    {
        const ActionResult r = SupplierPayments(shop.db, shop.session).pay({supplier, amount, ways, advance, "月结"});
        EXPECT_TRUE(r.done) << r.notice.text.toStdString();
        return r.value;
    }

    const QDate today = QDate::currentDate();
};

TEST_F(CreditMonthTest, TheLedgerTheListAndTheAgesAgreeWithTheHandWorkedMonth)
{
    // 甲公司: 200 on credit 100 days ago, 150 with 50 paid in cash 50 days ago, 200 on credit
    // 25 days ago, 100 on credit 10 days ago and voided today, 20 of goods sent back 5 days
    // ago, 150 paid today (100 by WeChat, 50 in cash).
    deliver(100, "铅笔", "100", "2");
    deliver(50, "橡皮", "150", "1", "甲公司", "50");
    deliver(25, "铅笔", "100", "2");
    const QString voided = deliver(10, "橡皮", "100", "1");
    ASSERT_TRUE(Corrections(shop.db, shop.session).voidPurchase(voided, "重复录入").done);
    {
        PurchaseDocument back(shop.db);
        back.switchTo(PurchaseDocument::Mode::Return);
        ReturnToSupplier r(shop.db, shop.session, back);
        PurchaseLineInput l = line("铅笔", "10", "2");
        l.date = today.addDays(-5).toString("yyyy-MM-dd");
        ASSERT_TRUE(r.addLine(l).done);
        ASSERT_TRUE(r.commit().done);
    }
    pay("甲公司", "150", Payment{d("50"), d("100"), {}, {}});
    // 乙公司: 300 paid in advance, then 100 bought on credit 3 days ago: 200 of credit left.
    shop.db.exec("INSERT INTO gonghuodanwei(jianming) VALUES ('乙公司')").finish();
    pay("乙公司", "300", std::nullopt, true);
    deliver(3, "铅笔", "50", "2", "乙公司");

    // Owed to 甲公司: 200 + 150 − 50 + 200 + 100 − 100 − 20 − 150 = 330.
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "甲公司"), d("330"));
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "乙公司"), d("-200"));

    const SupplierLedger::Ledger ledger = SupplierLedger(shop.db, shop.session).ledger("甲公司", {}, {});
    ASSERT_FALSE(ledger.refusal);
    QStringList rows;
    for (const auto& e : ledger.entries)
        rows << e.kind + "|" + e.purchase.toString() + "|" + e.returned.toString() + "|" + e.paid.toString() + "|"
                    + e.balance.toString();
    EXPECT_EQ(rows.join('\n').toStdString(), QStringList({"进货|200|0|0|200", "进货|150|0|50|300", "进货|200|0|0|500",
                                                          "进货|100|0|0|600", "退货|0|20|0|580", "作废|-100|0|0|480",
                                                          "付款|0|0|150|330"})
                                                 .join('\n')
                                                 .toStdString());
    EXPECT_EQ(ledger.closing, d("330"));
    // From 30 days back: the two older purchases come forward as 300.
    const auto recent = SupplierLedger(shop.db, shop.session).ledger("甲公司", today.addDays(-30).toString("yyyy-MM-dd"), {});
    EXPECT_TRUE(recent.broughtForward);
    EXPECT_EQ(recent.opening, d("300"));
    EXPECT_EQ(recent.closing, d("330"));

    // Ages: what was settled (50 paid with it, 20 sent back, 150 paid) clears the oldest
    // first: the 200 of 100 days ago and 20 of the 150 of 50 days ago; the voided purchase
    // is gone. Left: 130 at 31–60 days, 200 at 0–30.
    const Payables::Listing list = Payables(shop.db, shop.session).load();
    ASSERT_FALSE(list.refusal);
    ASSERT_EQ(list.suppliers.size(), 2);
    const Payables::Owing& jia = list.suppliers[0];
    EXPECT_EQ(jia.supplier, "甲公司");
    EXPECT_EQ(jia.total, d("330"));
    EXPECT_EQ(jia.ages[0], d("200"));
    EXPECT_EQ(jia.ages[1], d("130"));
    EXPECT_EQ(jia.ages[2], d("0"));
    EXPECT_EQ(jia.ages[3], d("0"));
    EXPECT_EQ(list.suppliers[1].total, d("-200"));
    EXPECT_EQ(list.totals.total, d("130"));

    // Today's shift: 50 in cash to 甲公司 and 300 in cash to 乙公司 left the drawer of 500;
    // the WeChat 100 is listed apart.
    const DayClose::Figures f = DayClose(shop.db, shop.session).figures(today.toString("yyyy-MM-dd"), "admin", d("500"));
    EXPECT_EQ(f.suppliers.cash, d("350"));
    EXPECT_EQ(f.suppliers.wechat, d("100"));
    EXPECT_EQ(f.expectedCash, d("150"));
}
