#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <functional>

class ExportTable;
class Prompter;
class QWidget;

// The last step of every export button: ask where to save, write the .xlsx file, report
// a failure, and open the file with the desktop's spreadsheet program.
class ExportSaver
{
    Q_DECLARE_TR_FUNCTIONS(ExportSaver)

public:
    // Returns the chosen path, or empty when the user cancelled.
    using Chooser = std::function<QString(QWidget* parent, const QString& suggestedPath)>;
    using Opener = std::function<void(const QString& path)>;

    ExportSaver(Prompter& prompter, QWidget* parent);

    // `stem` names the file: "库存" gives "库存-20261213-101500.xlsx". The path written,
    // or empty when the user cancelled or the file could not be written (said so).
    QString save(const ExportTable& table, const QString& stem);

    // "导出" in the user's documents folder.
    static QString defaultFolder();
    static QString defaultFileName(const QString& stem, const QDateTime& at);

    // Replaces the file dialog and the desktop's opener for the whole program: tests and
    // the gallery answer the dialog themselves and never start another program.
    // Passing empty functions restores the defaults.
    static void setHooks(Chooser chooser, Opener opener);

private:
    Prompter& m_prompter;
    QWidget* m_parent;
};
