/*
 * Tests that the purchasing services refuse bad input by themselves with the desk's messages and
 * leave the tables untouched. StockIn, ReturnToSupplier, PurchaseDocument grid edits and Suppliers
 * are each called directly. The cases cover malformed or out-of-range numbers, text that is not
 * valid Unicode, unknown categories, deleting lines of a committed document and supplier changes
 * without an administrator. Each test reads back scratchCodes, rowsOf or stockOf to show nothing
 * was stored.
 */
#include "PurchasingFixture.h"

#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "purchasing/Suppliers.h"
#include "inventory/StockLimits.h"

// What the keys keep out of the purchasing boxes, the services refuse by themselves: a
// paste, or a caller without keys, gets the desk's messages and stores nothing.
TEST_F(PurchasingTest, QuantityAndPriceAreCheckedAsTheDeskChecksThem)
{
    // Ten in stock at cost 1, so a return of small quantities has stock enough and only the text
    // check can refuse it.
    addProduct("笔", "03050001", "10", "1");
    const QString letters = "不能输入字符，只能输入数字。";
    const QString tooLarge = "数字太大，请重新输入。";
    // Signs, thousands separators, exponents and NaN all get the same message; a second decimal
    // point has its own, and values beyond the stored range get tooLarge.
    const struct
    {
        const char* quantity;
        const char* price;
        QString message;
    } cases[] = {
        {"abc", "1", letters}, {"1,000", "1", letters}, {"-2", "1", letters},  {"2", "-1", letters},
        {"NaN", "1", letters}, {"2", "1e5", letters},   {"1.2.3", "1", "数字格式不对，请重新输入。"},
        {"99999999999999999999999", "1", tooLarge},     {"2", "1000000000", tooLarge},
        // Finer than the store keeps: refused, never rounded away to nothing.
        {"0.0000001", "1", "数量最多只能有六位小数，请重新输入。"},
    };
    // The same cases run through both services, since each checks its input on its own.
    for (const bool isReturn : {false, true}) {
        document.switchTo(isReturn ? PurchaseDocument::Mode::Return : PurchaseDocument::Mode::Entry);
        for (const auto& c : cases) {
            PurchaseLineInput l = line("笔", QString::fromUtf8(c.quantity), QString::fromUtf8(c.price));
            // line() derived the amount from the bad texts; overwriting it with a well-formed
            // value means each refusal must come from quantity or price.
            l.amount = "1.00"; // whatever the amount box held
            const ActionResult r = isReturn ? ReturnToSupplier(shop.db, shop.session, document).addLine(l)
                                              : StockIn(shop.db, shop.session, document).addLine(l);
            EXPECT_FALSE(r.done) << c.quantity << " " << c.price;
            EXPECT_EQ(r.notice.text, c.message) << c.quantity << " " << c.price << " return " << isReturn;
        }
        // After every case of a mode the scratch table is still empty: no refused line left a row.
        EXPECT_TRUE(scratchCodes().isEmpty());
    }

    // A grid edit is checked the same way, at once and at the commit.
    document.switchTo(PurchaseDocument::Mode::Entry);
    StockIn in(shop.db, shop.session, document);
    ASSERT_TRUE(in.addLine(line("笔", "2", "1")).done);
    // Only one scratch row exists here, so the unfiltered scalar query returns its id.
    const qint64 id = shop.db.scalar("SELECT id FROM songhuodantmp").toLongLong();
    EXPECT_EQ(document.editLine({id, "1,000", "1"}).notice.text, letters);
    EXPECT_EQ(document.editLine({id, "2.00000001", "1"}).notice.text, "数量最多只能有六位小数，请重新输入。");
    // A commit carrying a bad pending grid edit is refused as well; the checks after it show stock
    // still "10|1.000|10.00" and no jinhuo row written.
    EXPECT_EQ(in.commit(PurchaseGridEdit{id, "NaN", "1"}).notice.text, letters);
    EXPECT_EQ(stockOf("笔"), "10|1.000|10.00");
    EXPECT_TRUE(rowsOf("jinhuo", "pinming").isEmpty());
}

TEST_F(PurchasingTest, BrokenTextIsRefusedAtTheService)
{
    // A lone UTF-16 low surrogate, so any string it is appended to is not valid Unicode.
    const QString half(QChar(0xDC00));
    StockIn in(shop.db, shop.session, document);
    // Each lambda spoils one field: the name, the supplier or the unit.
    for (const auto change : std::initializer_list<void (*)(PurchaseLineInput&, const QString&)>{
             [](PurchaseLineInput& l, const QString& h) { l.name += h; },
             [](PurchaseLineInput& l, const QString& h) { l.supplier += h; },
             [](PurchaseLineInput& l, const QString& h) { l.unit = h; }}) {
        PurchaseLineInput l = line("新笔", "1", "2");
        change(l, half);
        const auto r = in.addLine(l);
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.notice.text.startsWith("输入的文字中有无法识别的字符")) << r.notice.text.toStdString();
    }
    EXPECT_TRUE(scratchCodes().isEmpty());
    // The spoiled value is in the second field; the refusal leaves gonghuodanwei with no row.
    const auto saved = Suppliers(shop.db, &shop.session).save({"甲公司", "甲" + half, "", "", "", "", "", ""});
    EXPECT_FALSE(saved.done);
    EXPECT_TRUE(rowsOf("gonghuodanwei", "jianming").isEmpty());
}

