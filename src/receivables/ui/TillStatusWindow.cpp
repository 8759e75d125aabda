/*
 * Shows, for administrators only, each till's reported count of offline sales not yet uploaded,
 * with a caption for the total. showOver checks the session's rights before any window is built.
 * load reads the total first and the grid after it, and runs at opening, on the refresh button and
 * whenever a document is stored.
 */
#include "receivables/ui/TillStatusWindow.h"

#include "common/ActionResult.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "receivables/TillStatus.h"
#include "reports/QueryParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TillStatusWindow::TillStatusWindow(AppContext ctx, QWidget* parent)
    : QueryFrame(ctx, QStringLiteral("zhongduan"), parent)
{
    setWindowTitle(tr("各收银机离线单"));
    m_title->setText(tr("各收银机离线单"));
    resize(760, 460);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Label_heji"));
    m_totals->addWidget(m_total);
    m_totals->addStretch();
    // Columns 0, 2 and 3 are shown as plain numbers.
    m_model->setNumberColumns({0, 2, 3});
    QPushButton* reload = addButton(QStringLiteral("Command_shuaxin"), tr("刷 新"),
                                    tr("每台收银机联网时报告一次它还存着的离线单"));
    QPushButton* close = addButton(QStringLiteral("Command1"), tr("关 闭"));
    connect(reload, &QPushButton::clicked, this, &TillStatusWindow::load);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    load();
    // An upload is a document stored: the till's count changes with it.
    followChanges(ShopChange::Documents, [this] { keepingPlace([this] { load(); }); });
}

TillStatusWindow* TillStatusWindow::showOver(AppContext ctx, QWidget* desk)
{
    // A rights problem is shown as a stop notice and no window opens; the caller gets nullptr.
    if (const auto problem = TillStatus::rightsProblem(ctx.session)) {
        inform(ctx.prompter, Notice::stop(*problem));
        return nullptr;
    }
    return showModal(new TillStatusWindow(ctx, desk));
}

void TillStatusWindow::load()
{
    int total = 0;
    try {
        total = TillStatus::unsentTotal(m_ctx.db);
    } catch (const DbError& e) {
        databaseError(e.text());
        // After a database error the caption and the rows keep what they showed before.
        return;
    }
    // A total of zero shows the all-uploaded caption; any other total is put into the count
    // caption.
    m_total->setText(total ? tr("各收银机共有 %1 张离线单还没有上传到服务器").arg(total)
                           : tr("所有收银机的离线单都已上传"));
    showRows(TillStatus::grid());
    stretchColumn(1);
}
