#pragma once

#include "common/AppContext.h"
#include "maintenance/Backup.h"
#include "maintenance/ui/SafeFiles.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QTreeView;
class QTreeWidget;

// "beifen" ("数据备份"): a checked copy of the shop and its pictures into a chosen folder,
// the daily automatic backups, and the check of the live database.
class BackupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BackupWindow(AppContext ctx, QWidget* parent = nullptr);
    static BackupWindow* showOver(AppContext ctx, QWidget* desk);

    void chooseFolder(const QString& folder); // a click in the folder list
    // "导入单机版数据…" once the file is chosen: asks, copies the embedded shop onto the
    // server database off the interface thread, and shows the comparison.
    void importFrom(const QString& file);

public Q_SLOTS:
    void confirm();     // "确定"
    void checkDatabase(); // "检查数据库"

private:
    void storeAutomatic();
    void showDiskWarning();

    AppContext m_ctx;
    QFileSystemModel* m_model = nullptr;
    QComboBox* m_drives = nullptr; // Drive1
    QTreeView* m_dirs = nullptr; // Dir1
    QLabel* m_sameDisk = nullptr; // Label2
    QLabel* m_chosen = nullptr;  // Label1
    QCheckBox* m_auto = nullptr;
    QLineEdit* m_autoFolder = nullptr;
};

// "huifu" ("数据恢复") and "chengxuhuifu": a backed-up database, or the companion program,
// chosen in the backup folder and put in place of the shop's own.
class RestoreWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Data, Program };
    // Told after a restore put another database in place: the program starts again on it,
    // so that no screen keeps the old company texts, settings or document.
    using Restored = std::function<void()>;
    // The exit code with which main() starts the program again.
    static constexpr int restartCode = 75;

    RestoreWindow(AppContext ctx, Kind kind, Restored restored, QWidget* parent = nullptr);
    // Administrators only: nullptr, with the main window's refusal, for anyone else.
    static RestoreWindow* showOver(AppContext ctx, Kind kind, QWidget* desk, Restored restored = {});

    void chooseFile(const QString& path); // a click in the file list or in the recent copies

public Q_SLOTS:
    void confirm(); // "确定"

private:
    QString wanted() const;

    AppContext m_ctx;
    Kind m_kind;
    Restored m_restored;
    QFileSystemModel* m_model = nullptr;
    QComboBox* m_drives = nullptr; // Drive1
    QTreeView* m_files = nullptr;  // File1
    QTreeWidget* m_recent = nullptr; // List1: daily backups and kept copies, newest first
    QLabel* m_chosen = nullptr;   // Label1
};
