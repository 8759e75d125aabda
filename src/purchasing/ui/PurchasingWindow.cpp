/*
 * Builds and runs the purchasing window: the product chooser, the line entry with the supplier
 * box, the grid of document lines, the document bar and one part for each mode (stock-in, return,
 * order, query). The PurchaseDocument is the state they share. Every mode change goes through
 * switchMode, which asks before an uncommitted document is dropped, and applyState pushes what the
 * document allows to the parts, the entry and the bar. Signals carry the flow: the entry reports
 * scans and unknown codes, the parts report added lines and commits, and a ChangeFollower rereads
 * units and suppliers when the shop's data changes.
 */
#include "purchasing/ui/PurchasingWindow.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/ScreenFit.h"
#include "datastore/Database.h"
#include "inventory/ui/ImagesWindow.h"
#include "masterdata/Barcode.h"
#include "masterdata/ui/ProductPicker.h"
#include "purchasing/PurchaseNumbers.h"
#include "purchasing/StockIn.h"
#include "purchasing/ui/DocumentLines.h"
#include "purchasing/ui/PurchaseDocumentBar.h"
#include "purchasing/ui/PurchaseGrid.h"
#include "purchasing/ui/PurchaseLineEntry.h"
#include "purchasing/ui/OrderPart.h"
#include "purchasing/ui/PayablesWindow.h"
#include "purchasing/ui/QueryPart.h"
#include "purchasing/ui/SupplierLedgerWindow.h"
#include "purchasing/ui/StockInPart.h"
#include "purchasing/ui/SupplierReturnPart.h"
#include "purchasing/ui/SupplierPart.h"
#include "purchasing/ui/SupplierPaymentWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

QPointer<PurchasingWindow>& openWindow()
{
    // The QPointer becomes null when the window is destroyed, so it only ever points at a live
    // window.
    static QPointer<PurchasingWindow> window;
    return window;
}

} // namespace

