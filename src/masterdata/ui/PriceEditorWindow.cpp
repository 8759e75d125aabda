/*
 * A product price editor in two kinds, sale prices and purchase prices, that share one class and
 * differ in editable and visible columns. Choosing a level-1 category fills the prefix box, shows
 * products with that code prefix and loads the level-2 list. Choosing a level-2 entry narrows the
 * grid further, and typing a prefix filters by it. Every grid query goes through bindGrid, which
 * remembers it so a ChangeFollower can run it again when products, categories or stock change.
 * Edits stay in PriceGridModel, with each cell checked through PriceEdits, until saveAndClose or
 * closeEvent saves them.
 */
#include "masterdata/ui/PriceEditorWindow.h"

#include "common/KeyFilter.h"
#include "common/Messages.h"
#include "common/Prompter.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberDelegate.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "masterdata/PriceEdits.h"
#include "masterdata/ui/MasterForms.h"
#include "masterdata/ui/PackEditorDialog.h"
#include "masterdata/ui/PriceGridModel.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

// One slot per kind, handed to showSingle. A QPointer becomes null once its window is destroyed.
QPointer<PriceEditorWindow>& openWindow(PriceEditorWindow::Kind kind)
{
    static QPointer<PriceEditorWindow> windows[2];
    // Any kind other than SalePrices uses slot 1.
    return windows[kind == PriceEditorWindow::Kind::SalePrices ? 0 : 1];
}

// Price cells: shown as stored, typed through the desk's numeric key rule.
class PriceCellDelegate : public NumberDelegate
{
public:
    PriceCellDelegate(Prompter& prompter, QObject* parent) : NumberDelegate(false, parent), m_prompter(prompter) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        // The filter is parented to the editor, so it is deleted along with the editor.
        auto* filter = new NumericKeyFilter(m_prompter, editor);
        editor->installEventFilter(filter);
        auto* self = const_cast<PriceCellDelegate*>(this);
        // When the filter's moveOn fires, the editor commits and closes, the same as pressing
        // Enter in the pack grid.
        QObject::connect(filter, &NumericKeyFilter::moveOn, editor, [self, editor] {
            Q_EMIT self->commitData(editor);
            Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
        });
        return editor;
    }

private:
    Prompter& m_prompter;
};

} // namespace

