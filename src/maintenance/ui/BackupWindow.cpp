/*
 * Runs the 数据备份 window. It offers a place list and folder tree to pick where a backup goes, the
 * daily automatic backup settings held by AutoBackup, a database check and, when the database is
 * not SQLite, the import of an embedded shop file through ShopImport. A pick in the tree fills
 * m_chosen, and 确定 reads that label back and runs Backup in BackgroundWork. Automatic settings are
 * written the moment the check box or folder changes, and the widgets are reset to the stored
 * values when writing fails. After an import, a non-modal comparison report may stay open beside
 * the window.
 */
#include "maintenance/ui/BackupWindows.h"

#include "common/Messages.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/ShopImport.h"
#include "maintenance/ui/BackupForms.h"
#include "widgets/BackgroundWork.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

using namespace BackupForms;

namespace {

// The slot for the single backup window. QPointer goes null when the window is destroyed.
QPointer<BackupWindow>& openBackup()
{
    static QPointer<BackupWindow> window;
    return window;
}

} // namespace

BackupWindow::BackupWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("beifen"));
    setWindowTitle(tr("数据备份"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("请选择备份文件的文件夹:"), this));
    m_model = SafeFiles::model(this);
    // Only folders are listed, hidden ones included, with no "." or ".." entries, because a backup
    // goes into a folder.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_drives = driveList(this, SafeFiles::places());
    layout->addWidget(m_drives);
    m_dirs = fileTree(m_model, QStringLiteral("Dir1"), this);
    layout->addWidget(m_dirs);
    const auto showDrive = [this] { showPlace(m_model, m_dirs, m_drives->currentData().toString()); };
    connect(m_drives, &QComboBox::currentIndexChanged, this, showDrive);
    // Called once by hand, so the first place in the list is shown before any change of selection.
    showDrive();
    // filePath turns the picked index into a path, and chooseFolder shows it in native form.
    onPick(m_dirs, this, [this](const QModelIndex& i) { chooseFolder(m_model->filePath(i)); });
    layout->addWidget(new QLabel(tr("把数据备份到下面的文件夹中：（请记住此文件夹，数据恢复时要用到它）"), this));
    m_chosen = pathLabel(this);
    layout->addWidget(m_chosen);

    // Read once to fill the widgets with the settings now in force.
    AutoBackup daily(ctx.db, ctx.folder);
    auto* automatic = new QGroupBox(tr("自动备份"), this);
    automatic->setObjectName(QStringLiteral("Frame1"));
    auto* autoLayout = new QVBoxLayout(automatic);
    m_auto = new QCheckBox(tr("每天自动备份到："), automatic);
    m_auto->setObjectName(QStringLiteral("Check1"));
    m_auto->setChecked(daily.enabled());
    // The tooltip gives the number of days AutoBackup::keep says are kept.
    m_auto->setToolTip(tr("每天第一次启动和退出程序时各备份一次，每天一个文件，保留最近%1天").arg(AutoBackup::keep));
    m_autoFolder = FormHelpers::box(QStringLiteral("Text1"), automatic);
    m_autoFolder->setText(QDir::toNativeSeparators(daily.folderPath()));
    // Read-only: the folder changes only through 更改…, which then stores it.
    m_autoFolder->setReadOnly(true);
    QPushButton* change = FormHelpers::button(QStringLiteral("Command5"), tr("更改…"), automatic);
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(m_auto);
    autoRow->addWidget(m_autoFolder, 1);
    autoRow->addWidget(change);
    autoLayout->addLayout(autoRow);
    m_sameDisk = new QLabel(automatic);
    m_sameDisk->setObjectName(QStringLiteral("Label2"));
    m_sameDisk->setWordWrap(true);
    m_sameDisk->setStyleSheet(QStringLiteral("color: #b00000;"));
    autoLayout->addWidget(m_sameDisk);
    layout->addWidget(automatic);
    // Runs before toggled is connected, so filling the check box above stored nothing.
    showDiskWarning();
    connect(m_auto, &QCheckBox::toggled, this, &BackupWindow::storeAutomatic);
    connect(change, &QPushButton::clicked, this, [this] {
        const QString dir = SafeFiles::chooseFolder(this, tr("自动备份文件夹"), m_autoFolder->text());
        // An empty answer means the chooser was cancelled, and the old folder and settings stay.
        if (!dir.isEmpty()) {
            m_autoFolder->setText(QDir::toNativeSeparators(dir));
            storeAutomatic();
        }
    });

    QPushButton *ok = nullptr, *cancel = nullptr;
    QHBoxLayout* buttons = closingButtons(this, &ok, &cancel);
    QPushButton* check = FormHelpers::button(QStringLiteral("Command4"), tr("检查数据库"), this);
    // Index 0 puts the button before the stretch, at the far left. The import button goes at 1,
    // right after it.
    buttons->insertWidget(0, check);
    // A shop that moved onto a server brings its embedded data along once, from here.
    if (!ctx.db.isSqlite()) {
        QPushButton* bring = FormHelpers::button(QStringLiteral("Command6"), tr("导入单机版数据…"), this);
        buttons->insertWidget(1, bring);
        connect(bring, &QPushButton::clicked, this, [this] {
            const QString file = SafeFiles::chooseFile(this, tr("选择单机版的数据文件 shd.db"), QDir::homePath(),
                                                       tr("单机版数据文件 (*.db)"));
            // A cancelled chooser gives an empty path, and nothing is imported.
            if (!file.isEmpty())
                importFrom(file);
        });
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &BackupWindow::confirm);
    // Cancel only empties the chosen path; the window stays open.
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

