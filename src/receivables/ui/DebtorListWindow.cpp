/*
 * Shows every owing customer in a grid, puts the grand total of debts in a label on the totals
 * row, and offers print and export. Each of load, printList and exportRows builds a fresh Debtors
 * from the context's database and session. A DbError from any of them is reported through
 * databaseError and ends that action. The list reloads itself when documents or customers change,
 * keeping the place in the grid.
 */
#include "receivables/ui/DebtorListWindow.h"

#include "common/ListPrint.h"
#include "datastore/Database.h"
#include "receivables/Debtors.h"
#include "reports/ExportTable.h"
#include "reports/QueryParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

DebtorListWindow::DebtorListWindow(AppContext ctx, QWidget* parent)
    : QueryFrame(ctx, QStringLiteral("qiankuan"), parent)
{
    setWindowTitle(tr("欠 款 客 户 列 表"));
    m_title->setText(tr("欠 款 客 户 列 表"));
    resize(720, 560);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Label2"));
    m_totals->addStretch();
    m_totals->addWidget(m_total);
    // Grid columns 1, 2 and 3 are shown as money.
    m_model->setMoneyColumns({1, 2, 3});
    QPushButton* print = addButton(QStringLiteral("Command2"), tr("打 印"));
    QPushButton* exportButton = addButton(QStringLiteral("Command3"), tr("输出数据"));
    QPushButton* close = addButton(QStringLiteral("Command1"), tr("关 闭"));
    connect(print, &QPushButton::clicked, this, &DebtorListWindow::printList);
    connect(exportButton, &QPushButton::clicked, this, &DebtorListWindow::exportRows);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Filled once at opening; after that the change watch below reloads it.
    load();
    followChanges(ShopChange::Kinds(ShopChange::Documents) | ShopChange::Customers,
                  [this] { keepingPlace([this] { load(); }); });
}

DebtorListWindow* DebtorListWindow::showOver(AppContext ctx, QWidget* desk)
{
    return showModal(new DebtorListWindow(ctx, desk));
}

void DebtorListWindow::load()
{
    Debtors::Listing listing;
    try {
        listing = Debtors(m_ctx.db, m_ctx.session).load();
    } catch (const DbError& e) {
        databaseError(e.text());
        // After a database error the total and the rows keep what they showed before.
        return;
    }
    m_total->setText(Debtors::grandTotalCaption(listing.grandTotal));
    showRows(listing.grid);
    // Column 0 takes the spare width.
    stretchColumn(0);
}

void DebtorListWindow::printList()
{
    try {
        printSheet(Debtors(m_ctx.db, m_ctx.session).printSheet(), tr("欠款单"));
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void DebtorListWindow::exportRows()
{
    ExportTable table;
    try {
        table = Debtors(m_ctx.db, m_ctx.session).exportTable();
    } catch (const DbError& e) {
        databaseError(e.text());
        // Nothing is saved when reading the rows failed.
        return;
    }
    saveExport(table, tr("欠款客户"));
}