PriceEditorWindow::PriceEditorWindow(AppContext ctx, Kind kind, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind)
{
    // This flag chooses the object name, the title, the editable columns, the columns hidden in
    // bindGrid and whether the unpriced button exists.
    const bool sales = kind == Kind::SalePrices;
    setObjectName(sales ? QStringLiteral("xiaoshoujia") : QStringLiteral("jinhuojia"));
    setWindowTitle(sales ? tr("修改商品销售价") : tr("修改商品进货价"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MasterForms::heading(sales ? tr("设定商品销售价、批发价") : tr("修改商品名称、单位、进货价"), this));

    m_level1Model = new QSqlQueryModel(this);
    m_level2Model = new QSqlQueryModel(this);
    m_level1 = MasterForms::listView(QStringLiteral("DataList6"), m_level1Model, this);
    m_level2 = MasterForms::listView(QStringLiteral("DataList1"), m_level2Model, this);
    m_prefix = box(QStringLiteral("Text9"), this, tr("输入商品编号的前一位或两位"));
    // The prefix box accepts one or two characters, matching the hint text.
    m_prefix->setMaxLength(2);
    m_level2Code = box(QStringLiteral("Text1"), this);
    // The hidden box holds the first two characters of the chosen level-2 entry; chooseLevel2
    // joins them to the prefix.
    m_level2Code->hide();

    using C = PriceEdits;
    // Barcode is editable in both kinds; any column not in the chosen set is read-only.
    const QSet<C::Column> editable = sales ? QSet<C::Column>{C::SalePrice, C::WholesalePrice, C::Barcode}
                                           : QSet<C::Column>{C::Name, C::Unit, C::PurchasePrice, C::Barcode};
    const Database& db = ctx.db;
    const Session& session = ctx.session;
    m_model = new PriceGridModel(
        editable,
        [&db, &session](qint64 id, C::Column column, const QString& text) -> std::optional<Notice> {
            // The cell is checked inside the grid's editing: a failure is told, never thrown.
            try {
                return PriceEdits(db, session).cellProblem(id, column, text);
            } catch (const DbError& e) {
                return Notice{Messages::databaseError(tr("这个格子没有改变。"), e.text()), tr("警告"),
                                  Prompter::Icon::Exclamation};
            }
        },
        this);
    // Notices from the model's refused signal are shown to the user.
    connect(m_model, &PriceGridModel::refused, this, [this](const Notice& n) {
        m_ctx.prompter.inform(n.text, n.title, n.icon);
    });
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    // Tab goes on to "保存退出"; the arrow keys move between the cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->installEventFilter(this);
    auto* priceCells = new PriceCellDelegate(ctx.prompter, this);
    // One delegate instance serves all three price columns, and each editor it creates gets its
    // own key filter.
    for (const C::Column c : {C::PurchasePrice, C::SalePrice, C::WholesalePrice})
        m_grid->setItemDelegateForColumn(c, priceCells);
    auto* numbers = new NumberDelegate(false, this);
    m_grid->setItemDelegateForColumn(C::Stock, numbers);
    m_grid->setItemDelegateForColumn(C::StockValue, new NumberDelegate(true, this));

    auto* body = new QGridLayout;
    body->addWidget(caption(tr("一级分类"), this), 0, 0);
    body->addWidget(caption(tr("二级分类"), this), 0, 1);
    body->addWidget(m_level1, 1, 0);
    body->addWidget(m_level2, 1, 1);
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(caption(tr("商品首号"), this));
    prefixRow->addWidget(m_prefix);
    body->addLayout(prefixRow, 2, 0, 1, 2);
    // The grid fills column 2 across all three rows, and that column takes all extra width.
    body->addWidget(m_grid, 0, 2, 3, 1);
    m_level1->setMaximumWidth(150);
    m_level2->setMaximumWidth(150);
    body->setColumnStretch(2, 1);
    layout->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(MasterForms::notice(
        sales ? tr("注：本窗口只能设定商品的销售价、批发价。") : tr("注：本窗口可以修改商品名称、单位、进货价。"), this), 1);
    if (sales) {
        QPushButton* unpriced = button(QStringLiteral("Command1"), tr("没有定销售价的商品"), this);
        bottom->addWidget(unpriced);
        connect(unpriced, &QPushButton::clicked, this, &PriceEditorWindow::showUnpriced);
    }
    QPushButton* packs = button(QStringLiteral("Command3"), tr("包装单位"), this,
                                tr("表格中选中商品的包装（箱、盒、卷……）：换算数、条码、价格"));
    bottom->addWidget(packs);
    connect(packs, &QPushButton::clicked, this, &PriceEditorWindow::editPacks);
    QPushButton* save = button(QStringLiteral("Command2"), tr("保存退出"), this);
    bottom->addWidget(save);
    layout->addLayout(bottom);

    connect(save, &QPushButton::clicked, this, &PriceEditorWindow::saveAndClose);
    connect(m_level1, &QListView::clicked, this, &PriceEditorWindow::chooseLevel1);
    connect(m_level1, &QListView::activated, this, &PriceEditorWindow::chooseLevel1);
    connect(m_level2, &QListView::clicked, this, &PriceEditorWindow::chooseLevel2);
    connect(m_level2, &QListView::activated, this, &PriceEditorWindow::chooseLevel2);
    connect(m_prefix, &QLineEdit::textEdited, this, &PriceEditorWindow::prefixTyped);
    installEnterKeys(this);
    resize(1000, 620);

    // On opening, the window loads the level-1 list and shows the grid for an empty prefix.
    MasterForms::bind(m_level1Model, m_ctx.db, ProductCatalog::level1List(), m_ctx.prompter);
    bindGrid(PriceEdits::rowsWithPrefix({}));
    // Products renamed, added or removed elsewhere, and their stock: read again under the
    // typed prices, which are kept by product, never while a cell is being typed in.
    auto* follower = new ChangeFollower(
        this, m_ctx.db.changes(), ShopChange::Kinds(ShopChange::Products) | ShopChange::Categories | ShopChange::Stock,
        [this](const ShopChange& change) {
            // A category change rebinds both category lists. The level-2 list is rebound only
            // after chooseLevel1 has set m_shownLevel2.
            if (change.touches(ShopChange::Categories)) {
                FormHelpers::keepingChoice(m_level1, [this] {
                    MasterForms::bind(m_level1Model, m_ctx.db, ProductCatalog::level1List(), m_ctx.prompter);
                });
                if (m_shownLevel2)
                    FormHelpers::keepingChoice(m_level2, [this] {
                        MasterForms::bind(m_level2Model, m_ctx.db, *m_shownLevel2, m_ctx.prompter);
                    });
            }
            // The grid is rebound for every followed change kind, using the last query shown.
            FormHelpers::keepingChoice(m_grid, [this] { bindGrid(m_shownGrid); });
        });
    // The follower waits while a cell editor is open, so rereading never runs while a value is
    // being typed in.
    follower->setBusy([this] { return FormHelpers::cellBeingEdited(m_grid); });
    // The queued connection makes catchUp run after the editor has fully closed, when
    // cellBeingEdited no longer reports an editor.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, follower, &ChangeFollower::catchUp,
            Qt::QueuedConnection);
}

PriceEditorWindow* PriceEditorWindow::showOver(AppContext ctx, Kind kind, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(kind), [&] { return new PriceEditorWindow(ctx, kind, parent); });
}

