/*
 * The inventory main window: it builds a menu bar and a body of heading, picking lists, condition
 * bar, result grid, limits grid and action buttons, then routes their signals to queries, exports,
 * prints and limit saves. The current mode (m_mode), set from menus or mode buttons through
 * setMode, decides the heading texts, which of the two grids is visible and what a click in a list
 * does. runQuery lists stock for that mode and condition and remembers both, so rereadListing can
 * repeat that same listing when stock or product changes arrive. Each DbError raised in this
 * file's handlers is caught and reported through the prompter. Unsaved limit edits are saved or
 * dropped before the window may close.
 */
#include "inventory/ui/InventoryWindow.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "common/KeyFilter.h"
#include "common/Session.h"
#include "masterdata/ProductCatalog.h"
#include "widgets/ChangeFollower.h"
#include "widgets/ClickLabel.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"
#include "widgets/ScreenFit.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/ShopChange.h"
#include "datastore/StockJournal.h"
#include "inventory/ShelfLabels.h"
#include "inventory/StockLimits.h"
#include "inventory/StockPrint.h"
#include "inventory/ui/AdjustmentWindow.h"
#include "inventory/ui/LabelDialog.h"
#include "inventory/ui/StockActions.h"
#include "inventory/ui/StockConditionBar.h"
#include "inventory/ui/StockCountWindow.h"
#include "inventory/ui/StockHeading.h"
#include "inventory/ui/StockLimitsGrid.h"
#include "inventory/ui/StockPicking.h"
#include "inventory/ui/StockCardWindow.h"
#include "inventory/ui/StockResultsGrid.h"
#include "masterdata/ProductImages.h"
#include "reports/ui/ExportSaver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenuBar>
#include <QPointer>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Holds the single open window for showOver; QPointer turns null when that window is destroyed.
QPointer<InventoryWindow>& openWindow()
{
    static QPointer<InventoryWindow> window;
    return window;
}

} // namespace

InventoryWindow::InventoryWindow(AppContext ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("kucunguanli"));
    setWindowTitle(tr("库存管理"));
    buildMenus();
    setCentralWidget(buildBody());
    wire();
    ScreenFit::resizeWithin(this, {1180, 760});

    // A failed first load is reported, but construction still completes and the window opens.
    try {
        m_picking->reload();
        refreshSuppliers();
    } catch (const DbError& e) {
        databaseError(e.text());
    }
    // Goes through the same path as the menus, so the grids and query-only controls are set up for
    // the starting mode.
    setMode(StockMode::None);
    const ShopChange::Kinds shown = ShopChange::Kinds(ShopChange::Stock) | ShopChange::Products;
    // Stock or product changes reread the last listing; this does nothing until a query has been
    // run.
    new ChangeFollower(this, m_ctx.db.changes(), shown, [this](const ShopChange&) { rereadListing(); });
    // The same changes reread the limits list, but this follower is held back while a limits cell
    // is being edited and catches up once the editor closes.
    auto* limits = new ChangeFollower(this, m_ctx.db.changes(), shown, [this](const ShopChange&) { m_limits->reread(); });
    // Never under a cell being typed in (its editor is hidden as soon as the cell is left);
    // queued, so the typed value is in the model by the time the list is read again.
    limits->setBusy([this] { return m_limits->editing(); });
    connect(m_limits, &StockLimitsGrid::editorClosed, limits, &ChangeFollower::catchUp, Qt::QueuedConnection);
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Suppliers, [this](const ShopChange&) {
        // The catch sits inside the lambda because it runs from a change notification, not from a
        // handler that could catch.
        try {
            refreshSuppliers();
        } catch (const DbError& e) {
            databaseError(e.text());
        }
    });
}

