/*
 * Shows a supplier's ledger between two typed dates: the selector, the from and to boxes and the
 * search button feed SupplierLedger::ledger, whose result fills a nine-column table and five
 * totals. The last ledger shown is kept in m_shown; printing and export work from it. A change
 * notice for documents or suppliers refills the selector and runs the query again with the
 * supplier and dates stored in m_shown, not with what is typed now. A refusal from the ledger is
 * shown on a search but ignored on a reread.
 */
#include "purchasing/ui/SupplierLedgerWindow.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "purchasing/ui/AdministratorsOnly.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Money cells are right aligned so the figures of a column line up.
QStandardItem* moneyItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A zero amount shows as an empty cell, so each row shows only the columns its kind fills;
// balances are formatted directly so a zero balance still shows.
QString blankIfZero(const Decimal& d)
{
    return d.isZero() ? QString() : formatMoney(d);
}

} // namespace

SupplierLedgerWindow::SupplierLedgerWindow(AppContext ctx, QWidget* parent)
    : QueryFrame(ctx, QStringLiteral("gonghuowanglai"), parent)
{
    setWindowTitle(tr("供货商往来账"));
    m_title->setText(tr("供 货 商 往 来 账"));
    resize(1000, 620);
    m_supplier = addSelector(QStringLiteral("DataCombo1"));
    m_supplier.caption->setText(tr("供货商："));
    m_from = FormHelpers::box(QStringLiteral("Text_qishi"), this, tr("年-月-日，空着从第一笔算起"));
    m_to = FormHelpers::box(QStringLiteral("Text_jiezhi"), this, tr("年-月-日，空着算到最后一笔"));
    // The end date starts at the session's text for today.
    m_to->setText(m_ctx.session.TodayText);
    for (QLineEdit* box : {m_from, m_to})
        box->setMaximumWidth(120);
    m_selectors->addWidget(FormHelpers::caption(tr("从："), this));
    m_selectors->addWidget(m_from);
    m_selectors->addWidget(FormHelpers::caption(tr("到："), this));
    m_selectors->addWidget(m_to);
    QPushButton* searchButton = FormHelpers::button(QStringLiteral("Command_chaxun"), tr("查询"), this);
    m_selectors->addWidget(searchButton);
    enterMovesOn(m_from);
    enterMovesOn(m_to);

    m_rows = new QStandardItemModel(this);
    m_grid->setModel(m_rows);

    m_opening = addTotal(tr("上期结余："), QStringLiteral("Label_shangqi"));
    m_purchases = addTotal(tr("进货："), QStringLiteral("Label_jinhuo"));
    m_returns = addTotal(tr("退货："), QStringLiteral("Label_tuihuo"));
    m_paid = addTotal(tr("付款："), QStringLiteral("Label_fukuan"));
    m_closing = addTotal(tr("期末结余："), QStringLiteral("Label_jieyu"));
    // Five totals share the line: each as wide as its figure, so the screen fits 1366×768 at 1.5.
    for (QLabel* total : {m_opening, m_purchases, m_returns, m_paid, m_closing})
        total->setMinimumWidth(0);
    m_totals->addStretch();

    QPushButton* print = addButton(QStringLiteral("Command_dayin"), tr("打 印"));
    QPushButton* exportButton = addButton(QStringLiteral("Command_shuchu"), tr("输出数据"));
    QPushButton* close = addButton(QStringLiteral("Command_guanbi"), tr("关 闭"));
    // Tab runs supplier, from, to, the search button, then the grid.
    setTabOrder(m_supplier.box, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, searchButton);
    setTabOrder(searchButton, m_grid);
    connect(searchButton, &QPushButton::clicked, this, &SupplierLedgerWindow::search);
    connect(print, &QPushButton::clicked, this, &SupplierLedgerWindow::printList);
    connect(exportButton, &QPushButton::clicked, this, &SupplierLedgerWindow::exportRows);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    fillSelector(m_supplier, SupplierLedger::suppliers());
    // A payment or purchase at another till, or a supplier renamed, shows at once.
    followChanges(ShopChange::Kinds(ShopChange::Documents) | ShopChange::Suppliers, [this] {
        refillSelector(m_supplier, SupplierLedger::suppliers());
        reread();
    });
}

