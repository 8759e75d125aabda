/*
 * Tests backup, restore, daily backups, the live-database check and picture folders against a
 * temporary shop that is signed in as admin and seeded with one item of stock 10. Most tests
 * change the shop through the helper sell(), back it up or restore it through Backup or
 * AutoBackup, then read the stock and the sales count back to see which state won. A restore
 * always takes two calls: prepareRestore checks the chosen file and stages a copy, then restore
 * swaps that copy in. restore is given a time, which names the safety copy of the replaced shop,
 * and a session, which decides whether the restore is allowed.
 */
#include "DeskLines.h"
#include "TempShop.h"

#include "datastore/IniText.h"
#include "maintenance/Backup.h"
#include "maintenance/LiveCheck.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the SHA-256 of the whole file, or an empty array if it cannot be opened, so a missing
// path compares equal to itself before and after a call.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A failed ASSERT here returns only from this helper, not from the calling test. Tests use it to
// make a file look older, because that time can decide the name a kept copy gets.
void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

class BackupTest : public ::testing::Test
{
protected:
    // The seeded item 01010001 starts with shuliang 10. The expected stock values below are 10
    // minus the quantities sold since the state in force, e.g. 10 − 2 = 8.
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        shop.signInAdmin();
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES ('01010001', '扳手', '个', 10, 8, 0, 12.5)")
            .finish();
    }

    // Sells the seeded item at 12.5 on a fixed date, with the amount received equal to the total.
    // Each call adds one songhuodan row and lowers shuliang by the quantity; a refusal from the
    // draft or the commit fails the test.
    void sell(const QString& quantity)
    {
        SalesDraft draft(shop.db, shop.session);
        ASSERT_FALSE(draft.addLine(deskLine("扳手", quantity, "12.5")).refusal);
        SalesCommit::Input in;
        in.customer = "张三";
        in.issuer = "admin";
        in.date = "2026-12-13";
        in.total = draft.runningTotal().toFixed(2);
        in.received = in.total;
        in.profit = draft.runningProfit().toFixed(2);
        ASSERT_FALSE(SalesCommit(shop.db, shop.session).commit(in).refusal);
    }

    // shuliang is read back as a string, so the tests compare it with "5", "8" and so on.
    QString stock() { return shop.db.scalar("SELECT shuliang FROM pinming WHERE bianma = '01010001'").toString(); }
    int sales() { return shop.db.scalar("SELECT COUNT(*) FROM songhuodan").toInt(); }

    // A sound backup of the shop as it is now, in a folder of its own.
    QString backupNow()
    {
        // EXPECT rather than ASSERT, so a failed backup is reported but the caller still gets the
        // path it expected.
        const Backup::Result r = backup.backup(out.path());
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return QDir(out.path()).filePath("shd.db");
    }

    // Declared before backup, which takes its database and folder by reference; out is a folder
    // apart from the shop's home, since backing up into the data folder is refused.
    TempShop shop;
    Backup backup{shop.db, *shop.folder};
    QTemporaryDir out;
};

} // namespace