void InventoryWindow::rereadListing()
{
    // Nothing has been listed yet, so there is nothing to repeat.
    if (!m_listed)
        return;
    StockListing listing;
    QSqlQuery rows;
    try {
        // Runs with the remembered mode and condition, not the current boxes, so typing since the
        // last query does not change what a notification shows; any outcome other than Listed
        // leaves the grid as it is.
        listing = StockQuery(m_ctx.db, m_ctx.session).run(m_listedMode, m_listedCondition);
        if (listing.outcome != StockListing::Outcome::Listed)
            return;
        rows = ProductCatalog(m_ctx.db).open(listing.rows);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // showAgain rather than showRows, since these are the same rows read again.
    m_results->showAgain(std::move(rows), listing.valueComputed, listing.packsShown);
    m_actions->showTotal(formatMoney(listing.total));
}

InventoryWindow* InventoryWindow::showOver(AppContext ctx, QWidget* desk)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new InventoryWindow(ctx, desk); });
}

void InventoryWindow::buildMenus()
{
    // Every menu item only calls setMode, so menus and mode buttons pass the same permission
    // checks.
    auto item = [this](QMenu* menu, const QString& text, int mode) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, [this, mode] { setMode(mode); });
        return a;
    };
    FormHelpers::openMenusOnF10(this, menuBar());
    QMenu* query = menuBar()->addMenu(tr("库存查询"));
    query->setObjectName(QStringLiteral("kucunchaxun"));
    item(query, tr("全库查询"), StockMode::WholeStore);
    item(query, tr("按商品名称查询"), StockMode::Product);
    item(query, tr("按一级分类查询"), StockMode::Level1);
    item(query, tr("按二级分类查询"), StockMode::Level2);
    item(query, tr("按商品编号查询"), StockMode::Code);
    item(query, tr("按供货单位查询"), StockMode::Supplier);

    QMenu* alerts = menuBar()->addMenu(tr("库存告警"));
    alerts->setObjectName(QStringLiteral("kucungaojing"));
    item(alerts, tr("显示库存大于上限的商品"), StockMode::AboveUpper);
    item(alerts, tr("显示库存小于下限的商品"), StockMode::BelowLower);

    QMenu* settings = menuBar()->addMenu(tr("库存告警设置"));
    settings->setObjectName(QStringLiteral("gaojingshezhi"));
    item(settings, tr("按商品分类查找设置"), StockMode::LimitsByCategory);
    item(settings, tr("按商品名称查找设置"), StockMode::LimitsByName);

    // An action placed directly on the menu bar, not a menu, so one click opens the panel.
    QAction* admin = menuBar()->addAction(tr("管理员"));
    admin->setObjectName(QStringLiteral("guanliyuan"));
    connect(admin, &QAction::triggered, this, &InventoryWindow::openSuperUserPanel);
}

QWidget* InventoryWindow::buildBody()
{
    auto* body = new QWidget(this);
    m_heading = new StockHeading(m_ctx, body);
    m_picking = new StockPicking(m_ctx, body);
    m_conditionBar = new StockConditionBar(body);
    m_results = new StockResultsGrid(body);
    m_results->readPacksFrom(m_ctx.db);
    m_limits = new StockLimitsGrid(m_ctx, body);
    m_actions = new StockActions(body);
    // The adjustment button follows the session's administrator right as it stands when the window
    // is built.
    m_actions->allowAdjustment(m_ctx.session.isAdministrator());

    auto* layout = new QVBoxLayout(body);
    layout->addWidget(m_heading);
    layout->addWidget(m_picking);
    layout->addWidget(m_conditionBar);
    // Both grids take the stretch; showResultGrid keeps only one of them visible.
    layout->addWidget(m_results, 1);
    layout->addWidget(m_limits, 1);
    layout->addWidget(m_actions);
    return body;
}

