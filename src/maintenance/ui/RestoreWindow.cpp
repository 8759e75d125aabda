/*
 * Builds the restore screen for either the shop's data or the companion program. The user points
 * at a file through the recent-copies list or a file tree that never reads file contents, and "确定"
 * restores it. Every pick passes chooseFile's name check before it lands in the path label, and
 * confirm reads the path back from that label, so the label is the only state shared between
 * picking and restoring. Data restores are kept to one window through a static pointer; program
 * restores open a fresh window each time that deletes itself when closed.
 */
#include "maintenance/ui/BackupWindows.h"

#include "common/Messages.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/ui/BackupForms.h"
#include "widgets/BackgroundWork.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace BackupForms;

namespace {

QPointer<RestoreWindow>& openRestore()
{
    // A QPointer goes null when the window is deleted, so showSingle can tell a closed data window
    // from an open one.
    static QPointer<RestoreWindow> window;
    return window;
}

} // namespace

RestoreWindow::RestoreWindow(AppContext ctx, Kind kind, Restored restored, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind), m_restored(std::move(restored))
{
    const bool data = kind == Kind::Data;
    setObjectName(data ? QStringLiteral("huifu") : QStringLiteral("chengxuhuifu"));
    setWindowTitle(data ? tr("数据恢复") : tr("程序恢复"));
    auto* layout = new QVBoxLayout(this);
    if (data) {
        layout->addWidget(new QLabel(tr("最近的备份（新的在前）："), this));
        // A click on a recent copy goes through the same name check as a pick in the tree.
        m_recent = backupCopiesList(Backup(ctx.db, ctx.folder).recentCopies(), this,
                                    [this](const QString& path) { chooseFile(path); });
        m_recent->setMinimumHeight(90);
        layout->addWidget(m_recent);
    }
    layout->addWidget(new QLabel(data ? tr("请在备份文件夹中找到“shd.db”文件：") : tr("请在备份文件夹中找到“tdr”文件："), this));
    m_model = SafeFiles::model(this);
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    // For data, both the plain file name and dated copies matching shd-*.db are shown; for the
    // program, only its one exact name is shown.
    m_model->setNameFilters(data ? QStringList{Backup::fileName(), QStringLiteral("shd-*.db")} : QStringList{wanted()});
    // Files that fail the filters are hidden rather than shown greyed out.
    m_model->setNameFilterDisables(false);
    QList<QPair<QString, QString>> places = SafeFiles::places();
    if (data)
        places.append({tr("自动备份文件夹"), AutoBackup(ctx.db, ctx.folder).folderPath()});
    m_drives = driveList(this, places);
    layout->addWidget(m_drives);
    m_files = fileTree(m_model, QStringLiteral("File1"), this);
    layout->addWidget(m_files);
    const auto showDrive = [this] { showPlace(m_model, m_files, m_drives->currentData().toString()); };
    connect(m_drives, &QComboBox::currentIndexChanged, this, showDrive);
    // Called once by hand so the tree already shows the first place before the user touches the
    // list.
    showDrive();
    onPick(m_files, this, [this](const QModelIndex& i) {
        // Folders are only opened in the tree; only a file pick reaches chooseFile.
        if (!m_model->isDir(i))
            chooseFile(m_model->filePath(i));
    });
    layout->addWidget(new QLabel(data ? tr("把下面的数据文件恢复到系统中：") : tr("把下面的文件恢复到系统中："), this));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("文件名："), this));
    m_chosen = pathLabel(this);
    nameRow->addWidget(m_chosen, 1);
    layout->addLayout(nameRow);
    QPushButton *ok = nullptr, *cancel = nullptr;
    QHBoxLayout* buttons = closingButtons(this, &ok, &cancel);
    if (data) {
        // The companion program has no menu entry of its own: it is restored from here.
        QPushButton* program = FormHelpers::button(QStringLiteral("Command4"), tr("程序恢复…"), this);
        buttons->insertWidget(0, program);
        connect(program, &QPushButton::clicked, this,
                [this] { RestoreWindow::showOver(m_ctx, Kind::Program, parentWidget()); });
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &RestoreWindow::confirm);
    // Cancel only empties the chosen path, so a later confirm finds an empty name and refuses it.
    connect(cancel, &QPushButton::clicked, this, [this] { m_chosen->clear(); });
    // The tree's Enter must not open the automatic backup's folder chooser.
    enterPressesFocusedButtonOnly(this);
    resize(640, 640);
}

