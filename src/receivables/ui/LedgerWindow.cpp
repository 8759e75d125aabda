/*
 * Shows one customer's ledger rows and totals, and records repayments from the panel under the
 * grid. search resolves the typed name through findCustomer: a partial match narrows the selector
 * to the matching customers, and a full match shows that customer's ledger. confirmRepayment hands
 * the panel's fields to repay and shows any refusal it returns. On success it clears the amount,
 * takes the next document number and redraws the ledger. m_shownCustomer ties print and export to
 * the ledger on screen, and reread redraws that ledger when another till commits.
 */
#include "receivables/ui/LedgerWindow.h"

#include "common/Formats.h"
#include "common/KeyFilter.h"
#include "common/Session.h"
#include "widgets/NumberBoxes.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PaymentChooser.h"
#include "datastore/Database.h"
#include "receivables/CustomerLedger.h"
#include "receivables/Debtors.h"
#include "reports/QueryParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The amount box: "-", ".", the digits, Enter and Backspace; any other key is refused
// with the desk's message. Enter moves on.
class AmountKeys : public QObject
{
public:
    // The prompter is held by reference, so it must outlive this filter, which is parented to the
    // amount box.
    AmountKeys(Prompter& prompter, QObject* parent) : QObject(parent), m_prompter(prompter) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Text committed by an input method (Chinese typing) never arrives as key presses.
        if (event->type() == QEvent::InputMethod) {
            QString text = static_cast<QInputMethodEvent*>(event)->commitString();
            text.remove(QLatin1Char('-'));
            if (!isNumericText(text)) {
                refuse();
                return true;
            }
        }
        // Other events, including input-method text that passed, go on to the normal handling.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter never reaches the box; it only moves the focus to the next field.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            moveFocusOn(static_cast<QWidget*>(watched));
            return true;
        }
        // A typed minus passes before the numeric rule is asked, so a negative amount reaches
        // repay, which refuses it in its own words.
        if (key->text() == QLatin1String("-"))
            return false;
        // Every other key goes by numericKeyRule: only a Refuse answer shows the message and
        // swallows the key.
        if (numericKeyRule(key->key(), key->text(), key->modifiers()) == NumericKey::Refuse) {
            refuse();
            return true;
        }
        return false;
    }

private:
    void refuse()
    {
        m_prompter.inform(LedgerWindow::tr("不能输入字符，只能输入数字。"), LedgerWindow::tr("提示"), Prompter::Icon::Stop);
    }

    Prompter& m_prompter;
};

// Shows a notice returned by the service with its own text, title and icon.
void tell(Prompter& prompter, const Notice& n)
{
    prompter.inform(n.text, n.title, n.icon);
}

} // namespace

LedgerWindow::LedgerWindow(AppContext ctx, QWidget* parent) : QueryFrame(ctx, QStringLiteral("kehuzhangdan"), parent)
{
    setWindowTitle(tr("客户欠款明细"));
    m_title->setText(tr("客户欠款、还款、退货记录 "));
    m_customer = addSelector(QStringLiteral("DataCombo1"));
    m_customer.caption->setText(tr("选择客户名称："));
    QPushButton* searchButton = FormHelpers::button(QStringLiteral("Command1"), tr("搜索"), this);
    m_selectors->addWidget(searchButton);

    m_receivable = addTotal(tr("应收款合计："), QStringLiteral("Label2"));
    m_received = addTotal(tr("已收款合计："), QStringLiteral("Label3"));
    m_debt = addTotal(tr("欠款合计："), QStringLiteral("Label8"));
    m_discount = addTotal(tr("优惠："), QStringLiteral("Label17"));
    m_totals->addStretch();
    // Grid columns 3, 4, 5 and 8 are shown as money.
    m_model->setMoneyColumns({3, 4, 5, 8});

    // count() - 1 puts the panel just before the body's last item.
    m_body->insertWidget(m_body->count() - 1, buildRepaymentPanel());

    QPushButton* print = addButton(QStringLiteral("Command4"), tr("打  印"));
    QPushButton* exportButton = addButton(QStringLiteral("command6"), tr("输出数据"));
    QPushButton* close = addButton(QStringLiteral("Command5"), tr("关  闭"));

    connect(searchButton, &QPushButton::clicked, this, &LedgerWindow::search);
    // Every change of the list's text overwrites the repayment panel's customer box.
    connect(m_customer.box, &QComboBox::currentTextChanged, m_panelCustomer, &QLineEdit::setText);
    connect(print, &QPushButton::clicked, this, &LedgerWindow::printStatement);
    connect(exportButton, &QPushButton::clicked, this, &LedgerWindow::exportRows);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_customer.box, searchButton);

    // confirmRepayment sends this label's text as the repayment date.
    m_date->setText(m_ctx.session.TodayText);
    loadDebtors();
    // The first document number; after a database error the box stays empty and the window still
    // opens.
    try {
        m_number->setText(CustomerLedger(m_ctx.db, m_ctx.session).nextNumber());
    } catch (const DbError& e) {
        databaseError(e.text());
    }
    // The grid and the confirm button stay hidden until a first ledger is shown, so no repayment
    // can be confirmed before a search.
    m_grid->hide();
    m_confirm->hide();
    followChanges(ShopChange::Kinds(ShopChange::Documents) | ShopChange::Customers, [this] { reread(); });
}

