/*
 * Checks the message helpers: shortening long texts, composing database error messages, validating
 * text and numbers, and the administrator check on a Session.
 */
#include "common/Messages.h"
#include "common/Session.h"

#include <gtest/gtest.h>

// A 211-character path comes back as exactly 60 characters, its start and end kept around "……".
TEST(Messages, LongTextsAreCutToAReadableLengthKeepingBothEnds)
{
    const QString path = "/home/shop/" + QString(200, 'a') + "/shd.db";
    const QString cut = Messages::shortened(path);
    EXPECT_EQ(cut.size(), 60);
    EXPECT_TRUE(cut.startsWith("/home/shop/"));
    EXPECT_TRUE(cut.endsWith("/shd.db"));
    EXPECT_TRUE(cut.contains("……"));
    EXPECT_EQ(Messages::shortened("扳手"), "扳手") << "short texts stay as they are";
    // A character outside the basic plane is never cut in two.
    QString emoji;
    // Forty emoji are 80 UTF-16 units, enough to be cut.
    for (int i = 0; i < 40; ++i)
        emoji += QString::fromUcs4(U"😀");
    EXPECT_TRUE(Messages::isValidText(Messages::shortened(emoji)));
}

// databaseError() gives the step's line, then a nothing-saved line, then advice, with the engine
// text last after detailMarker(). An engine text about a full disk or a lock changes the advice,
// and the full-disk advice leaves out restoring from backup.
TEST(Messages, ADatabaseErrorSaysWhatFailedNothingSavedAndWhatToTry)
{
    const QString m = Messages::databaseError("入库没有完成。", "disk I/O error");
    EXPECT_TRUE(m.startsWith("入库没有完成。\n这一步什么也没有保存。\n请再试一次"));
    EXPECT_TRUE(m.endsWith(Messages::detailMarker() + "disk I/O error"));

    // A full disk and a database held by another program are named, with what helps there.
    const QString full = Messages::databaseError("入库没有完成。", "database or disk is full Unable to fetch row");
    EXPECT_TRUE(full.startsWith("入库没有完成。\n这一步什么也没有保存。\n磁盘空间已满。")) << full.toStdString();
    EXPECT_FALSE(full.contains("从备份恢复"));
    const QString busy = Messages::databaseError("入库没有完成。", "database is locked Unable to begin transaction");
    EXPECT_TRUE(busy.contains("另一个程序占用")) << busy.toStdString();
    EXPECT_TRUE(Messages::databaseError("", "canceling statement due to lock timeout").contains("另一个程序占用"));

    // A refused correction keeps its own line; the engine's English goes to the detail.
    EXPECT_EQ(Messages::notChanged("处理没有完成，什么也没有改变。", "disk I/O error"),
              "处理没有完成，什么也没有改变。" + Messages::detailMarker() + "disk I/O error");
    // notChanged() has no nothing-saved line but still puts the full-disk advice right after its
    // own line.
    const QString fullCorrection = Messages::notChanged("处理没有完成，什么也没有改变。", "database or disk is full");
    EXPECT_TRUE(fullCorrection.startsWith("处理没有完成，什么也没有改变。\n磁盘空间已满。")) << fullCorrection.toStdString();
}

// A lone surrogate, high or low, fails while a paired emoji passes. invalidTextRefusal() refuses
// when any text of its list fails.
TEST(Messages, TextAndNumberChecks)
{
    EXPECT_TRUE(Messages::isValidText("张三 O'Brien 😀"));
    EXPECT_FALSE(Messages::isValidText(QString(QChar(0xD800))));
    EXPECT_FALSE(Messages::isValidText("a" + QString(QChar(0xDC00)) + "b"));
    EXPECT_FALSE(Messages::invalidTextRefusal({"ok", "fine"}).has_value());
    EXPECT_TRUE(Messages::invalidTextRefusal({"ok", QString(QChar(0xDBFF))}).has_value());

    const struct
    {
        const char* text;
        const char* problem; // empty: accepted
    } cases[] = {
        {"", ""}, {"12.5", ""}, {" 3 ", ""}, {"abc", "不能输入字符，只能输入数字。"},
        {"1,000", "不能输入字符，只能输入数字。"}, {"-1", "不能输入字符，只能输入数字。"},
        {"NaN", "不能输入字符，只能输入数字。"}, {"1.2.3", "数字格式不对，请重新输入。"},
        {"1000000000", "数字太大，请重新输入。"}, {"99999999999999999999999999", "数字太大，请重新输入。"},
    };
    // Blank text is fine and surrounding spaces are ignored. Letters, commas, a minus and "NaN"
    // get the characters message, a second point the format message, and 10^9 is already too big.
    for (const auto& c : cases)
        EXPECT_EQ(Messages::numberProblem(QString::fromUtf8(c.text)).value_or(QString()), QString::fromUtf8(c.problem))
            << c.text;

    // Money is kept to the cent and quantities to the millionth: more is refused, not
    // rounded away; trailing zeros are no extra decimals.
    using Kind = Messages::NumberKind;
    const QString money = "金额只能精确到分（最多两位小数），请重新输入。";
    const QString quantity = "数量最多只能有六位小数，请重新输入。";
    const struct
    {
        const char* text;
        Kind kind;
        QString problem;
    } kinds[] = {
        {"0.001", Kind::Money, money},         {"120.005", Kind::Money, money},
        {"0.01", Kind::Money, {}},             {"12.5000", Kind::Money, {}},
        {"7", Kind::Money, {}},                {"0.001", Kind::Plain, {}},
        {"0.0000001", Kind::Quantity, quantity}, {"0.000001", Kind::Quantity, {}},
        {"2.50000000", Kind::Quantity, {}},    {"1,5", Kind::Money, "不能输入字符，只能输入数字。"},
    };
    // Trailing zeros do not count as decimals. Money allows two, Quantity six, and Plain is not
    // limited here. The character check comes first, so "1,5" as money gets the characters
    // message.
    for (const auto& c : kinds)
        EXPECT_EQ(Messages::numberProblem(QString::fromUtf8(c.text), c.kind).value_or(QString()), c.problem) << c.text;

    // A default Session is refused; once the current user's key equals the administrator key, the
    // check passes.
    Session s;
    EXPECT_TRUE(Messages::administratorOnly(s).has_value());
    s.CurrentUserKey = s.AdminKey = "admin88x";
    EXPECT_FALSE(Messages::administratorOnly(s).has_value());
}