TEST_F(BackupTest, RestoreGivesTheShopAsAtTheBackupAndKeepsASafetyCopy)
{
    sell("2");
    ASSERT_TRUE(shop.addPicture("扳手", {8, 8}, Qt::red));
    std::vector<int> progress;
    // The progress callback returns true to let the copy go on; ACancelledBackup returns false
    // instead.
    const Backup::Result made = backup.backup(out.path(), [&](int p) { progress.push_back(p); return true; });
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    EXPECT_TRUE(made.message.startsWith("    数据备份成功！  "));
    EXPECT_TRUE(made.message.contains(QDir::toNativeSeparators(made.path)));
    // Progress ends at 100 once the copy is complete.
    EXPECT_EQ(progress.back(), 100);
    // The item's picture is copied into img1 inside the chosen folder.
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath("img1/扳手.jpg")));
    EXPECT_FALSE(QFile::exists(made.path + ".part"));
    // quickCheck returns an empty string for a sound file and a message otherwise.
    EXPECT_EQ(Backup::quickCheck(made.path), "");

    sell("3");
    ASSERT_EQ(stock(), "5");
    // The picture is deleted so the restore can be seen bringing it back.
    QFile::remove(QDir(shop.folder->imageDir()).filePath("扳手.jpg"));

    QString staged;
    const Backup::Result checked = backup.prepareRestore(made.path, &staged);
    ASSERT_TRUE(checked.ok) << checked.message.toStdString();
    // 2026-12-13 09:30:00 names the safety copy of the replaced shop shd-20261213-093000.db in the
    // shop's home.
    const Backup::Result r = backup.restore(made.path, staged, QDateTime(QDate(2026, 12, 13), QTime(9, 30)), shop.session);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.message.startsWith("    数据恢复成功！  "));
    ASSERT_TRUE(shop.db.isOpen());
    // Stock 8 is 10 − 2, the shop as at the backup; the sale of 3 is gone.
    EXPECT_EQ(stock(), "8");
    EXPECT_EQ(sales(), 1);
    EXPECT_TRUE(QFile::exists(QDir(shop.folder->imageDir()).filePath("扳手.jpg")));

    // The shop before the restore, second sale included, is kept beside it.
    const QString safety = QDir(shop.home()).filePath("shd-20261213-093000.db");
    EXPECT_EQ(r.path, safety);
    // The safety copy holds both sales, the state just before the restore.
    Database kept;
    ConnectionSettings s;
    s.database = safety;
    ASSERT_TRUE(kept.open(s, nullptr));
    EXPECT_EQ(kept.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 2);
    kept.close();

    // The shop goes on: a sale after the restore is stored.
    sell("1");
    EXPECT_EQ(stock(), "7");

    // A second restore within the same second keeps both safety copies.
    ASSERT_TRUE(backup.prepareRestore(made.path, &staged).ok);
    // The same time again would give the same safety name; the second copy gets a -2 suffix and
    // the first is left in place.
    const Backup::Result again = backup.restore(made.path, staged, QDateTime(QDate(2026, 12, 13), QTime(9, 30)), shop.session);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.path, QDir(shop.home()).filePath("shd-20261213-093000-2.db"));
    EXPECT_TRUE(QFile::exists(safety));
    // The stock is back to 8, so the sale made after the first restore is undone.
    EXPECT_EQ(stock(), "8");
}

TEST_F(BackupTest, ABadCandidateIsRefusedAndLeftUntouched)
{
    const QString good = backupNow();
    QTemporaryDir dirs;
    // Every bad file is named shd.db, each in a subfolder of its own, so only its content decides
    // the refusal.
    const auto candidate = [&](const char* name, const std::function<void(const QString&)>& make) {
        const QString dir = QDir(dirs.path()).filePath(name);
        QDir().mkpath(dir);
        const QString file = QDir(dir).filePath("shd.db");
        make(file);
        return file;
    };
    // Opens the file as a database, runs each statement in turn and closes it again.
    const auto sqlite = [](const QString& file, const QStringList& statements) {
        Database d;
        ConnectionSettings s;
        s.database = file;
        ASSERT_TRUE(d.open(s, nullptr));
        for (const QString& sql : statements)
            d.exec(sql).finish();
        d.close();
    };
    struct Case
    {
        QString file;
        QString says;
    };
    // Cases: half a sound backup, a plain text file, a database of another program, an empty
    // database, a sound backup whose schema_version is raised, the right name in upper case (no
    // such file), the live database itself, and no path.
    const std::vector<Case> cases = {
        {candidate("truncated", [&](const QString& f) {
             QFile::copy(good, f);
             QFile file(f);
             // Cutting the file to half its size damages it.
             file.resize(file.size() / 2);
         }), "已损坏"},
        {candidate("text", [](const QString& f) {
             QFile file(f);
             file.open(QIODevice::WriteOnly);
             file.write("客户名单\n张三 13900000000\n");
         }), "已损坏"},
        {candidate("other", [&](const QString& f) { sqlite(f, {"CREATE TABLE notes(id INTEGER, body TEXT)"}); }),
         "不是本程序的数据文件"},
        {candidate("empty", [&](const QString& f) { sqlite(f, {"PRAGMA user_version = 1"}); }),
         "不是本程序的数据文件"},
        {candidate("newer", [&](const QString& f) {
             // The copy is made owner read-write so that the schema_version can then be raised
             // inside it.
             QFile::copy(good, f);
             QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             sqlite(f, {"UPDATE shop_meta SET v = '999' WHERE k = 'schema_version'"});
         }), "由更新版本的程序建立，请使用新版本程序打开"},
        {QDir(dirs.path()).filePath("SHD.DB"), "数据不对，请选择 shd.db 文件。"},
        {shop.folder->databasePath(), "请在原存放备份文件的地址中，找“shd.db”文件! "},
        {"", "  请在原存放备份文件的地址中，找“shd.db”文件!"},
    };
    // The sale comes after the cases are built. A restore that got through would bring back the
    // backup with no sales and stock 10, so the final checks of 1 sale and stock 8 show that none
    // did.
    sell("2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray before = digest(c.file);
        QString staged;
        const Backup::Result r = backup.prepareRestore(c.file, &staged);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(c.says)) << r.message.toStdString();
        // Each refused file is left byte for byte as it was, and no staged .restore file is left
        // beside the live database.
        EXPECT_EQ(digest(c.file), before);
        EXPECT_FALSE(QFile::exists(shop.folder->databasePath() + ".restore"));
    }
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(stock(), "8");
}

