/*
 * Offers a restore before the main program runs. The problem text heads the window, the twelve
 * newest backup copies are listed with the first one preselected, and another file can be picked
 * through the SafeFiles chooser. Every pick passes choose's name check into the path label.
 * restoreAndStart reads the path back from that label, checks it, asks the user to confirm and
 * hands it to Backup. The dialog is accepted only when the restored database is open, so after a
 * failed restore it stays up for another try.
 */
#include "maintenance/ui/StartRestoreDialog.h"

#include "common/Messages.h"
#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/ui/BackupWindows.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

StartRestoreDialog::StartRestoreDialog(Database& db, DataFolder& folder, Prompter& prompter, const QString& problem,
                                       QWidget* parent)
    : QDialog(parent), m_db(db), m_folder(folder), m_prompter(prompter)
{
    setObjectName(QStringLiteral("huifuqidong"));
    setWindowTitle(tr("数据恢复"));
    auto* layout = new QVBoxLayout(this);
    // Only the text before Messages::detailMarker() is shown; the detail after the marker stays
    // out of the window.
    auto* what = new QLabel(problem.section(Messages::detailMarker(), 0, 0), this);
    what->setObjectName(QStringLiteral("Label2"));
    what->setWordWrap(true);
    what->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(what);
    layout->addWidget(new QLabel(tr("可以用下面的备份恢复数据后启动程序（新的在前）："), this));

    m_copies = backupCopiesList(Backup(db, folder).recentCopies(12), this,
                                [this](const QString& path) { choose(path); });
    layout->addWidget(m_copies);

    auto* chosenRow = new QHBoxLayout;
    chosenRow->addWidget(new QLabel(tr("文件名："), this));
    m_chosen = new QLabel(this);
    m_chosen->setObjectName(QStringLiteral("Label1"));
    m_chosen->setFrameShape(QFrame::Panel);
    m_chosen->setFrameShadow(QFrame::Sunken);
    m_chosen->setWordWrap(true);
    chosenRow->addWidget(m_chosen, 1);
    layout->addLayout(chosenRow);

    auto* buttons = new QHBoxLayout;
    QPushButton* other = FormHelpers::button(QStringLiteral("Command4"), tr("选择其他文件…"), this);
    QPushButton* ok = FormHelpers::button(QStringLiteral("Command1"), tr("恢复并启动"), this);
    QPushButton* quit = FormHelpers::button(QStringLiteral("Command3"), tr("退出"), this);
    buttons->addWidget(other);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    connect(other, &QPushButton::clicked, this, &StartRestoreDialog::chooseOther);
    connect(ok, &QPushButton::clicked, this, &StartRestoreDialog::restoreAndStart);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // The first copy in the list is chosen up front, so a single click on "恢复并启动" restores it; an
    // empty list leaves the label blank.
    if (m_copies->topLevelItemCount() > 0) {
        m_copies->setCurrentItem(m_copies->topLevelItem(0));
        choose(m_copies->topLevelItem(0)->data(0, Qt::UserRole).toString());
    }
    resize(640, 440);
}

void StartRestoreDialog::choose(const QString& path)
{
    // A refused name leaves the earlier choice in the label.
    if (!Backup::isRestorableName(QFileInfo(path).fileName())) {
        m_prompter.inform(tr("数据不对，请选择 shd.db 文件。"), tr("提示"), Prompter::Icon::Stop);
        return;
    }
    m_chosen->setText(QDir::toNativeSeparators(path));
}

void StartRestoreDialog::chooseOther()
{
    const QString file = SafeFiles::chooseFile(this, tr("选择备份文件"), QDir::homePath(),
                                               tr("数据文件 (shd.db shd-*.db)"));
    // An empty result means the chooser was cancelled, and the current choice stays.
    if (!file.isEmpty())
        choose(file);
}

void StartRestoreDialog::restoreAndStart()
{
    const QString file = QDir::fromNativeSeparators(m_chosen->text());
    const Backup backup(m_db, m_folder);
    // For an empty or missing file, prepareRestore supplies the message, just as in the running
    // program's restore window.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        const Backup::Result r = backup.prepareRestore(file, nullptr);
        m_prompter.inform(r.message, tr("提示"), Prompter::Icon::Stop);
        return;
    }
    const Backup::Copy chosen = Backup::copyAt(file);
    if (!m_prompter.ask(tr("将用 %1（%2）的数据替换现在的数据，是否继续？")
                            .arg(QFileInfo(file).fileName(), chosen.when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                        tr("数据恢复")))
        return;
    QString staged;
    // Unlike in the restore window, the check runs on this thread with no progress window, and no
    // session is passed on to the restore.
    Backup::Result r = backup.prepareRestore(file, &staged);
    if (r.ok)
        r = backup.restoreAtStart(file, staged, QDateTime::currentDateTime());
    m_prompter.inform(r.message, tr("提示"), r.ok ? Prompter::Icon::Information : Prompter::Icon::Stop);
    // If the restore succeeds but the database is still closed, the dialog stays open after the
    // message.
    if (r.ok && m_db.isOpen())
        accept();
}
