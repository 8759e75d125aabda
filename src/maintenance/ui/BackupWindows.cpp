/*
 * Builds the backup and restore windows and the file choosers they use. SafeFiles gives a
 * QFileSystemModel and a Qt file dialog whose icons and type names come from PlainIcons, so
 * browsing does not read a file's content. It also gives a place list of the home folder and
 * removable disks. BackupWindow picks a target folder, stores the automatic backup settings and
 * can import an embedded shop into a server database. RestoreWindow, for data or for the program,
 * picks a file and checks its name. For data, it reads and checks the file in the background
 * before Backup swaps it in on the interface thread.
 */
#include "maintenance/ui/BackupWindows.h"

#include "common/Messages.h"
#include "common/Session.h"

#include "common/Prompter.h"
#include "widgets/BackgroundWork.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/ShopImport.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QUrl>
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
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The slot for the single backup window. QPointer becomes null when the window is destroyed.
QPointer<BackupWindow>& openBackup()
{
    static QPointer<BackupWindow> window;
    return window;
}

// The same kind of slot for the data restore window. Program restore windows do not use it.
QPointer<RestoreWindow>& openRestore()
{
    static QPointer<RestoreWindow> window;
    return window;
}

// Fixed icons and type names: nothing here may read a file, least of all the database's.
class PlainIcons : public QAbstractFileIconProvider
{
public:
    // Icons chosen by kind alone, all taken from the application style.
    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer:
            return standard(QStyle::SP_ComputerIcon);
        case Drive:
            return standard(QStyle::SP_DriveHDIcon);
        case Folder:
            return standard(QStyle::SP_DirIcon);
        default:
            return standard(QStyle::SP_FileIcon);
        }
    }
    // Decided by isDir alone, which needs the file's metadata but not its content.
    QIcon icon(const QFileInfo& info) const override
    {
        return info.isDir() ? standard(QStyle::SP_DirIcon) : standard(QStyle::SP_FileIcon);
    }
    // A plain 文件夹 or 文件 instead of a type name worked out from the file.
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QObject::tr("文件夹") : QObject::tr("文件");
    }

private:
    // Read from the current application style each time it is called.
    static QIcon standard(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which); }
};

// The tree shows one place of the drive list (Drive1) at a time.
QTreeView* fileTree(QFileSystemModel* model, const QString& name, QWidget* parent)
{
    // Only the name column stays and the header is hidden. showPlace reroots the tree rather than
    // showing the whole disk.
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    view->setModel(model);
    for (int c = 1; c < model->columnCount(); ++c)
        view->hideColumn(c);
    view->header()->hide();
    // It scrolls: a small screen still has room for the rest of the window.
    view->setMinimumHeight(120);
    return view;
}

QComboBox* driveList(QWidget* parent, const QList<QPair<QString, QString>>& places)
{
    auto* drives = new QComboBox(parent);
    drives->setObjectName(QStringLiteral("Drive1"));
    // The text is the shown name and the data is the path, which currentData() reads back.
    for (const auto& [shownName, path] : places)
        drives->addItem(shownName, path);
    return drives;
}

// Shows the place chosen in the drive list in the tree.
void showPlace(QFileSystemModel* model, QTreeView* view, const QString& path)
{
    // setRootPath starts loading that folder and returns its index. Making that index both root
    // and current lets the keyboard start inside it.
    const QModelIndex root = model->setRootPath(path);
    view->setRootIndex(root);
    view->setCurrentIndex(root);
}

// A click picks, and so does Enter (or a double click), so that the keyboard alone will do.
template <typename Pick> void onPick(QTreeView* view, QObject* receiver, Pick pick)
{
    QObject::connect(view, &QTreeView::activated, receiver, pick);
    // Where the style already activates items on a single click, a click emits activated as well.
    // Connecting clicked too would then call pick twice.
    if (!view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view))
        QObject::connect(view, &QTreeView::clicked, receiver, pick);
}

QLabel* pathLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // Holds one line of text plus a margin, even while empty.
    label->setMinimumHeight(label->fontMetrics().height() + 8);
    label->setWordWrap(true);
    return label;
}