TEST_F(BackupTest, NoBackupIntoTheDataFolderOrNowhere)
{
    const QByteArray before = digest(shop.folder->databasePath());
    // The three spellings name the same folder: plain, with a trailing slash, and through its
    // parent; each is refused.
    for (const QString& target : {shop.home(), shop.home() + "/", shop.home() + "/../" + QDir(shop.home()).dirName()}) {
        const Backup::Result r = backup.backup(target);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "备份的文件不要和源文件保存在同一地址，请另选一地址 ");
    }
    // A path of only a space counts as no folder chosen.
    EXPECT_EQ(backup.backup(" ").message, "  请选择要备份文件的保存地址!   ");
    EXPECT_EQ(digest(shop.folder->databasePath()), before);
}

TEST_F(BackupTest, ACancelledBackupLeavesTheEarlierOneAndNoPart)
{
    // The earlier shd.db, whose bytes must survive a cancelled backup into the same folder.
    const QString earlier = backupNow();
    const QByteArray before = digest(earlier);
    sell("2");
    // Returning false on the first progress call cancels the copy.
    const Backup::Result r = backup.backup(out.path(), [](int) { return false; });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(digest(earlier), before);
    EXPECT_FALSE(QFile::exists(earlier + ".part"));
}

TEST_F(BackupTest, DailyBackupsKeepTheLast30)
{
    // today is captured by reference, so the clock lambda returns each new day as the loop moves
    // it on.
    QDate today(2026, 11, 1);
    AutoBackup daily(shop.db, *shop.folder, [&] { return today; });
    EXPECT_EQ(daily.folderPath(), QDir(shop.home()).filePath("backups"));
    const QString userFile = QDir(daily.folderPath()).filePath("shd-keep-me.db");
    // 35 runs cover 2026-11-01 to 2026-12-05; with 30 kept, the five from 11-01 to 11-05 are
    // removed, which leaves 11-06 as the first.
    for (int day = 0; day < 35; ++day) {
        const Backup::Result r = daily.run(AutoBackup::When::Start);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        if (day == 0) {
            QFile f(userFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        if (day == 3) {
            // What a closing backup cut off by switching the computer off leaves behind.
            QFile cut(QDir(daily.folderPath()).filePath("shd-2026-11-03.db.part"));
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
            cut.write(QByteArray(4096, 'x'));
        }
        today = today.addDays(1);
    }
    // The leftover .part is gone once the runs are over.
    EXPECT_FALSE(QFile::exists(QDir(daily.folderPath()).filePath("shd-2026-11-03.db.part")));
    QStringList dated = QDir(daily.folderPath()).entryList({"shd-20*.db"}, QDir::Files, QDir::Name);
    ASSERT_EQ(dated.size(), 30);
    // Names sort by date, so first and last are the oldest and newest kept.
    EXPECT_EQ(dated.first(), "shd-2026-11-06.db");
    EXPECT_EQ(dated.last(), "shd-2026-12-05.db");
    // shd-keep-me.db does not match the dated pattern and is never pruned.
    EXPECT_TRUE(QFile::exists(userFile));

    // Start does not redo today's backup; closing renews it with the day's sales.
    today = QDate(2026, 12, 5);
    // The loop left today at 12-06, so it was set back to 12-05, whose backup already exists; the
    // sale makes the live data differ from it.
    sell("2");
    const QString todays = QDir(daily.folderPath()).filePath("shd-2026-12-05.db");
    const QByteArray before = digest(todays);
    ASSERT_TRUE(daily.run(AutoBackup::When::Start).ok);
    EXPECT_EQ(digest(todays), before);
    ASSERT_TRUE(daily.run(AutoBackup::When::Close).ok);
    EXPECT_NE(digest(todays), before);
}

// A backup holds the accounts as the database does: readable by the shop's owner only,
// by hand or daily.
TEST_F(BackupTest, BackupsAreTheOwnersOnly)
{
    sell("1");
    const QString byHand = backupNow();
    AutoBackup daily(shop.db, *shop.folder, [] { return QDate(2026, 12, 13); });
    const Backup::Result r = daily.run(AutoBackup::When::Close);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // No group or other read or write bit may be set on either file.
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    for (const QString& file : {byHand, r.path}) {
        EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions()) << file.toStdString();
        EXPECT_TRUE(QFile::permissions(file) & QFileDevice::ReadOwner);
    }
}

// A shop whose settings name its database elsewhere (kept on another disk on purpose):
// backup and restore work on that database, never on a shd.db left behind in the folder.
TEST_F(BackupTest, BackupAndRestoreWorkOnTheDatabaseTheSettingsName)
{
    sell("1");
    QTemporaryDir elsewhere;
    const QString kept = elsewhere.filePath("kept.db");
    // The database is closed before it is copied to the other folder.
    shop.db.close();
    ASSERT_TRUE(QFile::copy(shop.folder->databasePath(), kept));
    // datasource/database in the settings now names the copy, and the reopen below uses it.
    QSettings(shop.folder->settingsPath(), QSettings::IniFormat).setValue("datasource/database", kept);
    QString msg;
    ASSERT_TRUE(shop.folder->openDatabase(shop.db, &msg)) << msg.toStdString();
    ASSERT_EQ(shop.db.settings().database, kept);
    sell("2");
    // The shd.db left in the folder holds one sale. The live database now holds two, so the two
    // can be told apart.
    const QByteArray stale = digest(shop.folder->databasePath());

    const QString made = backupNow();
    {
        Database copy;
        ConnectionSettings s;
        s.database = made;
        ASSERT_TRUE(copy.open(s, &msg));
        // Two rows show the backup came from the database the settings name.
        EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 2) << "the live sales, not the stale file's";
    }
    sell("3");
    QString staged;
    ASSERT_TRUE(backup.prepareRestore(made, &staged).ok);
    const Backup::Result r = backup.restore(made, staged, QDateTime(QDate(2026, 12, 14), QTime(9, 0)), shop.session);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(shop.db.settings().database, kept);
    EXPECT_EQ(sales(), 2);
    // The restore replaced the named database; the stale file still has its old bytes.
    EXPECT_EQ(digest(shop.folder->databasePath()), stale);
    // Backing up into the named database's own folder is refused with the same message as the data
    // folder.
    EXPECT_EQ(backup.backup(elsewhere.path()).message, "备份的文件不要和源文件保存在同一地址，请另选一地址 ")
        << "the live database's own folder is refused as the data folder is";
}

