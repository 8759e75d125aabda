/*
 * Shows one product's stock card: its movement lines between two optional days, a heading with
 * stock and value, and a check line that turns red when the balance disagrees with the stock.
 * showFor reuses the window held in a static guarded pointer and turns it to another product.
 * readCard fetches through StockCard and either shows the card or, when the product is gone, a
 * blank card that makes printing and exporting refuse. Stock and product changes re-read the card
 * quietly with the last accepted range. The drift dialog lists every mismatched product and turns
 * the card to the chosen one.
 */
#include "inventory/ui/StockCardWindow.h"

#include "common/Formats.h"
#include "common/ListPrint.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ShopChange.h"
#include "inventory/StockCardModel.h"
#include "reports/ExportTable.h"
#include "reports/ui/ExportSaver.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"
#include "widgets/ScreenFit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

using FormHelpers::button;
using FormHelpers::caption;

namespace {

QPointer<StockCardWindow>& openWindow()
{
    // QPointer goes null when the window is destroyed, so the next showFor creates a new window.
    static QPointer<StockCardWindow> window;
    return window;
}

QTableView* grid(const QString& name, QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->hide();
    g->setTabKeyNavigation(false); // Tab moves on through the window; the arrows walk the rows
    return g;
}

// "账实核对": the drifted products; Enter or a double click turns the card to one of them.
class DriftDialog : public QDialog
{
public:
    // The parent is the card window, which lets checkDrift find this dialog again by object name.
    DriftDialog(QList<StockCard::Drift> rows, StockCardWindow* card) : QDialog(card)
    {
        setObjectName(QStringLiteral("zhangshihedui"));
        setWindowTitle(StockCard::tr("账实核对"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto* model = new StockDriftModel(this);
        // The count is taken before the rows are moved into the model.
        const qsizetype count = rows.size();
        model->setRows(std::move(rows));
        auto* g = grid(QStringLiteral("DataGrid2"), this);
        g->setModel(model);
        g->horizontalHeader()->setSectionResizeMode(StockDriftModel::Name, QHeaderView::Stretch);
        g->setColumnWidth(StockDriftModel::Code, 100);
        auto* close = button(QStringLiteral("Command_guanbi2"), StockCard::tr("关闭"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(caption(StockCard::tr("以下 %1 种商品的结存与库存不符（回车或双击查看其明细账）：").arg(count), this));
        layout->addWidget(g, 1);
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(close);
        layout->addLayout(row);
        // The dialog owns the model and the card is the dialog's parent, so both exist while the
        // connections can fire.
        const auto open = [model, card](const QModelIndex& i) {
            if (i.isValid())
                card->setProduct(model->row(i.row()).productId);
        };
        connect(g, &QTableView::activated, this, open);
        connect(g, &QTableView::doubleClicked, this, open);
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        enterPressesFocusedButtonOnly(this);
        ScreenFit::resizeWithin(this, {640, 420});
        g->setFocus();
        // Focus and the first row are set so that Enter opens a product straight away; checkDrift
        // never opens this dialog with no rows.
        g->selectRow(0);
    }
};

} // namespace

StockCardWindow::StockCardWindow(AppContext ctx, qint64 productId, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("kucunmingxizhang"));
    setWindowTitle(tr("库存明细账"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    m_product = new QLabel(this);
    m_product->setObjectName(QStringLiteral("Label_shangpin"));
    m_product->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fromBox = FormHelpers::box(QStringLiteral("Text_cong"), this, tr("从这一天起（如 2025-01-01），空着为不限"));
    m_toBox = FormHelpers::box(QStringLiteral("Text_dao"), this, tr("到这一天止（含这一天），空着为不限"));
    for (QLineEdit* b : {m_fromBox, m_toBox}) {
        b->setPlaceholderText(tr("不限"));
        b->setMaximumWidth(120);
    }
    auto* query = button(QStringLiteral("Command_chaxun"), tr("查询"), this);
    m_grid = grid(QStringLiteral("DataGrid1"), this);
    m_model = new StockCardModel(this);
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setSectionResizeMode(StockCardModel::Name, QHeaderView::Stretch);
    // One width per model column, so the array must hold ColumnCount entries; a 0 leaves that
    // column's width alone.
    const int widths[] = {80, 76, 92, 72, 0, 62, 62, 66, 64, 76};
    for (int c = 0; c < StockCardModel::ColumnCount; ++c)
        if (widths[c] > 0)
            m_grid->setColumnWidth(c, widths[c]);
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("Label_jiecun"));
    auto* print = button(QStringLiteral("Command_dayin"), tr("打印"), this);
    auto* pdf = button(QStringLiteral("Command_pdf"), tr("存为PDF"), this);
    auto* excel = button(QStringLiteral("Command_excel"), tr("导出Excel"), this);
    auto* drift = button(QStringLiteral("Command_hedui"), tr("账实核对"), this,
                         tr("查出结存与库存不符的商品（全部商品）"));
    auto* close = button(QStringLiteral("Command_guanbi"), tr("关闭"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormHelpers::screenTitle(tr("库存明细账"), this));
    layout->addWidget(m_product);
    auto* range = new QHBoxLayout;
    range->addWidget(caption(tr("从"), this));
    range->addWidget(m_fromBox);
    range->addWidget(caption(tr("到"), this));
    range->addWidget(m_toBox);
    range->addWidget(query);
    range->addStretch();
    layout->addLayout(range);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_check);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {print, pdf, excel, drift, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(query, &QPushButton::clicked, this, &StockCardWindow::runQuery);
    connect(print, &QPushButton::clicked, this, &StockCardWindow::printCard);
    connect(pdf, &QPushButton::clicked, this, &StockCardWindow::savePdf);
    connect(excel, &QPushButton::clicked, this, &StockCardWindow::exportCard);
    connect(drift, &QPushButton::clicked, this, &StockCardWindow::checkDrift);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Enter moves from box to box and on to "查询", and presses a focused button.
    installEnterKeys(this);
    enterPressesFocusedButtonOnly(this);
    // Chains the tab order pair by pair in the order listed.
    const QList<QWidget*> order{m_fromBox, m_toBox, query, m_grid, print, pdf, excel, drift, close};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Kinds(ShopChange::Stock) | ShopChange::Products,
                       [this](const ShopChange& change) {
                           // Only changes that cover all products, or that list this card's code,
                           // re-read the card. While the product is gone the code is empty, so
                           // only all-product changes do.
                           if (change.allProducts() || change.productCodes.contains(m_card.code))
                               readCard(false);
                       });
    ScreenFit::resizeWithin(this, {1000, 640});
    // setProduct reads with messages on; the empty date boxes mean no limit.
    setProduct(productId);
    m_fromBox->setFocus();
}

StockCardWindow* StockCardWindow::showFor(AppContext ctx, qint64 productId, QWidget* parent)
{
    QPointer<StockCardWindow>& w = openWindow();
    // Checked before showSingle, because a newly made window has already read its product in its
    // constructor.
    const bool existed = bool(w);
    FormHelpers::showSingle(w, [&] { return new StockCardWindow(ctx, productId, parent); });
    if (existed)
        w->setProduct(productId);
    return w;
}

void StockCardWindow::setProduct(qint64 productId)
{
    m_productId = productId;
    // A switch of product re-parses the date boxes and reports errors.
    readCard(true);
}

bool StockCardWindow::rangeFromBoxes(QDate* from, QDate* to)
{
    // The boxes are checked in order, and the first bad one stops the loop with focus on it, so
    // the other output may already be written. An empty box gives a null QDate, meaning no limit.
    for (auto [box, day] : {std::pair{m_fromBox, from}, std::pair{m_toBox, to}}) {
        const QString typed = box->text().trimmed();
        *day = typed.isEmpty() ? QDate() : QDate::fromString(typed, Qt::ISODate);
        if (!typed.isEmpty() && !day->isValid()) {
            inform(m_ctx.prompter, Notice::stop(tr("日期“%1”不对，请按 2025-06-30 的样子输入，空着为不限。").arg(typed)));
            box->setFocus();
            box->selectAll();
            return false;
        }
    }
    return true;
}

bool StockCardWindow::readCard(bool tell)
{
    QDate from, to;
    // With messages on, the range comes from the boxes; a quiet refresh uses the last accepted
    // range and ignores unsubmitted edits.
    if (tell && !rangeFromBoxes(&from, &to))
        return false;
    if (!tell) {
        from = m_from;
        to = m_to;
    }
    StockCard::Read r = StockCard(m_ctx.db).read(m_productId, from, to);
    if (!r.outcome.done) {
        if (r.productGone)
            showGone(r.outcome.notice.text);
        // A quiet refresh reports only database failures; other failures are reported only when
        // messages are on.
        if (tell || r.outcome.notice.fromDatabase)
            inform(m_ctx.prompter, r.outcome.notice);
        return false;
    }
    // The range is stored only after a successful read, so printing and exporting use the range of
    // the shown card.
    m_from = from;
    m_to = to;
    m_gone = false;
    // Compared before m_card is replaced; only a quiet refresh of the same product keeps the
    // scroll place.
    const bool sameProduct = m_card.productId == m_productId;
    m_card = std::move(r.card);
    showCard(!tell && sameProduct);
    return true;
}

void StockCardWindow::showCard(bool keepPlace)
{
    QScrollBar* bar = m_grid->verticalScrollBar();
    // Scroll and current cell are captured before setRows resets the view.
    const bool newestInView = bar->value() == bar->maximum();
    const int scrolled = bar->value();
    const QModelIndex current = m_grid->currentIndex();
    const QString heading = tr("编码：%1    商品名称：%2    单位：%3    库存数量：%4    库存金额：%5")
                                .arg(m_card.code, m_card.name, m_card.unit, m_card.stockText(),
                                     formatMoney(m_card.stockValue));
    // The packs on a line of their own: a long name with them would widen the window.
    m_product->setText(m_card.packs.isEmpty() ? heading : heading + u'\n' + m_card.packsText());
    m_model->setRows(m_card.lines);
    m_check->setText(m_card.balanceText());
    m_check->setStyleSheet(m_card.balanceMeetsStock() ? QString() : QStringLiteral("color: #b00000;"));
    // The current cell is restored only if its row still exists in the new lines.
    if (keepPlace && current.isValid() && current.row() < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(current.row(), current.column()));
    // The latest movement is what the operator looks for first.
    if (!keepPlace || newestInView)
        m_grid->scrollToBottom();
    else
        bar->setValue(scrolled);
    // Emitted after every display, including the gone state.
    Q_EMIT cardShown();
}

void StockCardWindow::showGone(const QString& text)
{
    // m_gone makes cardReady refuse until the next successful read clears it.
    m_gone = true;
    // The card is emptied, so its code no longer matches product-specific changes.
    m_card = {};
    m_model->setRows({});
    m_product->setText(text);
    m_check->setText(text);
    m_check->setStyleSheet(QStringLiteral("color: #b00000;"));
    Q_EMIT cardShown();
}

void StockCardWindow::runQuery()
{
    readCard(true);
}

bool StockCardWindow::cardReady()
{
    if (m_gone) {
        inform(m_ctx.prompter, Notice::stop(StockCard::deletedText()));
        return false;
    }
    return true;
}

void StockCardWindow::printCard()
{
    if (!cardReady())
        return;
    // The sheet uses the shown card and its stored range, not what the date boxes hold now.
    const ListSheet sheet = StockCard::printSheet(m_card, m_ctx.session, m_from, m_to);
    PrintService(m_ctx.prompter, this)
        .printPages(ListPrint::pagesLayout(sheet), ListPrint::paper(), ListPrint::pageCount(sheet), tr("库存明细账"));
}

void StockCardWindow::savePdf()
{
    if (!cardReady())
        return;
    const QString path = PrintService::askPdfPath(this, tr("库存明细账-%1").arg(m_card.code));
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    const ListSheet sheet = StockCard::printSheet(m_card, m_ctx.session, m_from, m_to);
    PrintService(m_ctx.prompter, this)
        .saveAsPdf(ListPrint::pagesLayout(sheet), ListPrint::paper(), path, ListPrint::pageCount(sheet));
}

void StockCardWindow::exportCard()
{
    if (!cardReady())
        return;
    ExportSaver(m_ctx.prompter, this)
        .save(StockCard::exportTable(m_card, m_ctx.session, m_from, m_to), tr("库存明细账-%1").arg(m_card.code));
}

void StockCardWindow::checkDrift()
{
    QList<StockCard::Drift> rows;
    try {
        // Drift covers every product; a database error is reported and no dialog opens.
        rows = StockCard(m_ctx.db).drift();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    if (rows.isEmpty()) {
        m_ctx.prompter.inform(StockCard::allMatchText(), tr("账实核对"), Prompter::Icon::Information);
        return;
    }
    // A drift dialog already open is closed, and so deletes itself, before the new one is shown.
    if (auto* old = findChild<QDialog*>(QStringLiteral("zhangshihedui")))
        old->close();
    auto* d = new DriftDialog(std::move(rows), this);
    d->show();
}