PurchasingWindow::PurchasingWindow(AppContext ctx, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_document(ctx.db)
{
    setObjectName(QStringLiteral("jinhuo"));
    setWindowTitle(tr("进货管理"));
    setWindowFlag(Qt::Window);
    buildMenus();
    setCentralWidget(buildBody());
    ScreenFit::resizeWithin(this, {1120, 780});

    // Opening: the date, an empty document (or the one an earlier run left, when the user
    // takes it back), the next number, the lists.
    const QString today = m_ctx.session.TodayText.isEmpty()
                              ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                              : m_ctx.session.TodayText;
    m_dateTitle->setText(today);
    try {
        const auto leftover = m_document.leftoverDraft();
        if (leftover && askToResumeDraft(m_ctx.prompter)) {
            m_document.resume(*leftover);
            m_title->setText(titleOf(*leftover));
            m_lines->showTotal();
        } else {
            // Declining the draft, or having none, starts an empty stock-in document.
            m_document.switchTo(PurchaseDocument::Mode::Entry);
        }
        m_documentBar->setNumber(PurchaseNumbers::next(m_ctx.db));
        m_entry->addDates(PurchaseQueries(m_ctx.db, m_ctx.session).dates());
    } catch (const DbError& e) {
        // Any database failure here is told once, and opening goes on.
        showDatabaseError(e.text());
    }
    // Outside the try, so the date is set even when reading the stored dates failed.
    m_entry->setDate(today);
    m_suppliers->showAll();
    m_lines->show();
    applyState();

    // Follows supplier and product changes; readChanges decides what is read again.
    m_follower = new ChangeFollower(this, m_ctx.db.changes(),
                                    ShopChange::Kinds(ShopChange::Suppliers) | ShopChange::Products,
                                    [this](const ShopChange& change) { readChanges(change); });
    // Lists are not read again under an open cell editor or while the supplier is typed.
    m_follower->setBusy([this] { return m_grid->isEditing() || m_suppliers->busy(); });
    // Held-back changes are caught up as soon as the supplier box goes idle or a grid edit ends;
    // after an edit the catch-up waits one turn of the event loop, so the editor has finished
    // closing first.
    connect(m_suppliers, &SupplierPart::idle, m_follower, &ChangeFollower::catchUp);
    connect(m_grid, &PurchaseGrid::editingEnded, m_follower,
            [this] { QTimer::singleShot(0, m_follower, &ChangeFollower::catchUp); });

    enterPressesButtons(this);
}

PurchasingWindow::~PurchasingWindow() = default;

PurchasingWindow* PurchasingWindow::showOver(AppContext ctx, QWidget* parent)
{
    PurchasingWindow* window =
        FormHelpers::showSingle(openWindow(), [&] { return new PurchasingWindow(ctx, parent); });
    // The name gets focus whether the window was just built or was already open.
    window->m_entry->focusName();
    return window;
}

void PurchasingWindow::buildMenus()
{
    auto item = [this](QMenu* menu, const char* name, const QString& text) {
        // Without a menu the action goes onto the menu bar itself as a top-level item.
        QAction* a = menu ? menu->addAction(text) : menuBar()->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    connect(item(nullptr, "jinhuoluru", tr("进货录入")), &QAction::triggered, this, &PurchasingWindow::enterStockIn);
    connect(item(nullptr, "tuihuoluru", tr("退货录入")), &QAction::triggered, this, &PurchasingWindow::enterReturn);

    FormHelpers::openMenusOnF10(this, menuBar());
    QMenu* stockInQueries = menuBar()->addMenu(tr("进货查询"));
    stockInQueries->setObjectName(QStringLiteral("jinhuochaxun"));
    QMenu* returnQueries = menuBar()->addMenu(tr("退货查询"));
    returnQueries->setObjectName(QStringLiteral("tuihuochaxun"));
    // Each entry ties a menu item to a query item; ByNumber sits in both menus with one and the
    // same item.
    const struct
    {
        QMenu* menu;
        const char* name;
        const char* text;
        int mode;
    } queries[] = {
        {stockInQueries, "anjinhuoriqi", "按进货日期查询", PurchaseQueries::ByDate},
        {stockInQueries, "anshangpin", "按商品名称查询", PurchaseQueries::ByProduct},
        {stockInQueries, "angonghuodanwei", "按供货单位查询", PurchaseQueries::BySupplier},
        {stockInQueries, "andanhao", "按进（退）货单号查询", PurchaseQueries::ByNumber},
        {returnQueries, "antuihuoriqi", "按退货日期查询", PurchaseQueries::ReturnsByDate},
        {returnQueries, "antuihuoshangpin", "按商品名称查询", PurchaseQueries::ReturnsByProduct},
        {returnQueries, "antuihuodanwei", "按供货单位查询", PurchaseQueries::ReturnsBySupplier},
        {returnQueries, "antuihuodanhao", "按进（退）货单号查询", PurchaseQueries::ByNumber},
    };
    for (const auto& q : queries) {
        QAction* a = item(q.menu, q.name, tr(q.text));
        const bool returns = q.menu == returnQueries;
        connect(a, &QAction::triggered, this, [this, mode = q.mode, returns] {
            enterQuery(mode);
            // This runs after enterQuery, so the title follows the menu the item came from:
            // ByNumber chosen from "退货查询" shows "退货查询", though enterQuery set the title by
            // isReturnMode.
            m_title->setText(returns ? tr("退货查询") : tr("进货查询"));
        });
    }
    connect(item(nullptr, "caigoudan", tr("采购单")), &QAction::triggered, this, &PurchasingWindow::enterOrder);
    connect(item(nullptr, "tuxiang", tr("图像管理")), &QAction::triggered, this,
            [this] { ImagesWindow::showOver(m_ctx, this); });
}

QWidget* PurchasingWindow::buildBody()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);

    // Mode title and date.
    auto* top = new QHBoxLayout;
    m_title = new QLabel(tr("进货录入"), central);
    m_title->setObjectName(QStringLiteral("Label1"));
    QFont tf = m_title->font();
    tf.setPointSize(20);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setStyleSheet(QStringLiteral("color: #b00000"));
    m_dateTitle = new QLabel(central);
    m_dateTitle->setObjectName(QStringLiteral("Label3"));
    top->addWidget(m_title);
    top->addStretch();
    // Paying suppliers and what is owed to them are an administrator's; an operator is not
    // shown the way there.
    if (m_ctx.session.isAdministrator()) {
        QPushButton* pay = FormHelpers::button(QStringLiteral("Command_gonghuofukuan"), tr("付款给供货商"), central);
        QPushButton* ledger = FormHelpers::button(QStringLiteral("Command_wanglai"), tr("供货商往来账"), central);
        QPushButton* owing = FormHelpers::button(QStringLiteral("Command_yingfu"), tr("应付款一览"), central);
        connect(pay, &QPushButton::clicked, this, [this] { SupplierPaymentWindow::showOver(m_ctx, this); });
        connect(ledger, &QPushButton::clicked, this, [this] { SupplierLedgerWindow::showOver(m_ctx, this); });
        connect(owing, &QPushButton::clicked, this, [this] { PayablesWindow::showOver(m_ctx, this); });
        top->addWidget(pay);
        top->addWidget(ledger);
        top->addWidget(owing);
    }
    top->addWidget(m_dateTitle);
    outer->addLayout(top);

    // The product chooser shared by every mode, as the other back-office windows have it.
    ProductPicker::Names names = ProductPicker::Names::backOffice();
    names.keywordTip = tr("双击可以增减商品的关键字");
    auto* picker = new ProductPicker(m_ctx.db, names, central);
    // The chooser and the grid each take stretch 3, so they share any extra height equally.
    outer->addWidget(picker, 3);
    m_suppliers = new SupplierPart(m_ctx, central);
    m_entry = new PurchaseLineEntry(m_ctx, picker, central);
    m_entry->placeSuppliers(m_suppliers->box(), m_suppliers);
    outer->addWidget(m_entry);

    m_grid = new PurchaseGrid(central);
    // A header and a line at the least: on a small screen the rows above keep their room.
    m_grid->setMinimumHeight(m_grid->horizontalHeader()->sizeHint().height() * 2 + 2 * m_grid->frameWidth());
    m_model = new PurchaseLinesModel(this);
    m_grid->setModel(m_model);
    m_lines = new DocumentLines(m_ctx, m_document, m_grid, m_model, this);
    outer->addWidget(m_grid, 3);

    // The bar gets a callback rather than a sheet, so each call reads the window's mode and
    // numbers as they are then.
    m_documentBar = new PurchaseDocumentBar(m_ctx, [this] { return currentSheet(); }, central);
    outer->addWidget(m_documentBar);
    connect(m_lines, &DocumentLines::totalChanged, m_documentBar, &PurchaseDocumentBar::setTotal);
    // Deleting a line can change what the document allows, so the controls are enabled again from
    // its state.
    connect(m_lines, &DocumentLines::lineDeleted, this, &PurchasingWindow::applyState);

    connect(m_entry, &PurchaseLineEntry::scanned, this, &PurchasingWindow::takeScan);
    connect(m_entry, &PurchaseLineEntry::unknownCode, this, &PurchasingWindow::unknownCode);
    connect(m_entry, &PurchaseLineEntry::productNamed, m_suppliers, &SupplierPart::offerSuppliersOf);
    connect(m_entry, &PurchaseLineEntry::allSuppliersWanted, m_suppliers, &SupplierPart::showAll);
    connect(m_entry, &PurchaseLineEntry::supplierCleared, m_suppliers, &SupplierPart::clear);
    connect(m_entry, &PurchaseLineEntry::supplierToKeep, m_suppliers, &SupplierPart::keepText);
    connect(m_entry, &PurchaseLineEntry::supplierKept, m_suppliers, &SupplierPart::restoreText);
    // Every part works on this one document by reference.
    const PurchaseShared shared{m_ctx, m_document};
    m_stockIn = new StockInPart(shared, central);
    m_return = new SupplierReturnPart(shared, central);
    m_order = new OrderPart(shared, central);
    m_query = new QueryPart(shared, central);
    m_documentBar->addModeBar(m_query->bottomBar(), true);
    // Each part's own strip goes at the end of the entry's action row, its pay bar above the
    // document bar, and its bottom bar into the document bar; applyState then shows only the
    // current mode's non-empty ones.
    for (PurchaseModePart* part : std::initializer_list<PurchaseModePart*>{m_stockIn, m_return, m_order, m_query}) {
        m_entry->actionRow()->addWidget(part);
        // Above the bottom row: the window's layout holds the grid, then the document bar.
        outer->insertWidget(outer->indexOf(m_documentBar), part->payBar());
        connect(m_lines, &DocumentLines::totalChanged, part, &PurchaseModePart::totalShown);
        if (part != m_query)
            m_documentBar->addModeBar(part->bottomBar(), false);
        connect(part, &PurchaseModePart::lineAdded, this, &PurchasingWindow::lineAdded);
        // The grid takes over the cell being typed before the part commits.
        connect(part, &PurchaseModePart::editsToFinish, m_grid, &PurchaseGrid::finishEditing);
        connect(part, &PurchaseModePart::committed, this, &PurchasingWindow::committed);
    }
    connect(m_stockIn, &PurchaseModePart::addRequested, this, &PurchasingWindow::addLine);
    connect(m_return, &PurchaseModePart::addRequested, this, &PurchasingWindow::addReturnLine);
    connect(m_order, &PurchaseModePart::addRequested, this, &PurchasingWindow::addOrderLine);
    connect(m_query, &QueryPart::runRequested, this, &PurchasingWindow::runQuery);
    connect(m_query, &QueryPart::conditionsMarked, m_entry, &PurchaseLineEntry::highlightConditions);
    connect(m_query, &QueryPart::rowsFound, m_lines, &DocumentLines::showFound);
    connect(m_query, &QueryPart::totalFound, m_documentBar, &PurchaseDocumentBar::setTotal);
    // Enter in the date box goes to the current mode's button only while that button is visible;
    // otherwise nullptr is returned.
    m_entry->setAfterDate([this]() -> QWidget* {
        QWidget* next = currentPart()->afterDate();
        return next && next->isVisible() ? next : nullptr;
    });
    connect(m_entry, &PurchaseLineEntry::failed, this, &PurchasingWindow::showDatabaseError);
    connect(m_suppliers, &SupplierPart::failed, this, &PurchasingWindow::showDatabaseError);

    // Tab goes through the form in its order on screen, whichever part made the control.
    QWidget* previous = nullptr;
    for (const char* name : {"Text1", "Text8", "Text7", "Text4", "Text5", "Text6", "DataCombo5", "DataCombo1",
                             "Command5", "Command4", "Command11", "Command1", "Command3", "DataGrid1", "Text2",
                             "Text11", "Text12", "fukuan", "tuihuojiesuan", "Command12", "Command9", "Command8", "command6", "Command10",
                             "Command13"}) {
        // A name that is not found sets previous to null, so the control after it starts a new
        // chain instead of being linked across the gap.
        QWidget* next = central->findChild<QWidget*>(QLatin1String(name));
        if (previous && next)
            setTabOrder(previous, next);
        previous = next;
    }
    return central;
}

