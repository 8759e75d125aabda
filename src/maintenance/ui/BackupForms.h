#pragma once

#include "maintenance/Backup.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QStyle>
#include <QTreeView>

class Prompter;
class QComboBox;
class QDialog;
class QFileSystemModel;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The pieces the backup and restore windows are built of alike.
namespace BackupForms {

// The tree shows one place of the drive list (Drive1) at a time.
QTreeView* fileTree(QFileSystemModel* model, const QString& name, QWidget* parent);
QComboBox* driveList(QWidget* parent, const QList<QPair<QString, QString>>& places);
// Shows the place chosen in the drive list in the tree.
void showPlace(QFileSystemModel* model, QTreeView* view, const QString& path);
// The chosen path ("Label1").
QLabel* pathLabel(QWidget* parent);
// "确定", "取消" and "关闭" (which closes the dialog).
QHBoxLayout* closingButtons(QDialog* dialog, QPushButton** ok, QPushButton** cancel);
// A backup's or restore's outcome under "提示".
void tell(Prompter& prompter, const Backup::Result& r);

// A click picks, and so does Enter (or a double click), so that the keyboard alone will do.
template <typename Pick> void onPick(QTreeView* view, QObject* receiver, Pick pick)
{
    QObject::connect(view, &QTreeView::activated, receiver, pick);
    if (!view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view))
        QObject::connect(view, &QTreeView::clicked, receiver, pick);
}

} // namespace BackupForms
