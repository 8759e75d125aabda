/*
 * Runs the shop's writing paths against a small disk that the tests fill and free. Each case
 * checks three things: a refused write leaves every watched table as it was, the message names the
 * full disk, and the same operation succeeds once space returns. FullDiskTest builds a TempShop on
 * the SmallDisk in SetUp and seeds one item and two category rows. In TearDown it frees the disk
 * and runs SQLite's integrity check. The fixture's snapshot turns the tables a commit writes into
 * text for before-and-after comparison, and sell makes one one-line sale through SalesDraft and
 * SalesCommit. Most cases follow the order: prepare, fill, try, compare, free, retry.
 */
#include "DeskLines.h"
#include "SmallDisk.h"
#include "TempShop.h"

#include "maintenance/Backup.h"
#include "maintenance/CompanyTexts.h"
#include "maintenance/PrintSettings.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/StockIn.h"
#include "receivables/CustomerLedger.h"
#include "reports/ExportTable.h"
#include "returns/SalesReturn.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A shop whose data folder lies on a 3 MB disk that each case fills up.
class FullDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Where the small disk cannot be set up, the case is skipped with SmallDisk's reason
        // rather than failed.
        if (!disk.available())
            GTEST_SKIP() << disk.why().toStdString();
        shop = std::make_unique<TempShop>(disk.path());
        ASSERT_TRUE(shop->ok()) << shop->error().toStdString();
        shop->signInAdmin();
        shop->session.CurrentUser = "admin";
        // Seeds the item 01010001 with price 12.5; the desk lines and the return below find it by
        // this name, code and price.
        shop->db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                      "VALUES ('01010001', '扳手', '个', 10, 8, 80, 12.5)")
            .finish();
        shop->db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
        shop->db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', '05、笔')").finish();
    }

    void TearDown() override
    {
        // A skipped SetUp leaves shop null, so there is nothing to check.
        if (!shop)
            return;
        // The disk is freed before the check, and the check runs after every case, so each refused
        // write must have left the database file whole.
        disk.free();
        EXPECT_EQ(shop->db.scalar("PRAGMA integrity_check").toString(), "ok");
    }

    // Every table a commit writes, as text, to compare before and after.
    QString snapshot() const
    {
        QString out;
        // Rows are ordered by the first column so equal contents give equal text. A table with one
        // row (a, b) comes out as "t:a|b|" followed by a newline.
        for (const char* t : {"songhuodan", "xianjin", "kehu", "bianhao", "pinming", "jinhuo", "geshi", "A"}) {
            QSqlQuery q = shop->db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(t));
            out += QString::fromLatin1(t) + ":";
            while (q.next())
                for (int c = 0; c < q.record().count(); ++c)
                    out += q.value(c).toString() + "|";
            out += "\n";
        }
        return out;
    }

    // The shop as a second program would find it after this one stopped.
    QString reopenedSnapshot() const
    {
        TempShop* s = shop.get();
        // A separate Database opened through the folder sees only what reached the file, not this
        // connection's state; only row counts of five tables are compared.
        Database db;
        QString error;
        EXPECT_TRUE(s->folder->openDatabase(db, &error)) << error.toStdString();
        QString out;
        for (const char* t : {"songhuodan", "xianjin", "bianhao", "pinming", "jinhuo"})
            out += QString::fromLatin1(t) + "=" + db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toString()
                   + " ";
        return out;
    }

    SalesCommit::Input saleInput(const SalesDraft& draft) const
    {
        SalesCommit::Input in;
        in.customer = "张三";
        in.issuer = "admin";
        in.date = "2026-12-13";
        // The figures come from the draft's running totals with two decimals, so one line of 1 at
        // 12.5 gives a total of "12.50".
        in.total = draft.runningTotal().toFixed(2);
        in.received = "0";
        in.profit = draft.runningProfit().toFixed(2);
        return in;
    }

    QString sell()
    {
        SalesDraft draft(shop->db, shop->session);
        // The desk line gives name, quantity and price; it must be accepted before any commit is
        // tried.
        EXPECT_FALSE(draft.addLine(deskLine("扳手", "1", "12.5")).refusal);
        const auto r = SalesCommit(shop->db, shop->session).commit(saleInput(draft));
        EXPECT_FALSE(r.refusal);
        return r.number;
    }

    SmallDisk disk;
    std::unique_ptr<TempShop> shop;
};

bool saysNothingSaved(const QString& text)
{
    // Any of three phrasings counts as saying nothing was saved.
    return text.contains("没有保存") || text.contains("没有完成") || text.contains("什么也没有保存");
}

} // namespace