void LedgerWindow::reread()
{
    // While narrowed the selector keeps the search's matches instead of being refilled with every
    // debtor.
    if (!m_narrowed) {
        // The repayment's customer box follows the list's text; what is typed there stays.
        const QString typed = m_panelCustomer->text();
        // Refilling can change the list's text, which through the connection above would overwrite
        // the panel's customer box; hence the save and restore.
        refillSelector(m_customer, Debtors::owingNames());
        m_panelCustomer->setText(typed);
    }
    try {
        m_number->setText(CustomerLedger(m_ctx.db, m_ctx.session).nextNumber());
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // Nothing to redraw when no ledger has been shown yet.
    if (m_shownCustomer.isEmpty() || m_grid->isHidden())
        return;
    // As after a repayment of this screen's own.
    keepingPlace([this] { showLedgerOf(m_shownCustomer, false, false); });
    m_panelDebt->setText(m_debt->text());
}

LedgerWindow* LedgerWindow::showOver(AppContext ctx, QWidget* desk)
{
    return showModal(new LedgerWindow(ctx, desk));
}

QWidget* LedgerWindow::buildRepaymentPanel()
{
    auto* panel = new QGroupBox(tr("客 户 还 款"), this);
    auto* grid = new QGridLayout(panel);
    auto* heading = new QLabel(tr("还 款 操 作"), panel);
    grid->addWidget(heading, 0, 0, 1, 2);
    m_panelCustomer = FormHelpers::box(QStringLiteral("Text3"), panel);
    m_summary = FormHelpers::box(QStringLiteral("Text1"), panel);
    m_summary->setText(tr("客户还款"));
    m_amount = FormHelpers::box(QStringLiteral("Text2"), panel);
    // Keys and input-method text go through AmountKeys.
    m_amount->installEventFilter(new AmountKeys(m_ctx.prompter, m_amount));
    // Pasted text too; a minus sign is left for the service to refuse in its own words.
    NumberBoxes::guard(m_amount, m_ctx.prompter, Messages::NumberKind::Money, true);
    m_payee = FormHelpers::box(QStringLiteral("Text5"), panel);
    m_number = FormHelpers::box(QStringLiteral("Text4"), panel);
    m_number->setReadOnly(true);
    m_number->setFocusPolicy(Qt::NoFocus);
    m_date = new QLabel(panel);
    m_date->setObjectName(QStringLiteral("Label_date"));
    m_panelDebt = new QLabel(panel);
    m_panelDebt->setObjectName(QStringLiteral("Label14"));
    m_confirm = FormHelpers::button(QStringLiteral("Command2"), tr("收款确认"), panel);
    auto* clearAmount = FormHelpers::button(QStringLiteral("Command3"), tr("清除"), panel);
    clearAmount->setFocusPolicy(Qt::NoFocus);

    const QList<QPair<QString, QWidget*>> rows = {
        {tr("客户名称"), m_panelCustomer}, {tr("摘要"), m_summary}, {tr("还款金额"), m_amount},
        {tr("收款人"), m_payee},           {tr("时间"), m_date},    {tr("单据编号"), m_number},
    };
    // Two lines of three fields.
    for (int i = 0; i < rows.size(); ++i) {
        const int line = 1 + i / 3;
        const int col = i % 3 * 2;
        grid->addWidget(FormHelpers::caption(rows[i].first, panel), line, col, Qt::AlignRight);
        grid->addWidget(rows[i].second, line, col + 1);
    }
    grid->addWidget(FormHelpers::caption(tr("欠款合计："), panel), 3, 0, Qt::AlignRight);
    grid->addWidget(m_panelDebt, 3, 1);
    // The chooser reads the trimmed amount through val whenever it needs it, and follows edits of
    // the amount box.
    m_way = new PaymentChooser(m_ctx, [this] { return val(m_amount->text().trimmed()); }, panel);
    m_way->listenTo(m_amount);
    grid->addWidget(FormHelpers::caption(tr("付款方式"), panel), 3, 2, Qt::AlignRight);
    grid->addWidget(m_way, 3, 3);
    grid->addWidget(clearAmount, 3, 4);
    grid->addWidget(m_confirm, 3, 5);

    // The amount box gets its Enter handling from AmountKeys instead.
    for (QLineEdit* e : {m_panelCustomer, m_summary, m_payee})
        enterMovesOn(e);
    connect(m_confirm, &QPushButton::clicked, this, &LedgerWindow::confirmRepayment);
    connect(clearAmount, &QPushButton::clicked, m_amount, &QLineEdit::clear);
    setTabOrder(m_panelCustomer, m_summary);
    setTabOrder(m_summary, m_amount);
    setTabOrder(m_amount, m_payee);
    setTabOrder(m_payee, m_confirm);
    return panel;
}

void LedgerWindow::loadDebtors()
{
    fillSelector(m_customer, Debtors::owingNames());
}

void LedgerWindow::clearTotals()
{
    // The discount is left alone here; showLedgerOf decides whether it is cleared.
    for (QLabel* l : {m_receivable, m_received, m_debt})
        l->clear();
}

bool LedgerWindow::showLedger(bool resetDiscount)
{
    return showLedgerOf(m_customer.box->currentText(), resetDiscount, true);
}

bool LedgerWindow::showLedgerOf(const QString& customer, bool resetDiscount, bool tellNone)
{
    CustomerLedger::Ledger ledger;
    try {
        ledger = CustomerLedger(m_ctx.db, m_ctx.session).search(customer);
    } catch (const DbError& e) {
        databaseError(e.text());
        return false;
    }
    // Taken as shown even when the customer has no rows, so print and export then ask for that
    // customer.
    m_shownCustomer = customer;
    m_grid->show();
    m_confirm->show();
    showRows(ledger.grid);
    // Column 2 takes the spare width.
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    if (!ledger.found) {
        clearTotals();
        // With no rows the discount is cleared only on a redraw that does not reset it, after a
        // repayment or a reread; a search leaves it as it stood.
        if (!resetDiscount)
            m_discount->clear();
        if (tellNone)
            stop(CustomerLedger::noRecords());
        return false;
    }
    m_receivable->setText(CustomerLedger::amountCaption(ledger.totals.receivable));
    m_received->setText(CustomerLedger::amountCaption(ledger.totals.received));
    m_debt->setText(CustomerLedger::amountCaption(ledger.totals.debt()));
    // Only a search sets the discount; redraws keep the figure already shown.
    if (resetDiscount)
        m_discount->setText(CustomerLedger::amountCaption(ledger.totals.discount));
    return true;
}

void LedgerWindow::search()
{
    const QString typed = m_customer.box->currentText();
    CustomerLedger::NameMatch match;
    try {
        match = CustomerLedger(m_ctx.db, m_ctx.session).findCustomer(typed);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // Candidates mean the typed text is part of several names.
    if (!match.candidates.isEmpty()) {
        // Part of several names: the list offers just those customers to pick from.
        if (fillSelector(m_customer, CustomerLedger::customersLike(typed))) {
            m_narrowed = true;
            m_customer.box->setEditText(typed);
            m_customer.box->setFocus();
            m_customer.box->showPopup();
        }
        return;
    }
    if (m_narrowed) {
        // The customer is found: the list offers every debtor again.
        loadDebtors();
        m_narrowed = false;
    }
    // The box must hold the matched full name before showLedger, which reads the box's text.
    if (m_customer.box->currentText() != match.customer)
        m_customer.box->setEditText(match.customer);
    // The payee is filled with the current user only when the ledger has rows.
    if (showLedger(true))
        m_payee->setText(m_ctx.session.CurrentUser);
    // Copied even when there were no rows, in which case the debt label is empty.
    m_panelDebt->setText(m_debt->text());
}

void LedgerWindow::confirmRepayment()
{
    // The fields go to repay as typed; checks such as a minus sign come back as a refusal notice.
    CustomerLedger::RepaymentInput in;
    in.customer = m_panelCustomer->text();
    in.summary = m_summary->text();
    in.amount = m_amount->text();
    in.payee = m_payee->text();
    in.date = m_date->text();
    // The payment split is worked out for the trimmed amount.
    in.payment = m_way->payment(val(in.amount.trimmed()));
    const CustomerLedger::Repayment r = CustomerLedger(m_ctx.db, m_ctx.session).repay(in);
    if (r.refusal) {
        tell(m_ctx.prompter, *r.refusal);
        return;
    }
    // Customer, summary and payee stay filled for another repayment; only the amount and the
    // payment way are reset.
    m_amount->clear();
    m_way->reset();
    // An empty next number keeps the one shown.
    if (!r.nextNumber.isEmpty())
        m_number->setText(r.nextNumber);
    // Redraws from the selector's customer, keeping the discount, and tells the user if no rows
    // remain.
    showLedger(false);
    m_panelDebt->setText(m_debt->text());
}

void LedgerWindow::printStatement()
{
    try {
        // Prints the ledger last shown, not the selector's current text; before any search the
        // customer is empty.
        printSheet(CustomerLedger(m_ctx.db, m_ctx.session).statement(m_shownCustomer), tr("对帐单"));
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void LedgerWindow::exportRows()
{
    ExportTable table;
    try {
        // Like print, the export follows the customer last shown.
        table = CustomerLedger(m_ctx.db, m_ctx.session).exportTable(m_shownCustomer);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    saveExport(table, tr("客户帐单"));
}
