/*
 * Lets an administrator pay a supplier and reprint payment vouchers. A table of suppliers with
 * their debts drives the form: selecting a row shows the supplier, its current debt and its recent
 * payments in the lower table. pay() gathers the amount, the ways, the advance tick and the note
 * into SupplierPayments::pay; on success it clears the form, reads both tables again and selects
 * the new voucher. Printing takes the selected row of the lower table, reads that voucher again by
 * number and sends its layout to m_output when one is set, otherwise to PrintService.
 */
#include "purchasing/ui/SupplierPaymentWindow.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "purchasing/PaymentVoucher.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberBoxes.h"
#include "widgets/PaymentChooser.h"
#include "widgets/PrintService.h"
#include "widgets/ScreenFit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

// A negative debt means the supplier holds an advance, shown as the positive amount: a debt of −50
// shows as an advance of 50.
QString debtCaption(const Decimal& debt)
{
    if (debt.isNegative())
        return SupplierPaymentWindow::tr("不欠款，预付余额 %1 元").arg(formatMoney(Decimal() - debt));
    return formatMoney(debt) + SupplierPaymentWindow::tr(" 元");
}

// The cells follow the lower table's headers, with the amount at index 4, the column named in the
// setRowTexts calls.
QStringList paymentCells(const SupplierPayments::Voucher& v)
{
    return {v.number, v.date, v.time, v.summary, formatMoney(v.amount), v.payment.listed(), v.operatorName, v.note};
}

} // namespace

