/*
 * Runs the sales-return dialog. The constructor builds the heading, product picker, line entry,
 * lines grid and refund panel, and wire() routes their signals to this window's slots. Each action
 * calls the SalesReturn in m_return and sends the result back to the parts: a refusal becomes a
 * notice, and otherwise the totals, grid and entry boxes are refreshed. Lines come from typing or
 * scanning, and the commit takes the staff, date and refund way. Printing or skipping then calls
 * resetForNext, which fetches a new number. Database errors are caught step by step and shown
 * through the prompter, so the dialog keeps going.
 */
#include "returns/ui/SalesReturnWindow.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/ScreenFit.h"
#include "datastore/Database.h"
#include "masterdata/ui/ProductPicker.h"
#include "masterdata/ui/ScanWatcher.h"
#include "returns/ui/RefundPanel.h"
#include "returns/ui/ReturnHeading.h"
#include "returns/ui/ReturnLineEntry.h"
#include "returns/ui/ReturnLinesGrid.h"
#include "salesdesk/ui/SlipPrintActions.h"
#include "ticketprinter/ui/TicketPrinting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The static QPointer holds the open window and becomes null once that window is destroyed. This
// lets showOver and showSingle tell whether a window is already up.
QPointer<SalesReturnWindow>& openWindow()
{
    static QPointer<SalesReturnWindow> window;
    return window;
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
    m_heading = new ReturnHeading(this);
    layout->addWidget(m_heading);
    ProductPicker::Names pickerNames;
    pickerNames.keywordTip = tr("双击可以增减商品的关键字");
    m_picker = new ProductPicker(ctx.db, pickerNames, this);
    m_picker->bottomRow()->addWidget(FormHelpers::caption(tr("输入编号前一、二位可快速查找"), this));
    layout->addWidget(m_picker, 2);
    m_entry = new ReturnLineEntry(ctx, this);
    layout->addWidget(m_entry);
    m_grid = new ReturnLinesGrid(this);
    layout->addWidget(m_grid, 2);
    m_refund = new RefundPanel(ctx, this);
    m_refund->listenForWays(this);
    layout->addWidget(m_refund);
    wire();

    // The session's TodayText replaces the system date whenever it is non-empty.
    m_heading->setDate(ctx.session.TodayText.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                       : ctx.session.TodayText);
    try {
        // cancel() runs before anything is shown, so lines a failed leave() left behind are
        // dropped first. A database error here is reported and construction goes on.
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
    m_follower->setBusy([this] { return m_heading->typing() || m_entry->typing(); });
    // Every focus change calls catchUp. That is the point at which the busy check above may have
    // turned false.
    connect(qApp, &QApplication::focusChanged, m_follower, &ChangeFollower::catchUp);
    // resetForNext puts the number from startNext into the heading. The shipper is set afterwards,
    // and resetForNext does not touch it.
    resetForNext();
    m_heading->setShipper(shipper);
    ScreenFit::resizeWithin(this, {1000, 700});
}

void SalesReturnWindow::wire()
{
    connect(m_entry, &ReturnLineEntry::nameTyped, m_picker, &ProductPicker::showNameSearch);
    connect(m_entry, &ReturnLineEntry::codeTyped, this, &SalesReturnWindow::codeTyped);
    connect(m_entry, &ReturnLineEntry::historyRequested, this, &SalesReturnWindow::showHistory);
    connect(m_entry, &ReturnLineEntry::addRequested, this, &SalesReturnWindow::addLine);
    // The price follows the unit: what the customer paid per that unit.
    connect(m_entry, &ReturnLineEntry::unitChosen, this, [this](const QString& unit) {
        try {
            // The price is looked up by the line's code, the heading's customer and the chosen
            // unit together.
            m_entry->setPrice(m_return.priceIn(m_entry->code(), m_heading->customer(), unit));
        } catch (const DbError& e) {
            informDatabaseError(m_ctx.prompter, e.text());
        }
    });
    connect(m_picker, &ProductPicker::productChosen, this, &SalesReturnWindow::productChosen);
    connect(m_picker, &ProductPicker::failed, this, [this](const QString& e) { informDatabaseError(m_ctx.prompter, e); });
    connect(m_refund, &RefundPanel::commitRequested, this, &SalesReturnWindow::commitReturn);
    connect(m_refund, &RefundPanel::printRequested, this, &SalesReturnWindow::printReturn);
    connect(m_refund, &RefundPanel::skipRequested, this, &SalesReturnWindow::skipPrint);
    connect(m_refund, &RefundPanel::cancelRequested, this, &SalesReturnWindow::cancelReturn);
    connect(m_refund, &RefundPanel::closeRequested, this, &QDialog::close);
    installEnterKeys(this);
    // After the Enter keys, so that a scanner's Enter is seen first.
    auto* scanner = new ScanWatcher(m_entry->codeBox());
    connect(scanner, &ScanWatcher::scanned, this, &SalesReturnWindow::scanCode);
    // After the Enter keys, so that it is asked first.
    enterGoesToFound(m_entry->nameBox(), m_picker->productView());
}

SalesReturnWindow* SalesReturnWindow::showOver(AppContext ctx, QWidget* desk, const QString& shipper)
{
    // open is read before showSingle, because after that call the pointer is set in every case.
    // Only a window that was already open gets the empty-shipper check.
    const bool open = !openWindow().isNull();
    SalesReturnWindow* w = FormHelpers::showSingle(openWindow(), [&] { return new SalesReturnWindow(ctx, shipper, desk); });
    // A return already under way keeps its shipper; an empty one follows the desk.
    if (open && w->m_return.shipper().isEmpty())
        w->m_heading->setShipper(shipper);
    return w;
}

void SalesReturnWindow::tell(const Notice& n)
{
    m_ctx.prompter.inform(n.text, n.title, n.icon);
}

void SalesReturnWindow::reloadLists(ShopChange::Kinds kinds)
{
    using List = SalesReturn::List;
    try {
        // Kinds is a set of flags, so each kind reloads only its own boxes. Staff fills both the
        // shippers list and the staff list.
        if (kinds & ShopChange::Customers)
            m_heading->showCustomers(m_return.entries(List::Customers));
        if (kinds & ShopChange::Staff) {
            m_heading->showShippers(m_return.entries(List::Shippers));
            m_heading->showStaff(m_return.entries(List::Staff));
        }
        if (kinds & ShopChange::Products)
            m_entry->showUnits(m_return.entries(List::Units));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesReturnWindow::showChosen(const std::optional<SalesDraft::Chosen>& chosen)
{
    // An empty result means nothing was found, and the entry boxes keep what was typed.
    if (!chosen)
        return;
    try {
        // The units are loaded before showChosen fills the boxes. If the unit lookup fails, it is
        // reported and the product is still shown.
        m_entry->showProductUnits(m_return.unitsOf(chosen->code));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    m_entry->showChosen(*chosen);
    m_entry->quantityBox()->setFocus();
}

void SalesReturnWindow::productChosen(const QString& name)
{
    try {
        showChosen(m_return.choose(name, m_heading->customer()));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesReturnWindow::codeTyped()
{
    const QString code = m_entry->code().trimmed();
    // A code is looked up only while the name box is blank, so a product already chosen by name is
    // not replaced while its code is edited.
    if (code.isEmpty() || !m_entry->name().trimmed().isEmpty())
        return;
    try {
        showChosen(m_return.chooseByCode(code, m_heading->customer()));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

SalesReturn::LineInput SalesReturnWindow::withHeading(SalesReturn::LineInput in) const
{
    in.customer = m_heading->customer();
    in.shipper = m_heading->shipper();
    in.number = m_heading->number();
    in.date = m_heading->date();
    return in;
}

void SalesReturnWindow::scanCode(const QString& code)
{
    // A scan sends only the heading's fields. SalesReturn::scan works out the line from the code
    // alone.
    const auto r = m_return.scan(code, withHeading({}));
    QLineEdit* codeBox = m_entry->codeBox();
    if (r.refusal) {
        // A refusal that still names a product fills the line so the operator can adjust it. A
        // refusal without a name shows only the notice.
        if (!r.name.isEmpty()) {
            // The product stays on the line, quantity 1, for the operator to put right.
            productChosen(r.name);
            m_entry->setQuantity(QStringLiteral("1"));
        }
        tell(*r.refusal);
        codeBox->setFocus();
        codeBox->selectAll(); // the next scan replaces it
        return;
    }
    lineTaken(r.totals);
    codeBox->setFocus();
}

void SalesReturnWindow::lineTaken(const SalesReturn::Totals& t)
{
    m_refund->showTotals(t);
    m_refund->setCommitEnabled(true);
    // The grid is rebound before the entry is cleared. Commit is enabled because at least one line
    // is now on the return.
    rebindGrid();
    m_entry->clearLine();
}

void SalesReturnWindow::showHistory()
{
    try {
        m_ctx.prompter.inform(m_return.customerHistory(m_entry->code(), m_heading->customer()));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesReturnWindow::rebindGrid(const QString& committedNumber)
{
    try {
        // An empty committedNumber shows the open lines being entered. After a commit, the stored
        // return's number selects its lines instead. The headings are reapplied even if the query
        // failed.
        m_grid->showLines(m_return.openLines(committedNumber));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    m_grid->nameColumns();
}

void SalesReturnWindow::addLine()
{
    const auto r = m_return.addLine(withHeading(m_entry->input()));
    // On a refusal the boxes keep what was typed, so the operator can correct it and add again.
    if (r.refusal) {
        tell(*r.refusal);
        return;
    }
    lineTaken(r.totals);
    // After a successful add, the staff choice is kept, the picker returns to its prefix filter,
    // and focus goes to the name box for the next product.
    m_heading->keepStaff();
    m_picker->showPrefixFilter();
    m_entry->nameBox()->setFocus();
}

void SalesReturnWindow::commitReturn()
{
    const auto r = m_return.commit({m_heading->staff(), m_heading->date(), m_refund->refundWay()});
    // A refused commit changes nothing on screen, and the return stays open.
    if (r.refusal) {
        tell(*r.refusal);
        return;
    }
    m_refund->resetWay();
    // The order of steps after a commit: the stored number goes into the heading, adding is
    // locked, the grid shows the stored return, the drawer opens for cashOut, and then the print
    // question is asked. Both answers end in resetForNext.
    m_heading->setNumber(r.number);
    m_refund->showTotals(r.totals);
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
    // DefaultSlipType is swapped in only for printSlip and then restored, so the desk's own slip
    // title stays as it was.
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
        // Unlike resetForNext, cancelling does not call startNext, so the heading keeps the same
        // number. Totals are cleared with true here, whereas resetForNext passes false.
        m_return.cancel();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    rebindGrid();
    m_refund->clearTotals(true);
    m_refund->setCommitEnabled(false);
}

void SalesReturnWindow::resetForNext()
{
    try {
        m_heading->setNumber(m_return.startNext());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    rebindGrid();
    m_refund->clearTotals(false);
    setCommitted(false);
}

void SalesReturnWindow::setCommitted(bool committed)
{
    // While a return is committed, adding lines is disabled and the refund panel shows its
    // committed state.
    m_entry->setAddEnabled(!committed);
    m_refund->showCommitted(committed);
}

void SalesReturnWindow::closeEvent(QCloseEvent* event)
{
    try {
        m_return.leave();
    } catch (const DbError&) {
        // Closing never stops on the database; the lines are dropped at the next opening.
    }
    event->accept();
}
