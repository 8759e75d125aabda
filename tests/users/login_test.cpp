/*
 * Checks LoginService::check against a throwaway shop database from TempShop. Users are added with
 * a two-character prefix ("80" or "88") and a clear password. A successful check is expected to
 * fill Session::CurrentUser with the trimmed name and CurrentUserKey with that name followed by
 * the stored mima. The tests pin the failure counter kept by each LoginService, the NoUsers
 * outcome on an empty yonghu table and the default-account hint. They also cover PasswordHasher's
 * salting, an equal hashing cost for unknown names, and how DataFolder reads a hand-written
 * shd.ini.
 */
#include "TempShop.h"

#include "users/LoginService.h"
#include "common/PasswordHasher.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using Outcome = LoginService::Outcome;
}

TEST(Login, RulesOfTheCheck)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
    // 张三 and 李四 share the password abc123 under different prefixes, so the same typed password is
    // expected to match whichever prefix the row holds.
    shop.addUser("张三", "80", "abc123", false);
    shop.addUser("李四", "88", "abc123", true, "y");
    shop.addUser(" 王五", "80", "pw", false); // blanks stored in the name are not ignored
    // A success with a quote in both the name and the password shows that quotes survive the
    // lookup unchanged.
    shop.addUser("O'Brien", "80", "it's", false);

    // Each case gets its own Session and LoginService in the loop, so every case starts with an
    // empty session and no failures counted from earlier cases.
    const struct
    {
        const char* name;
        const char* password;
        bool ok;
        // why is streamed into every expectation so a failure names its case.
        const char* why;
    } cases[] = {
        {"张三", "abc123", true, "operator account"},
        {"  张三 ", " abc123  ", true, "typed blanks are trimmed"},
        {"李四", "abc123", true, "the same password works with prefix 88"},
        {"张三", "80abc123", false, "a typed prefix is added a second time"},
        {"张三", "ABC123", false, "passwords compare exactly"},
        {"张 三", "abc123", false, "names compare exactly"},
        {"王五", "pw", false, "a stored leading blank is part of the name"},
        {"O'Brien", "it's", true, "a quote in name and password"},
        {"admin", "888888", true, "the initial account"},
        {"", "", false, "empty input"},
    };
    for (const auto& c : cases) {
        Session session;
        LoginService login(shop.db, session);
        // The literals are UTF-8 char arrays, so they are converted with fromUtf8 to match the
        // names stored through addUser.
        const auto r = login.check(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(r.outcome == Outcome::Success, c.ok) << c.why;
        if (c.ok) {
            // A success stores the trimmed typed name, so "  张三 " is expected to leave "张三" in the
            // session.
            EXPECT_EQ(session.CurrentUser, QString::fromUtf8(c.name).trimmed()) << c.why;
            // The key begins with the name and then the stored prefix, which starts with 8 for
            // both 80 and 88 rows.
            EXPECT_TRUE(session.CurrentUserKey.startsWith(session.CurrentUser + "8")) << c.why;
            // The key holds the stored mima, not the typed password: for 张三 with abc123 it must
            // not contain "abc123$".
            EXPECT_FALSE(session.CurrentUserKey.contains(QString::fromUtf8(c.password).trimmed() + "$"));
        } else {
            // A refused check leaves CurrentUser empty.
            EXPECT_TRUE(session.CurrentUser.isEmpty()) << c.why;
        }
    }
}

TEST(Login, ThreeFailuresEndTheProgramAndTwoDoNot)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    Session session;
    LoginService login(shop.db, session);

    // Failures count per LoginService, and an unknown name ("nobody") counts like a wrong
    // password, so the third of these on one object gives Exhausted.
    auto r = login.check("admin", "wrong");
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.messages, QStringList{"用户姓名或密码错误！登录失败！！"});
    r = login.check("nobody", "888888");
    EXPECT_EQ(r.outcome, Outcome::Failed);
    r = login.check("admin", "wrong again");
    EXPECT_EQ(r.outcome, Outcome::Exhausted);
    // Exhausted carries two messages: the ordinary failure text first, then the closing notice.
    EXPECT_EQ(r.messages, (QStringList{"用户姓名或密码错误！登录失败！！", "你已经三次登录错误，系统将关闭！！"}));

    // A new LoginService starts from zero. Two failures followed by the right password succeed,
    // and the count stays at 2 afterwards: a success does not reset it.
    Session other;
    LoginService second(shop.db, other);
    second.check("admin", "x");
    second.check("admin", "y");
    EXPECT_EQ(second.check("admin", "888888").outcome, Outcome::Success);
    EXPECT_EQ(second.failures(), 2);
}