void BackupWindow::showDiskWarning()
{
    m_sameDisk->setText(AutoBackup(m_ctx.db, m_ctx.folder).diskWarning());
    // Hidden when AutoBackup gives no warning, so the line takes no room.
    m_sameDisk->setVisible(!m_sameDisk->text().isEmpty());
}

void BackupWindow::storeAutomatic()
{
    AutoBackup daily(m_ctx.db, m_ctx.folder);
    // The check box state and the folder are stored together. The folder text is first turned back
    // from native separators.
    const AutoBackup::Stored stored = daily.choose(m_auto->isChecked(), QDir::fromNativeSeparators(m_autoFolder->text()));
    if (stored.ok) {
        showDiskWarning();
        return;
    }
    // The screen shows what is in force, never a choice that was not kept.
    const QSignalBlocker quiet(m_auto);
    // The QSignalBlocker above keeps setChecked from emitting toggled and calling storeAutomatic
    // again.
    m_auto->setChecked(daily.enabled());
    m_autoFolder->setText(QDir::toNativeSeparators(daily.folderPath()));
    // The message comes from the failed choose, under 警告.
    m_ctx.prompter.inform(stored.message, tr("警告"), Prompter::Icon::Exclamation);
}

void BackupWindow::confirm()
{
    const Backup backup(m_ctx.db, m_ctx.folder);
    // Converted back from the native form that chooseFolder shows. An empty label gives an empty
    // target, which is left to Backup to answer.
    const QString target = QDir::fromNativeSeparators(m_chosen->text());
    // Filled inside the work lambda, which captures it by reference; tell reads it once run
    // returns. The inner lambda hands p's answer back, so the backup learns whether to go on.
    Backup::Result r;
    // The desk goes on selling while the copy is written.
    BackgroundWork::run(
        this, tr("数据备份"), tr("正在备份数据……"), 100,
        [&](const BackgroundWork::Progress& p) { r = backup.backup(target, [&](int percent) { return p(percent); }); },
        BackgroundWork::Hold::OthersUsable);
    tell(m_ctx.prompter, r);
    // Closes only on success, so after a failure the operator can pick another folder.
    if (r.ok)
        accept();
}

