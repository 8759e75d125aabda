// Writes every built window to PNG, on a throwaway shop with a little demo data, so a
// developer can look at the screens without clicking through them.
// Usage: gallery [OUTPUT_DIR]   (default: ./gallery)
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "salesdesk/ui/MainWindow.h"
#include "users/LoginService.h"
#include "users/ui/LoginDialog.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

bool save(QWidget& w, const QDir& out, const QString& name)
{
    w.show();
    QApplication::processEvents();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    const bool ok = w.grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << path << '\n';
    w.hide();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString family = QStringLiteral("WenQuanYi Micro Hei");
    if (QFontDatabase::families().contains(family)) {
        QFont f(family);
        f.setPointSize(10);
        app.setFont(f);
    }
    QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    QDir().mkpath(out.absolutePath());

    QTemporaryDir home;
    DataFolder folder(home.path());
    QString message;
    if (folder.prepare(&message) != DataFolder::Prepared::Created) {
        QTextStream(stderr) << message << '\n';
        return 1;
    }
    folder.registerIfMarked();
    Database db;
    if (!folder.openDatabase(db, &message)) {
        QTextStream(stderr) << message << '\n';
        return 1;
    }
    db.exec(QStringLiteral("UPDATE A SET A1 = ?"), {QStringLiteral("顺发五金交电")}).finish();
    db.exec(QStringLiteral("UPDATE geshi SET kehu = ?"), {QStringLiteral("零售客户")}).finish();

    Session session;
    session.PrintUnitName = QStringLiteral("123456789");
    RecordingPrompter prompter;
    AppContext ctx{db, session, folder, prompter};

    int failures = 0;
    {
        LoginDialog login(ctx);
        failures += !save(login, out, QStringLiteral("login"));
    }
    LoginService(db, session).check(folder.initialAccount().name, folder.initialAccount().password);
    {
        MainWindow desk(ctx);
        desk.openDesk();
        failures += !save(desk, out, QStringLiteral("main-window"));
    }
    return failures == 0 ? 0 : 1;
}
