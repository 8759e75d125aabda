#include "TempShop.h"

#include "masterdata/CustomerDetails.h"
#include "purchasing/Suppliers.h"

#include <gtest/gtest.h>

namespace {

CustomerRecord sample()
{
    return {"东方", "东方五金有限公司", "0571-8888", "王经理", "杭州市解放路1号", "中国银行", "老客户", "6222"};
}

} // namespace

TEST(CustomerDetails, SaveRenameAndDelete)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    shop.signInAdmin();
    const CustomerDetails c(shop.db, shop.session);
    EXPECT_EQ(CustomerDetails::banks().size(), 5);

    // An empty short name changes nothing.
    CustomerRecord blank = sample();
    blank.shortName = "  ";
    EXPECT_FALSE(c.save(blank).done);
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 0);

    // A customer the desk registered with its name only gets its details.
    shop.db.exec("INSERT INTO kehu(kehu) VALUES ('东方')").finish();
    ASSERT_TRUE(c.save(sample()).done);
    const auto loaded = c.load("东方");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->fullName, "东方五金有限公司");
    EXPECT_EQ(loaded->account, "6222");
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 1);

    // A blank typed after the name on the desk finds the same customer, so saving what
    // was loaded keeps the details instead of emptying them.
    const auto padded = c.load("东方 ");
    ASSERT_TRUE(padded);
    ASSERT_TRUE(c.save(*padded).done);
    EXPECT_EQ(c.load("东方")->phone, "0571-8888");

    // A changed short name is a new customer; the old row stays.
    CustomerRecord renamed = sample();
    renamed.shortName = "O'Brien";
    ASSERT_TRUE(c.save(renamed).done);
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 2);
    EXPECT_TRUE(c.load("O'Brien"));

    EXPECT_TRUE(c.remove("东方").done);
    EXPECT_FALSE(c.load("东方"));
    EXPECT_FALSE(c.remove("东方").done); // nothing left, nothing said
    EXPECT_EQ(shop.db.scalar("SELECT neirong FROM caozuojilu WHERE dongzuo = '删除客户'").toString(),
              "客户：东方；全名：东方五金有限公司；电话：0571-8888；联系人：王经理；地址：杭州市解放路1号；"
              "开户银行：中国银行；账号：6222；说明：老客户");
}

TEST(CustomerDetails, ShippingLabel)
{
    const ShippingLabel label = CustomerDetails::labelFor(sample(), "天成商行", QDate(2026, 3, 5));
    RecordingCanvas canvas;
    canvas.beginJob();
    CustomerDetails::drawLabel(canvas, label);
    canvas.endJob();
    ASSERT_TRUE(canvas.findText("发货标签"));
    const struct { const char* caption; const char* value; } rows[] = {
        {"收件人姓名", "王经理"}, {"收件人单位", "东方五金有限公司"}, {"详细地址", "杭州市解放路1号"},
        {"联系电话", "0571-8888"}, {"发件日期", "2026-03-05"},
    };
    int lastY = canvas.findText("发货标签")->y;
    for (const auto& r : rows) {
        const auto caption = canvas.findText(r.caption);
        const auto value = canvas.findText(r.value);
        ASSERT_TRUE(caption && value) << r.caption;
        EXPECT_EQ(caption->y, value->y) << r.caption; // on one line
        EXPECT_GT(caption->y, lastY) << r.caption;    // below the one before
        lastY = caption->y;
    }
    const auto sender = canvas.findText("发货人：天成商行");
    ASSERT_TRUE(sender);
    EXPECT_GT(sender->y, lastY);
    // Everything stays on the label.
    const QSize page = CustomerDetails::labelPaper().sizeTwips();
    for (const PrintOp& t : canvas.texts()) {
        EXPECT_LE(t.x + canvas.textWidth(t.size, t.text), page.width()) << t.text.toStdString();
        EXPECT_LE(t.y + t.size * 20, page.height()) << t.text.toStdString();
    }

    // A long address is made smaller, then goes on two lines, then on more; it is never cut
    // and never leaves the label.
    const struct { int length; int lines; } addresses[] = {{24, 1}, {60, 2}, {100, 3}, {150, 4}};
    for (const auto& a : addresses) {
        CustomerRecord r = sample();
        r.address = QString(a.length, QChar(0x8DEF));
        RecordingCanvas c2;
        c2.beginJob();
        CustomerDetails::drawLabel(c2, CustomerDetails::labelFor(r, {}, QDate(2026, 3, 5)));
        QString printed;
        int lines = 0;
        for (const PrintOp& t : c2.texts()) {
            if (!t.text.startsWith(QChar(0x8DEF)))
                continue;
            printed += t.text;
            ++lines;
            EXPECT_LT(t.size, 13);
            EXPECT_LE(t.x + c2.textWidth(t.size, t.text), page.width() - 400);
        }
        EXPECT_EQ(lines, a.lines) << a.length;
        EXPECT_EQ(printed, r.address) << a.length;
        for (const PrintOp& t : c2.texts())
            EXPECT_LE(t.y + lineStep(t.size), page.height() - 300) << a.length << t.text.toStdString();
        EXPECT_GT(c2.findText("发件日期")->y, c2.findText("详细地址")->y);
    }

    // A long company name after "发货人：" stays inside the frame too.
    RecordingCanvas c3;
    c3.beginJob();
    CustomerDetails::drawLabel(c3, CustomerDetails::labelFor(sample(), QString(40, QChar(0x5546)), QDate(2026, 3, 5)));
    int senderChars = 0;
    for (const PrintOp& t : c3.texts()) {
        senderChars += int(t.text.count(QChar(0x5546)));
        EXPECT_LE(t.x + c3.textWidth(t.size, t.text), page.width() - 400) << t.text.toStdString();
    }
    EXPECT_EQ(senderChars, 40);
}

TEST(CustomerDetails, NamesWithControlCharactersAreRefused)
{
    TempShop shop;
    shop.signInAdmin();
    CustomerRecord escaped = sample();
    escaped.shortName = "东方\x1b[2J";
    const ActionResult customer = CustomerDetails(shop.db, shop.session).save(escaped);
    EXPECT_FALSE(customer.done);
    EXPECT_EQ(customer.notice.text, "名称里有控制字符（例如 ESC、NUL 或换行），不能保存。请删除后重新输入。");
    const ActionResult supplier =
        Suppliers(shop.db, &shop.session).save({QString("宏达") + QChar(0) + "五金", "", "", "", "", "", "", ""});
    EXPECT_FALSE(supplier.done);
    EXPECT_EQ(supplier.notice.text, customer.notice.text);
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 0);
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM gonghuodanwei").toInt(), 0);
}
