#pragma once

#include "maintenance/Backup.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QAbstractFileIconProvider;
class QFileSystemModel;
class QObject;
class QTreeWidget;
class QWidget;

// File trees and choosers that never open a file to show it. The shop's database files
// are opened by SQLite only: a type sniffed or an icon read from shd.db, its -wal or -shm
// closes a descriptor of that file, which drops every lock SQLite holds on it.
namespace SafeFiles
{
// Icons and type names from the name and kind of an entry alone.
QAbstractFileIconProvider* iconProvider();
// A model of the file system that reads no file's content.
QFileSystemModel* model(QObject* parent);
// Qt's own choosers with that model (a platform chooser would sniff types).
QString chooseFolder(QWidget* parent, const QString& title, const QString& start);
QString chooseFile(QWidget* parent, const QString& title, const QString& start, const QString& filter);
// Where the trees start: the home folder and the removable disks (no /proc, /sys …),
// each as its name shown and its path.
QList<QPair<QString, QString>> places();
} // namespace SafeFiles

// "List1": the newest daily backups and kept copies (file, kind, time, size), newest first;
// a click or Enter on a row hands its path to pick.
QTreeWidget* backupCopiesList(const QList<Backup::Copy>& copies, QWidget* parent,
                              std::function<void(const QString&)> pick);
