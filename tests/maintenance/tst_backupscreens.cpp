/*
 * Drives the backup and restore windows, and the restore offer shown when a damaged database
 * refuses to start, through Qt Test clicks and key presses. Each test builds a TempShop, signs in,
 * and wraps its db, session, folder and prompter in an AppContext. It then opens a window and
 * checks the prompts recorded by the prompter and the row counts in dianhua. The same executable
 * doubles as a second program: a static initializer looks for SHOP_SECOND_PROGRAM before
 * QTEST_MAIN runs, and countBySecondProgram relaunches the binary with that variable set so
 * another process reads the same database. The import test needs a PostgreSQL database and is
 * guarded by QNEED_PG_DATABASE.
 */
#include "HeldLocks.h"
#include "PgTestFolder.h"
#include "TempShop.h"

#include "maintenance/Backup.h"
#include "maintenance/ui/BackupWindows.h"
#include "maintenance/ui/StartRestoreDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <QProcess>
#include <QTreeView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

// Started with SHOP_SECOND_PROGRAM naming a database, this binary is a second program on
// that file: it opens it, counts the phone book, closes it as a program's normal exit does,
// and ends before the tests run.
const int secondProgram = [] {
    // The lambda runs during static initialization, before QTEST_MAIN builds its application. An
    // unset or empty variable returns 0 at once, so the ordinary test run goes on untouched.
    const QByteArray file = qgetenv("SHOP_SECOND_PROGRAM");
    if (file.isEmpty())
        return 0;
    // QCoreApplication keeps references to argc and argv, so both are locals that live until _Exit
    // below.
    int argc = 1;
    char name[] = "second";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Stays -1 when the open fails, a value no COUNT(*) can give, so the parent can tell a failed
    // open from an empty table.
    int count = -1;
    {
        // The inner block ends the Database object before _Exit. _Exit runs no destructors, so
        // anything still alive at that point would never be torn down.
        Database db;
        ConnectionSettings s;
        s.database = QString::fromLocal8Bit(file);
        if (db.open(s, nullptr)) {
            count = db.scalar("SELECT COUNT(*) FROM dianhua").toInt();
            db.close();
        }
    }
    // Standard output is the only channel back to the parent, which parses this line with toInt.
    std::printf("%d\n", count);
    // _Exit does not promise to flush stdio buffers. Without this flush the parent could read
    // nothing, and toInt would turn that into 0.
    std::fflush(stdout);
    // Leaves before main, so the child never reaches QTEST_MAIN and runs no tests.
    std::_Exit(0);
}();

// Returns the count the child prints. It returns -2 when the child does not finish within 30
// seconds, -1 when the child could not open the file, and 0 when the output is not a number.
int countBySecondProgram(const QString& database)
{
    QProcess second;
    // Starts from the full system environment so the child sees the same HOME and library paths,
    // and adds only the variable that diverts it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SHOP_SECOND_PROGRAM", database);
    second.setProcessEnvironment(env);
    // Relaunches this same executable with no arguments; the static initializer above catches it
    // before any test runs.
    second.start(QCoreApplication::applicationFilePath(), {});
    if (!second.waitForFinished(30000))
        return -2;
    return second.readAllStandardOutput().trimmed().toInt();
}

// Lets a file tree read its folder, each entry's icon and type included.
void browse(QFileSystemModel* model, const QString& folder, const QStringList& files)
{
    // fetchMore starts the model's background loading of the folder, and the wait gives that
    // loader time to fill in rows.
    const QModelIndex dir = model->index(folder);
    model->fetchMore(dir);
    QTest::qWait(300);
    for (const QString& f : files) {
        const QModelIndex i = model->index(QDir(folder).filePath(f));
        // Asks for the icon, the type and column 2's text of each named file, the data a view
        // requests when it draws a row, so any file access those lookups cause happens here.
        model->data(i, Qt::DecorationRole);
        model->type(i);
        model->data(i.siblingAtColumn(2), Qt::DisplayRole);
    }
    // Also asks for the icon of every row the folder holds, which covers entries not in files.
    for (int row = 0; row < model->rowCount(dir); ++row)
        model->data(model->index(row, 0, dir), Qt::DecorationRole);
    // The second wait lets any lookups started above finish before the caller checks the locks.
    QTest::qWait(300);
}

} // namespace