RestoreWindow* RestoreWindow::showOver(AppContext ctx, Kind kind, QWidget* desk, Restored restored)
{
    // The main window's own check of the administrator's screens.
    if (!ctx.session.isAdministrator()) {
        ctx.prompter.inform(tr("权限不够  无法打开"));
        return nullptr;
    }
    if (kind == Kind::Program) {
        // Program windows are not tracked by openRestore, so each call makes a new window, and
        // that window is deleted when it closes.
        auto* w = new RestoreWindow(ctx, kind, {}, desk);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return w;
    }
    return FormHelpers::showSingle(openRestore(), [&] { return new RestoreWindow(ctx, kind, std::move(restored), desk); });
}

QString RestoreWindow::wanted() const
{
    return m_kind == Kind::Data ? Backup::fileName() : Backup::programName();
}

void RestoreWindow::chooseFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // For data, the name only has to pass Backup::isRestorableName; for the program, it must equal
    // wanted() exactly. A refused file leaves the previous choice in the label.
    if (m_kind == Kind::Data ? !Backup::isRestorableName(name) : name != wanted()) {
        m_ctx.prompter.inform(m_kind == Kind::Data ? tr("数据不对，请选择 shd.db 文件。") : tr("文件不对，请选择 tdr 文件。"),
                              tr("提示"), Prompter::Icon::Stop);
        return;
    }
    m_chosen->setText(QDir::toNativeSeparators(path));
}

void RestoreWindow::confirm()
{
    const Backup backup(m_ctx.db, m_ctx.folder);
    const QString file = QDir::fromNativeSeparators(m_chosen->text());
    if (m_kind == Kind::Program) {
        // The program restore skips the administrator check below; only showOver checked it, when
        // the window opened.
        const Backup::Result r = backup.restoreProgram(file);
        tell(m_ctx.prompter, r);
        if (r.ok)
            accept();
        return;
    }
    if (auto refusal = Messages::administratorOnly(m_ctx.session)) {
        m_ctx.prompter.inform(*refusal, tr("提示"), Prompter::Icon::Stop);
        return;
    }
    // An empty or missing name still goes through prepareRestore, so that its message, not one
    // written here, explains the refusal.
    if (file.trimmed().isEmpty() || !QFileInfo::exists(file)) {
        tell(m_ctx.prompter, backup.prepareRestore(file, nullptr));
        return;
    }
    const Backup::Copy chosen = Backup::copyAt(file);
    if (!m_ctx.prompter.ask(tr("将用 %1（%2）的数据替换现在的数据，是否继续？")
                                .arg(QFileInfo(file).fileName(), chosen.when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                            tr("数据恢复")))
        return;
    // The candidate is read and checked off the interface thread; the swap itself is
    // quick and happens here, where the connection lives.
    QString staged;
    Backup::Result r;
    BackgroundWork::run(this, tr("数据恢复"), tr("正在检查备份文件……"), 100, [&](const BackgroundWork::Progress& p) {
        // staged and r are filled through the by-reference capture; the path left in staged is
        // what restore later swaps in.
        r = backup.prepareRestore(file, &staged, [&](int percent) { return p(percent); });
    });
    if (r.ok)
        r = backup.restore(file, staged, QDateTime::currentDateTime(), m_ctx.session);
    // The restart note is added only when there is a callback to act on it.
    if (r.ok && m_restored)
        r.message += QLatin1Char('\n') + tr("程序将重新启动，读入恢复的数据。");
    tell(m_ctx.prompter, r);
    if (!r.ok)
        return;
    // The dialog is accepted before m_restored runs, so whatever the callback does starts with
    // this window already accepted.
    accept();
    if (m_restored)
        m_restored();
}
