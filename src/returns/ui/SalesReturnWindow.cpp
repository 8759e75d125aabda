#include "returns/ui/SalesReturnWindow.h"

#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "masterdata/ProductCatalog.h"
#include "widgets/NumberBoxes.h"
#include "widgets/PaymentChooser.h"
#include "widgets/ChangeFollower.h"
#include "widgets/ClickLabel.h"
#include "widgets/EnterKeys.h"
#include "masterdata/ui/ScanWatcher.h"
#include "widgets/FormHelpers.h"
#include "widgets/ScreenFit.h"
#include "widgets/NumberDelegate.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "masterdata/ui/ProductPicker.h"
#include "datastore/DocumentNumbers.h"
#include "salesdesk/SalesDraft.h"
#include "salesdesk/SlipData.h"
#include "salesdesk/ui/SlipPrintActions.h"
#include "ticketprinter/ui/TicketPrinting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

QPointer<SalesReturnWindow>& openWindow()
{
    static QPointer<SalesReturnWindow> window;
    return window;
}

QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(110);
    return c;
}

void fill(QComboBox* combo, const Database& db, const ListQuery& list)
{
    const QString typed = combo->currentText();
    combo->clear();
    QSqlQuery q = db.exec(list.sql, list.params);
    while (q.next())
        combo->addItem(q.value(0).toString());
    combo->setEditText(typed);
}

} // namespace

