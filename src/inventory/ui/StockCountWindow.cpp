/*
 * Holds the stock count window: a grid of counts on the left and, for the row chosen, an entry tab
 * and a review tab on the right, with buttons to start, post, abandon, print and export. Every
 * step builds a fresh StockCount over the context's database and session and works on the number
 * in column 0 of the chosen row. reloadCounts refills the grid and puts the chosen number back,
 * then showChosen enables the buttons and fills the panels from that count's state. This runs
 * again whenever the database reports a document, stock or product change. Writes run inside an
 * ActionOrigin scope and report through notices, while failed reads go to databaseError.
 */
#include "inventory/ui/StockCountWindow.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ShopChange.h"
#include "inventory/ui/CountEntryPanel.h"
#include "inventory/ui/CountReviewPanel.h"
#include "inventory/ui/NewCountDialog.h"
#include "reports/ui/ExportSaver.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"
#include "widgets/ScreenFit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using FormHelpers::button;

namespace {

// A QPointer becomes null once the window is destroyed, so a closed and deleted window leaves no
// dangling pointer here for showOver to reuse.
QPointer<StockCountWindow>& openWindow()
{
    static QPointer<StockCountWindow> window;
    return window;
}

// These values match the order of the items added to m_output (打印, 预览, PDF文件), because output
// switches on that combo's current index. Reordering either one changes where a print goes.
enum Output { ToPrinter, ToPreview, ToPdf };

} // namespace

StockCountWindow::StockCountWindow(AppContext ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("kucunpandian"));
    setWindowTitle(tr("库存盘点"));
    // Without this flag a parented QMainWindow would be laid out inside its parent as a child
    // widget rather than open as its own window.
    if (parent)
        setWindowFlag(Qt::Window);
    setCentralWidget(buildBody());
    wire();
    ScreenFit::resizeWithin(this, {1120, 680});
    // The first load needs the widgets from buildBody. It also does not rely on the signals
    // connected in wire, because reloadCounts calls showChosen directly.
    reloadCounts();
    // Any document, stock or product change reloads the whole list. reloadCounts keeps the chosen
    // number, so a change from another till does not move the operator.
    new ChangeFollower(this, m_ctx.db.changes(),
                       ShopChange::Kinds(ShopChange::Documents) | ShopChange::Stock | ShopChange::Products,
                       [this](const ShopChange&) { reloadCounts(); });
}

StockCountWindow* StockCountWindow::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new StockCountWindow(ctx, parent); });
}

QWidget* StockCountWindow::buildBody()
{
    auto* body = new QWidget(this);
    // The five columns match the five cells that reloadCounts writes. Column 0 holds the count
    // number that currentNumber and choose read.
    m_counts = new QTableWidget(0, 5, body);
    m_counts->setObjectName(QStringLiteral("Grid_pandian"));
    m_counts->setHorizontalHeaderLabels({tr("盘点单号"), tr("范围"), tr("状态"), tr("开始人"), tr("开始时间")});
    m_counts->verticalHeader()->hide();
    m_counts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_counts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_counts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_counts->setTabKeyNavigation(false);
    m_counts->setMinimumWidth(200);
    m_counts->setMaximumWidth(360);
    m_counts->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_chosen = new QLabel(body);
    m_chosen->setObjectName(QStringLiteral("Label_pandian"));
    m_entry = new CountEntryPanel(body);
    m_review = new CountReviewPanel(body);
    m_tabs = new QTabWidget(body);
    m_tabs->setObjectName(QStringLiteral("Tab_pandian"));
    m_tabs->addTab(m_entry, tr("盘点录入"));
    m_tabs->addTab(m_review, tr("盘点审核"));

    m_new = button(QStringLiteral("Command_xinjian"), tr("新建盘点"), body);
    m_post = button(QStringLiteral("Command_guozhang"), tr("过账"), body);
    m_abandon = button(QStringLiteral("Command_fangqi"), tr("放弃盘点"), body);
    m_output = new QComboBox(body);
    m_output->setObjectName(QStringLiteral("Combo_shuchu"));
    // The item order must match the Output enum.
    m_output->addItems({tr("打印"), tr("预览"), tr("PDF文件")});
    m_output->setToolTip(tr("打印盘点表和盘点结果时送到哪里"));
    m_printSheet = button(QStringLiteral("Command_dayinbiao"), tr("打印盘点表"), body);
    m_printResult = button(QStringLiteral("Command_dayinjieguo"), tr("打印盘点结果"), body);
    m_export = button(QStringLiteral("Command_daochu"), tr("导出Excel"), body,
                      tr("未过账的导出盘点表，已过账的导出盘点结果"));
    m_close = button(QStringLiteral("Command_guanbi"), tr("关闭"), body);

    auto* right = new QVBoxLayout;
    right->addWidget(m_chosen);
    right->addWidget(m_tabs, 1);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(FormHelpers::caption(tr("盘点单："), body));
    left->addWidget(m_counts, 1);
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_new), static_cast<QWidget*>(m_post),
                       static_cast<QWidget*>(m_abandon)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(m_output);
    for (QPushButton* b : {m_printSheet, m_printResult, m_export, m_close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(body);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    return body;
}

void StockCountWindow::wire()
{
    connect(m_counts, &QTableWidget::itemSelectionChanged, this, &StockCountWindow::showChosen);
    // Tab 1 is the review, added second. Switching to it reads the review afresh; switching back
    // puts the focus in the scan box.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1)
            showReview();
        else
            m_entry->focusScanBox();
    });
    connect(m_entry, &CountEntryPanel::submitted, this, &StockCountWindow::enter);
    connect(m_entry, &CountEntryPanel::shownLinesChanged, this, &StockCountWindow::showLines);
    connect(m_review, &CountReviewPanel::policyChanged, this, &StockCountWindow::showReview);
    connect(m_new, &QPushButton::clicked, this, &StockCountWindow::newCount);
    connect(m_post, &QPushButton::clicked, this, &StockCountWindow::post);
    connect(m_abandon, &QPushButton::clicked, this, &StockCountWindow::abandon);
    connect(m_printSheet, &QPushButton::clicked, this, &StockCountWindow::printSheet);
    connect(m_printResult, &QPushButton::clicked, this, &StockCountWindow::printResult);
    connect(m_export, &QPushButton::clicked, this, &StockCountWindow::exportExcel);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    enterPressesButtons(this);
}