TEST_F(BackupTest, AFailedDailyBackupIsToldAtTheNextStart)
{
    QTemporaryDir blocked;
    // A plain file at the path where the backup folder should be, so the daily run cannot write
    // there.
    const QString notAFolder = QDir(blocked.path()).filePath("file");
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    AutoBackup daily(shop.db, *shop.folder, [] { return QDate(2026, 12, 13); });
    daily.setFolderPath(notAFolder);
    // A failed Close run stores its message for takeLastFailure.
    EXPECT_FALSE(daily.run(AutoBackup::When::Close).ok);
    const QString told = daily.takeLastFailure();
    EXPECT_TRUE(told.contains("2026-12-13 的自动备份没有完成")) << told.toStdString();
    // takeLastFailure hands the message out once; the second call gets an empty string.
    EXPECT_EQ(daily.takeLastFailure(), "");
}

// What the backup screen chooses is stored whole, or refused with where it could not be
// written, the choice in force left as it was.
TEST_F(BackupTest, DailyBackupChoiceIsStoredOrRefusedWithTheSettingsFile)
{
    AutoBackup daily(shop.db, *shop.folder);
    const QString folder = QDir(out.path()).filePath("每日");
    // choose stores the on/off choice and the folder together. On success the message is empty and
    // both take effect at once.
    const AutoBackup::Stored stored = daily.choose(false, folder);
    EXPECT_TRUE(stored.ok);
    EXPECT_EQ(stored.message, "");
    EXPECT_FALSE(daily.enabled());
    EXPECT_EQ(daily.folderPath(), folder);

    // A settings file that cannot be replaced: a folder in its place.
    const QString ini = shop.folder->settingsPath();
    ASSERT_TRUE(QFile::remove(ini));
    // A folder (with a child, so it is not empty) now sits where the settings file was, so it
    // cannot be written.
    ASSERT_TRUE(QDir().mkpath(QDir(ini).filePath("x")));
    const AutoBackup::Stored refused = daily.choose(true, QDir(out.path()).filePath("别处"));
    EXPECT_FALSE(refused.ok);
    // The refusal names the settings file in native separators, then gives more on the lines
    // after.
    EXPECT_TRUE(refused.message.startsWith("自动备份的设置没有保存：无法写入 " + QDir::toNativeSeparators(ini) + "。\n"))
        << refused.message.toStdString();
}