SalesReturnWindow::SalesReturnWindow(AppContext ctx, const QString& shipper, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_return(ctx.db, ctx.session)
{
    setObjectName(QStringLiteral("tuihuo"));
    setWindowTitle(tr("销售退货"));
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(tr("开 销 售 退 货 单"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setAlignment(Qt::AlignCenter);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);

    auto* header = new QHBoxLayout;
    m_customer = combo("DataCombo1", this);
    m_number = box(QStringLiteral("Text9"), this);
    m_number->setReadOnly(true);
    m_date = box(QStringLiteral("Text10"), this);
    m_shipper = combo("DataCombo4", this);
    m_staff = combo("DataCombo6", this);
    header->addWidget(caption(tr("客  户："), this));
    header->addWidget(m_customer, 2);
    header->addWidget(caption(tr("编  号："), this));
    header->addWidget(m_number, 1);
    header->addWidget(caption(tr("日  期："), this));
    header->addWidget(m_date, 1);
    header->addWidget(caption(tr("发货人："), this));
    header->addWidget(m_shipper, 1);
    header->addWidget(caption(tr("业绩"), this));
    header->addWidget(m_staff, 1);
    layout->addLayout(header);

    ProductPicker::Names pickerNames;
    pickerNames.keywordTip = tr("双击可以增减商品的关键字");
    m_picker = new ProductPicker(ctx.db, pickerNames, this);
    m_picker->bottomRow()->addWidget(caption(tr("输入编号前一、二位可快速查找"), this));
    layout->addWidget(m_picker, 2);

    auto* entry = new QGridLayout;
    m_code = box(QStringLiteral("Text1"), this);
    m_name = box(QStringLiteral("Text18"), this);
    m_unit = combo("DataCombo3", this);
    m_quantity = box(QStringLiteral("Text4"), this);
    m_price = box(QStringLiteral("Text5"), this);
    m_amount = box(QStringLiteral("Text6"), this);
    auto* priceLabel = new ClickLabel(tr("单价"), this);
    priceLabel->setObjectName(QStringLiteral("Label9"));
    priceLabel->setToolTip(tr("点击查看客户最近交易信息"));
    entry->addWidget(caption(tr("商品编号"), this), 0, 0);
    entry->addWidget(caption(tr("品名及规格"), this), 0, 1);
    entry->addWidget(caption(tr("单位"), this), 0, 2);
    entry->addWidget(caption(tr("数量"), this), 0, 3);
    entry->addWidget(priceLabel, 0, 4);
    entry->addWidget(caption(tr("金额"), this), 0, 5);
    entry->addWidget(m_code, 1, 0);
    entry->addWidget(m_name, 1, 1);
    entry->addWidget(m_unit, 1, 2);
    entry->addWidget(m_quantity, 1, 3);
    entry->addWidget(m_price, 1, 4);
    entry->addWidget(m_amount, 1, 5);
    m_add = button(QStringLiteral("Command1"), tr("退货"), this);
    entry->addWidget(m_add, 1, 6);
    entry->setColumnStretch(1, 3);
    layout->addLayout(entry);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    // Tab goes on to the totals and the commit; the arrow keys move within the lines.
    m_grid->setTabKeyNavigation(false);
    m_model = new QSqlQueryModel(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setItemDelegateForColumn(5, new NumberDelegate(false, m_grid));
    m_grid->setItemDelegateForColumn(6, new NumberDelegate(false, m_grid));
    m_grid->setItemDelegateForColumn(7, new NumberDelegate(true, m_grid));
    layout->addWidget(m_grid, 2);

    auto* totals = new QHBoxLayout;
    m_total = box(QStringLiteral("Text2"), this);
    m_debt = box(QStringLiteral("Text11"), this);
    m_left = box(QStringLiteral("Text12"), this);
    m_cash = box(QStringLiteral("Text3"), this);
    for (QLineEdit* e : {m_total, m_debt, m_left, m_cash})
        e->setReadOnly(true);
    totals->addWidget(caption(tr("本次退货合计："), this));
    totals->addWidget(m_total);
    totals->addWidget(caption(tr("此客户欠款金额："), this));
    totals->addWidget(m_debt);
    totals->addWidget(caption(tr("本次退货后仍欠款："), this));
    totals->addWidget(m_left);
    totals->addWidget(caption(tr("实退现金："), this));
    totals->addWidget(m_cash);
    m_refundWay = new PaymentChooser(ctx, {}, this);
    m_refundWay->setToolTip(tr("退款方式：F5 现金，F6 微信，F7 支付宝，F8 银行卡"));
    m_refundWay->listenTo(this);
    totals->addWidget(caption(tr("退款方式："), this));
    totals->addWidget(m_refundWay);
    layout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    m_commit = button(QStringLiteral("Command9"), tr("退货确认"), this);
    m_print = button(QStringLiteral("Command2"), tr("打印"), this);
    m_noPrint = button(QStringLiteral("Command3"), tr("不打印"), this);
    m_cancel = button(QStringLiteral("command6"), tr("取消退单"), this);
    QPushButton* close = button(QStringLiteral("Command8"), tr("关闭"), this);
    for (QPushButton* b : {m_commit, m_print, m_noPrint, m_cancel, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Numbers through the desk's key rule, pasted text through its number rule.
    for (QLineEdit* e : {m_quantity, m_price, m_amount}) {
        auto* filter = new NumericKeyFilter(ctx.prompter, e);
        e->installEventFilter(filter);
        connect(filter, &NumericKeyFilter::moveOn, this, [this] { focusNextChild(); });
    }
    NumberBoxes::guard(m_quantity, ctx.prompter, Messages::NumberKind::Quantity);
    NumberBoxes::guard(m_price, ctx.prompter);
    NumberBoxes::guard(m_amount, ctx.prompter, Messages::NumberKind::Money);
    connect(m_quantity, &QLineEdit::textEdited, this, &SalesReturnWindow::recomputeAmount);
    connect(m_price, &QLineEdit::textEdited, this, &SalesReturnWindow::recomputeAmount);
    connect(m_name, &QLineEdit::textEdited, m_picker, &ProductPicker::showNameSearch);
    connect(m_code, &QLineEdit::editingFinished, this, &SalesReturnWindow::codeTyped);
    connect(m_picker, &ProductPicker::productChosen, this, &SalesReturnWindow::productChosen);
    connect(m_picker, &ProductPicker::failed, this, [this](const QString& e) { informDatabaseError(m_ctx.prompter, e); });
    connect(priceLabel, &ClickLabel::clicked, this, &SalesReturnWindow::showHistory);
    connect(m_add, &QPushButton::clicked, this, &SalesReturnWindow::addLine);
    connect(m_commit, &QPushButton::clicked, this, &SalesReturnWindow::commitReturn);
    connect(m_print, &QPushButton::clicked, this, &SalesReturnWindow::printReturn);
    connect(m_noPrint, &QPushButton::clicked, this, &SalesReturnWindow::skipPrint);
    connect(m_cancel, &QPushButton::clicked, this, &SalesReturnWindow::cancelReturn);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    installEnterKeys(this);
    // After the Enter keys, so that a scanner's Enter is seen first.
    auto* scanner = new ScanWatcher(m_code);
    connect(scanner, &ScanWatcher::scanned, this, &SalesReturnWindow::scanCode);
    enterGoesToFound(m_name, m_picker->productView()); // after the Enter keys, so that it is asked first

    const QString today = ctx.session.TodayText.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                          : ctx.session.TodayText;
    m_date->setText(today);
    try {
        m_return.cancel();
        m_picker->reload();
    } catch (const DbError& e) {
        informDatabaseError(ctx.prompter, e.text());
    }
    const ShopChange::Kinds shown = ShopChange::Kinds(ShopChange::Customers) | ShopChange::Staff | ShopChange::Products;
    reloadLists(shown);
    // The lists are read once, then again when what they show changes; never under a box
    // being typed in or with its list open.
    m_follower = new ChangeFollower(this, ctx.db.changes(), shown,
                                    [this](const ShopChange& change) { reloadLists(change.kinds); });
    m_follower->setBusy([this] {
        for (QComboBox* c : {m_customer, m_shipper, m_staff, m_unit})
            if (c->hasFocus() && (c->lineEdit()->isModified() || c->view()->isVisible()))
                return true;
        return false;
    });
    connect(qApp, &QApplication::focusChanged, m_follower, &ChangeFollower::catchUp);
    resetForNext();
    m_shipper->setEditText(shipper);
    ScreenFit::resizeWithin(this, {1000, 700});
}

SalesReturnWindow* SalesReturnWindow::showOver(AppContext ctx, QWidget* desk, const QString& shipper)
{
    const bool open = !openWindow().isNull();
    SalesReturnWindow* w = FormHelpers::showSingle(openWindow(), [&] { return new SalesReturnWindow(ctx, shipper, desk); });
    // A return already under way keeps its shipper; an empty one follows the desk.
    if (open && w->m_return.shipper().isEmpty())
        w->m_shipper->setEditText(shipper);
    return w;
}

void SalesReturnWindow::tell(const Notice& n)
{
    m_ctx.prompter.inform(n.text, n.title, n.icon);
}

void SalesReturnWindow::reloadLists(ShopChange::Kinds kinds)
{
    try {
        if (kinds & ShopChange::Customers)
            fill(m_customer, m_ctx.db, SalesDraft::customerList());
        if (kinds & ShopChange::Staff) {
            fill(m_shipper, m_ctx.db, SalesDraft::issuerList());
            fill(m_staff, m_ctx.db, SalesDraft::staffList());
        }
        if (kinds & ShopChange::Products)
            fill(m_unit, m_ctx.db, SalesDraft::productUnitList());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesReturnWindow::productChosen(const QString& name)
{
    try {
        const auto chosen = SalesDraft(m_ctx.db, m_ctx.session).choose(name);
        if (!chosen)
            return;
        m_code->setText(chosen->code);
        m_name->setText(chosen->name);
        m_unit->setEditText(chosen->unit);
        // What this customer paid for it, not today's list price.
        const QString paid = m_return.paidPrice(chosen->code, m_customer->currentText());
        m_price->setText(paid.isEmpty() ? chosen->price : paid);
        recomputeAmount();
        m_quantity->setFocus();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesReturnWindow::codeTyped()
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty() || !m_name->text().trimmed().isEmpty())
        return;
    try {
        if (const auto chosen = SalesDraft(m_ctx.db, m_ctx.session).chooseByCode(code))
            productChosen(chosen->name);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesReturnWindow::scanCode(const QString& code)
{
    const SalesReturn::LineInput heading{m_customer->currentText(), m_shipper->currentText(), {}, {}, {}, {}, {}, {},
                                         m_number->text(), m_date->text().trimmed()};
    const auto r = m_return.scan(code, heading);
    if (r.refusal) {
        if (!r.name.isEmpty()) {
            // The product stays on the line, quantity 1, for the operator to put right.
            productChosen(r.name);
            m_quantity->setText(QStringLiteral("1"));
            recomputeAmount();
        }
        tell(*r.refusal);
        m_code->setFocus();
        m_code->selectAll(); // the next scan replaces it
        return;
    }
    lineTaken(r.totals);
    m_code->setFocus();
}

void SalesReturnWindow::lineTaken(const SalesReturn::Totals& t)
{
    showTotals(t);
    m_commit->setEnabled(true);
    rebindGrid();
    for (QLineEdit* e : {m_code, m_name, m_quantity, m_price, m_amount})
        e->clear();
    m_unit->setEditText(QString());
}

void SalesReturnWindow::recomputeAmount()
{
    m_amount->setText(SalesDraft::amountText(m_quantity->text(), m_price->text()));
}

void SalesReturnWindow::showHistory()
{
    try {
        m_ctx.prompter.inform(SalesDraft(m_ctx.db, m_ctx.session)
                                  .customerHistory(m_code->text().trimmed(), m_customer->currentText().trimmed()));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesReturnWindow::showTotals(const SalesReturn::Totals& t)
{
    m_total->setText(t.total);
    m_debt->setText(t.debt);
    m_left->setText(t.remainingDebt);
    m_cash->setText(t.cash);
}

void SalesReturnWindow::rebindGrid(const QString& committedNumber)
{
    try {
        if (committedNumber.isEmpty()) {
            m_model->setQuery(ScratchTables(m_ctx.db).openDeskGrid(ScratchTables::Owner::Return));
            m_grid->hideColumn(0);
        } else {
            m_model->setQuery(ProductCatalog(m_ctx.db).open(
                {QStringLiteral("SELECT id, kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu "
                                "FROM songhuodan WHERE bianhao = ? ORDER BY id"),
                 {committedNumber}}));
        }
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    const QStringList headings = {QString(), tr("客户"), tr("商品编号"), tr("品名及规格"), tr("单位"),
                                  tr("数量"), tr("单价"), tr("金额"), tr("备注")};
    for (int c = 0; c < headings.size() && c < m_model->columnCount(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, headings[c]);
    m_grid->hideColumn(0);
}

void SalesReturnWindow::addLine()
{
    SalesReturn::LineInput in{m_customer->currentText(), m_shipper->currentText(), m_code->text(), m_name->text(),
                              m_unit->currentText(), m_quantity->text(), m_price->text(), m_amount->text(),
                              m_number->text(), m_date->text().trimmed()};
    const auto r = m_return.addLine(in);
    if (r.refusal) {
        tell(*r.refusal);
        return;
    }
    lineTaken(r.totals);
    m_staff->setEditText(m_staff->currentText());
    m_picker->showPrefixFilter();
    m_name->setFocus();
}

void SalesReturnWindow::commitReturn()
{
    const auto r = m_return.commit({m_staff->currentText(), m_date->text().trimmed(), m_refundWay->way()});
    if (r.refusal) {
        tell(*r.refusal);
        return;
    }
    m_refundWay->reset();
    m_number->setText(r.number);
    showTotals(r.totals);
    setCommitted(true);
    rebindGrid(r.number);
    TicketPrinting::openDrawerFor(m_ctx, r.cashOut, tr("这张退货单已经保存。"));
    if (m_ctx.prompter.ask(tr("      是否要打印？ 要打印请按“是”，不打印请按“否”     "), tr("提示")))
        printReturn();
    else
        skipPrint();
}

void SalesReturnWindow::printReturn()
{
    const QString title = m_ctx.session.DefaultSlipType;
    m_ctx.session.DefaultSlipType = tr("退 货 单");
    SlipPrintActions::printSlip(m_ctx, this);
    m_ctx.session.DefaultSlipType = title;
    resetForNext();
}

void SalesReturnWindow::skipPrint()
{
    resetForNext();
}

void SalesReturnWindow::cancelReturn()
{
    try {
        m_return.cancel();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    rebindGrid();
    // No figure of the dropped return stays on screen.
    m_total->setText(QStringLiteral("0"));
    m_cash->setText(QStringLiteral("0"));
    m_debt->clear();
    m_left->clear();
    m_commit->setEnabled(false);
}

void SalesReturnWindow::resetForNext()
{
    try {
        m_return.cancel();
        m_number->setText(DocumentNumbers::next(m_ctx.db, m_ctx.session.DocNumberPrefix));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    rebindGrid();
    m_total->clear();
    m_cash->setText(QStringLiteral("0"));
    m_debt->clear();
    m_left->clear();
    setCommitted(false);
}

void SalesReturnWindow::setCommitted(bool committed)
{
    m_add->setEnabled(!committed);
    m_cancel->setEnabled(!committed);
    m_commit->setEnabled(false);
    m_print->setEnabled(committed);
    m_noPrint->setEnabled(committed);
}

void SalesReturnWindow::closeEvent(QCloseEvent* event)
{
    try {
        m_return.cancel();
        SlipData::readPrintDefaults(m_ctx.db, m_ctx.session);
    } catch (const DbError&) {
        // Closing never stops on the database; the lines are dropped at the next opening.
    }
    event->accept();
}