TEST_F(PurchasingTest, AProductIsNeverCreatedOutsideTheCategoryLists)
{
    StockIn in(shop.db, shop.session, document);
    // "03" exists with "05" and "06" under it; "04" does not, nor does the first level "07".
    for (const char* category : {"0304", "0705"}) {
        const auto r = in.addLine(line("无类新品", "1", "1", "甲公司", QString::fromUtf8(category)));
        EXPECT_FALSE(r.done) << category;
        // The message starts by echoing the unknown category code.
        EXPECT_TRUE(r.notice.text.startsWith(QString("商品归类“%1”不存在").arg(category))) << r.notice.text.toStdString();
    }
    EXPECT_TRUE(scratchCodes().isEmpty());
    // A product that exists keeps its code whatever is typed.
    addProduct("老笔", "03050007", "1", "1");
    // The product exists already, so the unknown category "0705" is not used and the line is
    // accepted.
    EXPECT_TRUE(in.addLine(line("老笔", "1", "1", "甲公司", "0705")).done);
}

TEST_F(PurchasingTest, ABoughtInProductHasNoLimitsAndIsInNoAlertList)
{
    StockIn in(shop.db, shop.session, document);
    // Commits a product that did not exist before, created under category 0306.
    ASSERT_TRUE(in.addLine(line("新纸", "3", "2", "甲公司", "0306")).done);
    ASSERT_TRUE(in.commit().done);
    // Both limit columns are null on the new row; COALESCE prints them as "none/none".
    EXPECT_EQ(rowsOf("pinming", "COALESCE(shangxian, 'none') || '/' || COALESCE(xiaxian, 'none')"),
              QStringList{"none/none"});
    // Each limits query is run as the list builds it; neither returns a row.
    for (const ListQuery& list : {StockLimits::aboveUpper(), StockLimits::belowLower()})
        EXPECT_FALSE(shop.db.exec(list.sql, list.params).next());
}

TEST_F(PurchasingTest, ALineOfAnUncommittedDocumentCanBeDeleted)
{
    StockIn in(shop.db, shop.session, document);
    ASSERT_TRUE(in.addLine(line("笔", "2", "1")).done);
    ASSERT_TRUE(in.addLine(line("纸", "3", "2", "甲公司", "0306")).done);
    // Ids in id order, so ids[0] is the 笔 line and ids[1] the 纸 line.
    const QList<qint64> ids = [&] {
        QList<qint64> out;
        QSqlQuery q = shop.db.exec("SELECT id FROM songhuodantmp ORDER BY id");
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }();
    ASSERT_TRUE(document.deleteLine(ids[0]).done);
    EXPECT_EQ(scratchCodes(), QStringList{"03060001"});
    // Only the 纸 line is left: 3 × 2 gives 6.00.
    EXPECT_EQ(purchaseDocumentTotal(shop.db), "6.00");
    ASSERT_TRUE(document.deleteLine(ids[1]).done);
    EXPECT_FALSE(document.hasPendingLines()) << "nothing left to commit";
    // With both lines deleted there is nothing waiting, so commit answers with the already-entered
    // message.
    EXPECT_EQ(in.commit().notice.text, "    此单已经录入!    ");

    ASSERT_TRUE(in.addLine(line("笔", "2", "1")).done);
    ASSERT_TRUE(in.commit().done);
    // A committed line stays in the scratch table, so its id is still found, but deleting it is
    // refused.
    const qint64 committed = shop.db.scalar("SELECT id FROM songhuodantmp").toLongLong();
    EXPECT_FALSE(document.deleteLine(committed).done) << "a committed document stays as it was";
    EXPECT_EQ(scratchCodes().size(), 1);
}

TEST_F(PurchasingTest, SupplierDetailsAreForAdministratorsOnly)
{
    ASSERT_TRUE(Suppliers(shop.db, &shop.session).save({"甲公司", "甲", "", "", "", "", "", ""}).done);
    // A copy of the session with AdminKey cleared; it and a null session are each refused for both
    // save and remove.
    Session operatorSession = shop.session;
    operatorSession.AdminKey.clear();
    for (const Session* session : {static_cast<const Session*>(nullptr), static_cast<const Session*>(&operatorSession)}) {
        Suppliers suppliers(shop.db, session);
        const auto saved = suppliers.save({"甲公司", "改了", "", "", "", "", "", ""});
        EXPECT_FALSE(saved.done);
        EXPECT_EQ(saved.notice.text, "权限不够  无法操作");
        EXPECT_FALSE(suppliers.remove("甲公司").done);
    }
    // A Suppliers built on the database alone can still read details, and quanming is still the
    // value first saved.
    EXPECT_EQ(Suppliers(shop.db).details("甲公司")->quanming, "甲");
}