TEST(Login, FirstMatchWinsAndKeyIsNamePlusStoredMima)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // Removing every row, the default admin included, leaves the two 赵六 rows as the only rows, in
    // insertion order by id.
    shop.db.exec("DELETE FROM yonghu").finish();
    shop.addUser("赵六", "80", "same", false);
    // Both rows have the same name and password and differ only in their prefix, so both would
    // match.
    shop.addUser("赵六", "88", "same", true, "y");
    Session session;
    LoginService login(shop.db, session);
    ASSERT_EQ(login.check("赵六", "same").outcome, Outcome::Success);
    // The lowest-id row is the 80 one, and the key is expected to be built from that row's mima.
    const QString firstMima = shop.db.scalar("SELECT mima FROM yonghu ORDER BY id LIMIT 1").toString();
    EXPECT_TRUE(firstMima.startsWith("80"));
    EXPECT_EQ(session.CurrentUserKey, "赵六" + firstMima);
}

TEST(Login, EmptyUserTableDoesNothing)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    shop.db.exec("DELETE FROM yonghu").finish();
    Session session;
    LoginService login(shop.db, session);
    // Four tries, one more than the three that end the program, show that NoUsers is neither
    // counted as a failure nor given a message.
    for (int i = 0; i < 4; ++i) {
        const auto r = login.check("admin", "888888");
        EXPECT_EQ(r.outcome, Outcome::NoUsers);
        EXPECT_TRUE(r.messages.isEmpty());
    }
    EXPECT_EQ(login.failures(), 0);
}

TEST(Login, HintShowsOnlyWhileTheInitialPasswordIsKept)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    Session session;
    LoginService login(shop.db, session);
    // initialAccount gives the default name and password that the hint shows.
    const auto initial = shop.folder->initialAccount();
    EXPECT_EQ(login.hintText(initial), "默认  用户名：admin   密码：888888");
    // Once admin's mima holds prefix 88 and a hash of another password, the initial password no
    // longer matches, and the hint is expected to be empty.
    shop.db.exec("UPDATE yonghu SET mima = ? WHERE name = 'admin'",
                 {"88" + PasswordHasher::hash("changed")}).finish();
    EXPECT_TRUE(login.hintText(initial).isEmpty());
}

TEST(Passwords, HashesAreSaltedAndVerify)
{
    const QString a = PasswordHasher::hash("密码1");
    const QString b = PasswordHasher::hash("密码1");
    // Two hashes of one password differ, so each carries its own salt, yet verify still accepts
    // the first.
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordHasher::verify(a, "密码1"));
    EXPECT_FALSE(PasswordHasher::verify(a, "密码2"));
    EXPECT_FALSE(PasswordHasher::verify("密码1", "密码1")); // a clear-text value never verifies
    // An empty stored value with an empty password also fails to verify.
    EXPECT_FALSE(PasswordHasher::verify("", ""));
}

TEST(Login, AnUnknownNameCostsWhatAWrongPasswordCosts)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
    shop.addUser("张三", "80", "abc123", false);
    // A name with a stored password that is not ours to check (no role prefix) counts as unknown too.
    shop.db.exec("INSERT INTO yonghu(name, mima) VALUES ('坏', 'xx')").finish();
    const struct
    {
        const char* name;
        const char* why;
    } cases[] = {{"张三", "a wrong password"}, {"没有这个人", "an unknown name"}, {"坏", "a row without a role"}};
    for (const auto& c : cases) {
        Session session;
        LoginService login(shop.db, session);
        // hashRuns is a running total. Taking the difference around one refused check shows that a
        // wrong password, an unknown name and a row without a prefix each run exactly one hash, so
        // all three cost the same.
        const int before = PasswordHasher::hashRuns();
        EXPECT_EQ(login.check(c.name, "wrong").outcome, Outcome::Failed) << c.why;
        EXPECT_EQ(PasswordHasher::hashRuns() - before, 1) << c.why;
    }
}

// The first account named in a shd.ini typed by hand: in GBK as an older Windows editor saves
// it, or with a comma in the password.
TEST(Login, TheFirstAccountIsReadAsTyped)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("shd.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The name is written as raw bytes in the legacy encoding and the password holds a comma; both
    // are expected back exactly as typed.
    ini.write("[initial]\r\nuser=\xb5\xea\xd6\xf7\r\npassword=a,b\r\n");
    ini.close();
    DataFolder folder(dir.path());
    const auto initial = folder.initialAccount();
    EXPECT_EQ(initial.name, "店主");
    EXPECT_EQ(initial.password, "a,b");
}