QHBoxLayout* closingButtons(QDialog* dialog, QPushButton** ok, QPushButton** cancel)
{
    // ok and cancel are handed back unconnected through the out parameters, for the caller to
    // wire.
    auto* row = new QHBoxLayout;
    *ok = FormHelpers::button(QStringLiteral("Command1"), QObject::tr("确定"), dialog);
    *cancel = FormHelpers::button(QStringLiteral("Command2"), QObject::tr("取消"), dialog);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command3"), QObject::tr("关闭"), dialog);
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    row->addWidget(close);
    // 关闭 rejects the dialog; nothing else is connected here.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

void tell(Prompter& prompter, const Backup::Result& r)
{
    // Information for a success, Stop for a failure, under the title 提示.
    prompter.inform(r.message, QObject::tr("提示"), r.ok ? Prompter::Icon::Information : Prompter::Icon::Stop);
}

} // namespace

// ---------------------------------------------------------------------------------------

QAbstractFileIconProvider* SafeFiles::iconProvider()
{
    // One provider serves every model and dialog. As a function-local static it is built on first
    // use and kept until the program ends, so no model or dialog owns it.
    static PlainIcons provider;
    return &provider;
}

QFileSystemModel* SafeFiles::model(QObject* parent)
{
    auto* model = new QFileSystemModel(parent);
    // Before any folder is read: the default provider sniffs each file's content for its type.
    model->setIconProvider(iconProvider());
    // Folders get the style's plain folder icon instead of any icon the folder sets for itself.
    model->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    return model;
}

namespace {

// The caller owns the returned dialog; both choosers below hold it in a unique_ptr.
QFileDialog* safeDialog(QWidget* parent, const QString& title, const QString& start)
{
    // Opened at the root first: the chooser starts reading its folder at once, and only
    // after the icon provider is in place may it read the folder asked for.
    auto* dialog = new QFileDialog(parent, title, QDir::rootPath());
    // Qt's own dialog rather than the platform's, since only Qt's dialog uses the icon provider
    // set next.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(SafeFiles::iconProvider());
    QList<QUrl> sidebar;
    // The sidebar lists the same places as the drive lists.
    for (const auto& place : SafeFiles::places())
        sidebar << QUrl::fromLocalFile(place.second);
    dialog->setSidebarUrls(sidebar);
    // Only now, with the provider in place, does the dialog move to the folder asked for.
    dialog->setDirectory(start);
    return dialog;
}

} // namespace

QString SafeFiles::chooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    std::unique_ptr<QFileDialog> dialog(safeDialog(parent, title, start));
    // Directory mode with ShowDirsOnly shows and accepts folders only.
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // A cancel, or an accept with nothing selected, gives an empty string, which callers take as
    // no choice.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}

QString SafeFiles::chooseFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    std::unique_ptr<QFileDialog> dialog(safeDialog(parent, title, start));
    // The file must already exist. The filter, such as "单机版数据文件 (*.db)", limits what is listed.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}

QList<QPair<QString, QString>> SafeFiles::places()
{
    // The home folder always comes first, so the list is never empty.
    QList<QPair<QString, QString>> list{{QObject::tr("主文件夹"), QDir::homePath()}};
    // Disks mounted where the desktop mounts removable ones; /proc, /sys, /dev, /run and the
    // system's own disks are no place for a shop's backup.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const bool removable = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))
            || root.startsWith(QLatin1String("/mnt/"));
        // Volumes that are invalid, not ready, or mounted outside those three roots are skipped.
        if (!volume.isValid() || !volume.isReady() || !removable)
            continue;
        // Uses the volume's label when it has one that differs from its path, otherwise the last
        // part of the path. An unlabelled disk at /mnt/usb is shown as "usb".
        const QString name = volume.displayName().isEmpty() || volume.displayName() == root ? QFileInfo(root).fileName()
                                                                                             : volume.displayName();
        // Shown as 可移动磁盘 followed by the name and the native path. The root path is the item's
        // data.
        list.append({QObject::tr("可移动磁盘 %1（%2）").arg(name, QDir::toNativeSeparators(root)), root});
    }
    return list;
}