// The settings file also holds what its owner typed (a server password with a comma, a
// path with one): the daily backup's own settings never rewrite those lines.
TEST_F(BackupTest, DailyBackupSettingsLeaveTheTypedLinesAlone)
{
    const QString ini = shop.folder->settingsPath();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Raw bytes appended as they are: a comment line, a section and two keys whose values hold
    // commas, with CRLF line ends.
    const QByteArray typed = "; \xe5\xba\x97\r\n[Server]\r\npassword=a,b\r\npath=/srv/\xe5\xba\x97,\xe9\x93\xba\r\n";
    f.write(typed);
    f.close();
    QFile before(ini);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();
    before.close();

    QTemporaryDir blocked;
    // A folder name holding a comma and a space, blocked by a plain file of that name.
    const QString notAFolder = QDir(blocked.path()).filePath("a,b 备份");
    QFile block(notAFolder);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    AutoBackup daily(shop.db, *shop.folder, [] { return QDate(2026, 12, 13); });
    ASSERT_TRUE(daily.setEnabled(false));
    EXPECT_FALSE(daily.enabled());
    ASSERT_TRUE(daily.setEnabled(true));
    ASSERT_TRUE(daily.setFolderPath(notAFolder));
    EXPECT_EQ(daily.folderPath(), notAFolder);
    const Backup::Result failed = daily.run(AutoBackup::When::Close);
    EXPECT_FALSE(failed.ok);
    // unrecorded is false: the failure was recorded, and takeLastFailure gives the whole message
    // back.
    EXPECT_FALSE(failed.unrecorded);
    EXPECT_EQ(daily.takeLastFailure(), failed.message) << "a message of several lines comes back whole";
    ASSERT_TRUE(daily.setFolderPath(QDir(out.path()).filePath("x,y")));
    EXPECT_TRUE(daily.run(AutoBackup::When::Close).ok);

    QFile after(ini);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    const QByteArray now = after.readAll();
    // The file still begins with its earlier bytes, so whatever the daily settings wrote came
    // after them.
    EXPECT_TRUE(now.startsWith(original)) << now.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath("x,y/shd-2026-12-13.db")));
}

TEST_F(BackupTest, CheckOfTheLiveDatabase)
{
    // checkLive runs on the live database and reports the message shown when nothing is wrong.
    const Backup::Result r = backup.checkLive();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "数据库检查完毕，没有发现问题。");
}

TEST_F(BackupTest, SalesDuringTheBackupStayOutOfItsCopy)
{
    // Big enough to be copied in several steps, with a sale between them.
    shop.db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                 "INSERT INTO dianhua(xingming, beizhu) SELECT 'x' || i, hex(randomblob(2000)) FROM n")
        .finish();
    // The 3000 rows of random hex are large enough that the copy reports progress several times.
    int steps = 0;
    const Backup::Result r = backup.backup(out.path(), [&](int) {
        // The first progress call makes a sale while the copy is under way.
        if (steps++ == 0)
            sell("2");
        return true;
    });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_GT(steps, 2);
    // The sale reached the live shop (1 row) but not the copy (0 rows).
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(Backup::quickCheck(r.path), "");
    Database copy;
    ConnectionSettings s;
    s.database = r.path;
    ASSERT_TRUE(copy.open(s, nullptr));
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 0);
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 3000);
    // The copy is in delete journal mode, a single file with no log beside it.
    EXPECT_EQ(copy.scalar("PRAGMA journal_mode").toString(), "delete");
    copy.close();
}