SupplierPaymentWindow::SupplierPaymentWindow(AppContext ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_payments(ctx.db, ctx.session)
{
    setObjectName(QStringLiteral("fukuan"));
    setWindowTitle(tr("付款给供货商"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormHelpers::screenTitle(tr("付款给供货商"), this));

    auto* top = new QHBoxLayout;
    auto* listBox = new QGroupBox(tr("供货商（上下键选择，回车去填金额）"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    m_suppliers = FormHelpers::rowTable(QStringLiteral("Grid_gonghuo"), {tr("供货商"), tr("欠款")}, listBox);
    m_suppliers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_suppliers->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_suppliers->setColumnWidth(1, 110);
    listLayout->addWidget(m_suppliers);
    top->addWidget(listBox, 2);

    auto* form = new QGroupBox(tr("付 款"), this);
    auto* fields = new QGridLayout(form);
    m_supplier = new QLabel(form);
    m_supplier->setObjectName(QStringLiteral("Label_gonghuo"));
    m_debt = new QLabel(form);
    m_debt->setObjectName(QStringLiteral("Label_qiankuan"));
    m_amount = box(QStringLiteral("Text_jine"), form, tr("付款金额，按回车往下；F5现金 F6微信 F7支付宝 F8银行卡 F9分开付"));
    NumberBoxes::guard(m_amount, m_ctx.prompter, Messages::NumberKind::Money, true);
    // The chooser gets a function rather than a value, so it reads the amount as it stands
    // whenever it is asked.
    m_way = new PaymentChooser(m_ctx, [this] { return val(m_amount->text().trimmed()); }, form);
    m_advance = new QCheckBox(tr("预付"), form);
    m_advance->setObjectName(QStringLiteral("Check_yufu"));
    m_advance->setToolTip(tr("付的钱多于所欠的，多出的作为预付款，以后进货时抵用"));
    m_note = box(QStringLiteral("Text_beizhu"), form);
    // The tick box beside the ways, so that the window keeps to a small screen's height.
    auto* waysRow = new QWidget(form);
    auto* waysLayout = new QHBoxLayout(waysRow);
    waysLayout->setContentsMargins(0, 0, 0, 0);
    waysLayout->addWidget(m_way, 1);
    waysLayout->addWidget(m_advance);
    // The pairs are laid out one grid row each in this order; the status label takes the row after
    // the last.
    const QList<QPair<QString, QWidget*>> rows = {
        {tr("供货商："), m_supplier}, {tr("现欠款："), m_debt}, {tr("付款金额："), m_amount},
        {tr("付款方式："), waysRow},  {tr("备注："), m_note},
    };
    for (int i = 0; i < int(rows.size()); ++i) {
        fields->addWidget(caption(rows.at(i).first, form), i, 0, Qt::AlignRight);
        fields->addWidget(rows.at(i).second, i, 1);
    }
    QFont big = m_debt->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    m_supplier->setFont(big);
    m_debt->setFont(big);
    m_status = new QLabel(form);
    m_status->setObjectName(QStringLiteral("Label_tishi"));
    m_status->setWordWrap(true);
    fields->addWidget(m_status, int(rows.size()), 0, 1, 2);
    // The stretch below the status keeps the fields at the top of the group.
    fields->setRowStretch(int(rows.size()) + 1, 1);
    top->addWidget(form, 3);
    layout->addLayout(top, 3);

    auto* paidBox = new QGroupBox(tr("这个供货商最近的付款（选中后可重印）"), this);
    auto* paidLayout = new QVBoxLayout(paidBox);
    m_paid = FormHelpers::rowTable(QStringLiteral("Grid_fukuan"),
                   {tr("单号"), tr("日期"), tr("时间"), tr("摘要"), tr("金额"), tr("付款方式"), tr("经手人"), tr("备注")},
                   paidBox);
    m_paid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_paid->horizontalHeader()->setStretchLastSection(true);
    paidLayout->addWidget(m_paid);
    layout->addWidget(paidBox, 2);

    auto* bottom = new QHBoxLayout;
    m_number = box(QStringLiteral("Text_danhao"), this, tr("输入付款单号按回车，找到后按“打印”重印"));
    m_number->setMaximumWidth(160);
    bottom->addWidget(caption(tr("重印单号："), this));
    bottom->addWidget(m_number);
    bottom->addStretch();
    QPushButton* payButton = button(QStringLiteral("Command_fukuan"), tr("付款"), this);
    // Kept in a member so pay() can move the focus to it.
    QPushButton* printButton = m_printButton = button(QStringLiteral("Command_dayin"), tr("打印"), this, tr("打印下面选中的付款凭证"));
    QPushButton* previewButton = button(QStringLiteral("Command_yulan"), tr("预览"), this);
    QPushButton* pdfButton = button(QStringLiteral("Command_pdf"), tr("存为PDF"), this);
    QPushButton* closeButton = button(QStringLiteral("Command_guanbi"), tr("关闭"), this);
    for (QPushButton* b : {payButton, printButton, previewButton, pdfButton, closeButton})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    connect(payButton, &QPushButton::clicked, this, &SupplierPaymentWindow::pay);
    connect(printButton, &QPushButton::clicked, this, [this] { print(Way::Printer); });
    connect(previewButton, &QPushButton::clicked, this, [this] { print(Way::Preview); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { print(Way::Pdf); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_suppliers, &QTableWidget::itemSelectionChanged, this, &SupplierPaymentWindow::showSupplier);
    connect(m_number, &QLineEdit::returnPressed, this, &SupplierPaymentWindow::findPayment);

    m_way->listenTo(m_amount);
    m_way->listenTo(m_note);
    // Enter runs list, amount, note, then the pay button; from the advance tick it also goes to
    // the note.
    enterPressesFocusedButtonOnly(this);
    enterMovesTo(m_suppliers, m_amount);
    enterMovesTo(m_amount, m_note);
    enterMovesTo(m_advance, m_note);
    enterMovesTo(m_note, payButton);
    setTabOrder(m_suppliers, m_amount);
    setTabOrder(m_amount, m_way);
    setTabOrder(m_way, m_advance);
    setTabOrder(m_advance, m_note);
    setTabOrder(m_note, payButton);

    // Another till's payment or stock-in moves the debts; a supplier may come or go.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Kinds(ShopChange::Suppliers) | ShopChange::Documents,
                       [this](const ShopChange&) { rereadSuppliers(); });
    // The window is sized to 900×620, kept within the screen.
    ScreenFit::resizeWithin(this, {900, 620});
    // Fills the supplier table, selecting the first row, which in turn shows that supplier.
    rereadSuppliers();
    m_suppliers->setFocus();
}

SupplierPaymentWindow* SupplierPaymentWindow::showOver(AppContext ctx, QWidget* parent)
{
    // The QPointer becomes null once the window is destroyed, so a new window is made then; while
    // it lives the same one is shown again.
    static QPointer<SupplierPaymentWindow> window;
    return FormHelpers::showSingle(window, [&] { return new SupplierPaymentWindow(ctx, parent); });
}

QString SupplierPaymentWindow::chosenSupplier() const
{
    const int row = m_suppliers->currentRow();
    // Guards against a row without an item as well as no current row.
    return row >= 0 && m_suppliers->item(row, 0) ? m_suppliers->item(row, 0)->text() : QString();
}

void SupplierPaymentWindow::rereadSuppliers()
{
    // Taken before the rows are rewritten, so the same supplier can be selected again afterwards.
    const QString chosen = chosenSupplier();
    QList<SupplierPayments::SupplierDebt> list;
    try {
        list = m_payments.suppliers();
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // Signals are held while the rows are rewritten so showSupplier does not run for each
    // intermediate selection; it is called once at the end instead.
    const QSignalBlocker quiet(m_suppliers);
    m_suppliers->setRowCount(int(list.size()));
    // The first row is the fallback when the earlier supplier is gone; an empty list leaves no
    // row, and showSupplier then clears the form.
    int row = list.isEmpty() ? -1 : 0;
    for (int r = 0; r < int(list.size()); ++r) {
        FormHelpers::setRowTexts(m_suppliers, r, {list.at(r).supplier, formatMoney(list.at(r).debt)}, {1});
        if (list.at(r).supplier == chosen)
            row = r;
    }
    if (row >= 0)
        m_suppliers->selectRow(row);
    showSupplier();
}

void SupplierPaymentWindow::showSupplier()
{
    const QString supplier = chosenSupplier();
    m_supplier->setText(supplier);
    // With no supplier the debt and the payments are cleared.
    if (supplier.isEmpty()) {
        m_debt->clear();
        m_paid->setRowCount(0);
        return;
    }
    try {
        // The debt is read again from the database rather than taken from the table cell; a
        // failure leaves the payments table as it was.
        m_debt->setText(debtCaption(m_payments.debtOf(supplier)));
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    rereadPayments();
}

void SupplierPaymentWindow::rereadPayments(const QString& choose)
{
    // With no number given, the voucher selected now is chosen again; pay() passes the new
    // voucher's number instead.
    const QString chosen = choose.isEmpty() && m_paid->currentRow() >= 0 && m_paid->item(m_paid->currentRow(), 0)
                               ? m_paid->item(m_paid->currentRow(), 0)->text()
                               : choose;
    QList<SupplierPayments::Voucher> list;
    try {
        list = m_payments.recent(chosenSupplier());
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // Extra rows are dropped and the remaining ones overwritten in place.
    m_paid->setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
        FormHelpers::setRowTexts(m_paid, r, paymentCells(list.at(r)), {4});
        if (list.at(r).number == chosen)
            m_paid->selectRow(r);
    }
    m_paid->resizeColumnsToContents();
}

void SupplierPaymentWindow::pay()
{
    SupplierPayments::Input in;
    in.supplier = chosenSupplier();
    // The amount goes in as typed, for pay() to check; only the split across ways uses its trimmed
    // value.
    in.amount = m_amount->text();
    in.payment = m_way->payment(val(in.amount.trimmed()));
    in.advance = m_advance->isChecked();
    in.note = m_note->text();
    // The origin lives until pay() returns, covering the call below.
    const ActionOrigin origin(m_ctx.db, this);
    const ActionResult r = m_payments.pay(in);
    // A refused payment keeps everything typed and selects the amount for correction.
    if (!r.done) {
        inform(m_ctx.prompter, r.notice);
        m_amount->setFocus();
        m_amount->selectAll();
        return;
    }
    m_amount->clear();
    m_note->clear();
    m_way->reset();
    m_advance->setChecked(false);
    rereadSuppliers();
    // The new voucher's number is selected, so "打印" prints it straight away.
    rereadPayments(r.value);
    m_status->setText(tr("已付款，单号 %1。按“打印”打印付款凭证。").arg(r.value));
    m_printButton->setFocus();
}

void SupplierPaymentWindow::findPayment()
{
    // Upper-cased, so a number typed in small letters still matches.
    const QString number = m_number->text().trimmed().toUpper();
    if (number.isEmpty())
        return;
    std::optional<SupplierPayments::Voucher> v;
    try {
        v = m_payments.voucher(number);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // Not found: the status says so and the number is selected for retyping.
    if (!v) {
        m_status->setText(tr("没有单号为“%1”的付款。").arg(number));
        m_number->selectAll();
        return;
    }
    const auto found = m_suppliers->findItems(v->supplier, Qt::MatchExactly);
    // A change of selection runs showSupplier through the signal, which rebuilds the lower table
    // before it is searched below.
    if (!found.isEmpty())
        m_suppliers->selectRow(found.first()->row());
    // A payment older than the list shows, or of a supplier since removed, joins it at the top.
    const auto rows = m_paid->findItems(v->number, Qt::MatchExactly);
    int row = rows.isEmpty() ? -1 : rows.first()->row();
    if (row < 0) {
        m_paid->insertRow(0);
        FormHelpers::setRowTexts(m_paid, 0, paymentCells(*v), {4});
        row = 0;
    }
    m_paid->selectRow(row);
    // The found row is scrolled into view, as it may be far down the list.
    m_paid->scrollToItem(m_paid->item(row, 0));
    m_status->setText(tr("找到付款 %1（%2），按“打印”重印。").arg(v->number, v->supplier));
}

void SupplierPaymentWindow::print(Way way)
{
    const int row = m_paid->currentRow();
    // Printing needs a selected voucher row with an item in its first column.
    if (row < 0 || !m_paid->item(row, 0)) {
        m_ctx.prompter.inform(tr("请先在下面的列表中选中要打印的付款（付款后会自动选中）。"), tr("提示"),
                              Prompter::Icon::Stop);
        return;
    }
    std::optional<SupplierPayments::Voucher> v;
    try {
        // The voucher is read again by number, so what prints is the stored payment, not the
        // table's text.
        v = m_payments.voucher(m_paid->item(row, 0)->text());
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // A voucher no longer stored prints nothing, with no message.
    if (!v)
        return;
    const PrintLayout layout = PaymentVoucher::layout(*v, m_ctx.session);
    // When an output is set it takes every way in place of printing, previewing or saving.
    if (m_output) {
        m_output(way, layout, PaymentVoucher::paper());
        return;
    }
    const QString name = PaymentVoucher::title() + v->number;
    PrintService service(m_ctx.prompter, this);
    switch (way) {
    case Way::Printer:
        // One copy, under the name built from the voucher title and number.
        service.print(layout, PaymentVoucher::paper(), 1, name);
        break;
    case Way::Preview:
        service.preview(layout, PaymentVoucher::paper(), 1, name);
        break;
    case Way::Pdf:
        // An empty path means the choice was cancelled, and nothing is saved.
        if (const QString path = PrintService::askPdfPath(this, name); !path.isEmpty())
            service.saveAsPdf(layout, PaymentVoucher::paper(), path);
        break;
    }
}

void SupplierPaymentWindow::databaseError(const QString& text)
{
    informDatabaseError(m_ctx.prompter, text);
}