namespace {

// The comparison of both sides after an import: one row per table's count and per amount
// column's sum. Stays open beside the window after the message is read.
QDialog* importReport(const ShopImport::Result& r, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("ImportReport"));
    dialog->setWindowTitle(QObject::tr("导入核对"));
    // Deleted when closed, since the caller keeps no pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* said = new QLabel(r.message, dialog);
    said->setWordWrap(true);
    layout->addWidget(said);
    // One row per comparison line. The six columns are table, meaning, label, both values and the
    // result.
    auto* grid = new QTableWidget(int(r.compared.size()), 6, dialog);
    grid->setObjectName(QStringLiteral("DataGrid1"));
    grid->setHorizontalHeaderLabels({QObject::tr("表"), QObject::tr("内容"), QObject::tr("项目"), QObject::tr("单机版"),
                                     QObject::tr("服务器"), QObject::tr("结果")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    for (int row = 0; row < r.compared.size(); ++row) {
        const ShopImport::Line& l = r.compared[row];
        const QStringList cells{l.table,  l.meaning, l.label,
                                l.source, l.target,  l.equal ? QObject::tr("一致") : QObject::tr("不一致")};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Columns 3 and 4 hold the two sides' figures, right-aligned so the digits line up.
            if (col == 3 || col == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every cell of a differing line is dark red.
            if (!l.equal)
                item->setForeground(QColor(0xb0, 0, 0));
            grid->setItem(row, col, item);
        }
    }
    grid->resizeColumnsToContents();
    grid->resizeRowsToContents();
    // The sums may run to many digits: the two number columns take the room left.
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(grid, 1);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command1"), QObject::tr("关闭"), dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    // Enter in the report presses 关闭.
    close->setDefault(true);
    dialog->resize(720, 520);
    return dialog;
}

} // namespace

void BackupWindow::importFrom(const QString& file)
{
    // administratorOnly gives a message when the session may not import, and nothing when it may.
    if (auto refusal = Messages::administratorOnly(m_ctx.session)) {
        m_ctx.prompter.inform(*refusal, tr("提示"), Prompter::Icon::Stop);
        return;
    }
    // The question names both the file and the server database, so the operator can check them
    // before anything is written.
    if (!m_ctx.prompter.ask(tr("将把单机版数据文件 %1 中的全部数据导入服务器数据库 %2。\n"
                               "服务器数据库必须是新建的空数据库；导入时其他收银台请不要开单。是否继续？")
                                .arg(QDir::toNativeSeparators(file), m_ctx.db.settings().database),
                            tr("导入单机版数据")))
        return;
    ShopImport::Result r;
    // Built from the data folder's home, whose settings name the server database.
    const ShopImport import(m_ctx.folder.home());
    constexpr qint64 kSteps = 1000;
    BackgroundWork::run(this, tr("导入单机版数据"), tr("正在把单机版数据导入服务器数据库……"), kSteps,
                        [&](const BackgroundWork::Progress& p) {
                            r = import.run(file, [&](const QString&, qint64 done, qint64 total) {
                                // Rows done are scaled to kSteps. For 250 of 1000 rows, 250 × 1000
                                // / 1000 = 250, and 3 of 12 rows gives 3 × 1000 / 12 = 250 as
                                // well. With no rows in total, the bar goes straight to full. The
                                // table name is not used. p's answer is returned, so a stop in the
                                // progress dialog stops the import.
                                return p(total > 0 ? done * kSteps / total : kSteps);
                            });
                        });
    // The report opens whenever lines were compared, on failure too, so a difference can be seen.
    if (!r.compared.isEmpty())
        importReport(r, this)->show();
    if (r.ok) {
        // Appended before the message is shown below.
        r.message += QLatin1Char('\n') + tr("请关闭程序后重新打开，用单机版中的帐号登录。");
        // Every open window reads the imported shop at once.
        ShopChange everything;
        everything.kinds = ShopChange::Everything;
        // Sent through the database's change notifier with every kind set.
        m_ctx.db.changes().notify(everything);
    }
    // One message whatever the outcome: Information on success, Stop otherwise.
    m_ctx.prompter.inform(r.message, tr("导入单机版数据"), r.ok ? Prompter::Icon::Information : Prompter::Icon::Stop);
}

void BackupWindow::checkDatabase()
{
    // The result of checkLive goes straight to the operator.
    tell(m_ctx.prompter, Backup(m_ctx.db, m_ctx.folder).checkLive());
}