void InventoryWindow::wire()
{
    // Going back to the desk is an ordinary close, so closeEvent still asks about unsaved limits.
    connect(m_heading, &StockHeading::deskRequested, this, &QWidget::close);
    connect(m_heading, &StockHeading::purchasingRequested, this, &InventoryWindow::openPurchasing);

    connect(m_picking, &StockPicking::level1Chosen, this, &InventoryWindow::level1Chosen);
    connect(m_picking, &StockPicking::level2Chosen, this, &InventoryWindow::level2Chosen);
    connect(m_picking, &StockPicking::productChosen, this, &InventoryWindow::productChosen);
    connect(m_picking, &StockPicking::databaseFailed, this, &InventoryWindow::databaseError);

    connect(m_conditionBar, &StockConditionBar::modeRequested, this,
            [this](int query, int limits) { setMode(StockMode::chosenByButton(m_mode, query, limits)); });
    connect(m_conditionBar, &StockConditionBar::supplierChosen, this, [this](const QString& supplier) {
        // A supplier pick fills the condition only in supplier mode; in any other mode it is
        // ignored.
        if (m_mode == StockMode::Supplier)
            m_conditionBar->setCondition(supplier);
    });
    connect(m_conditionBar, &StockConditionBar::queryRequested, this, &InventoryWindow::runQuery);

    connect(m_limits, &StockLimitsGrid::rowLeftWithChanges, this, &InventoryWindow::saveLimits);
    connect(m_limits, &StockLimitsGrid::databaseFailed, this, &InventoryWindow::databaseError);

    connect(m_actions, &StockActions::exportRequested, this, &InventoryWindow::exportRows);
    connect(m_actions, &StockActions::printRequested, this, &InventoryWindow::printRows);
    connect(m_actions, &StockActions::labelsRequested, this, &InventoryWindow::printLabels);
    // Over the desk: counting and typed adjustment lines go on when this window is closed.
    connect(m_actions, &StockActions::adjustmentRequested, this,
            [this] { AdjustmentWindow::showOver(m_ctx, parentWidget() ? parentWidget() : this); });
    connect(m_actions, &StockActions::countRequested, this,
            [this] { StockCountWindow::showOver(m_ctx, parentWidget() ? parentWidget() : this); });
    connect(m_actions, &StockActions::cardRequested, this, &InventoryWindow::openStockCard);
    // A double click and the card button both open the card of the current row.
    connect(m_results, &QAbstractItemView::doubleClicked, this, &InventoryWindow::openStockCard);
    connect(m_actions, &StockActions::saveRequested, this, &InventoryWindow::saveLimitsAndClose);
    // Enter on a button presses it.
    enterPressesButtons(this);
}

void InventoryWindow::openPurchasing()
{
    // Queued: this window is gone by the time purchasing opens. Without an opener of its
    // own it goes the desk's way, with the desk's rights check.
    std::function<void()> open = m_openPurchasing;
    // Falls back to the desk's purchasing caption; the QPointer lets the queued call skip the emit
    // if that caption is gone by then.
    if (!open && parentWidget()) {
        QPointer<ClickLabel> deskCaption = parentWidget()->findChild<ClickLabel*>(QStringLiteral("Label_jinhuo"));
        open = [deskCaption] {
            if (deskCaption)
                Q_EMIT deskCaption->clicked();
        };
    }
    // Purchasing is queued only when close() succeeds; closeEvent refuses when saving the limits
    // fails, and then nothing opens.
    if (close() && open)
        QMetaObject::invokeMethod(qApp, open, Qt::QueuedConnection);
}

void InventoryWindow::refreshSuppliers()
{
    // May throw DbError; each caller catches it.
    m_conditionBar->showSuppliers(ProductCatalog(m_ctx.db).open(StockQuery::supplierList()));
}

void InventoryWindow::showResultGrid(bool results)
{
    // Exactly one grid is visible, and the condition bar and action row show their query-only
    // controls along with the result grid.
    m_results->setVisible(results);
    m_limits->setVisible(!results);
    m_conditionBar->showQueryControls(results);
    m_actions->showQueryActions(results);
}