// ---- modes

PurchaseModePart* PurchasingWindow::currentPart() const
{
    // Entry, and any mode not listed, falls to the stock-in part.
    switch (m_document.mode()) {
    case PurchaseDocument::Mode::Return: return m_return;
    case PurchaseDocument::Mode::Order: return m_order;
    case PurchaseDocument::Mode::Query: return m_query;
    default: return m_stockIn;
    }
}

int PurchasingWindow::queryMode() const
{
    return m_query->queryMode();
}

void PurchasingWindow::applyState()
{
    const PurchaseDocState& state = m_document.docState();
    // Every part gets the state, not just the current one, because each hides itself when the mode
    // is not its own.
    for (PurchaseModePart* part : std::initializer_list<PurchaseModePart*>{m_stockIn, m_return, m_order, m_query})
        part->applyState(state);
    m_entry->applyState(state);
    m_documentBar->applyState(state);
}

bool PurchasingWindow::switchMode(PurchaseDocument::Mode mode)
{
    // Lines not committed yet would be lost without a word.
    if (m_document.docState().allows(PurchaseDocState::AskBeforeLeaving)
        && !m_ctx.prompter.ask(tr("这张单据还没有确认，换到别的项目后它将被放弃。\n"
                                  "放弃请按“是”，不放弃请按“否”"),
                               tr("重要提示")))
        return false;
    // A failed switch returns before anything below runs, so the window stays as it was.
    try {
        m_document.switchTo(mode);
    } catch (const DbError& e) {
        showDatabaseError(e.text());
        return false;
    }
    // The query item is forgotten and the entry emptied before the grid is redrawn and the
    // controls enabled again.
    m_query->reset();
    m_entry->startMode();
    m_documentBar->setTotal({});
    m_lines->show();
    applyState();
    // In Query mode the item was just reset to NoMode, so nothing turns red until enterQuery
    // chooses one; in every other mode the marks clear.
    m_query->showConditions(mode == PurchaseDocument::Mode::Query);
    return true;
}

