#include "app/Navigation.h"
#include "common/HashSeed.h"
#include "common/Session.h"
#include "common/ui/AppSetup.h"
#include "common/ui/MessageBoxPrompter.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/LiveCheck.h"
#include "maintenance/ui/BackupWindows.h"
#include "maintenance/ui/StartRestoreDialog.h"
#include "salesdesk/ui/MainWindow.h"
#include "users/ui/LoginDialog.h"

#include <QApplication>
#include <QCommandLineParser>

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
int runShop(QApplication& app, const QString& home, MessageBoxPrompter& prompter)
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
        if (why != DataFolder::OpenFailure::Damaged && why != DataFolder::OpenFailure::Missing)
            return fail(prompter, message);
        // The restore screen of the running program is out of reach: offered here.
        StartRestoreDialog offer(db, folder, prompter, message);
        if (offer.exec() != QDialog::Accepted || !db.isOpen())
            return 1;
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

} // namespace

int main(int argc, char** argv)
{
    keepHashesOffWideAes();
    QApplication app(argc, argv);
    setUpApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QObject::tr("小商店进销存软件"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption homeOption(QStringLiteral("home"), QObject::tr("数据文件夹"), QStringLiteral("DIR"));
    parser.addOption(homeOption);
    parser.process(app);

    MessageBoxPrompter prompter;
    const QString home = DataFolder::resolveHome(parser.value(homeOption));
    int rc = 0;
    // A restore starts the program again, so that every screen reads the restored data.
    do {
        rc = runShop(app, home, prompter);
    } while (rc == RestoreWindow::restartCode);
    return rc;
}