TEST_F(BackupTest, ProgramRestoreTakesOnlyTheCompanion)
{
    QTemporaryDir saved;
    // A small shell script stands in as the backed-up tdr.
    const QString backed = QDir(saved.path()).filePath("tdr");
    QFile f(backed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    // Run in order: no file, the wrong name, the right file (which replaces the companion), then
    // the companion path itself, which is refused.
    const struct
    {
        QString file;
        bool ok;
        QString says;
    } cases[] = {
        {"", false, "  请选择文件 “tdr”   "},
        {QDir(saved.path()).filePath("shd.db"), false, "文件不对，请选择 tdr 文件。"},
        {backed, true, "  程序导入成功！  "},
        {shop.folder->companionPath(), false, "请选择原备份的文件 “tdr” "},
    };
    for (const auto& c : cases) {
        const Backup::Result r = backup.restoreProgram(c.file);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, c.says);
    }
    // The companion now has the script's bytes and can still be executed.
    EXPECT_EQ(digest(shop.folder->companionPath()), digest(backed));
    EXPECT_TRUE(QFileInfo(shop.folder->companionPath()).isExecutable());
}

// A copy of a running shop taken with its write-ahead log beside it holds every document of
// that moment: the restore reads it through SQLite, which takes the log in.
TEST_F(BackupTest, ACopyWithItsWriteAheadLogBesideItIsRestoredWhole)
{
    // Nothing folded into the main file yet: the sales live in the log only.
    shop.db.exec("PRAGMA wal_autocheckpoint=0").finish();
    // With automatic checkpoints off, these three sales stay in the -wal file beside the main
    // file.
    for (const char* q : {"1", "1", "1"})
        sell(q);
    const QString live = shop.folder->databasePath();
    ASSERT_GT(QFileInfo(live + "-wal").size(), 0);
    // The main file and its -wal are copied side by side under the names shd.db and shd.db-wal.
    for (const char* side : {"", "-wal"})
        ASSERT_TRUE(QFile::copy(live + side, out.filePath(QStringLiteral("shd.db") + side)));
    const QString copied = out.filePath("shd.db");
    // This sale is made after the copy, so the restore should give 3 sales and stock 10 − 3 = 7.
    sell("2");

    QString staged;
    const Backup::Result checked = backup.prepareRestore(copied, &staged);
    ASSERT_TRUE(checked.ok) << checked.message.toStdString();
    ASSERT_TRUE(backup.restore(copied, staged, QDateTime::currentDateTime(), shop.session).ok);
    // All three logged sales came back, so the log beside the copy was read in.
    EXPECT_EQ(sales(), 3);
    EXPECT_EQ(stock(), "7");
    EXPECT_TRUE(QFileInfo::exists(copied + "-wal")) << "the chosen copy is only read";
}

// Restoring takes back sales, passwords and the record itself: an operator may not, and an
// administrator's restore is written into the restored database's record.
TEST_F(BackupTest, RestoringIsForAdministratorsAndIsRecorded)
{
    const QString made = backupNow();
    sell("2");
    // A session for another user with its AdminKey cleared.
    Session operatorSession = shop.session;
    operatorSession.CurrentUser = "小王";
    operatorSession.AdminKey.clear();
    QString staged;
    ASSERT_TRUE(backup.prepareRestore(made, &staged).ok);
    const Backup::Result refused = backup.restore(made, staged, QDateTime::currentDateTime(), operatorSession);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "权限不够  无法操作");
    EXPECT_EQ(sales(), 1);
    // The refused restore deletes the staged copy and leaves the sales as they were.
    EXPECT_FALSE(QFileInfo::exists(staged));

    ASSERT_TRUE(backup.prepareRestore(made, &staged).ok);
    const Backup::Result r = backup.restore(made, staged, QDateTime(QDate(2026, 12, 13), QTime(9, 30)), shop.session);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(sales(), 0);
    // The restored database had no record rows; exactly one is expected, the entry for this
    // restore.
    QSqlQuery q = shop.db.exec("SELECT shijian, caozuoyuan, dongzuo, neirong FROM caozuojilu");
    ASSERT_TRUE(q.next());
    // shijian carries the current date, not the time given to restore; neirong names the chosen
    // file and the safety copy.
    EXPECT_EQ(q.value(0).toString().left(10), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(q.value(1).toString(), "admin");
    EXPECT_EQ(q.value(2).toString(), "数据恢复");
    EXPECT_TRUE(q.value(3).toString().contains(QDir::toNativeSeparators(made))) << q.value(3).toString().toStdString();
    EXPECT_TRUE(q.value(3).toString().contains("shd-20261213-093000.db"));
    EXPECT_FALSE(q.next());
}

