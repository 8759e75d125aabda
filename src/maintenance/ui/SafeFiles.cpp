/*
 * Keeps file pickers from opening files just to show them. A fixed icon provider answers from each
 * entry's name and kind only, and both the tree model and Qt's non-native choosers get it before
 * they read any folder. places gives the home folder and the mounted removable disks as starting
 * points for trees, for the choosers' sidebars and for the restore screens' drive lists.
 * backupCopiesList turns Backup's list of copies into a clickable table that hands back the path
 * of the chosen row.
 */
#include "maintenance/ui/SafeFiles.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

namespace {

// Fixed icons and type names: nothing here may read a file, least of all the database's.
class PlainIcons : public QAbstractFileIconProvider
{
public:
    // Used for fixed entries such as the computer and drives; every other kind gets the plain file
    // icon.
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
    QIcon icon(const QFileInfo& info) const override
    {
        // Only isDir is consulted, so a database file shows the same icon as any other file.
        return info.isDir() ? standard(QStyle::SP_DirIcon) : standard(QStyle::SP_FileIcon);
    }
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QObject::tr("文件夹") : QObject::tr("文件");
    }

private:
    static QIcon standard(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which); }
};

} // namespace

QAbstractFileIconProvider* SafeFiles::iconProvider()
{
    // One provider serves the whole program; models and dialogs keep a pointer to it, so it must
    // outlive them, which a function-local static does.
    static PlainIcons provider;
    return &provider;
}

QFileSystemModel* SafeFiles::model(QObject* parent)
{
    auto* model = new QFileSystemModel(parent);
    // Before any folder is read: the default provider sniffs each file's content for its type.
    model->setIconProvider(iconProvider());
    // Stops the model from fetching a folder's own custom icon, so folders also show only the
    // standard icon.
    model->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    return model;
}

namespace {

QFileDialog* safeDialog(QWidget* parent, const QString& title, const QString& start)
{
    // Opened at the root first: the chooser starts reading its folder at once, and only
    // after the icon provider is in place may it read the folder asked for.
    auto* dialog = new QFileDialog(parent, title, QDir::rootPath());
    // The platform's chooser would bring its own icons and type detection, which the provider
    // could not replace.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(SafeFiles::iconProvider());
    QList<QUrl> sidebar;
    for (const auto& place : SafeFiles::places())
        sidebar << QUrl::fromLocalFile(place.second);
    dialog->setSidebarUrls(sidebar);
    dialog->setDirectory(start);
    return dialog;
}

} // namespace

QString SafeFiles::chooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    // The unique_ptr deletes the dialog when the function returns, whether the user accepted it or
    // not.
    std::unique_ptr<QFileDialog> dialog(safeDialog(parent, title, start));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // A cancelled chooser, or one accepted with nothing selected, gives an empty string, which
    // callers read as no choice.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}

QString SafeFiles::chooseFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    std::unique_ptr<QFileDialog> dialog(safeDialog(parent, title, start));
    dialog->setFileMode(QFileDialog::ExistingFile);
    // filter uses Qt's name-filter syntax: "数据文件 (shd.db shd-*.db)" shows only those names.
    dialog->setNameFilter(filter);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}

QList<QPair<QString, QString>> SafeFiles::places()
{
    QList<QPair<QString, QString>> list{{QObject::tr("主文件夹"), QDir::homePath()}};
    // Disks mounted where the desktop mounts removable ones; /proc, /sys, /dev, /run and the
    // system's own disks are no place for a shop's backup.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Only the prefix of the mount point decides, so any disk mounted under /media/,
        // /run/media/ or /mnt/ counts, whatever its kind.
        const bool removable = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))
            || root.startsWith(QLatin1String("/mnt/"));
        // Volumes that are invalid or not ready are dropped as well, so a disk that is not yet
        // ready is not offered.
        if (!volume.isValid() || !volume.isReady() || !removable)
            continue;
        // With no label, or with a label equal to the mount path, the last part of the path is
        // shown: "/media/user/USB1" gives "USB1".
        const QString name = volume.displayName().isEmpty() || volume.displayName() == root ? QFileInfo(root).fileName()
                                                                                             : volume.displayName();
        list.append({QObject::tr("可移动磁盘 %1（%2）").arg(name, QDir::toNativeSeparators(root)), root});
    }
    return list;
}

QTreeWidget* backupCopiesList(const QList<Backup::Copy>& copies, QWidget* parent,
                              std::function<void(const QString&)> pick)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("List1"));
    list->setHeaderLabels({QObject::tr("文件"), QObject::tr("种类"), QObject::tr("时间"), QObject::tr("大小")});
    list->setRootIsDecorated(false);
    // The Chinese locale with the traditional format gives 1024-based units, with one decimal
    // place.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const Backup::Copy& c : copies) {
        auto* item = new QTreeWidgetItem(list, {QFileInfo(c.path).fileName(), c.kind,
                                                c.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                                chinese.formattedDataSize(c.size, 1, QLocale::DataSizeTraditionalFormat)});
        // The full path is kept in column 0's user data; the visible text is only the file name.
        item->setData(0, Qt::UserRole, c.path);
        item->setToolTip(0, QDir::toNativeSeparators(c.path));
    }
    for (int col = 0; col < list->columnCount(); ++col)
        list->resizeColumnToContents(col);
    const auto picked = [pick = std::move(pick)](QTreeWidgetItem* item) {
        // The null check covers signals fired without an item.
        if (item)
            pick(item->data(0, Qt::UserRole).toString());
    };
    QObject::connect(list, &QTreeWidget::itemActivated, list, picked);
    QObject::connect(list, &QTreeWidget::itemClicked, list, picked);
    return list;
}
