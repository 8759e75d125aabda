#include "TempShop.h"

#include "maintenance/ui/BackupWindows.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The backup and restore screens as an operator drives them: a folder or file clicked,
// then Enter on "确定".
class BackupScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backupThenRestoreFromTheScreens()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
        QTemporaryDir target;

        BackupWindow backup(ctx);
        backup.show();
        QCOMPARE(backup.windowTitle(), QStringLiteral("数据备份"));
        auto* ok = backup.findChild<QPushButton*>("Command1");
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(shop.prompter.last(), QStringLiteral("  请选择要备份文件的保存地址!   "));
        QCOMPARE(shop.prompter.entries.last().title, QStringLiteral("提示"));
        backup.chooseFolder(target.path());
        QCOMPARE(backup.findChild<QLabel*>("Label1")->text(), QDir::toNativeSeparators(target.path()));
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY2(shop.prompter.last().startsWith("    数据备份成功！  "), qPrintable(shop.prompter.last()));
        QVERIFY(QFile::exists(QDir(target.path()).filePath("shd.db")));
        QCOMPARE(backup.findChild<QLineEdit*>("Text1")->text(),
                 QDir::toNativeSeparators(QDir(shop.home()).filePath("backups")));

        backup.findChild<QPushButton*>("Command4")->click();
        QCOMPARE(shop.prompter.last(), QStringLiteral("数据库检查完毕，没有发现问题。"));

        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
        RestoreWindow restore(ctx, RestoreWindow::Kind::Data, {});
        restore.show();
        restore.chooseFile(QDir(target.path()).filePath("SHD.DB"));
        QCOMPARE(shop.prompter.last(), QStringLiteral("数据不对，请选择 shd.db 文件。"));
        restore.chooseFile(QDir(target.path()).filePath("shd.db"));
        auto* restoreOk = restore.findChild<QPushButton*>("Command1");
        restoreOk->setFocus();
        QTest::keyClick(restoreOk, Qt::Key_Return);
        QVERIFY2(shop.prompter.last().startsWith("    数据恢复成功！  "), qPrintable(shop.prompter.last()));
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 0);
    }
    // No mouse: the arrow keys reach the folder or file, Enter picks it, Tab and Enter confirm.
    void backupAndRestoreByTheKeyboardOnly()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
        QTemporaryDir target;
        const auto pickByEnter = [](QDialog& w, const char* tree, const QString& path) {
            auto* view = w.findChild<QTreeView*>(tree);
            auto* model = qobject_cast<QFileSystemModel*>(view->model());
            view->setFocus();
            view->setCurrentIndex(model->index(path));
            QTest::keyClick(view, Qt::Key_Return);
        };

        BackupWindow backup(ctx);
        backup.show();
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
        QCOMPARE(restore.findChild<QLabel*>("Label1")->text(), QDir::toNativeSeparators(file));
        auto* restoreOk = restore.findChild<QPushButton*>("Command1");
        restoreOk->setFocus();
        QTest::keyClick(restoreOk, Qt::Key_Return);
        QVERIFY2(shop.prompter.last().startsWith("    数据恢复成功！  "), qPrintable(shop.prompter.last()));
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 0);
    }
};

QTEST_MAIN(BackupScreensTest)
#include "tst_backupscreens.moc"
