/*
 * Lists the sales the OfflineTill holds as refused, one row each with number, customer, time,
 * total and reason, and lets the operator send the selected one again. load rebuilds the rows from
 * the till and keeps the same sale selected by its id across rebuilds. It runs on construction,
 * after each retry and whenever the till emits stateChanged. retry hands the chosen id to the
 * till, then asks the till to come back, and tells the operator when that returns false.
 * offerUnsentSales is the question asked at start, and it sends the waiting sales on Yes.
 */
#include "salesdesk/ui/OfflineSalesDialog.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The reason column stretches to take the width left over, while every other column fits its
// contents.
const int kReasonColumn = 4;

} // namespace

OfflineSalesDialog::OfflineSalesDialog(Prompter& prompter, OfflineTill& till, QWidget* parent)
    : QDialog(parent)
    , m_prompter(prompter)
    , m_till(till)
{
    setObjectName(QStringLiteral("lixiandan"));
    setWindowTitle(tr("未能上传的离线单"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormHelpers::screenTitle(tr("未能上传的离线单"), this));
    m_grid = FormHelpers::rowTable(QStringLiteral("DataGrid1"), {tr("单号"), tr("客户"), tr("时间"), tr("金额"), tr("原因")},
                                   this);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(kReasonColumn, QHeaderView::Stretch);
    layout->addWidget(m_grid, 1);
    // The reason in full under the grid: a long one does not fit its cell.
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("Label_yuanyin"));
    m_reason->setWordWrap(true);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Two lines high even while empty, so the layout does not shift between no reason and a short
    // one.
    m_reason->setMinimumHeight(m_reason->fontMetrics().lineSpacing() * 2);
    m_reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_reason);

    auto* buttons = new QHBoxLayout;
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("Label_daishangchuan"));
    buttons->addWidget(m_counts, 1);
    m_retry = FormHelpers::button(QStringLiteral("Command_chongchuan"), tr("重新上传"), this,
                                  tr("问题改好以后（例如把删掉的商品加回来），把选中的单据再交给服务器"));
    QPushButton* close = FormHelpers::button(QStringLiteral("Command_guanbi"), tr("关闭"), this);
    buttons->addWidget(m_retry);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    enterPressesFocusedButtonOnly(this);
    // Chosen with the arrows, sent again with Enter.
    enterMovesTo(m_grid, m_retry);
    setTabOrder(m_grid, m_retry);
    setTabOrder(m_retry, close);
    // currentCellChanged fires for mouse and keyboard moves alike, so the reason label follows
    // whichever row is current.
    connect(m_grid, &QTableWidget::currentCellChanged, this, &OfflineSalesDialog::showReason);
    connect(m_retry, &QPushButton::clicked, this, &OfflineSalesDialog::retry);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A sale sent (or refused again) in the background shows at once.
    connect(&m_till, &OfflineTill::stateChanged, this, &OfflineSalesDialog::load);
    resize(820, 420);
    // Filled once before the dialog is shown; after that, stateChanged keeps it current.
    load();
}

void OfflineSalesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_grid->setFocus();
}

OfflineSalesDialog* OfflineSalesDialog::showOver(Prompter& prompter, OfflineTill& till, QWidget* desk)
{
    // WA_DeleteOnClose deletes the dialog once it closes, so each call builds a fresh one. A modal
    // show() returns at once instead of blocking as exec() would.
    auto* d = new OfflineSalesDialog(prompter, till, desk);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setModal(true);
    d->show();
    return d;
}

void OfflineSalesDialog::load()
{
    // The selected sale's id is taken before m_sales is replaced, so that sale stays selected even
    // if its row moves. For example, with ids 7, 9, 12 and row 1 current, chosen is 9. If the till
    // now returns 5, 9, 12, again ends as row 1.
    const qint64 chosen = m_grid->currentRow() >= 0 && m_grid->currentRow() < m_sales.size()
                              ? m_sales.at(m_grid->currentRow()).id
                              : 0;
    m_sales = m_till.refusedSales();
    m_grid->setRowCount(int(m_sales.size()));
    // Starts on the first row, or on -1 for an empty list so that setCurrentCell leaves no current
    // cell.
    int again = m_sales.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_sales.size(); ++r) {
        const OfflineTill::Held& s = m_sales.at(r);
        FormHelpers::setRowTexts(m_grid, r, {s.number, s.customer, s.time, formatMoney(s.total), s.reason}, {3});
        // Every cell carries the reason as a tooltip, since the reason cell alone may be cut off.
        for (int c = 0; c < m_grid->columnCount(); ++c)
            m_grid->item(r, c)->setToolTip(s.reason);
        if (s.id == chosen)
            again = r;
    }
    m_grid->setCurrentCell(again, again < 0 ? -1 : 0);
    // Retry stays enabled while there is anything to send: a refused sale to pick, or unsent sales
    // that comeBack would carry along.
    m_retry->setEnabled(!m_sales.isEmpty() || m_till.unsent() > 0);
    m_counts->setText(tr("待上传 %1 张，未能上传 %2 张").arg(m_till.unsent()).arg(m_till.refused()));
    // Called here as well because the current cell may stay the same across a reload while the
    // reason in it changes.
    showReason();
}

void OfflineSalesDialog::showReason()
{
    const int row = m_grid->currentRow();
    m_reason->setText(row >= 0 && row < m_sales.size() ? tr("原因：%1").arg(m_sales.at(row).reason) : QString());
}

void OfflineSalesDialog::retry()
{
    // With no row current, no single sale is retried and only comeBack runs.
    const int row = m_grid->currentRow();
    if (row >= 0 && row < m_sales.size())
        m_till.retry(m_sales.at(row).id);
    // The sales still waiting (the offer at start answered No) go along.
    if (!m_till.comeBack())
        m_prompter.inform(tr("现在还不能上传：服务器连不上，或者销售台上的单据还没有收款。离线单留在待上传里，之后自动上传。"), tr("提示"),
                          Prompter::Icon::Information);
    // Reloaded at once, so the counts and the retry button reflect the call even if the till emits
    // nothing. Focus then returns to the list for the next choice.
    load();
    m_grid->setFocus();
}

void offerUnsentSales(Prompter& prompter, OfflineTill& till, QWidget* desk)
{
    Q_UNUSED(desk)
    // Started on the copy, the till sends them by itself once the server answers.
    const int unsent = till.state() == OfflineTill::State::Online ? till.unsent() : 0;
    // When nothing is waiting, or when the till is not Online, the function ends here without
    // asking.
    if (unsent <= 0)
        return;
    // translate with the dialog's context stands in for tr(), which this free function lacks, so
    // these strings share the dialog's translations.
    if (prompter.ask(QCoreApplication::translate("OfflineSalesDialog",
                                                 "这台收银机有 %1 张离线单还没有上传到服务器。现在上传吗？")
                         .arg(unsent),
                     QCoreApplication::translate("OfflineSalesDialog", "提示")))
        till.comeBack();
}