void InventoryWindow::setMode(int mode)
{
    // A refused mode changes nothing, not even the visible grid.
    if (!StockQuery(m_ctx.db, m_ctx.session).mayEnter(mode))
        return;
    // A mode without texts keeps the old m_mode and heading, while the grid switching below still
    // follows the requested mode.
    if (const std::optional<StockModeTexts> texts = StockQuery::modeTexts(mode)) {
        m_mode = mode;
        m_heading->showTexts(texts->title, texts->subtitle);
        m_conditionBar->setCondition(texts->condition);
        m_limits->setHint(texts->limitsHint);
    }
    const bool limits = StockMode::isLimitsMode(mode);
    showResultGrid(!limits);
    if (mode == StockMode::Code)
        m_conditionBar->focusCondition();
    // The alert modes list the products beyond their limits; the other limits modes start with
    // inCategory({}) until a category or name is clicked.
    if (mode == StockMode::AboveUpper) {
        m_limits->showList(StockLimits::aboveUpper());
    } else if (mode == StockMode::BelowLower) {
        m_limits->showList(StockLimits::belowLower());
    } else if (limits) {
        m_limits->showList(StockLimits::inCategory({}));
    }
}

StockCondition InventoryWindow::condition() const
{
    // m_category4 is the last accepted second-level code and stays set through later first-level
    // or product clicks.
    return {m_picking->prefix(), m_category4, m_conditionBar->condition(), m_conditionBar->supplier()};
}

void InventoryWindow::refuse(const QString& text)
{
    m_ctx.prompter.inform(text, tr("提示"), Prompter::Icon::Information);
}

void InventoryWindow::databaseError(const QString& text)
{
    informDatabaseError(m_ctx.prompter, text);
}

// A click on a list puts its condition in the box; a refused one is reported first.
bool InventoryWindow::takeClick(const ListClick& r)
{
    // A refused click may still put its condition in the box, but the caller then does nothing
    // else.
    if (!r.accepted) {
        refuse(r.message);
        if (!r.condition.isEmpty())
            m_conditionBar->setCondition(r.condition);
        return false;
    }
    m_conditionBar->setCondition(r.condition);
    return true;
}

void InventoryWindow::level1Chosen(const QString& shouhao, const QString& entry)
{
    const ListClick r = StockQuery::level1Clicked(m_mode, entry);
    if (!takeClick(r))
        return;
    if (m_mode == StockMode::LimitsByCategory)
        m_limits->showList(StockLimits::inCategory(ProductCatalog::normalisedPrefix(shouhao)));
}

void InventoryWindow::level2Chosen(const QString& code4, const QString& entry)
{
    const ListClick r = StockQuery::level2Clicked(m_mode, entry);
    if (!takeClick(r))
        return;
    m_category4 = code4;
    if (m_mode == StockMode::LimitsByCategory)
        m_limits->showList(StockLimits::inCategory(code4.size() == 4 ? code4 : QString()));
}

void InventoryWindow::productChosen(const QString& name)
{
    const ListClick r = StockQuery::productClicked(m_mode, name);
    if (!takeClick(r))
        return;
    // The picture is shown for every accepted product click, whatever the mode.
    m_picking->showPicture(ProductImages::existingPathFor(m_ctx.folder.imageDir(), name));
    if (m_mode == StockMode::LimitsByName)
        m_limits->showList(StockLimits::named(name));
}

