#pragma once

#include <QDialog>

class Database;
class DataFolder;
class Prompter;
class QLabel;
class QTreeWidget;

// "恢复并启动": offered when the start finds the shop's database damaged or missing, where the
// restore screen of the running program cannot be reached. Lists the newest daily backups
// and the copies kept by earlier restores with their date and size, lets the owner pick
// another file, restores it and lets the start go on.
class StartRestoreDialog : public QDialog
{
    Q_OBJECT
public:
    StartRestoreDialog(Database& db, DataFolder& folder, Prompter& prompter, const QString& problem,
                       QWidget* parent = nullptr);

    void choose(const QString& path); // a click in the list, or a file picked elsewhere

public Q_SLOTS:
    void restoreAndStart(); // "恢复并启动": accepted once the database is restored and open
    void chooseOther();     // "选择其他文件…"

private:
    Database& m_db;
    DataFolder& m_folder;
    Prompter& m_prompter;
    QTreeWidget* m_copies = nullptr; // List1
    QLabel* m_chosen = nullptr;      // Label1
};