// The daily backups and the copies kept by restores and by repeated backups can be
// restored; the restore lists them newest first, without searching.
TEST_F(BackupTest, DailyBackupsAndKeptCopiesAreRestorableNewestFirst)
{
    const struct
    {
        const char* name;
        bool restorable;
    } names[] = {{"shd.db", true},          {"shd-2026-12-12.db", true},  {"shd-20261213-093000.db", true},
                 {"shd-20261213-093000-2.db", true}, {"SHD.DB", false}, {"shd.db.restore", false},
                 {"shd-2026-12-12.db.part", false},  {"shd.db-wal", false}, {"kept.db", false}};
    for (const auto& n : names)
        EXPECT_EQ(Backup::isRestorableName(n.name), n.restorable) << n.name;

    // The daily backup is dated 2026-12-12 by its clock lambda.
    AutoBackup daily(shop.db, *shop.folder, [] { return QDate(2026, 12, 12); });
    const Backup::Result day = daily.run(AutoBackup::When::Close);
    ASSERT_TRUE(day.ok) << day.message.toStdString();
    // The daily file is made a day older so that the safety copy made below is newer.
    setModified(day.path, QDateTime::currentDateTime().addDays(-1));
    sell("2");
    QString staged;
    ASSERT_TRUE(backup.prepareRestore(day.path, &staged).ok);
    const Backup::Result r = backup.restore(day.path, staged, QDateTime::currentDateTime(), shop.session);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(sales(), 0);

    const QList<Backup::Copy> copies = backup.recentCopies();
    // Exactly two copies are listed, the safety copy first and the daily backup second, each with
    // its kind.
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].path, r.path) << "the safety copy of just now";
    EXPECT_EQ(copies[0].kind, "恢复前的数据");
    EXPECT_EQ(copies[1].path, QFileInfo(day.path).absoluteFilePath());
    EXPECT_EQ(copies[1].kind, "每日备份");
    EXPECT_GT(copies[1].size, 0);

    // And back again from the safety copy: the sale is there.
    ASSERT_TRUE(backup.prepareRestore(copies[0].path, &staged).ok);
    ASSERT_TRUE(backup.restore(copies[0].path, staged, QDateTime::currentDateTime(), shop.session).ok);
    EXPECT_EQ(sales(), 1);
}

TEST_F(BackupTest, ASecondBackupIntoTheSameFolderKeepsTheFirst)
{
    const QString first = backupNow();
    // This time names the kept copy when the next backup reaches the same folder: 2026-12-12
    // 18:05:09 gives shd-20261212-180509.db.
    setModified(first, QDateTime(QDate(2026, 12, 12), QTime(18, 5, 9)));
    sell("2");
    backupNow();
    // The kept copy holds the state before the sale (0 rows); the new shd.db holds 1.
    const QString kept = out.filePath("shd-20261212-180509.db");
    ASSERT_TRUE(QFileInfo::exists(kept));
    for (const auto& [file, count] : {std::pair{kept, 0}, std::pair{first, 1}}) {
        Database copy;
        ConnectionSettings s;
        s.database = file;
        ASSERT_TRUE(copy.open(s, nullptr));
        EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), count) << file.toStdString();
    }
    // With no folder set, the daily backups go to backups/ beside the data.
    EXPECT_TRUE(AutoBackup(shop.db, *shop.folder).onDataDisk()) << "backups/ beside the data";
}

// A damaged index page passes the start's cheap checks; the check after login finds it,
// and from then on no document is written into the file.
TEST_F(BackupTest, DamageFoundAfterLoginStopsEveryWritingAction)
{
    sell("1");
    // An index no sale reads, so that only the check can find its damage.
    shop.db.exec("CREATE TABLE notes(body TEXT)").finish();
    shop.db.exec("CREATE INDEX notes_body ON notes(body)").finish();
    shop.db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO notes(body) SELECT 'note ' || i FROM n")
        .finish();
    // rootpage counts pages from 1, so the index's root page starts at (root − 1) × pageSize
    // bytes.
    const qint64 pageSize = shop.db.scalar("PRAGMA page_size").toLongLong();
    const qint64 root = shop.db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'notes_body'").toLongLong();
    shop.db.close();
    {
        QFile f(shop.folder->databasePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The page's first 8 bytes are left alone and the rest is filled with 0x5A while the
        // database is closed.
        f.seek((root - 1) * pageSize + 8);
        f.write(QByteArray(int(pageSize) - 8, '\x5A'));
    }
    QString msg;
    ASSERT_TRUE(shop.folder->openDatabase(shop.db, &msg)) << msg.toStdString();

    LiveCheck check(shop.db);
    QStringList damaged;
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&check, &LiveCheck::damaged, [&](const QString& text) { damaged << text; });
    QObject::connect(&check, &LiveCheck::finished, &loop, [&] { finished = true; loop.quit(); });
    // A 20-second guard quits the loop if the check never ends; finished tells a real finish from
    // that timeout.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    // The check reports the damage once, with text that points to the restore.
    ASSERT_TRUE(finished);
    ASSERT_EQ(damaged.size(), 1);
    EXPECT_TRUE(damaged[0].startsWith("数据库文件已损坏")) << damaged[0].toStdString();
    EXPECT_TRUE(damaged[0].contains("数据恢复"));

    SalesDraft draft(shop.db, shop.session);
    const auto added = draft.addLine(deskLine("扳手", "1", "12.5"));
    // After the damage report, adding a line to a draft is refused.
    ASSERT_TRUE(added.refusal);
    EXPECT_TRUE(added.refusal->text.contains("数据库文件已损坏")) << added.refusal->text.toStdString();
    EXPECT_EQ(sales(), 1);
    // Stock 9 is 10 − 1; nothing was written after the check.
    EXPECT_EQ(stock(), "9");
}