QString PurchasingWindow::titleOf(PurchaseDocument::Mode mode)
{
    // Query has no title of its own here; enterQuery and the menu actions set it.
    switch (mode) {
    case PurchaseDocument::Mode::Return: return tr("库存退货录入");
    case PurchaseDocument::Mode::Order: return tr("采 购 单");
    default: return tr("进货录入");
    }
}

void PurchasingWindow::enterMode(PurchaseDocument::Mode mode)
{
    if (!switchMode(mode))
        return;
    m_title->setText(titleOf(mode));
    m_entry->focusName();
}

void PurchasingWindow::enterStockIn()
{
    enterMode(PurchaseDocument::Mode::Entry);
}

void PurchasingWindow::enterReturn()
{
    enterMode(PurchaseDocument::Mode::Return);
}

void PurchasingWindow::enterOrder()
{
    enterMode(PurchaseDocument::Mode::Order);
}

void PurchasingWindow::enterQuery(int queryMode)
{
    // Moving between query items skips switchMode, so there is no prompt and the entry is not
    // emptied; only entering from another mode goes through it.
    if (m_document.mode() != PurchaseDocument::Mode::Query && !switchMode(PurchaseDocument::Mode::Query))
        return;
    // Nothing shows, prints or exports until "立即查询" runs the item chosen.
    m_query->choose(queryMode);
    m_documentBar->setTotal({});
    m_lines->show();
    m_title->setText(PurchaseQueries::isReturnMode(queryMode) ? tr("退货查询") : tr("进货查询"));
    applyState();
    m_query->showConditions(true);
}