// ---------------------------------------------------------------------------------------

QTreeWidget* backupCopiesList(const QList<Backup::Copy>& copies, QWidget* parent,
                              std::function<void(const QString&)> pick)
{
    // Lists the given backup copies with file name, kind, time and size. A pick hands the copy's
    // full path to pick.
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("List1"));
    list->setHeaderLabels({QObject::tr("文件"), QObject::tr("种类"), QObject::tr("时间"), QObject::tr("大小")});
    list->setRootIsDecorated(false);
    // Sizes are formatted for Chinese with one decimal in the traditional 1024-based units, so
    // 1572864 bytes reads as 1.5 in the megabyte unit.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const Backup::Copy& c : copies) {
        auto* item = new QTreeWidgetItem(list, {QFileInfo(c.path).fileName(), c.kind,
                                                c.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                                chinese.formattedDataSize(c.size, 1, QLocale::DataSizeTraditionalFormat)});
        // The full path rides in UserRole of column 0, whose text is only the file name.
        item->setData(0, Qt::UserRole, c.path);
        item->setToolTip(0, QDir::toNativeSeparators(c.path));
    }
    // Widths are fitted after every row is in.
    for (int col = 0; col < list->columnCount(); ++col)
        list->resizeColumnToContents(col);
    // A null item is ignored. pick is moved into this lambda, which both connections below copy.
    const auto picked = [pick = std::move(pick)](QTreeWidgetItem* item) {
        if (item)
            pick(item->data(0, Qt::UserRole).toString());
    };
    // Enter or a double click picks through itemActivated, and a single click picks through
    // itemClicked.
    QObject::connect(list, &QTreeWidget::itemActivated, list, picked);
    QObject::connect(list, &QTreeWidget::itemClicked, list, picked);
    return list;
}

BackupWindow::BackupWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("beifen"));
    setWindowTitle(tr("数据备份"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("请选择备份文件的文件夹:"), this));
    m_model = SafeFiles::model(this);
    // Folders only, hidden ones too, without "." and "..", since a backup target is always a
    // folder.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_drives = driveList(this, SafeFiles::places());
    layout->addWidget(m_drives);
    m_dirs = fileTree(m_model, QStringLiteral("Dir1"), this);
    layout->addWidget(m_dirs);
    const auto showDrive = [this] { showPlace(m_model, m_dirs, m_drives->currentData().toString()); };
    connect(m_drives, &QComboBox::currentIndexChanged, this, showDrive);
    // Shows the first place right away, before any index change fires.
    showDrive();
    // The picked index becomes a path, which chooseFolder puts in the label in native form.
    onPick(m_dirs, this, [this](const QModelIndex& i) { chooseFolder(m_model->filePath(i)); });
    layout->addWidget(new QLabel(tr("把数据备份到下面的文件夹中：（请记住此文件夹，数据恢复时要用到它）"), this));
    m_chosen = pathLabel(this);
    layout->addWidget(m_chosen);

    // Gives the check box and the folder box the settings stored now.
    AutoBackup daily(ctx.db, ctx.folder);
    auto* automatic = new QGroupBox(tr("自动备份"), this);
    automatic->setObjectName(QStringLiteral("Frame1"));
    auto* autoLayout = new QVBoxLayout(automatic);
    m_auto = new QCheckBox(tr("每天自动备份到："), automatic);
    m_auto->setObjectName(QStringLiteral("Check1"));
    m_auto->setChecked(daily.enabled());
    // The tooltip states the number of days given by AutoBackup::keep.
    m_auto->setToolTip(tr("每天第一次启动和退出程序时各备份一次，每天一个文件，保留最近%1天").arg(AutoBackup::keep));
    m_autoFolder = FormHelpers::box(QStringLiteral("Text1"), automatic);
    m_autoFolder->setText(QDir::toNativeSeparators(daily.folderPath()));
    // The folder is edited only through 更改…, which stores it.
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
    // Fills the warning before toggled is connected, so setting the check box above stored
    // nothing.
    showDiskWarning();
    connect(m_auto, &QCheckBox::toggled, this, &BackupWindow::storeAutomatic);
    connect(change, &QPushButton::clicked, this, [this] {
        const QString dir = SafeFiles::chooseFolder(this, tr("自动备份文件夹"), m_autoFolder->text());
        // Empty when the chooser was cancelled; the old folder and settings stay.
        if (!dir.isEmpty()) {
            m_autoFolder->setText(QDir::toNativeSeparators(dir));
            storeAutomatic();
        }
    });

    QPushButton *ok = nullptr, *cancel = nullptr;
    QHBoxLayout* buttons = closingButtons(this, &ok, &cancel);
    QPushButton* check = FormHelpers::button(QStringLiteral("Command4"), tr("检查数据库"), this);
    // Inserted at index 0, left of the stretch. The import button follows at index 1.
    buttons->insertWidget(0, check);
    // A shop that moved onto a server brings its embedded data along once, from here.
    if (!ctx.db.isSqlite()) {
        QPushButton* bring = FormHelpers::button(QStringLiteral("Command6"), tr("导入单机版数据…"), this);
        buttons->insertWidget(1, bring);
        connect(bring, &QPushButton::clicked, this, [this] {
            // The chooser starts in the home folder and lists .db files.
            const QString file = SafeFiles::chooseFile(this, tr("选择单机版的数据文件 shd.db"), QDir::homePath(),
                                                       tr("单机版数据文件 (*.db)"));
            if (!file.isEmpty())
                importFrom(file);
        });
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &BackupWindow::confirm);
    // Cancel empties the chosen path and leaves the window open.
    connect(cancel, &QPushButton::clicked, this, [this] { m_chosen->clear(); });
    connect(check, &QPushButton::clicked, this, &BackupWindow::checkDatabase);
    // The tree's Enter must not open the automatic backup's folder chooser.
    enterPressesFocusedButtonOnly(this);
    resize(620, 560);
}