TEST_F(FullDiskTest, SaleIsRefusedWholeAndGoesThroughOnceSpaceIsFree)
{
    SalesDraft draft(shop->db, shop->session);
    ASSERT_FALSE(draft.addLine(deskLine("扳手", "2", "12.5")).refusal);
    // The disk is filled only after the draft is built, so the commit is the first step to meet
    // the full disk.
    disk.fill();
    const QString before = snapshot();
    const auto refused = SalesCommit(shop->db, shop->session).commit(saleInput(draft));
    ASSERT_TRUE(refused.refusal);
    EXPECT_TRUE(saysNothingSaved(refused.refusal->text)) << refused.refusal->text.toStdString();
    EXPECT_TRUE(refused.refusal->text.contains("磁盘空间已满")) << refused.refusal->text.toStdString();
    // An unchanged snapshot means the refused sale left no partial rows in any watched table.
    EXPECT_EQ(snapshot(), before);
    disk.free();
    const auto done = SalesCommit(shop->db, shop->session).commit(saleInput(draft));
    ASSERT_FALSE(done.refusal) << done.refusal->text.toStdString();
    // "000001" shows the refused attempt used up no number.
    EXPECT_EQ(done.number, "000001");
}

TEST_F(FullDiskTest, StockInIsRefusedWhole)
{
    PurchaseDocument document(shop->db);
    StockIn in(shop->db, shop->session, document);
    // The line is added while there is space, so the commit is the step that meets the full disk.
    ASSERT_TRUE(in.addLine({QString(), "扳手", "个", "5", "9", "45.00", "甲公司", "2026-12-13", "0101"}).done);
    disk.fill();
    const QString before = snapshot();
    const ActionResult refused = in.commit();
    EXPECT_FALSE(refused.done);
    EXPECT_TRUE(saysNothingSaved(refused.notice.text)) << refused.notice.text.toStdString();
    EXPECT_EQ(snapshot(), before);
    disk.free();
    EXPECT_TRUE(in.commit().done);
}

TEST_F(FullDiskTest, RepaymentAndReturnAreRefusedWhole)
{
    // One sale first, so the customer has something to repay and a line to return.
    sell();
    SalesReturn ret(shop->db, shop->session);
    ASSERT_FALSE(ret.addLine({"张三", "admin", "01010001", "扳手", "个", "1", "12.5", "12.50", "000002", "2026-12-14"})
                     .refusal);
    disk.fill();
    const QString before = snapshot();
    // Both the repayment and the return are tried on the same full disk and compared against one
    // snapshot, so neither may have written anything.
    const auto repaid = CustomerLedger(shop->db, shop->session).repay({"张三", "客户还款", "5", "admin", "2026-12-14"});
    ASSERT_TRUE(repaid.refusal);
    EXPECT_TRUE(saysNothingSaved(repaid.refusal->text)) << repaid.refusal->text.toStdString();
    const auto returned = ret.commit({"", "2026-12-14"});
    ASSERT_TRUE(returned.refusal);
    EXPECT_TRUE(saysNothingSaved(returned.refusal->text)) << returned.refusal->text.toStdString();
    EXPECT_EQ(snapshot(), before);
    disk.free();
    EXPECT_FALSE(CustomerLedger(shop->db, shop->session).repay({"张三", "客户还款", "5", "admin", "2026-12-14"}).refusal);
    // The same SalesReturn is committed again, so the refused commit must have kept its line.
    EXPECT_FALSE(ret.commit({"", "2026-12-14"}).refusal);
}

TEST_F(FullDiskTest, SettingsAreRefusedAndKept)
{
    disk.fill();
    const QString before = snapshot();
    PrintSettings print(shop->db, shop->session);
    const ActionResult p = print.save({"1", "销 售 单", "张三", "2", "A"});
    EXPECT_FALSE(p.done);
    // fromDatabase marks the refusal as coming from the database write rather than from checking
    // the input.
    EXPECT_TRUE(p.notice.fromDatabase);
    CompanyTexts texts(shop->db, shop->session);
    const ActionResult c = texts.save("顺发五金\n一\n二", "河西路", "555");
    EXPECT_FALSE(c.done);
    EXPECT_TRUE(c.notice.fromDatabase);
    // Neither the print settings nor the company texts may have changed any watched table.
    EXPECT_EQ(snapshot(), before);
    disk.free();
    EXPECT_TRUE(print.save({"1", "销 售 单", "张三", "2", "A"}).done);
    EXPECT_TRUE(texts.save("顺发五金\n一\n二", "河西路", "555").done);
}