// ---- the document on screen

void PurchasingWindow::showDatabaseError(const QString& text)
{
    informDatabaseError(m_ctx.prompter, text);
}

void PurchasingWindow::lineAdded()
{
    // Read by takeScan to decide where the focus goes after a scan.
    m_lineWentIn = true;
    m_lines->show();
    m_lines->showTotal();
    m_entry->clearLine();
    applyState();
}

void PurchasingWindow::takeScan(const QString& name)
{
    using Mode = PurchaseDocument::Mode;
    const Mode mode = m_document.mode();
    // In a query the code only names the product asked about.
    if (mode == Mode::Query)
        return;
    // Reset before the add, so only a line that goes in during this scan sets it again, through
    // lineAdded.
    m_lineWentIn = false;
    // For a product already on the document a result comes back here instead of a new line going
    // in; the raise is given the factor of the line's unit, 1 unless it is a pack.
    if (const auto raised = m_document.raiseLineOf(name, m_entry->unitFactor())) {
        if (!raised->notice.isEmpty())
            m_ctx.prompter.inform(raised->notice.text, raised->notice.title, raised->notice.icon);
        if (raised->done)
            lineAdded();
    } else if (mode == Mode::Entry) {
        addLine();
    } else if (mode == Mode::Return) {
        addReturnLine();
    } else {
        addOrderLine();
    }
    // The next product is scanned into the same box; a refused line stays filled in for
    // the operator to complete.
    if (m_lineWentIn)
        m_entry->codeBox()->setFocus(Qt::OtherFocusReason);
}

void PurchasingWindow::unknownCode(const QString& code)
{
    QString text = Barcode::unknownText(code);
    const Barcode::Checked barcode = Barcode::check(code);
    // Creating a product from the code is offered only when all of these hold: the code passes its
    // check with a known kind and looks whole, the user is an administrator, and a stock-in
    // document allows new products. Any miss falls to the plain message.
    if (barcode.ok() && barcode.kind != Barcode::Kind::None && Barcode::looksWhole(code)
        && m_ctx.session.isAdministrator()
        && m_document.mode() == PurchaseDocument::Mode::Entry && m_document.docState().allows(PurchaseDocState::NewProduct)) {
        if (m_ctx.prompter.ask(text + QStringLiteral("\n") + tr("要用这个条码建立新商品吗？"), tr("提示")))
            m_entry->newProductWithBarcode(barcode.code);
        else
            m_entry->codeBox()->selectAll();
        return;
    }
    // The check's reason for refusing is added only when the code failed it.
    if (!barcode.ok())
        text += QStringLiteral("\n") + barcode.refusal;
    m_ctx.prompter.inform(text, tr("提示"), Prompter::Icon::Exclamation);
    m_entry->codeBox()->selectAll();
}