BackupWindow* BackupWindow::showOver(AppContext ctx, QWidget* desk)
{
    // The factory captures ctx and desk by reference, so it must run before showOver returns.
    return FormHelpers::showSingle(openBackup(), [&] { return new BackupWindow(ctx, desk); });
}

void BackupWindow::chooseFolder(const QString& folder)
{
    m_chosen->setText(QDir::toNativeSeparators(folder));
}

void BackupWindow::showDiskWarning()
{
    // A fresh AutoBackup reads the settings as stored now, including a folder just changed.
    const AutoBackup daily(m_ctx.db, m_ctx.folder);
    m_sameDisk->setText(daily.onDataDisk()
                            ? tr("注意：自动备份和数据在同一个磁盘上，磁盘坏了会一起丢失。"
                                 "请点“更改…”选另一个磁盘（例如U盘）上的文件夹，或定期用上面的“确定”备份到U盘。")
                            : QString());
    // Hidden when empty, so the label takes no room.
    m_sameDisk->setVisible(!m_sameDisk->text().isEmpty());
}

void BackupWindow::storeAutomatic()
{
    AutoBackup daily(m_ctx.db, m_ctx.folder);
    // setEnabled runs first, and setFolderPath is tried only when it succeeds. Only when both
    // succeed does the screen stay as the operator set it.
    if (daily.setEnabled(m_auto->isChecked()) && daily.setFolderPath(QDir::fromNativeSeparators(m_autoFolder->text()))) {
        showDiskWarning();
        return;
    }
    // The screen shows what is in force, never a choice that was not kept.
    const QSignalBlocker quiet(m_auto);
    // The blocker above keeps setChecked from emitting toggled and calling storeAutomatic again.
    m_auto->setChecked(daily.enabled());
    m_autoFolder->setText(QDir::toNativeSeparators(daily.folderPath()));
    // Names the settings file that could not be written, followed by the advice for a full disk.
    m_ctx.prompter.inform(tr("自动备份的设置没有保存：无法写入 %1。\n%2")
                              .arg(QDir::toNativeSeparators(m_ctx.folder.settingsPath()), Messages::diskFullAdvice()),
                          tr("警告"), Prompter::Icon::Exclamation);
}