SupplierLedgerWindow* SupplierLedgerWindow::showOver(AppContext ctx, QWidget* parent)
{
    // When administratorsOnly() turns the user down no window is created and nullptr comes back;
    // otherwise the new window is shown through showModal.
    return !administratorsOnly(ctx) ? nullptr : showModal(new SupplierLedgerWindow(ctx, parent));
}

void SupplierLedgerWindow::search()
{
    SupplierLedger::Ledger l;
    try {
        // The dates go in as typed; an unusable entry comes back as a refusal rather than an
        // exception.
        l = SupplierLedger(m_ctx.db, m_ctx.session).ledger(m_supplier.box->currentText(), m_from->text(), m_to->text());
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // A refusal leaves the table and m_shown as they were.
    if (l.refusal) {
        inform(m_ctx.prompter, *l.refusal);
        return;
    }
    showLedger(l);
}

void SupplierLedgerWindow::reread()
{
    if (!m_shown)
        return;
    try {
        const SupplierLedger::Ledger l =
            SupplierLedger(m_ctx.db, m_ctx.session).ledger(m_shown->supplier, m_shown->from, m_shown->to);
        // A refusal on a reread is dropped, so the earlier figures stay on screen.
        if (!l.refusal)
            showLedger(l);
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void SupplierLedgerWindow::showLedger(const SupplierLedger::Ledger& l)
{
    // Stored before the table is filled, so printing and export follow exactly what is on screen.
    m_shown = l;
    // The current row is taken before clear() and restored afterwards, clamped to the new last
    // row, so a reread after another till's change keeps the user's place: row 12 with only 10
    // rows left becomes row 9.
    const int row = m_grid->currentIndex().row();
    m_rows->clear();
    m_rows->setHorizontalHeaderLabels(
        {tr("日期"), tr("单据编号"), tr("摘要"), tr("进货金额"), tr("退货金额"), tr("付款金额"), tr("结余"), tr("经手人"), tr("备注")});
    // The brought-forward row appears only when the ledger has one; it is dated l.from and fills
    // only the balance column.
    if (l.broughtForward)
        m_rows->appendRow({new QStandardItem(l.from), new QStandardItem, new QStandardItem(SupplierLedger::broughtForwardCaption()),
                           new QStandardItem, new QStandardItem, new QStandardItem, moneyItem(formatMoney(l.opening)),
                           new QStandardItem, new QStandardItem});
    for (const SupplierLedger::Entry& e : l.entries)
        m_rows->appendRow({new QStandardItem(e.date), new QStandardItem(e.number), new QStandardItem(e.kind),
                           moneyItem(blankIfZero(e.purchase)), moneyItem(blankIfZero(e.returned)),
                           moneyItem(blankIfZero(e.paid)), moneyItem(formatMoney(e.balance)),
                           new QStandardItem(e.handledBy), new QStandardItem(e.note)});
    if (row >= 0 && m_rows->rowCount() > 0)
        m_grid->setCurrentIndex(m_rows->index(std::min(row, m_rows->rowCount() - 1), 0));
    // Without a brought-forward balance the opening total is blank; the other four always show,
    // zero included.
    m_opening->setText(l.broughtForward ? formatMoney(l.opening) + tr(" 元") : QString());
    m_purchases->setText(formatMoney(l.purchases) + tr(" 元"));
    m_returns->setText(formatMoney(l.returns) + tr(" 元"));
    m_paid->setText(formatMoney(l.paid) + tr(" 元"));
    m_closing->setText(formatMoney(l.closing) + tr(" 元"));
}

void SupplierLedgerWindow::printList()
{
    // m_shown is set only by showLedger, so nothing can be printed before a search has been shown.
    if (!m_shown) {
        stop(tr("请先查询供货商的往来账。"));
        return;
    }
    // The sheet is built from the stored ledger, not from the table model.
    printSheet(SupplierLedger(m_ctx.db, m_ctx.session).printSheet(*m_shown), tr("供货商往来账"));
}

void SupplierLedgerWindow::exportRows()
{
    if (!m_shown) {
        stop(tr("请先查询供货商的往来账。"));
        return;
    }
    // Like printing, the export uses the stored ledger and needs one shown first.
    saveExport(SupplierLedger(m_ctx.db, m_ctx.session).exportTable(*m_shown), tr("供货商往来账"));
}
