#include "maintenance/ui/BackupWindows.h"

#include "common/Messages.h"

#include "common/Prompter.h"
#include "common/ui/BackgroundWork.h"
#include "common/ui/EnterKeys.h"
#include "common/ui/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QPointer<BackupWindow>& openBackup()
{
    static QPointer<BackupWindow> window;
    return window;
}

QPointer<RestoreWindow>& openRestore()
{
    static QPointer<RestoreWindow> window;
    return window;
}

// Drive and folder list in one: the file system from its roots, opened at `start`.
QTreeView* fileTree(QFileSystemModel* model, const QString& name, QWidget* parent, const QString& start)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    view->setModel(model);
    for (int c = 1; c < model->columnCount(); ++c)
        view->hideColumn(c);
    view->header()->hide();
    const QModelIndex at = model->index(start);
    view->setCurrentIndex(at);
    view->scrollTo(at);
    view->expand(at);
    view->setMinimumHeight(220);
    return view;
}

// A click picks, and so does Enter (or a double click), so that the keyboard alone will do.
template <typename Pick> void onPick(QTreeView* view, QObject* receiver, Pick pick)
{
    QObject::connect(view, &QTreeView::activated, receiver, pick);
    if (!view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view))
        QObject::connect(view, &QTreeView::clicked, receiver, pick);
}

QLabel* pathLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumHeight(label->fontMetrics().height() + 8);
    label->setWordWrap(true);
    return label;
}

QHBoxLayout* closingButtons(QDialog* dialog, QPushButton** ok, QPushButton** cancel)
{
    auto* row = new QHBoxLayout;
    *ok = FormHelpers::button(QStringLiteral("Command1"), QObject::tr("确定"), dialog);
    *cancel = FormHelpers::button(QStringLiteral("Command2"), QObject::tr("取消"), dialog);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command3"), QObject::tr("关闭"), dialog);
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    row->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

void tell(Prompter& prompter, const Backup::Result& r)
{
    prompter.inform(r.message, QObject::tr("提示"), r.ok ? Prompter::Icon::Information : Prompter::Icon::Stop);
}

} // namespace

// ---------------------------------------------------------------------------------------

BackupWindow::BackupWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("beifen"));
    setWindowTitle(tr("数据备份"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("请选择备份文件的文件夹:"), this));
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QString());
    m_dirs = fileTree(m_model, QStringLiteral("Dir1"), this, QDir::homePath());
    layout->addWidget(m_dirs);
    onPick(m_dirs, this, [this](const QModelIndex& i) { chooseFolder(m_model->filePath(i)); });
    layout->addWidget(new QLabel(tr("把数据备份到下面的文件夹中：（请记住此文件夹，数据恢复时要用到它）"), this));
    m_chosen = pathLabel(this);
    layout->addWidget(m_chosen);

    AutoBackup daily(ctx.db, ctx.folder);
    auto* automatic = new QGroupBox(tr("自动备份"), this);
    automatic->setObjectName(QStringLiteral("Frame1"));
    auto* autoLayout = new QHBoxLayout(automatic);
    m_auto = new QCheckBox(tr("每天自动备份到："), automatic);
    m_auto->setObjectName(QStringLiteral("Check1"));
    m_auto->setChecked(daily.enabled());
    m_auto->setToolTip(tr("每天第一次启动和退出程序时各备份一次，每天一个文件，保留最近%1天").arg(AutoBackup::keep));
    m_autoFolder = FormHelpers::box(QStringLiteral("Text1"), automatic);
    m_autoFolder->setText(QDir::toNativeSeparators(daily.folderPath()));
    m_autoFolder->setReadOnly(true);
    QPushButton* change = FormHelpers::button(QStringLiteral("Command5"), tr("更改…"), automatic);
    autoLayout->addWidget(m_auto);
    autoLayout->addWidget(m_autoFolder, 1);
    autoLayout->addWidget(change);
    layout->addWidget(automatic);
    connect(m_auto, &QCheckBox::toggled, this, &BackupWindow::storeAutomatic);
    connect(change, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, tr("自动备份文件夹"), m_autoFolder->text());
        if (!dir.isEmpty()) {
            m_autoFolder->setText(QDir::toNativeSeparators(dir));
            storeAutomatic();
        }
    });

    QPushButton *ok = nullptr, *cancel = nullptr;
    QHBoxLayout* buttons = closingButtons(this, &ok, &cancel);
    QPushButton* check = FormHelpers::button(QStringLiteral("Command4"), tr("检查数据库"), this);
    buttons->insertWidget(0, check);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &BackupWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, [this] { m_chosen->clear(); });
    connect(check, &QPushButton::clicked, this, &BackupWindow::checkDatabase);
    // The tree's Enter must not open the automatic backup's folder chooser.
    enterPressesFocusedButtonOnly(this);
    resize(620, 560);
}

