/*
 * Helpers used alike by the backup and restore windows. They build a file tree with only its name
 * column, a place list whose items carry their path as data, a sunken label for the chosen path,
 * the row of closing buttons, and the outcome message. showPlace ties the place list to the tree
 * by rerooting the model at the chosen path.
 */
#include "maintenance/ui/BackupForms.h"

#include "common/Prompter.h"
#include "maintenance/Backup.h"
#include "widgets/FormHelpers.h"

#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace BackupForms {

QTreeView* fileTree(QFileSystemModel* model, const QString& name, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    view->setModel(model);
    // Column 0 holds the name. The size, type and date columns of QFileSystemModel are hidden.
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
    for (const auto& [shownName, path] : places)
        drives->addItem(shownName, path);
    return drives;
}

void showPlace(QFileSystemModel* model, QTreeView* view, const QString& path)
{
    // setRootPath makes the model load that folder and returns its index. That index becomes both
    // root and current item, so the keyboard starts there.
    const QModelIndex root = model->setRootPath(path);
    view->setRootIndex(root);
    view->setCurrentIndex(root);
}

QLabel* pathLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // Tall enough for one line of text plus a margin, even while empty.
    label->setMinimumHeight(label->fontMetrics().height() + 8);
    label->setWordWrap(true);
    return label;
}

QHBoxLayout* closingButtons(QDialog* dialog, QPushButton** ok, QPushButton** cancel)
{
    // ok and cancel come back unconnected for the caller to wire. Only 关闭 is connected here, to
    // reject.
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
    // A Stop icon for a failure, Information for a success.
    prompter.inform(r.message, QObject::tr("提示"), r.ok ? Prompter::Icon::Information : Prompter::Icon::Stop);
}

} // namespace BackupForms