TEST_F(FullDiskTest, BackupAndExportOnTheFullDiskLeaveNoFileBehind)
{
    for (int i = 0; i < 20; ++i)
        sell();
    const QString target = disk.path() + "/备份";
    QDir().mkpath(target);
    disk.fill();
    const Backup::Result b = Backup(shop->db, *shop->folder).backup(target);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.message.contains("没有完成") && b.message.contains("磁盘空间已满")) << b.message.toStdString();
    // Neither a partial shd.db nor any other file may be left in the target folder.
    EXPECT_FALSE(QFile::exists(target + "/shd.db"));
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty()) << QDir(target).entryList(QDir::Files).join(",").toStdString();

    ExportTable t;
    t.setColumnHeadings("商品编号,名称及规格");
    // 2000 rows give the workbook enough content to meet the full disk while writing.
    for (int i = 0; i < 2000; ++i)
        t.addRow({ExportCell::text(QString::number(i)), ExportCell::text("扳手扳手扳手扳手")});
    QString error;
    EXPECT_FALSE(XlsxWriter::write(t, disk.path() + "/导出.xlsx", &error));
    EXPECT_TRUE(error.contains("磁盘空间已满")) << error.toStdString();
    // A refused export must not leave a truncated workbook at the path.
    EXPECT_FALSE(QFile::exists(disk.path() + "/导出.xlsx"));
    disk.free();
    // After freeing, the backup and the export go to the same paths that were refused.
    EXPECT_TRUE(Backup(shop->db, *shop->folder).backup(target).ok);
    EXPECT_TRUE(XlsxWriter::write(t, disk.path() + "/导出.xlsx", &error)) << error.toStdString();
}

// The pictures go after the database: the copy that holds the sales but not every picture
// is not told as a finished backup.
TEST(FullBackupDisk, PicturesThatDoNotFitAreToldAndTheBackupIsNotASuccess)
{
    SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // Noise does not compress: each picture takes about a megabyte.
    for (const char* name : {"扳手", "钳子", "锤子", "锯子"}) {
        // Four 900 by 900 noise pictures saved as JPG at quality 100 take about a megabyte each,
        // so about 4 MB in all, more than the 3 MB disk holds.
        QImage picture(900, 900, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, QRandomGenerator::global()->generate());
        QDir().mkpath(shop.folder->imageDir());
        ASSERT_TRUE(picture.save(shop.folder->imageDir() + "/" + name + ".jpg", "JPG", 100));
    }
    // The disk is not filled here; the pictures alone run out of room after the database copy.
    const Backup::Result r = Backup(shop.db, *shop.folder).backup(disk.path());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("商品图像没有复制")) << r.message.toStdString();
    // quickCheck returns an empty text for a whole copy, so the database part of the backup is
    // intact even though the backup failed.
    EXPECT_TRUE(Backup::quickCheck(disk.path() + "/shd.db").isEmpty()) << "the database copy itself is whole";
}

TEST_F(FullDiskTest, RestoreOntoAFullDiskChangesNothing)
{
    sell();
    QTemporaryDir elsewhere;
    // The backup goes to a temporary folder off the small disk, so it stays readable after the
    // fill; it holds one sale.
    ASSERT_TRUE(Backup(shop->db, *shop->folder).backup(elsewhere.path()).ok);
    // A second sale makes the live data differ from the backup: 2 rows against 1.
    sell();
    disk.fill();
    QString staged;
    const Backup::Result r = Backup(shop->db, *shop->folder).prepareRestore(elsewhere.filePath("shd.db"), &staged);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("磁盘空间已满")) << r.message.toStdString();
    // No staged restore file may remain in the shop's home.
    EXPECT_EQ(QDir(shop->home()).entryList({"*.restore*"}, QDir::Files), QStringList());
    // Still 2 rows, so the one-sale backup replaced nothing.
    EXPECT_EQ(shop->db.scalar("SELECT COUNT(*) FROM bianhao").toInt(), 2);
}