// A reader of the program's own (the check after login, a daily backup) may still hold the
// file when a restore closes the desk's connection, so the close folds nothing back: the
// kept copy still holds the last sale, its log moved along with it.
TEST_F(BackupTest, TheKeptCopyHoldsTheLastSaleWhileAReaderOfOurOwnIsOpen)
{
    const QString made = backupNow();
    {
        // A separate read-only connection to the live file, named "reader" so it does not replace
        // the default one.
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
        reader.setDatabaseName(shop.folder->databasePath());
        reader.setConnectOptions("QSQLITE_OPEN_READONLY");
        ASSERT_TRUE(reader.open());
        QSqlQuery q(reader);
        // The open transaction keeps the reader on the file while the sale and the restore happen.
        ASSERT_TRUE(q.exec("BEGIN"));
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM songhuodan") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        q.finish();
        // This sale is the one the safety copy must hold.
        sell("2");

        QString staged;
        ASSERT_TRUE(backup.prepareRestore(made, &staged).ok);
        const Backup::Result r = backup.restore(made, staged, QDateTime::currentDateTime(), shop.session);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        // The restored shop has no sales, while the reader still holds its transaction.
        EXPECT_EQ(sales(), 0);
        ASSERT_TRUE(q.exec("COMMIT"));
        reader.close();

        Database kept;
        ConnectionSettings s;
        s.database = r.path;
        ASSERT_TRUE(kept.open(s, nullptr));
        // The safety copy holds the sale made while the reader was open.
        EXPECT_EQ(kept.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 1);
    }
    // Called once the reader's QSqlDatabase and QSqlQuery objects are out of scope, as Qt needs
    // before it drops a connection.
    QSqlDatabase::removeDatabase("reader");
    sell("1");
    EXPECT_EQ(sales(), 1) << "the restored shop goes on";
}

// Tills of one server database keep their pictures in one shared folder set in the
// settings; without the setting each keeps its own img/. Saving, showing and backing up a
// picture all go to the folder in force.
TEST_F(BackupTest, PicturesLiveInTheFolderTheSettingsName)
{
    QTemporaryDir shared;
    const struct
    {
        const char* name;
        QString setting;
        QString expected;
    } cases[] = {
        {"unset", {}, shop.home() + "/img"},
        {"relative", "pictures", shop.home() + "/pictures"},
        {"absolute", QDir::toNativeSeparators(shared.path()) + "/", shared.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty setting passes nullopt for the unset case; the other cases store the relative
        // name or an absolute path with a trailing slash.
        ASSERT_TRUE(IniText::setValue(shop.folder->settingsPath(), "pictures", "folder",
                                      c.setting.isEmpty() ? std::nullopt : std::optional<QString>(c.setting)));
        // A relative name is taken from the shop's home. The absolute one comes back in Qt form
        // without its trailing slash.
        EXPECT_EQ(shop.folder->imageDir(), c.expected);
        ASSERT_TRUE(shop.addPicture(QString::fromUtf8(c.name), {8, 8}, Qt::blue));
        EXPECT_TRUE(QFile::exists(c.expected + "/" + c.name + ".jpg"));
        ASSERT_TRUE(backup.backup(out.path()).ok);
        // Whatever folder is in force, the backup puts the pictures in img1 of the target.
        EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("img1/%1.jpg").arg(c.name))));
    }
    // The picture saved while the absolute folder was set did not land in the default img/.
    EXPECT_FALSE(QFile::exists(shop.home() + "/img/absolute.jpg"));
}