void PriceEditorWindow::bindGrid(const ListQuery& list)
{
    // The query is saved before binding, so the follower reruns it even if this bind fails.
    m_shownGrid = list;
    MasterForms::bind(m_model, m_ctx.db, list, m_ctx.prompter);
    // The hidden columns and widths are set again after each bind, so the layout matches the rows
    // the new query loaded.
    m_grid->hideColumn(PriceEdits::Id);
    const bool sales = m_kind == Kind::SalePrices;
    m_grid->setColumnHidden(PriceEdits::PurchasePrice, sales);
    m_grid->setColumnHidden(PriceEdits::StockValue, sales);
    m_grid->setColumnHidden(PriceEdits::SalePrice, !sales);
    m_grid->setColumnHidden(PriceEdits::WholesalePrice, !sales);
    m_grid->setColumnWidth(PriceEdits::Code, 80);
    // Room for a thirteen-digit barcode at the end without scrolling sideways.
    m_grid->setColumnWidth(PriceEdits::Name, 170);
    m_grid->setColumnWidth(PriceEdits::Unit, 50);
    m_grid->setColumnWidth(PriceEdits::Stock, 70);
    for (const PriceEdits::Column c :
         {PriceEdits::PurchasePrice, PriceEdits::StockValue, PriceEdits::SalePrice, PriceEdits::WholesalePrice})
        m_grid->setColumnWidth(c, 80);
}

void PriceEditorWindow::chooseLevel1()
{
    QString code;
    try {
        // The code is looked up from the chosen entry's text; on a database error nothing in the
        // window changes.
        code = ProductCatalog(m_ctx.db).level1Code(MasterForms::currentText(m_level1));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // setText does not emit textEdited, so filling the box here does not call prefixTyped and the
    // grid is bound only once.
    m_prefix->setText(code);
    bindGrid(PriceEdits::rowsWithPrefix(code));
    // Saved so the follower can rebuild the level-2 list when categories change.
    m_shownLevel2 = ProductCatalog::level2List(code);
    MasterForms::bind(m_level2Model, m_ctx.db, *m_shownLevel2, m_ctx.prompter);
}

void PriceEditorWindow::chooseLevel2()
{
    // Example: if the prefix is "1" and the chosen entry's text begins with "23", the grid shows
    // products with the prefix "123".
    m_level2Code->setText(MasterForms::currentText(m_level2).left(2));
    bindGrid(PriceEdits::rowsWithPrefix(m_prefix->text().trimmed() + m_level2Code->text()));
}

void PriceEditorWindow::prefixTyped(const QString& text)
{
    bindGrid(PriceEdits::rowsTyped(ProductCatalog::normalisedPrefix(text)));
}

void PriceEditorWindow::showUnpriced()
{
    bindGrid(PriceEdits::unpriced());
}

void PriceEditorWindow::editPacks()
{
    const QModelIndex cell = m_grid->currentIndex();
    // With no current cell the id is 0, and showFor then says no product is chosen.
    const qint64 id = cell.isValid() ? m_model->index(cell.row(), PriceEdits::Id).data().toLongLong() : 0;
    PackEditorDialog::showFor(m_ctx, id, this);
}

void PriceEditorWindow::saveAndClose()
{
    // On success the edits are dropped and m_saved is set, so closeEvent does not ask again during
    // close().
    const ActionResult r = PriceEdits(m_ctx.db, m_ctx.session, m_ctx.folder.imageDir()).save(m_model->edits());
    MasterForms::tell(m_ctx.prompter, r);
    if (!r.done)
        return;
    m_model->dropEdits();
    m_saved = true;
    close();
}

void PriceEditorWindow::closeEvent(QCloseEvent* event)
{
    // If there are unsaved edits, the user is asked whether to save. Yes saves them, and a failed
    // save cancels the close so the edits are not lost. No falls through and discards them.
    if (!m_saved && m_model->hasEdits()
        && m_ctx.prompter.askYesByDefault(tr("修改的价格还没有保存，是否保存？ 保存请按“是”，不保存请按“否”"), tr("提示"))) {
        const ActionResult r = PriceEdits(m_ctx.db, m_ctx.session, m_ctx.folder.imageDir()).save(m_model->edits());
        MasterForms::tell(m_ctx.prompter, r);
        if (!r.done) {
            event->ignore();
            return;
        }
    }
    // The model's edits are dropped on every close that is accepted.
    m_model->dropEdits();
    event->accept();
}

bool PriceEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // QKeySequence::Paste matches the platform's paste shortcut; the paste is replaced so one cell
    // gets one value.
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        pasteIntoCell();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PriceEditorWindow::pasteIntoCell()
{
    const QModelIndex cell = m_grid->currentIndex();
    // Pasting onto a read-only cell or with no current cell does nothing.
    if (!cell.isValid() || !(m_model->flags(cell) & Qt::ItemIsEditable))
        return;
    // One cell takes one value: the first line of what was copied.
    const QString text = QApplication::clipboard()->text().section(u'\n', 0, 0).section(u'\t', 0, 0);
    // The pasted value goes through the model's setData, the same path a committed edit takes.
    m_model->setData(cell, text, Qt::EditRole);
}