// A committed document stays on screen under its number for printing; the line fields,
// the supplier and the commit button clear and the next number is shown.
void PurchasingWindow::committed(const QString& number)
{
    // Kept for currentSheet: while PrintCommitted is allowed, the sheet prints under this number,
    // not the next one shown on the bar.
    m_committedNumber = number;
    m_lines->show();
    m_lines->showTotal();
    // The document's suppliers join the list without reading it whole; the units of its
    // products follow with the commit's notice. (The product lists follow on their own.)
    m_suppliers->documentCommitted(number);
    m_suppliers->showAll();
    m_entry->clearLine();
    // Unlike adding a stock-in line, a commit empties the supplier, so the next document names its
    // own.
    m_suppliers->setText(QString());
    applyState();
    try {
        // A failure to read the next number is told, but the commit stands and focus still goes to
        // the print button.
        m_documentBar->setNumber(PurchaseNumbers::next(m_ctx.db));
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
    m_documentBar->printButton()->setFocus();
}

void PurchasingWindow::readChanges(const ShopChange& change)
{
    // A commit of this window already passed its suppliers on through documentCommitted, so only
    // changes made elsewhere read the supplier list again; units are read either way.
    const bool own = change.originFor(this) == ShopChange::Origin::ThisWindow;
    if (change.touches(ShopChange::Products))
        m_entry->readUnits(change, own);
    if (change.touches(ShopChange::Suppliers) && !own)
        m_suppliers->readAgain();
}

PurchaseSheet PurchasingWindow::currentSheet() const
{
    if (m_document.mode() == PurchaseDocument::Mode::Query)
        return m_query->sheet();
    // After a commit the lines on screen are that document, under its own number.
    const QString number = m_document.docState().allows(PurchaseDocState::PrintCommitted) ? m_committedNumber
                                                                                         : m_documentBar->number();
    return PurchaseSheets(m_ctx.db, m_ctx.session).forDocument(m_document.mode(), number, m_entry->date());
}

// ---- the actions, as the buttons reach them

void PurchasingWindow::setPrintHook(PrintHook hook)
{
    m_documentBar->setPrintHook(std::move(hook));
}

void PurchasingWindow::addLine()
{
    m_entry->forgetNewName();
    // The supplier stays: the lines of one delivery name it once.
    if (m_stockIn->addLine(m_entry->lineInput(m_suppliers->text())))
        m_entry->focusName();
}

void PurchasingWindow::addReturnLine()
{
    if (!m_return->addLine(m_entry->lineInput(m_suppliers->text())))
        return;
    m_suppliers->setText(QString());
    m_entry->focusName();
}

void PurchasingWindow::addOrderLine()
{
    if (m_order->addLine(m_entry->lineInput(m_suppliers->text())))
        m_entry->focusName();
}

void PurchasingWindow::commitStockIn() { m_stockIn->commit(); }
void PurchasingWindow::commitReturn() { m_return->commit(); }
// The conditions are read from the entry and the supplier box at the moment of the run.
void PurchasingWindow::runQuery() { m_query->run({m_entry->date(), m_entry->productName(), m_suppliers->text()}); }
void PurchasingWindow::print() { m_documentBar->print(); }
void PurchasingWindow::exportRows(bool withPictures) { m_documentBar->exportRows(withPictures); }
void PurchasingWindow::newProduct() { m_entry->newProduct(); }
void PurchasingWindow::supplierDetails() { m_suppliers->details(); }

void PurchasingWindow::closeEvent(QCloseEvent* event)
{
    // The same guard as switchMode: an uncommitted document asks first, and "否" keeps the window
    // open by ignoring the close.
    if (m_document.docState().allows(PurchaseDocState::AskBeforeLeaving)
        && !m_ctx.prompter.ask(tr("这张单据还没有确认，关闭后它将被放弃。\n"
                                  "放弃请按“是”，不放弃请按“否”"),
                               tr("重要提示"))) {
        event->ignore();
        return;
    }
    try {
        // The document is cleared before the window closes; a database failure is told and closing
        // goes on.
        m_document.clear();
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
    QMainWindow::closeEvent(event);
}
