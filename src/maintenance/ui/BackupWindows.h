#pragma once

#include "common/AppContext.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QTreeView;

// "beifen" ("数据备份"): a checked copy of the shop and its pictures into a chosen folder,
// the daily automatic backups, and the check of the live database.
class BackupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BackupWindow(AppContext ctx, QWidget* parent = nullptr);
    static BackupWindow* showOver(AppContext ctx, QWidget* desk);

    void chooseFolder(const QString& folder); // a click in the folder list

public Q_SLOTS:
    void confirm();     // "确定"
    void checkDatabase(); // "检查数据库"

private:
    void storeAutomatic();

    AppContext m_ctx;
    QFileSystemModel* m_model = nullptr;
    QTreeView* m_dirs = nullptr; // Dir1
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
    // Told after a restore reopened the database, so open screens read it again.
    using Restored = std::function<void()>;

    RestoreWindow(AppContext ctx, Kind kind, Restored restored, QWidget* parent = nullptr);
    static RestoreWindow* showOver(AppContext ctx, Kind kind, QWidget* desk, Restored restored = {});

    void chooseFile(const QString& path); // a click in the file list

public Q_SLOTS:
    void confirm(); // "确定"

private:
    QString wanted() const;

    AppContext m_ctx;
    Kind m_kind;
    Restored m_restored;
    QFileSystemModel* m_model = nullptr;
    QTreeView* m_files = nullptr; // File1
    QLabel* m_chosen = nullptr;   // Label1
};
