/*
 * Lists what a payee took in a period, for the query type fixed at construction, with four money
 * totals. runQuery reads both selectors and passes them to showAnswer, which records them as the
 * shown payee and period. Print and export use those recorded values, not the boxes' current text,
 * and their buttons stay hidden until the first query. reread refills both lists and, once a query
 * has found rows, runs that query again in place.
 */
#include "receivables/ui/ReceiptQueryWindow.h"

#include "common/Formats.h"
#include "common/ListPrint.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "receivables/ReceiptQuery.h"
#include "reports/ExportTable.h"
#include "reports/QueryParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

ReceiptQueryWindow::ReceiptQueryWindow(AppContext ctx, int queryType, QWidget* parent)
    : QueryFrame(ctx, QStringLiteral("shoukuanchaxun"), parent), m_type(queryType)
{
    setWindowTitle(tr("数据查询"));
    // The title, both captions and the period list all depend on queryType.
    m_title->setText(ReceiptQuery::title(queryType));
    m_payee = addSelector(QStringLiteral("DataCombo1"));
    m_period = addSelector(QStringLiteral("DataCombo2"));
    m_payee.caption->setText(ReceiptQuery::payeeLabel(queryType));
    m_period.caption->setText(ReceiptQuery::periodLabel(queryType));
    m_receivable = addTotal(tr("应收款："), QStringLiteral("Label_yingshou"));
    m_received = addTotal(tr("已收款："), QStringLiteral("Label_yishou"));
    m_discount = addTotal(tr("优惠："), QStringLiteral("Label_youhui"));
    m_debt = addTotal(tr("欠款："), QStringLiteral("Label_qiankuan"));
    m_totals->addStretch();
    m_model->setMoneyColumns({3, 4, 5, 8});
    QPushButton* query = addButton(QStringLiteral("Command1"), tr("查询"));
    m_print = addButton(QStringLiteral("Command2"), tr("打印"));
    m_export = addButton(QStringLiteral("Command4"), tr("输出数据"));
    QPushButton* close = addButton(QStringLiteral("Command3"), tr("关闭"));
    connect(query, &QPushButton::clicked, this, &ReceiptQueryWindow::runQuery);
    connect(m_print, &QPushButton::clicked, this, &ReceiptQueryWindow::printRows);
    connect(m_export, &QPushButton::clicked, this, &ReceiptQueryWindow::exportRows);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Print and export stay hidden until a first query.
    m_print->hide();
    m_export->hide();
    fillSelector(m_payee, ReceiptQuery::payeeList());
    fillSelector(m_period, ReceiptQuery::periodList(queryType));
    setTabOrder(m_payee.box, m_period.box);
    setTabOrder(m_period.box, query);
    // The grid after "查询": the keyboard starts in the first selection box.
    setTabOrder(query, m_grid);
    followChanges(ShopChange::Kinds(ShopChange::Documents) | ShopChange::Staff, [this] { reread(); });
}

ReceiptQueryWindow* ReceiptQueryWindow::showOver(AppContext ctx, QWidget* desk)
{
    // The type is read from the session's QueryType text; toInt gives 0 for text that is not a
    // number.
    return showModal(new ReceiptQueryWindow(ctx, ctx.session.QueryType.toInt(), desk));
}

void ReceiptQueryWindow::runQuery()
{
    // Shown even when the query then finds nothing.
    m_print->show();
    m_export->show();
    const QString payee = m_payee.box->currentText();
    const QString period = m_period.box->currentText();
    try {
        if (!showAnswer(payee, period))
            stop(ReceiptQuery::noRows());
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

bool ReceiptQueryWindow::showAnswer(const QString& payee, const QString& period)
{
    const ReceiptQuery::Outcome out = ReceiptQuery(m_ctx.db, m_ctx.session).run(m_type, payee, period);
    // Recorded before the found check, so after an empty answer print and export ask for the same
    // payee and period.
    m_shownPayee = payee;
    m_shownPeriod = period;
    // reread runs the query again only when this latest answer had rows.
    m_listed = out.found;
    if (!out.found) {
        // The rows and totals of an earlier query must not stand beside this answer.
        clearRows();
        clearTotals();
        return false;
    }
    // Each total is the formatted money followed by " 元".
    const auto shown = [this](const Decimal& d) { return formatMoney(d) + tr(" 元"); };
    m_receivable->setText(shown(out.totals.receivable));
    m_received->setText(shown(out.totals.received));
    m_discount->setText(shown(out.totals.discount));
    m_debt->setText(shown(out.totals.debt()));
    showRows(out.grid);
    stretchColumn(1);
    return true;
}

void ReceiptQueryWindow::reread()
{
    refillSelector(m_payee, ReceiptQuery::payeeList());
    refillSelector(m_period, ReceiptQuery::periodList(m_type));
    if (!m_listed)
        return;
    try {
        // showAnswer's result is ignored here, so an answer that has become empty clears the
        // screen without a message.
        keepingPlace([this] { showAnswer(m_shownPayee, m_shownPeriod); });
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void ReceiptQueryWindow::clearTotals()
{
    for (QLabel* l : {m_receivable, m_received, m_discount, m_debt})
        l->clear();
}

void ReceiptQueryWindow::printRows()
{
    try {
        printSheet(ReceiptQuery(m_ctx.db, m_ctx.session).printSheet(m_type, m_shownPayee, m_shownPeriod),
                   tr("收款人查询"));
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void ReceiptQueryWindow::exportRows()
{
    ExportTable table;
    try {
        table = ReceiptQuery(m_ctx.db, m_ctx.session).exportTable(m_type, m_shownPayee, m_shownPeriod);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    saveExport(table, tr("收款人查询"));
}