// The backup and restore screens as an operator drives them: a folder or file clicked,
// then Enter on "确定".
class BackupScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Walks the whole backup path with clicks and Enter, then restores that backup and sees the
    // row added in between disappear.
    void backupThenRestoreFromTheScreens()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.signInAdmin();
        AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
        QTemporaryDir target;

        BackupWindow backup(ctx);
        backup.show();
        QCOMPARE(backup.windowTitle(), QStringLiteral("数据备份"));
        // Command1 is the confirm button. Pressing Enter on it before any folder is chosen must
        // only prompt, and must not write a backup.
        auto* ok = backup.findChild<QPushButton*>("Command1");
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(shop.prompter.last(), QStringLiteral("  请选择要备份文件的保存地址!   "));
        QCOMPARE(shop.prompter.entries.last().title, QStringLiteral("提示"));
        // chooseFolder does what a click in the folder tree does; Label1 then shows the path with
        // native separators.
        backup.chooseFolder(target.path());
        QCOMPARE(backup.findChild<QLabel*>("Label1")->text(), QDir::toNativeSeparators(target.path()));
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY2(shop.prompter.last().startsWith("    数据备份成功！  "), qPrintable(shop.prompter.last()));
        // The backup is written as shd.db directly inside the chosen folder.
        QVERIFY(QFile::exists(QDir(target.path()).filePath("shd.db")));
        // Text1 names the folder for daily backups, backups under the shop's home.
        QCOMPARE(backup.findChild<QLineEdit*>("Text1")->text(),
                 QDir::toNativeSeparators(QDir(shop.home()).filePath("backups")));
        QVERIFY(backup.findChild<QLabel*>("Label2")->text().contains("同一个磁盘"));

        // Command4 runs the database check, which reports no problems on a fresh shop.
        backup.findChild<QPushButton*>("Command4")->click();
        QCOMPARE(shop.prompter.last(), QStringLiteral("数据库检查完毕，没有发现问题。"));
        // Importing an embedded shop is for a program on a server database only.
        QVERIFY(!backup.findChild<QPushButton*>("Command6"));

        // The backup was taken with no rows in dianhua, so this row gives a successful restore
        // something visible to undo.
        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
        RestoreWindow restore(ctx, RestoreWindow::Kind::Data, {});
        restore.show();
        // A file named SHD.DB is turned away with a prompt; the exact lower-case name on the next
        // line is accepted.
        restore.chooseFile(QDir(target.path()).filePath("SHD.DB"));
        QCOMPARE(shop.prompter.last(), QStringLiteral("数据不对，请选择 shd.db 文件。"));
        restore.chooseFile(QDir(target.path()).filePath("shd.db"));
        auto* restoreOk = restore.findChild<QPushButton*>("Command1");
        restoreOk->setFocus();
        QTest::keyClick(restoreOk, Qt::Key_Return);
        QVERIFY2(shop.prompter.last().startsWith("    数据恢复成功！  "), qPrintable(shop.prompter.last()));
        // Zero rows shows the live data was replaced by the backup's.
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 0);
    }
    // No mouse: the arrow keys reach the folder or file, Enter picks it, Tab and Enter confirm.
    void backupAndRestoreByTheKeyboardOnly()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.signInAdmin();
        AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
        QTemporaryDir target;
        // Selects path's index in the named tree and presses Return on the tree. The folder tree
        // is Dir1 in the backup window and the file tree is File1 in the restore window.
        const auto pickByEnter = [](QDialog& w, const char* tree, const QString& path) {
            auto* view = w.findChild<QTreeView*>(tree);
            auto* model = qobject_cast<QFileSystemModel*>(view->model());
            view->setFocus();
            view->setCurrentIndex(model->index(path));
            QTest::keyClick(view, Qt::Key_Return);
        };

        BackupWindow backup(ctx);
        backup.show();
        // Focus and key delivery depend on the window being active, so each window is waited for
        // before its tree is used.
        QVERIFY(QTest::qWaitForWindowActive(&backup));
        pickByEnter(backup, "Dir1", target.path());
        QCOMPARE(backup.findChild<QLabel*>("Label1")->text(), QDir::toNativeSeparators(target.path()));
        auto* ok = backup.findChild<QPushButton*>("Command1");
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY2(shop.prompter.last().startsWith("    数据备份成功！  "), qPrintable(shop.prompter.last()));

        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
        RestoreWindow restore(ctx, RestoreWindow::Kind::Data, {});
        restore.show();
        QVERIFY(QTest::qWaitForWindowActive(&restore));
        const QString file = QDir(target.path()).filePath("shd.db");
        pickByEnter(restore, "File1", file);
        // Enter on the file in the tree copies its path into Label1, the same result a mouse
        // choice gives.
        QCOMPARE(restore.findChild<QLabel*>("Label1")->text(), QDir::toNativeSeparators(file));
        auto* restoreOk = restore.findChild<QPushButton*>("Command1");
        restoreOk->setFocus();
        QTest::keyClick(restoreOk, Qt::Key_Return);
        QVERIFY2(shop.prompter.last().startsWith("    数据恢复成功！  "), qPrintable(shop.prompter.last()));
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 0);
    }

    // Walking into the data folder in either tree never opens shd.db, its -wal or -shm: the
    // locks SQLite holds stay, and a second program's exit leaves the log of a later sale.
    void browsingTheDataFolderLeavesTheDatabaseItsLocks()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.signInAdmin();
        // HOME points at the shop's home so the windows' trees start in the data folder being
        // browsed.
        qputenv("HOME", QFile::encodeName(shop.home()));
        AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
        // A write puts the database into use, so the wal and shm files exist and SQLite holds its
        // locks.
        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
        const QString live = shop.folder->databasePath();
        // The lock count taken here is the baseline that the count after browsing must match
        // exactly.
        const int held = heldPosixLocks(live);
        QVERIFY(held > 0);
        QVERIFY(heldPosixLocks(live + "-shm") > 0);

        // The database and the two files SQLite keeps beside it in WAL mode, all looked up by
        // browse.
        const QStringList files{"shd.db", "shd.db-wal", "shd.db-shm"};
        BackupWindow backup(ctx);
        backup.show();
        browse(qobject_cast<QFileSystemModel*>(backup.findChild<QTreeView*>("Dir1")->model()), shop.home(), files);
        // The daily backups default to backups/ beside the data: the screen warns of it.
        QVERIFY(backup.findChild<QLabel*>("Label2")->text().contains("同一个磁盘"));
        // The screenshot goes to SHOT_DIR when that variable is set, and to the shop's home
        // otherwise.
        backup.grab().save(QDir(qEnvironmentVariable("SHOT_DIR", shop.home())).filePath("backup.png"));
        RestoreWindow restore(ctx, RestoreWindow::Kind::Data, {});
        restore.show();
        auto* model = qobject_cast<QFileSystemModel*>(restore.findChild<QTreeView*>("File1")->model());
        browse(model, shop.home(), files);
        // Retries until the model has indexed the live file, proving the tree really listed it
        // before the locks are checked.
        QTRY_VERIFY(model->index(live).isValid());

        // POSIX record locks belong to the process and are all dropped when any descriptor on the
        // file is closed. An unchanged count therefore means browsing never opened and closed
        // shd.db.
        QCOMPARE(heldPosixLocks(live), held);
        QVERIFY(heldPosixLocks(live + "-shm") > 0);
        // The second process sees the one committed row, and after the next insert it sees two.
        QCOMPARE(countBySecondProgram(live), 1);
        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('王五')").finish();
        QCOMPARE(countBySecondProgram(live), 2);
        // Closing and reopening through the data folder checks that both rows survived the two
        // second programs opening and closing the file.
        shop.db.close();
        QString msg;
        QVERIFY(shop.folder->openDatabase(shop.db, &msg));
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 2);
    }

    // The choosers of another folder or file are Qt's own with the same plain icons: a
    // platform chooser would sniff each file's type.
    void theChoosersReadNoFileToShowIt()
    {
        // Pass 0 opens the folder chooser and pass 1 the file chooser.
        for (int kind = 0; kind < 2; ++kind) {
            QString seen;
            // The choosers are modal and block until they close. A single-shot timer therefore
            // fires inside their event loop, inspects the active modal dialog and rejects it.
            QTimer::singleShot(200, [&] {
                if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    // The result is "plain" only for Qt's non-native dialog that uses SafeFiles's
                    // icon provider. Any other dialog gives "other", and seen stays empty if no
                    // QFileDialog is modal when the timer fires.
                    seen = d->testOption(QFileDialog::DontUseNativeDialog) && d->iconProvider() == SafeFiles::iconProvider()
                        ? "plain"
                        : "other";
                    d->reject();
                }
            });
            const QString chosen = kind == 0 ? SafeFiles::chooseFolder(nullptr, "folder", QDir::tempPath())
                                             : SafeFiles::chooseFile(nullptr, "file", QDir::tempPath(), "(shd.db)");
            QCOMPARE(seen, QStringLiteral("plain"));
            // The rejected dialog returns an empty path.
            QVERIFY(chosen.isEmpty());
        }
    }

    // The trees start at the home folder and the removable disks; the restore's own list
    // holds the daily backups, newest first, and a restore asks first, is the
    // administrator's, and starts the program again.
    void restoreFromTheListOfBackups()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        qputenv("HOME", QFile::encodeName(shop.home()));
        AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
        // signInAdmin(false) leaves a non-administrator signed in, so showOver refuses to open the
        // window and prompts instead.
        shop.signInAdmin(false);
        QVERIFY(!RestoreWindow::showOver(ctx, RestoreWindow::Kind::Data, nullptr));
        QCOMPARE(shop.prompter.last(), QStringLiteral("权限不够  无法打开"));
        shop.signInAdmin();

        for (const QDate day : {QDate(2026, 12, 11), QDate(2026, 12, 12)}) {
            // Each run is given its own day through the injected clock, so the two backups get
            // different file names.
            const Backup::Result r = AutoBackup(shop.db, *shop.folder, [day] { return day; }).run(AutoBackup::When::Close);
            QVERIFY2(r.ok, qPrintable(r.message));
            QFile f(r.path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Sets each file's modification time to 18:00 of its day; the list's third column
            // shows this time.
            QVERIFY(f.setFileTime(day.startOfDay().addSecs(18 * 3600), QFileDevice::FileModificationTime));
        }
        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
        bool restarted = false;
        RestoreWindow restore(ctx, RestoreWindow::Kind::Data, [&] { restarted = true; });
        restore.show();
        auto* drives = restore.findChild<QComboBox*>("Drive1");
        // The first entry in the drive list is the home folder, and no entry points into the
        // system's pseudo-filesystems.
        QCOMPARE(drives->itemData(0).toString(), shop.home());
        for (int i = 0; i < drives->count(); ++i) {
            for (const char* system : {"/proc", "/sys", "/dev", "/run/user"})
                QVERIFY2(!drives->itemData(i).toString().startsWith(system), qPrintable(drives->itemText(i)));
        }
        auto* list = restore.findChild<QTreeWidget*>("List1");
        // Both daily backups are listed, the later day in row 0.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("shd-2026-12-12.db"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("2026-12-12 18:00"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("shd-2026-12-11.db"));
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        // Enter on a list row picks that backup just as the trees do: Label1 shows its full path
        // under backups.
        QTest::keyClick(list, Qt::Key_Return);
        const QString daily = QDir(shop.home()).filePath("backups/shd-2026-12-12.db");
        QCOMPARE(restore.findChild<QLabel*>("Label1")->text(), QDir::toNativeSeparators(daily));
        restore.grab().save(QDir(qEnvironmentVariable("SHOT_DIR", shop.home())).filePath("restore.png"));

        auto* ok = restore.findChild<QPushButton*>("Command1");
        // The recording prompter answers the next question with no. The restore must then leave
        // the data alone and must not call the restart callback.
        shop.prompter.answers = {false};
        ok->click();
        QCOMPARE(shop.prompter.entries.last().kind, RecordingPrompter::Entry::Question);
        QCOMPARE(shop.prompter.last(), QStringLiteral("将用 shd-2026-12-12.db（2026-12-12 18:00）的数据替换现在的数据，是否继续？"));
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 1);
        QVERIFY(!restarted);

        // With the queued answer used up, the second click goes through the question and restores.
        ok->click();
        QVERIFY2(shop.prompter.last().startsWith("    数据恢复成功！  "), qPrintable(shop.prompter.last()));
        QVERIFY(shop.prompter.last().contains("程序将重新启动"));
        // The callback given to the constructor is how the window asks for the program to start
        // again.
        QVERIFY(restarted);
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 0);
    }

    // A start refused as damaged offers the backups there and then, and starts on the one
    // chosen; so does one whose first bytes no longer say SQLite, under the shop's own name.
    void aDamagedStartOffersTheBackups_data()
    {
        // The rows give the offset where 3000 filler bytes are written and part of the message
        // expected. SQLite's header is the first 100 bytes, so offset 100 damages bytes 100 to
        // 3099 and spares the header, while offset 0 overwrites the header itself.
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QString>("said");
        QTest::newRow("first page") << qint64(100) << QStringLiteral("数据库文件已损坏");
        QTest::newRow("header") << qint64(0) << QStringLiteral("不是本程序的数据库文件");
    }
    void aDamagedStartOffersTheBackups()
    {
        QFETCH(qint64, at);
        QFETCH(QString, said);
        TempShop shop;
        QVERIFY(shop.ok());
        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
        // The daily backup holds the one row inserted above, so a restore from it brings back a
        // count of 1.
        const Backup::Result day =
            AutoBackup(shop.db, *shop.folder, [] { return QDate(2026, 12, 12); }).run(AutoBackup::When::Close);
        QVERIFY2(day.ok, qPrintable(day.message));
        // The database is closed before its bytes are overwritten, so the open below meets only
        // what is on disk.
        shop.db.close();
        {
            QFile f(shop.folder->databasePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(at);
            f.write(QByteArray(3000, '\xA5'));
        }
        Database db;
        QString message;
        DataFolder::OpenFailure why = DataFolder::OpenFailure::None;
        // Both kinds of damage must fail to open with the reason Damaged, whatever the message
        // says.
        QVERIFY(!shop.folder->openDatabase(db, &message, &why));
        QVERIFY2(message.contains(said), qPrintable(message));
        QCOMPARE(why, DataFolder::OpenFailure::Damaged);

        // The dialog gets the unopened db, the folder, the prompter and the failure message; a
        // successful restore leaves db open.
        StartRestoreDialog offer(db, *shop.folder, shop.prompter, message);
        offer.show();
        // What the message advises is right here, not in a menu of a program that is not running.
        QVERIFY(offer.findChild<QLabel*>("Label2")->text().contains("“恢复并启动”"));
        QVERIFY(!offer.findChild<QLabel*>("Label2")->text().contains("工具"));
        auto* list = offer.findChild<QTreeWidget*>("List1");
        // The only backup there is the daily one taken above.
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("每日备份"));
        QVERIFY(!list->topLevelItem(0)->text(3).isEmpty());
        QCOMPARE(offer.findChild<QLabel*>("Label1")->text(), QDir::toNativeSeparators(day.path));
        QCOMPARE(offer.findChild<QPushButton*>("Command4")->text(), QStringLiteral("选择其他文件…"));
        offer.grab().save(QDir(qEnvironmentVariable("SHOT_DIR", shop.home())).filePath(at ? "start-restore.png" : "start-restore-header.png"));
        offer.findChild<QPushButton*>("Command1")->click();
        QVERIFY2(shop.prompter.last().startsWith("    数据恢复成功！  "), qPrintable(shop.prompter.last()));
        // Accepted is what the caller sees when the restore succeeded and the start can go on.
        QCOMPARE(offer.result(), int(QDialog::Accepted));
        QVERIFY(db.isOpen());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 1);
        // The restore is logged with a marker in caozuoyuan in place of a signed-in user, since
        // none exists at start.
        QCOMPARE(db.scalar("SELECT caozuoyuan FROM caozuojilu WHERE dongzuo = '数据恢复'").toString(),
                 QStringLiteral("（启动时恢复）"));
        // Exactly one safety copy exists for the database path after the restore.
        QCOMPARE(DataFolder::safetyCopies(shop.folder->databasePath()).size(), 1);
    }

    // On a server database the screen brings an embedded shop over: Tab to the button, the
    // file chosen, the question answered, and the comparison shown beside the message.
    void importAnEmbeddedShopOnAServerDatabase()
    {
        // The folder object names the server database import_screen; the next line guards the test
        // on PostgreSQL being there.
        PgTestFolder server(QStringLiteral("import_screen"));
        QNEED_PG_DATABASE(server);
        TempShop embedded;
        QVERIFY(embedded.ok());
        // A jine of 0.005 checks that the value keeps all its decimals through the import, read
        // back as text.
        embedded.db.exec("INSERT INTO pinming(bianma, pinming, shuliang, jine) VALUES ('01', '扳手', 3, 0.005)").finish();
        // The embedded database is closed so the import reads a file no longer in use.
        embedded.db.close();

        DataFolder folder(server.path());
        Database db;
        QString message;
        QVERIFY2(folder.openDatabase(db, &message), qPrintable(message));
        Session session;
        // The session is filled in by hand as an administrator, because no TempShop backs the
        // server side.
        session.CurrentUser = "admin";
        session.AdminKey = session.CurrentUserKey = "admin88key";
        RecordingPrompter prompter;
        AppContext ctx{db, session, folder, prompter};
        BackupWindow backup(ctx);
        backup.show();
        QVERIFY(QTest::qWaitForWindowActive(&backup));
        auto* bring = backup.findChild<QPushButton*>("Command6");
        QVERIFY(bring);
        // The server keeps the data on its own disks: no warning that the dumps share them.
        QVERIFY(!backup.findChild<QLabel*>("Label2")->isVisible());
        QCOMPARE(bring->text(), QStringLiteral("导入单机版数据…"));
        // The button must take Tab focus so the keyboard alone can reach it.
        QCOMPARE(bring->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        // The extra button still leaves the window on the small screen.
        QVERIFY(backup.minimumSizeHint().width() <= 1366 && backup.minimumSizeHint().height() <= 728);

        // Answering no to the import question must leave pinming on the server empty.
        prompter.answers = {false};
        backup.importFrom(embedded.home() + "/shd.db");
        QCOMPARE(prompter.entries.last().kind, RecordingPrompter::Entry::Question);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM pinming").toInt(), 0);

        prompter.answers = {true};
        backup.importFrom(embedded.home() + "/shd.db");
        QVERIFY2(prompter.last().contains("已导入服务器数据库"), qPrintable(prompter.last()));
        QCOMPARE(db.scalar("SELECT CAST(jine AS TEXT) FROM pinming").toString(), QStringLiteral("0.005"));
        // After the import the window holds an ImportReport dialog whose grid lists the tables.
        auto* report = backup.findChild<QDialog*>("ImportReport");
        QVERIFY(report);
        auto* grid = report->findChild<QTableWidget*>("DataGrid1");
        // Each row names a table. Row 0 is pinming with its label, and its column 5 reports the
        // comparison.
        QVERIFY(grid->rowCount() > 20);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("pinming"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("商品"));
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("一致"));
        QVERIFY(report->frameGeometry().width() <= 1366 && report->frameGeometry().height() <= 728);
        report->grab().save(QDir(qEnvironmentVariable("SHOT_DIR", embedded.home())).filePath("import-report.png"));
        backup.grab().save(QDir(qEnvironmentVariable("SHOT_DIR", embedded.home())).filePath("backup-server.png"));
    }
};

QTEST_MAIN(BackupScreensTest)
#include "tst_backupscreens.moc"