BackupWindow* BackupWindow::showOver(AppContext ctx, QWidget* desk)
{
    return FormHelpers::showSingle(openBackup(), [&] { return new BackupWindow(ctx, desk); });
}

void BackupWindow::chooseFolder(const QString& folder)
{
    m_chosen->setText(QDir::toNativeSeparators(folder));
}

void BackupWindow::storeAutomatic()
{
    AutoBackup daily(m_ctx.db, m_ctx.folder);
    if (daily.setEnabled(m_auto->isChecked()) && daily.setFolderPath(QDir::fromNativeSeparators(m_autoFolder->text())))
        return;
    // The screen shows what is in force, never a choice that was not kept.
    const QSignalBlocker quiet(m_auto);
    m_auto->setChecked(daily.enabled());
    m_autoFolder->setText(QDir::toNativeSeparators(daily.folderPath()));
    m_ctx.prompter.inform(tr("自动备份的设置没有保存：无法写入 %1。\n%2")
                              .arg(QDir::toNativeSeparators(m_ctx.folder.settingsPath()), Messages::diskFullAdvice()),
                          tr("警告"), Prompter::Icon::Exclamation);
}

void BackupWindow::confirm()
{
    const Backup backup(m_ctx.db, m_ctx.folder);
    const QString target = QDir::fromNativeSeparators(m_chosen->text());
    Backup::Result r;
    // The desk goes on selling while the copy is written.
    BackgroundWork::run(
        this, tr("数据备份"), tr("正在备份数据……"), 100,
        [&](const BackgroundWork::Progress& p) { r = backup.backup(target, [&](int percent) { return p(percent); }); },
        BackgroundWork::Hold::OthersUsable);
    tell(m_ctx.prompter, r);
    if (r.ok)
        accept();
}

void BackupWindow::checkDatabase()
{
    tell(m_ctx.prompter, Backup(m_ctx.db, m_ctx.folder).checkLive());
}

// ---------------------------------------------------------------------------------------

RestoreWindow::RestoreWindow(AppContext ctx, Kind kind, Restored restored, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind), m_restored(std::move(restored))
{
    const bool data = kind == Kind::Data;
    setObjectName(data ? QStringLiteral("huifu") : QStringLiteral("chengxuhuifu"));
    setWindowTitle(data ? tr("数据恢复") : tr("程序恢复"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(data ? tr("请在备份文件夹中找到“shd.db”文件：") : tr("请在备份文件夹中找到“tdr”文件："), this));
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setNameFilters({wanted()});
    m_model->setNameFilterDisables(false);
    m_model->setRootPath(QString());
    m_files = fileTree(m_model, QStringLiteral("File1"), this, QDir::homePath());
    layout->addWidget(m_files);
    onPick(m_files, this, [this](const QModelIndex& i) {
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
    connect(cancel, &QPushButton::clicked, this, [this] { m_chosen->clear(); });
    // The tree's Enter must not open the automatic backup's folder chooser.
    enterPressesFocusedButtonOnly(this);
    resize(620, 520);
}

RestoreWindow* RestoreWindow::showOver(AppContext ctx, Kind kind, QWidget* desk, Restored restored)
{
    if (kind == Kind::Program) {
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
    if (QFileInfo(path).fileName() != wanted()) {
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
        const Backup::Result r = backup.restoreProgram(file);
        tell(m_ctx.prompter, r);
        if (r.ok)
            accept();
        return;
    }
    // The candidate is read and checked off the interface thread; the swap itself is
    // quick and happens here, where the connection lives.
    QString staged;
    Backup::Result r;
    BackgroundWork::run(this, tr("数据恢复"), tr("正在检查备份文件……"), 100, [&](const BackgroundWork::Progress& p) {
        r = backup.prepareRestore(file, &staged, [&](int percent) { return p(percent); });
    });
    if (r.ok)
        r = backup.restore(file, staged, QDateTime::currentDateTime());
    tell(m_ctx.prompter, r);
    if (!r.ok)
        return;
    if (m_restored)
        m_restored();
    accept();
}
