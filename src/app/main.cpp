#include "app/Navigation.h"
#include "common/Session.h"
#include "common/ui/AppSetup.h"
#include "common/ui/MessageBoxPrompter.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"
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

} // namespace

int main(int argc, char** argv)
{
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
    DataFolder folder(DataFolder::resolveHome(parser.value(homeOption)));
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
    if (!folder.openDatabase(db, &message))
        return fail(prompter, message);

    // The day's first start and every close leave a checked copy; a failure is told here.
    AutoBackup daily(db, folder);
    const QString backupFailure = daily.takeLastFailure();
    if (!backupFailure.isEmpty())
        prompter.inform(backupFailure, QObject::tr("提示"), Prompter::Icon::Exclamation);
    std::thread startBackup([&daily] { daily.run(AutoBackup::When::Start); });

    AppContext ctx{db, session, folder, prompter};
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
    });
    login->show();
    const int rc = app.exec();
    desk.reset();
    login.reset();
    startBackup.join();
    const Backup::Result closing = daily.run(AutoBackup::When::Close);
    if (closing.unrecorded)
        prompter.inform(closing.message, QObject::tr("提示"), Prompter::Icon::Exclamation);
    return rc;
}