// The daily backup into the data folder is the first thing a filling disk refuses; its
// failure is kept for the next start, and where even that cannot be written it is told now.
TEST_F(FullDiskTest, AFailedDailyBackupIsNeverLostSilently)
{
    sell();
    // The date is fixed so the day that run records is known.
    AutoBackup daily(shop->db, *shop->folder, [] { return QDate(2026, 12, 13); });
    disk.fill();
    const Backup::Result r = daily.run(AutoBackup::When::Close);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("自动备份没有完成") && r.message.contains("磁盘空间已满")) << r.message.toStdString();
    disk.free();
    // As the next start reads it: from the file (this process still caches what it could not write).
    QFile ini(shop->folder->settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const bool kept = ini.readAll().contains("failure");
    // Exactly one must hold: either the result is flagged unrecorded and told now, or shd.ini
    // keeps the failure for the next start.
    EXPECT_NE(r.unrecorded, kept) << "told at once or at the next start";
    EXPECT_TRUE(daily.run(AutoBackup::When::Start).ok);
}

// The program started on a disk already full says so; it never calls the database damaged,
// whose remedy (restoring a backup) would throw away the sales since.
TEST_F(FullDiskTest, StartingOnAFullDiskSaysTheDiskIsFull)
{
    sell();
    shop->db.close();
    // The database and the folder are released so that the loop below can take the folder afresh.
    shop->folder.reset();
    // Full before the start, and full between taking the folder and opening the database.
    for (const bool lockedFirst : {false, true}) {
        DataFolder folder(shop->home());
        QString msg;
        if (lockedFirst) {
            ASSERT_TRUE(folder.lock(&msg)) << msg.toStdString();
        }
        disk.fill();
        // When the lock is refused, openDatabase is skipped and the lock's message is checked
        // instead.
        if (lockedFirst || folder.lock(&msg)) {
            Database db;
            EXPECT_FALSE(folder.openDatabase(db, &msg));
        }
        EXPECT_TRUE(msg.contains("磁盘空间已满")) << msg.toStdString();
        EXPECT_FALSE(msg.contains("损坏")) << msg.toStdString();
        disk.free();
    }
    QString msg;
    shop->folder = std::make_unique<DataFolder>(shop->home());
    ASSERT_TRUE(shop->folder->lock(&msg)) << msg.toStdString();
    ASSERT_TRUE(shop->folder->openDatabase(shop->db, &msg)) << msg.toStdString();
    // The sale made before the full-disk starts is still there.
    EXPECT_EQ(shop->db.scalar("SELECT COUNT(*) FROM bianhao").toInt(), 1);
}

// The daily backup's settings live in shd.ini on the same disk: a change that cannot be
// written is refused, and this run goes on with what the next start will read.
TEST_F(FullDiskTest, DailyBackupSettingsThatCannotBeWrittenAreRefused)
{
    AutoBackup daily(shop->db, *shop->folder);
    const QString folder = daily.folderPath();
    disk.fill();
    // Both setters report failure, and the object keeps its previous values in memory.
    EXPECT_FALSE(daily.setEnabled(false));
    EXPECT_FALSE(daily.setFolderPath("/srv/备份"));
    EXPECT_TRUE(daily.enabled());
    EXPECT_EQ(daily.folderPath(), folder);
    disk.free();
    // A fresh AutoBackup reads shd.ini and still finds the backup enabled, so the refused change
    // never reached the file.
    EXPECT_TRUE(AutoBackup(shop->db, *shop->folder).enabled());
    EXPECT_TRUE(daily.setEnabled(false));
    EXPECT_TRUE(daily.setFolderPath("/srv/备份"));
    QFile ini(shop->folder->settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Once space is back, the change does reach shd.ini.
    EXPECT_TRUE(ini.readAll().contains("enabled=false"));
}

// A first start whose disk fills between making the database and writing shd.ini: the
// message names the full disk, not a registration step the user cannot do anything about.
TEST(FullDiskFirstStart, SettingsThatCouldNotBeWrittenAreToldAsAFullDisk)
{
    SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    const QString home = disk.path() + "/新店";
    DataFolder folder(home);
    QString msg;
    ASSERT_TRUE(folder.lock(&msg)) << msg.toStdString();
    // Created means the folder and database were new, which puts registration still ahead.
    ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Created) << msg.toStdString();
    disk.fill();
    // Registration fails on the full disk, and the openDatabase that follows must report the full
    // disk rather than the failed registration.
    EXPECT_FALSE(folder.registerIfMarked(&msg));
    Database db;
    EXPECT_FALSE(folder.openDatabase(db, &msg));
    EXPECT_TRUE(msg.contains("磁盘空间已满")) << msg.toStdString();
    disk.free();
    // After freeing, registration and opening both succeed on the same folder object.
    EXPECT_TRUE(folder.registerIfMarked(&msg)) << msg.toStdString();
    EXPECT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
}