void BackupWindow::confirm()
{
    const Backup backup(m_ctx.db, m_ctx.folder);
    // Turned back from native separators. An empty label gives an empty target, which Backup
    // answers.
    const QString target = QDir::fromNativeSeparators(m_chosen->text());
    // Set by reference inside the work lambda and read by tell once run returns. Each percent goes
    // through p, whose answer goes back to the backup.
    Backup::Result r;
    // The desk goes on selling while the copy is written.
    BackgroundWork::run(
        this, tr("数据备份"), tr("正在备份数据……"), 100,
        [&](const BackgroundWork::Progress& p) { r = backup.backup(target, [&](int percent) { return p(percent); }); },
        BackgroundWork::Hold::OthersUsable);
    tell(m_ctx.prompter, r);
    // Closes only on success, so a failed backup can be retried to another folder.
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
    // Deletes itself when closed, since the caller keeps no pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* said = new QLabel(r.message, dialog);
    said->setWordWrap(true);
    layout->addWidget(said);
    // One row per comparison line, in the six columns named below.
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
            // Columns 3 and 4 are the two sides' figures, right-aligned.
            if (col == 3 || col == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A differing line is dark red in every cell.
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
    // Enter closes the report.
    close->setDefault(true);
    dialog->resize(720, 520);
    return dialog;
}

} // namespace

void BackupWindow::importFrom(const QString& file)
{
    // A message comes back only when the session is refused.
    if (auto refusal = Messages::administratorOnly(m_ctx.session)) {
        m_ctx.prompter.inform(*refusal, tr("提示"), Prompter::Icon::Stop);
        return;
    }
    // The question names the file and the server database from the settings.
    if (!m_ctx.prompter.ask(tr("将把单机版数据文件 %1 中的全部数据导入服务器数据库 %2。\n"
                               "服务器数据库必须是新建的空数据库；导入时其他收银台请不要开单。是否继续？")
                                .arg(QDir::toNativeSeparators(file), m_ctx.db.settings().database),
                            tr("导入单机版数据")))
        return;
    ShopImport::Result r;
    // Built from the data folder's home, where ShopImport finds the server settings.
    const ShopImport import(m_ctx.folder.home());
    constexpr qint64 kSteps = 1000;
    BackgroundWork::run(this, tr("导入单机版数据"), tr("正在把单机版数据导入服务器数据库……"), kSteps,
                        [&](const BackgroundWork::Progress& p) {
                            r = import.run(file, [&](const QString&, qint64 done, qint64 total) {
                                // Scaled to kSteps: 3 of 12 rows gives 3 × 1000 / 12 = 250, and no
                                // rows at all means full. p's answer, which turns false when the
                                // operator stops, is what the import sees.
                                return p(total > 0 ? done * kSteps / total : kSteps);
                            });
                        });
    // Shown whenever lines were compared, on failure too.
    if (!r.compared.isEmpty())
        importReport(r, this)->show();
    if (r.ok) {
        // Added to the message shown below.
        r.message += QLatin1Char('\n') + tr("请关闭程序后重新打开，用单机版中的帐号登录。");
        // Every open window reads the imported shop at once.
        ShopChange everything;
        everything.kinds = ShopChange::Everything;
        // Every kind is marked as changed.
        m_ctx.db.changes().notify(everything);
    }
    // A Stop icon when the import failed, Information when it succeeded.
    m_ctx.prompter.inform(r.message, tr("导入单机版数据"), r.ok ? Prompter::Icon::Information : Prompter::Icon::Stop);
}

void BackupWindow::checkDatabase()
{
    // Reports the result of checkLive on the live database.
    tell(m_ctx.prompter, Backup(m_ctx.db, m_ctx.folder).checkLive());
}

// ---------------------------------------------------------------------------------------