void InventoryWindow::runQuery()
{
    // Read once before the query, so the condition remembered below is exactly the one that was
    // run.
    const StockCondition asked = condition();
    StockListing listing;
    QSqlQuery rows;
    try {
        listing = StockQuery(m_ctx.db, m_ctx.session).run(m_mode, asked);
        if (listing.outcome == StockListing::Outcome::Listed)
            rows = ProductCatalog(m_ctx.db).open(listing.rows);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // NotAllowed returns silently; Refused shows its message.
    if (listing.outcome == StockListing::Outcome::NotAllowed)
        return;
    if (listing.outcome == StockListing::Outcome::Refused) {
        refuse(listing.message);
        return;
    }
    // The listing may rewrite the condition text, for example to a normalised form.
    if (!listing.condition.isEmpty())
        m_conditionBar->setCondition(listing.condition);
    // Remembered for rereadListing; it is set only after a listing was shown.
    m_listed = true;
    m_listedMode = m_mode;
    m_listedCondition = asked;
    m_results->showRows(std::move(rows), listing.valueComputed, listing.packsShown);
    m_actions->showTotal(formatMoney(listing.total));
}

void InventoryWindow::exportRows(bool withPictures)
{
    StockExport e;
    try {
        // Uses the current mode and boxes, not the remembered listing, so the export can differ
        // from what the grid shows.
        e = StockQuery(m_ctx.db, m_ctx.session).exportRows(m_mode, condition(), withPictures, m_ctx.folder.imageDir());
    } catch (const DbError& err) {
        databaseError(err.text());
        return;
    }
    // A failure without a message returns silently.
    if (!e.ok) {
        if (!e.message.isEmpty())
            refuse(e.message);
        return;
    }
    // The total shown is the exported one, replacing the total of the last listing.
    m_actions->showTotal(formatMoney(e.total));
    ExportSaver(m_ctx.prompter, this).save(e.table, tr("库存"));
}

void InventoryWindow::printRows()
{
    StockPrintout p;
    try {
        // The heading's current title becomes the printout's title.
        p = StockQuery(m_ctx.db, m_ctx.session).printout(m_mode, condition(), m_heading->title());
    } catch (const DbError& err) {
        databaseError(err.text());
        return;
    }
    if (!p.ok) {
        if (!p.message.isEmpty())
            refuse(p.message);
        return;
    }
    PrintService(m_ctx.prompter, this)
        .printPages(StockPrint::pagesLayout(p.sheet), StockPrint::paper(), StockPrint::pageCount(p.sheet), tr("库存"));
}

void InventoryWindow::printLabels()
{
    QList<LabelItem> items;
    try {
        // Labels cover the rows selected in the result grid; no selection yields an empty list,
        // which is refused below.
        items = ShelfLabels(m_ctx.db).products(m_results->selectedCodes());
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    if (items.isEmpty()) {
        refuse(tr("请先在列表里选中要打印标签的商品。"));
        return;
    }
    LabelDialog::openOver(m_ctx, items, this);
}

void InventoryWindow::openStockCard()
{
    // An empty code means no current row.
    const QString code = m_results->currentCode();
    if (code.isEmpty()) {
        refuse(tr("请先在列表里选中一种商品。"));
        return;
    }
    qint64 id = 0;
    try {
        id = StockJournal::productIdByCode(m_ctx.db, code);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // A product deleted since it was listed: the card says so.
    StockCardWindow::showFor(m_ctx, id, this);
}

bool InventoryWindow::saveLimits()
{
    // Commits the cell being typed in first, so its value counts among the changes.
    m_limits->finishEditing();
    if (!m_limits->hasChanges())
        return true;
    const StockLimits::Saved saved = StockLimits(m_ctx.db, m_ctx.session).save(m_limits->changes());
    // On failure the changes stay pending and false stops the callers from closing.
    if (!saved.ok) {
        m_ctx.prompter.inform(saved.message, tr("警告"), Prompter::Icon::Exclamation);
        return false;
    }
    // Only after a successful save are the pending changes marked as stored.
    m_limits->changesStored();
    return true;
}

void InventoryWindow::saveLimitsAndClose()
{
    if (saveLimits())
        close();
}

void InventoryWindow::openSuperUserPanel()
{
    // Without an opener, a modal empty panel is shown.
    if (m_superUserPanel) {
        m_superUserPanel(this);
        return;
    }
    QDialog panel(this);
    panel.setObjectName(QStringLiteral("chaojiyonghu"));
    panel.setWindowTitle(tr("超级用户管理"));
    panel.resize(480, 320);
    panel.exec();
}

void InventoryWindow::closeEvent(QCloseEvent* event)
{
    m_limits->finishEditing();
    // Yes is the default answer; a failed save keeps the window open, and No drops the edits so
    // the window closes without them.
    if (m_limits->hasChanges()) {
        if (m_ctx.prompter.askYesByDefault(tr("库存上下限的修改还没有保存。\n保存请按“是”，不保存请按“否”"), tr("提示"))) {
            if (!saveLimits()) {
                event->ignore();
                return;
            }
        } else {
            m_limits->discardChanges();
        }
    }
    event->accept();
}
