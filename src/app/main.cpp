#include "app/Navigation.h"
#include "common/HashSeed.h"
#include "common/Session.h"
#include "widgets/AppSetup.h"
#include "widgets/MessageBoxPrompter.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/LiveCheck.h"
#include "maintenance/ShopImport.h"
#include "maintenance/ui/BackupWindows.h"
#include "maintenance/ui/StartRestoreDialog.h"
#include "salesdesk/ui/MainWindow.h"
#include "users/ui/LoginDialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <memory>
#include <thread>

namespace {

int fail(Prompter& prompter, const QString& message)
{
    prompter.inform(message, QObject::tr("警告"), Prompter::Icon::Exclamation);
    return 1;
}

// One run of the shop on its data folder, from the lock to the closing backup. Returns the
// exit code; RestoreWindow::restartCode asks for a new run on the restored database.
// checkStart: the run ends by itself once the login screen is up (an installation's check).
int runShop(QApplication& app, const QString& home, MessageBoxPrompter& prompter, bool checkStart)
{
    DataFolder folder(home);
    QString message;
    if (!folder.lock(&message))
        return fail(prompter, message);
    if (folder.prepare(&message) == DataFolder::Prepared::Failed)
        return fail(prompter, message);

    // The print heading comes from the shop's own texts when the desk opens.
    Session session;

    // The login screen's load: first-run registration, then the companion program.
    folder.registerIfMarked(&message);
    folder.startCompanion();

    Database db;
    DataFolder::OpenFailure why = DataFolder::OpenFailure::None;
    if (!folder.openDatabase(db, &message, &why)) {
        // A till whose server does not answer may sell from its own copy meanwhile.
        if (why == DataFolder::OpenFailure::Other && QFileInfo::exists(DataFolder::tillCopyPath(folder.home()))
            && prompter.ask(message + QStringLiteral("\n\n")
                                + QObject::tr("这台收银机有本地副本，可以先离线销售，服务器恢复后自动上传。现在离线启动吗？"),
                            QObject::tr("提示"))) {
            QString copyMessage;
            if (!folder.openTillCopy(db, &copyMessage))
                return fail(prompter, message + QLatin1Char('\n') + copyMessage);
        } else if (why != DataFolder::OpenFailure::Damaged && why != DataFolder::OpenFailure::Missing) {
            return fail(prompter, message);
        } else {
            // The restore screen of the running program is out of reach: offered here.
            StartRestoreDialog offer(db, folder, prompter, message);
            if (offer.exec() != QDialog::Accepted || !db.isOpen())
                return 1;
        }
    }

    // The day's first start and every close leave a checked copy; a failure is told here.
    AutoBackup daily(db, folder);
    const QString backupFailure = daily.takeLastFailure();
    if (!backupFailure.isEmpty())
        prompter.inform(backupFailure, QObject::tr("提示"), Prompter::Icon::Exclamation);
    std::thread startBackup([&daily] { daily.run(AutoBackup::When::Start); });

    AppContext ctx{db, session, folder, prompter};
    // Every page read once after login, beside the desk: damage stops all writing.
    LiveCheck check(db);
    QObject::connect(&check, &LiveCheck::damaged, &app, [&prompter](const QString& text) {
        prompter.inform(text, QObject::tr("警告"), Prompter::Icon::Exclamation);
    });
    auto login = std::make_unique<LoginDialog>(ctx);
    std::unique_ptr<MainWindow> desk;

    // Closing the desk or "退出" ends the program at once.
    const auto quitNow = [] { QCoreApplication::exit(0); };
    QObject::connect(login.get(), &LoginDialog::quitRequested, &app, quitNow, Qt::QueuedConnection);
    QObject::connect(login.get(), &LoginDialog::loggedIn, &app, [&] {
        desk = std::make_unique<MainWindow>(ctx);
        QObject::connect(desk.get(), &MainWindow::quitRequested, &app, quitNow, Qt::QueuedConnection);
        prompter.setFallbackWindow(desk.get());
        registerScreens(*desk, ctx);
        if (!desk->openDesk()) {
            QCoreApplication::exit(1);
            return;
        }
        desk->show();
        check.start();
    });
    login->show();
    if (checkStart)
        QTimer::singleShot(0, &app, quitNow);
    const int rc = app.exec();
    desk.reset();
    login.reset();
    prompter.setFallbackWindow(nullptr);
    startBackup.join();
    // After a restore today's daily backup keeps the data of before; the safety copy has it too.
    if (rc != RestoreWindow::restartCode) {
        const Backup::Result closing = daily.run(AutoBackup::When::Close);
        if (closing.unrecorded)
            prompter.inform(closing.message, QObject::tr("提示"), Prompter::Icon::Exclamation);
    }
    return rc;
}

// --import-sqlite PATH: the embedded shop in PATH copied onto the server database that the
// data folder's settings name; on a terminal, with no window and no display needed.
int importFromCommandLine(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tandrel"));
    QCommandLineParser parser;
    QCommandLineOption homeOption(QStringLiteral("home"), QObject::tr("数据文件夹"), QStringLiteral("DIR"));
    QCommandLineOption importOption(QStringLiteral("import-sqlite"), QObject::tr("把单机版数据文件导入服务器数据库"),
                                    QStringLiteral("PATH"));
    parser.addOption(homeOption);
    parser.addOption(importOption);
    parser.addHelpOption();
    parser.process(app);
    const auto say = [](FILE* to, const QString& text) {
        std::fputs(text.toUtf8().constData(), to);
        std::fflush(to);
    };
    const QString home = DataFolder::resolveHome(parser.value(homeOption));
    QString current;
    int lastPercent = -1;
    const ShopImport::Result r =
        ShopImport(home).run(parser.value(importOption), [&](const QString& table, qint64 done, qint64 total) {
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (!table.isEmpty() && (table != current || percent != lastPercent)) {
                say(stderr, QObject::tr("正在导入 %1  %2/%3 行（%4%）\n").arg(table).arg(done).arg(total).arg(percent));
                current = table;
                lastPercent = percent;
            }
            return true;
        });
    if (!r.compared.isEmpty())
        say(stdout, r.comparisonText());
    say(r.ok ? stdout : stderr, r.message + QLatin1Char('\n'));
    if (r.ok && r.milliseconds > 0)
        say(stdout, QObject::tr("每秒 %1 行。\n").arg(qint64(r.rows * 1000 / r.milliseconds)));
    return r.ok ? 0 : 2;
}

bool asksForImport(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--import-sqlite") == 0 || std::strncmp(argv[i], "--import-sqlite=", 16) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    keepHashesOffWideAes();
    if (asksForImport(argc, argv))
        return importFromCommandLine(argc, argv);
    QApplication app(argc, argv);
    setUpApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QObject::tr("小商店进销存软件"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption homeOption(QStringLiteral("home"), QObject::tr("数据文件夹"), QStringLiteral("DIR"));
    parser.addOption(homeOption);
    // Handled before any window exists (see importFromCommandLine); listed here for --help.
    parser.addOption(QCommandLineOption(QStringLiteral("import-sqlite"), QObject::tr("把单机版数据文件导入服务器数据库"),
                                        QStringLiteral("PATH")));
    QCommandLineOption checkStartOption(QStringLiteral("check-start"),
                                        QObject::tr("打开数据文件夹和登录窗口后立即退出（检查安装是否完好）"));
    parser.addOption(checkStartOption);
    parser.process(app);

    MessageBoxPrompter prompter;
    const QString home = DataFolder::resolveHome(parser.value(homeOption));
    int rc = 0;
    // A restore starts the program again, so that every screen reads the restored data.
    do {
        rc = runShop(app, home, prompter, parser.isSet(checkStartOption));
    } while (rc == RestoreWindow::restartCode);
    return rc;
}
