/*
 * Shows the payables listing in a grid, one row per supplier and then a bold totals row. The last
 * successful listing is kept in m_shown, so printing and export use the figures on screen. load()
 * runs at construction and again on every document or supplier change, so the grid refreshes while
 * the window is open.
 */
#include "purchasing/ui/PayablesWindow.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "purchasing/ui/AdministratorsOnly.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

PayablesWindow::PayablesWindow(AppContext ctx, QWidget* parent) : QueryFrame(ctx, QStringLiteral("yingfukuan"), parent)
{
    setWindowTitle(tr("应付款一览"));
    m_title->setText(tr("应 付 款 一 览"));
    resize(900, 560);
    m_rows = new QStandardItemModel(this);
    m_grid->setModel(m_rows);
    m_total = addTotal(tr("应付款合计："), QStringLiteral("Label_heji"));
    m_totals->addStretch();
    QPushButton* print = addButton(QStringLiteral("Command_dayin"), tr("打 印"));
    QPushButton* exportButton = addButton(QStringLiteral("Command_shuchu"), tr("输出数据"));
    QPushButton* close = addButton(QStringLiteral("Command_guanbi"), tr("关 闭"));
    connect(print, &QPushButton::clicked, this, &PayablesWindow::printList);
    connect(exportButton, &QPushButton::clicked, this, &PayablesWindow::exportRows);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    load();
    followChanges(ShopChange::Kinds(ShopChange::Documents) | ShopChange::Suppliers, [this] { load(); });
}

PayablesWindow* PayablesWindow::showOver(AppContext ctx, QWidget* parent)
{
    // The administrator check comes first; when it refuses, nullptr is returned and no window is
    // constructed.
    return !administratorsOnly(ctx) ? nullptr : showModal(new PayablesWindow(ctx, parent));
}

void PayablesWindow::load()
{
    Payables::Listing l;
    try {
        // On a database error or a refusal, load() returns early and leaves the grid and m_shown
        // as they were.
        l = Payables(m_ctx.db, m_ctx.session).load();
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    if (l.refusal) {
        inform(m_ctx.prompter, *l.refusal);
        return;
    }
    // Stored only after a successful load, so print and export never work from a failed one.
    m_shown = l;
    // The current row is read before clear() so the selection can be restored after the refresh.
    const int row = m_grid->currentIndex().row();
    m_rows->clear();
    m_rows->setHorizontalHeaderLabels(QStringList{tr("供货商"), tr("应付款")} + Payables::ageCaptions());
    // Each row is the supplier, the total, then one cell per age bucket, matching the header built
    // from ageCaptions().
    const auto addRow = [this](const Payables::Owing& o, bool bold) {
        QList<QStandardItem*> items{new QStandardItem(o.supplier)};
        const auto money = [&items](const Decimal& d) {
            auto* item = new QStandardItem(formatMoney(d));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        };
        money(o.total);
        for (const Decimal& a : o.ages)
            money(a);
        if (bold)
            for (QStandardItem* item : items) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
        m_rows->appendRow(items);
    };
    for (const Payables::Owing& o : l.suppliers)
        addRow(o, false);
    addRow(l.totals, true);
    m_grid->setColumnWidth(0, 220);
    // The old row is clamped to the new last row: if a selection on index 4 meets a list of 3
    // rows, it lands on index 2.
    if (row >= 0)
        m_grid->setCurrentIndex(m_rows->index(std::min(row, m_rows->rowCount() - 1), 0));
    // The footer shows the totals row's overall figure followed by the currency unit.
    m_total->setText(formatMoney(l.totals.total) + tr(" 元"));
}

void PayablesWindow::printList()
{
    printSheet(Payables(m_ctx.db, m_ctx.session).printSheet(m_shown), tr("应付款一览"));
}

void PayablesWindow::exportRows()
{
    saveExport(Payables(m_ctx.db, m_ctx.session).exportTable(m_shown), tr("应付款一览"));
}