// An empty number means nothing is chosen. Every action returns early on it, and chosenCount turns
// it into nullopt.
QString StockCountWindow::currentNumber() const
{
    const int row = m_counts->currentRow();
    if (row < 0 || !m_counts->item(row, 0))
        return {};
    return m_counts->item(row, 0)->text();
}

// The search is linear over column 0. A number not in the grid leaves the selection as it was.
void StockCountWindow::choose(const QString& number)
{
    for (int r = 0; r < m_counts->rowCount(); ++r) {
        if (m_counts->item(r, 0)->text() == number) {
            m_counts->selectRow(r);
            m_counts->setCurrentCell(r, 0);
            return;
        }
    }
}

// Each call reads the count again from the database instead of trusting the grid, so the state
// shown matches the database. A DbError is swallowed here and looks like nothing chosen to every
// caller.
std::optional<CountInfo> StockCountWindow::chosenCount() const
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return std::nullopt;
    try {
        return StockCount(m_ctx.db, m_ctx.session).count(number);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// On a failed read the old grid stays and the error is shown. The blocker keeps
// itemSelectionChanged from running showChosen for every row filled and the reselection.
// showChosen runs once at the end instead. Example: the chosen count sat at row 2, and a new count
// now lists first, so it is found at row 3 and row 3 is chosen. If it has gone, row 0 is chosen.
// An empty list chooses nothing.
void StockCountWindow::reloadCounts()
{
    const QString was = currentNumber();
    QList<CountInfo> counts;
    try {
        counts = StockCount(m_ctx.db, m_ctx.session).counts();
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    {
        const QSignalBlocker quiet(m_counts);
        m_counts->setRowCount(int(counts.size()));
        for (int r = 0; r < counts.size(); ++r) {
            const CountInfo& c = counts[r];
            // The scope cell gains "（盲盘）" for blind counts, and the start time keeps only its
            // first 16 characters.
            const QStringList cells{c.number, c.scope + (c.blind ? tr("（盲盘）") : QString()), c.status, c.startedBy,
                                    c.startedAt.left(16)};
            for (int col = 0; col < cells.size(); ++col)
                m_counts->setItem(r, col, new QTableWidgetItem(cells[col]));
        }
        m_counts->clearSelection();
        int row = 0;
        for (int r = 0; r < counts.size(); ++r)
            if (counts[r].number == was)
                row = r;
        if (!counts.isEmpty()) {
            m_counts->selectRow(row);
            m_counts->setCurrentCell(row, 0);
        }
    }
    showChosen();
}

// An open count enables entry, posting and abandoning. Only a posted count enables printing the
// result. Any count enables the sheet and the export. The review is read again only while its tab
// is showing.
void StockCountWindow::showChosen()
{
    const std::optional<CountInfo> info = chosenCount();
    const bool open = info && info->open();
    const bool posted = info && info->posted();
    m_entry->setOpen(open);
    m_post->setEnabled(open);
    m_abandon->setEnabled(open);
    m_printSheet->setEnabled(bool(info));
    m_printResult->setEnabled(posted);
    m_export->setEnabled(bool(info));
    if (!info) {
        m_chosen->setText(tr("还没有盘点单，请按“新建盘点”开始。"));
        m_entry->showLines({}, true);
        m_review->clear();
        return;
    }
    QString text = tr("盘点单 %1　范围：%2　%3").arg(info->number, info->scope, info->status);
    if (info->blind)
        text += tr("　盲盘");
    if (!info->endedBy.isEmpty())
        text += tr("　%1 %2").arg(info->endedBy, info->endedAt.left(16));
    m_chosen->setText(text);
    showLines();
    if (m_tabs->currentIndex() == 1)
        showReview();
}

// The units in use go to the panel before the lines. mineOnly picks either this counter's lines or
// everyone's.
void StockCountWindow::showLines()
{
    const std::optional<CountInfo> info = chosenCount();
    if (!info)
        return;
    try {
        const StockCount counts(m_ctx.db, m_ctx.session);
        m_entry->setUnitsInUse(counts.packsInUse());
        m_entry->showLines(counts.lines(info->number, m_entry->mineOnly()), info->blind);
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

// A typed quantity goes through enter with the panel's mode and unit, and an empty quantity goes
// through scan. The ActionOrigin scope covers only the write.
void StockCountWindow::enter(const QString& product)
{
    const QString number = currentNumber();
    if (number.isEmpty()) {
        m_entry->showOutcome(tr("请先新建或选择一个盘点单。"), false);
        m_entry->entryRefused(false);
        return;
    }
    const QString quantity = m_entry->quantityText();
    const bool typed = !quantity.trimmed().isEmpty();
    const StockCount counts(m_ctx.db, m_ctx.session);
    ActionResult r;
    {
        const ActionOrigin origin(m_ctx.db, this);
        r = typed ? counts.enter(number, product, quantity, m_entry->mode(), m_entry->unitText())
                  : counts.scan(number, product);
    }
    if (r.done) {
        m_entry->showOutcome(r.value, true);
        m_entry->entryTaken();
        // Offering units comes after the entry is taken. A read failure here does not undo the
        // entry.
        try {
            m_entry->offerUnits(counts.unitsOf(product));
        } catch (const DbError&) {
            // Only the offer of units is lost; the next entry tells of a failing database.
        }
        showLines();
        return;
    }
    m_entry->showOutcome(r.notice.text, false);
    // A failing database is told in a box: what was entered is not known to be kept.
    if (r.notice.fromDatabase)
        inform(m_ctx.prompter, r.notice);
    // The panel is told whether the typed quantity itself was what failed.
    m_entry->entryRefused(typed && StockCount::quantityProblem(quantity).has_value());
    // Only the exact unknown-product refusal for this input falls through. The input is then taken
    // as part of a name, and the matching names are offered. If none match, the refusal stays
    // shown.
    if (r.notice.text != StockCount::unknownProductText(product))
        return;
    // Part of a name: the products that hold it, to choose from.
    try {
        const QStringList names = counts.namesLike(product);
        if (!names.isEmpty()) {
            m_entry->showOutcome(tr("名称含“%1”的商品有%2种，请用↑↓选择后按回车。").arg(product.trimmed()).arg(names.size()),
                                 true);
            m_entry->offerNames(names);
        }
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

// The categories are read before asking, so a failing database stops the dialog from opening. A
// scope asker set by setScopeAsker replaces NewCountDialog. Cancelling starts nothing.
void StockCountWindow::newCount()
{
    CountScope scope;
    bool blind = false;
    QList<StockCount::Category> categories;
    try {
        categories = StockCount(m_ctx.db, m_ctx.session).categories();
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    bool asked = false;
    if (m_askScope) {
        asked = m_askScope(this, categories, &scope, &blind);
    } else {
        NewCountDialog dialog(categories, this);
        asked = dialog.exec() == QDialog::Accepted;
        scope = dialog.scope();
        blind = dialog.blind();
    }
    if (!asked)
        return;
    ActionResult r;
    {
        const ActionOrigin origin(m_ctx.db, this);
        r = StockCount(m_ctx.db, m_ctx.session).start(scope, blind);
    }
    if (!r.done) {
        inform(m_ctx.prompter, r.notice);
        return;
    }
    reloadCounts();
    // start returns the new count's number in r.value. After the reload it is chosen, and the
    // counter is put in the entry tab's scan box.
    choose(r.value);
    m_tabs->setCurrentIndex(0);
    m_entry->focusScanBox();
}

// When mayReview refuses, the review is cleared and the refusal told. Setting tab 0 then fires
// currentChanged, which moves the focus to the scan box.
void StockCountWindow::showReview()
{
    const std::optional<CountInfo> info = chosenCount();
    if (!info) {
        m_review->clear();
        return;
    }
    const StockCount counts(m_ctx.db, m_ctx.session);
    const ActionResult may = counts.mayReview(info->number);
    if (!may.done) {
        m_review->clear();
        inform(m_ctx.prompter, may.notice);
        m_tabs->setCurrentIndex(0);
        return;
    }
    try {
        m_review->showReview(counts.review(info->number, m_review->policy()), info->posted(), info->uncountedPolicy);
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void StockCountWindow::post()
{
    const std::optional<CountInfo> info = chosenCount();
    if (!info)
        return;
    // The policy for uncounted products comes from the review panel. The question names it in
    // words before posting.
    const StockCount::Uncounted policy = m_review->policy();
    if (!m_ctx.prompter.ask(tr("确定要过账盘点单%1吗？\n未盘商品：%2\n过账后库存按盘点结果调整，不能再修改。")
                                .arg(info->number, StockCount::policyText(policy)),
                            tr("提示")))
        return;
    ActionResult r;
    {
        const ActionOrigin origin(m_ctx.db, this);
        r = StockCount(m_ctx.db, m_ctx.session).post(info->number, policy);
    }
    // The notice is told whether the post succeeded or not. The reload then shows the count's new
    // status and buttons.
    inform(m_ctx.prompter, r.notice);
    reloadCounts();
}

void StockCountWindow::abandon()
{
    const std::optional<CountInfo> info = chosenCount();
    if (!info)
        return;
    if (!m_ctx.prompter.ask(tr("确定要放弃盘点单%1吗？\n已录入的盘点数量不会计入库存。").arg(info->number), tr("提示")))
        return;
    ActionResult r;
    {
        const ActionOrigin origin(m_ctx.db, this);
        r = StockCount(m_ctx.db, m_ctx.session).abandon(info->number);
    }
    inform(m_ctx.prompter, r.notice);
    reloadCounts();
}

// The page count and layout are computed once for preview and printing. For a PDF, a chooser set
// by setPdfPathChooser replaces the save dialog. An empty path, as from a cancelled dialog, writes
// nothing.
void StockCountWindow::output(const ListSheet& sheet, const QString& documentName)
{
    PrintService printing(m_ctx.prompter, this);
    const int pages = ListPrint::pageCount(sheet);
    const PrintLayout layout = ListPrint::pagesLayout(sheet);
    switch (m_output->currentIndex()) {
    case ToPreview:
        printing.preview(layout, ListPrint::paper(), pages, documentName, PrintJobs::OneDocument);
        break;
    case ToPdf: {
        const QString path = m_pdfPath ? m_pdfPath(documentName) : PrintService::askPdfPath(this, documentName);
        if (!path.isEmpty())
            printing.saveAsPdf(ListPrint::pagesLayout(sheet), ListPrint::paper(), path, pages);
        break;
    }
    default:
        printing.printPages(layout, ListPrint::paper(), pages, documentName);
    }
}

void StockCountWindow::printSheet()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    try {
        output(StockCount(m_ctx.db, m_ctx.session).countSheet(number), tr("盘点表%1").arg(number));
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void StockCountWindow::printResult()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    try {
        QString refusal;
        // resultSheet gives no sheet with a refusal text, which is shown as a stop notice.
        const std::optional<ListSheet> sheet = StockCount(m_ctx.db, m_ctx.session).resultSheet(number, &refusal);
        if (!sheet) {
            inform(m_ctx.prompter, Notice::stop(refusal));
            return;
        }
        output(*sheet, tr("盘点结果%1").arg(number));
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void StockCountWindow::exportExcel()
{
    const std::optional<CountInfo> info = chosenCount();
    if (!info)
        return;
    try {
        const StockCount counts(m_ctx.db, m_ctx.session);
        // A posted count exports its result, and an unposted count exports its count sheet, as the
        // button's tooltip says.
        if (info->posted()) {
            QString refusal;
            const std::optional<ExportTable> t = counts.resultExport(info->number, &refusal);
            if (t)
                ExportSaver(m_ctx.prompter, this).save(*t, tr("盘点结果%1").arg(info->number));
        } else {
            ExportSaver(m_ctx.prompter, this).save(counts.countSheetExport(info->number), tr("盘点表%1").arg(info->number));
        }
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

// Every failed read is reported under the one action name "读取盘点数据".
void StockCountWindow::databaseError(const QString& text)
{
    inform(m_ctx.prompter, Notice::databaseFailed(tr("读取盘点数据"), text));
}