RestoreWindow::RestoreWindow(AppContext ctx, Kind kind, Restored restored, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind), m_restored(std::move(restored))
{
    // Data restores a shd.db copy, and Program restores the file named by Backup::programName.
    // Each kind gets its own object name and title.
    const bool data = kind == Kind::Data;
    setObjectName(data ? QStringLiteral("huifu") : QStringLiteral("chengxuhuifu"));
    setWindowTitle(data ? tr("数据恢复") : tr("程序恢复"));
    auto* layout = new QVBoxLayout(this);
    if (data) {
        layout->addWidget(new QLabel(tr("最近的备份（新的在前）："), this));
        // A pick among the recent copies goes through chooseFile, as a pick in the tree does, so
        // its name is checked too.
        m_recent = backupCopiesList(Backup(ctx.db, ctx.folder).recentCopies(), this,
                                    [this](const QString& path) { chooseFile(path); });
        m_recent->setMinimumHeight(90);
        layout->addWidget(m_recent);
    }
    layout->addWidget(new QLabel(data ? tr("请在备份文件夹中找到“shd.db”文件：") : tr("请在备份文件夹中找到“tdr”文件："), this));
    m_model = SafeFiles::model(this);
    // Files and folders both, so the tree can be walked down to the file.
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    // Data accepts Backup::fileName() and dated shd-*.db copies; Program accepts only the exact
    // name from wanted().
    m_model->setNameFilters(data ? QStringList{Backup::fileName(), QStringLiteral("shd-*.db")} : QStringList{wanted()});
    // Files that match no filter are hidden rather than greyed.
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
    showDrive();
    onPick(m_files, this, [this](const QModelIndex& i) {
        // Folders are never picked; only a file goes to chooseFile.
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
        // Opens over this window's parent, and goes through showOver so the administrator check
        // runs again.
        connect(program, &QPushButton::clicked, this,
                [this] { RestoreWindow::showOver(m_ctx, Kind::Program, parentWidget()); });
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &RestoreWindow::confirm);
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
        // A new window each time, deleted on close, with no restored callback.
        auto* w = new RestoreWindow(ctx, kind, {}, desk);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return w;
    }
    // restored is moved only if the factory runs.
    return FormHelpers::showSingle(openRestore(), [&] { return new RestoreWindow(ctx, kind, std::move(restored), desk); });
}

QString RestoreWindow::wanted() const
{
    return m_kind == Kind::Data ? Backup::fileName() : Backup::programName();
}

void RestoreWindow::chooseFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // A data file's name must pass Backup::isRestorableName, and a program file's name must equal
    // wanted(). A wrong name leaves the label as it was.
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
    // The program restore goes straight to restoreProgram with the chosen path and ends here. The
    // checks below apply to data only.
    if (m_kind == Kind::Program) {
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
    // For an empty or missing file, prepareRestore is still called, without staging, and its
    // result gives the message.
    if (file.trimmed().isEmpty() || !QFileInfo::exists(file)) {
        tell(m_ctx.prompter, backup.prepareRestore(file, nullptr));
        return;
    }
    // copyAt supplies the copy's time for the question.
    const Backup::Copy chosen = Backup::copyAt(file);
    if (!m_ctx.prompter.ask(tr("将用 %1（%2）的数据替换现在的数据，是否继续？")
                                .arg(QFileInfo(file).fileName(), chosen.when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                            tr("数据恢复")))
        return;
    // The candidate is read and checked off the interface thread; the swap itself is
    // quick and happens here, where the connection lives.
    QString staged;
    Backup::Result r;
    // prepareRestore fills staged and r from the background work, and both are read after run
    // returns.
    BackgroundWork::run(this, tr("数据恢复"), tr("正在检查备份文件……"), 100, [&](const BackgroundWork::Progress& p) {
        r = backup.prepareRestore(file, &staged, [&](int percent) { return p(percent); });
    });
    if (r.ok)
        r = backup.restore(file, staged, QDateTime::currentDateTime(), m_ctx.session);
    if (r.ok && m_restored)
        r.message += QLatin1Char('\n') + tr("程序将重新启动，读入恢复的数据。");
    tell(m_ctx.prompter, r);
    if (!r.ok)
        return;
    // accept comes first, so the window is closed by the time m_restored runs.
    accept();
    if (m_restored)
        m_restored();
}
