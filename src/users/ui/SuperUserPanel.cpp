/*
 * Shows the super user's menu as a three-column grid of buttons. Six buttons open their screens
 * directly. Every other button looks up its object name in a static registry that `registerScreen`
 * fills. A name with no opener gets an informational message built by `missingText` instead of a
 * screen. Opening staff management first checks `isSuperUser`, and the panel closes once that
 * dialog returns.
 */
#include "users/ui/SuperUserPanel.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "returns/ui/SpecialProcessingDialog.h"
#include "returns/ui/WrongDocumentDialog.h"
#include "users/SuperUser.h"
#include "users/ui/AuditLogDialog.h"
#include "users/ui/PersonnelDialog.h"
#include "users/ui/SuperPasswordDialog.h"

#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so it exists on first use, whichever registration or lookup comes
// first.
QHash<QString, SuperUserPanel::ScreenOpener>& registry()
{
    static QHash<QString, SuperUserPanel::ScreenOpener> screens;
    return screens;
}

} // namespace

void SuperUserPanel::registerScreen(const QString& button, ScreenOpener opener)
{
    // `insert` replaces any opener already stored under the same button name.
    registry().insert(button, std::move(opener));
}

QString SuperUserPanel::missingText(const QString& caption)
{
    // `simplified` collapses runs of spaces, so the wide gap in the product-name caption shows as
    // one space.
    return tr("“%1”的界面还没有装入本程序，暂时无法打开。").arg(caption.simplified());
}

SuperUserPanel::SuperUserPanel(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("chaojiguanli"));
    setWindowTitle(tr("超级用户管理"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormHelpers::screenTitle(tr("超级用户管理区"), this));

    struct Entry
    {
        const char* name;
        const char* caption;
    };
    // `QT_TR_NOOP` only marks the captions for translation. `tr` translates them when each button
    // is built.
    static const Entry entries[] = {
        {"Command1", QT_TR_NOOP("改超级密码")},
        {"Command4", QT_TR_NOOP("员工管理")},
        {"Command3", QT_TR_NOOP("销售\\批发定价")},
        {"Command2", QT_TR_NOOP("修改商品名称        进货价、单位")},
        {"Command8", QT_TR_NOOP("设置商品分类")},
        {"Command10", QT_TR_NOOP("更改存放类别")},
        {"Command11", QT_TR_NOOP("删除商品")},
        {"Command9", QT_TR_NOOP("设置搜索用词")},
        {"Command5", QT_TR_NOOP("特殊处理")},
        {"command6", QT_TR_NOOP("删除错单")},
        {"Command12", QT_TR_NOOP("分析与研究")},
        {"Command13", QT_TR_NOOP("清空数据库")},
        {"Command14", QT_TR_NOOP("操作记录")},
    };
    auto* grid = new QGridLayout;
    int i = 0;
    for (const Entry& e : entries) {
        const QString name = QLatin1String(e.name);
        const QString caption = tr(e.caption);
        QPushButton* b = FormHelpers::button(name, caption, this);
        b->setMinimumHeight(44);
        // Thirteen entries fill rows 0 to 4, with the last row holding one button. For example,
        // `i` = 4 lands in row 1, column 1.
        grid->addWidget(b, i / 3, i % 3);
        ++i;
        // The names are compared case-sensitively, so "command6" must match the lowercase spelling
        // in the table.
        if (name == QLatin1String("Command1"))
            connect(b, &QPushButton::clicked, this, &SuperUserPanel::changePassword);
        else if (name == QLatin1String("Command4"))
            connect(b, &QPushButton::clicked, this, &SuperUserPanel::openPersonnel);
        else if (name == QLatin1String("Command5"))
            connect(b, &QPushButton::clicked, this, [this] { SpecialProcessingDialog::showOver(m_ctx, this); });
        else if (name == QLatin1String("command6"))
            connect(b, &QPushButton::clicked, this, [this] { WrongDocumentDialog::showOver(m_ctx, this); });
        else if (name == QLatin1String("Command13"))
            connect(b, &QPushButton::clicked, this, &SuperUserPanel::clearDatabase);
        else if (name == QLatin1String("Command14"))
            connect(b, &QPushButton::clicked, this, [this] { AuditLogDialog::showOver(m_ctx, this); });
        else
            connect(b, &QPushButton::clicked, this, [this, name, caption] { openRegistered(name, caption); });
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    layout->addLayout(grid);
    installEnterKeys(this);
}

void SuperUserPanel::openModal(AppContext ctx, QWidget* parent)
{
    SuperUserPanel panel(ctx, parent);
    panel.exec();
}

void SuperUserPanel::openRegistered(const QString& button, const QString& caption)
{
    const auto it = registry().constFind(button);
    // An opener stored but empty counts as missing, so it gets the message instead of a call.
    if (it != registry().constEnd() && *it) {
        (*it)(m_ctx, this);
        return;
    }
    m_ctx.prompter.inform(missingText(caption), tr("提示"), Prompter::Icon::Information);
}

void SuperUserPanel::changePassword()
{
    SuperPasswordDialog dialog(m_ctx, this);
    dialog.exec();
}

void SuperUserPanel::openPersonnel()
{
    bool super = false;
    try {
        super = SuperUser(m_ctx.db, m_ctx.session).isSuperUser();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    if (!super) {
        // Shown with the prompter's default title and icon.
        m_ctx.prompter.inform(tr("权限不够！无法打开"));
        return;
    }
    PersonnelDialog dialog(m_ctx, this);
    dialog.exec();
    // The panel closes after the staff dialog returns, so the user comes back to wherever the
    // panel was opened from.
    close();
}

void SuperUserPanel::clearDatabase()
{
    // Answering no returns before anything is touched.
    if (!m_ctx.prompter.ask(tr("是否确定要清空数据库，确定清空请按“是”，不清空请按“否”"), tr("重要提示")))
        return;
    // The home folder and image folder are passed along, and the result's notice is shown whatever
    // it reports.
    const auto c = SuperUser(m_ctx.db, m_ctx.session).clearDatabase(m_ctx.folder.home(), m_ctx.folder.imageDir());
    m_ctx.prompter.inform(c.outcome.notice.text, c.outcome.notice.title, c.outcome.notice.icon);
}
