/*
 * A dialog for editing one product's pack rows. Rows are loaded through PackEdits into a
 * QTableWidget, with each stored row's database id kept under Qt::UserRole on its Name item.
 * rows() reads the grid back, skipping blank rows and giving new rows id 0, and save() passes
 * those rows to PackEdits. Enter inside a cell editor is caught by PackCellDelegate, which commits
 * and calls movedOn (bound to moveOn). Enter on the grid with no editor open, and Insert, are
 * caught by the dialog's eventFilter. Removing a stored row first asks whether documents use it.
 */
#include "masterdata/ui/PackEditorDialog.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/EditRights.h"
#include "masterdata/ui/MasterForms.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

using FormHelpers::button;

namespace {

// Cells typed in a line edit where Enter stores the cell and goes on to the next; an empty
// price shows in grey what the pack sells at without one (the base price × the factor).
class PackCellDelegate : public QStyledItemDelegate
{
public:
    // m_product refers to the dialog's own Product member (passed at construction), so this
    // delegate, parented to the dialog, reads the current base prices for the grey hints.
    PackCellDelegate(const Product& product, QObject* parent) : QStyledItemDelegate(parent), m_product(product) {}

    // Set by the dialog to advance the cursor after Enter; it is checked before each call, so an
    // unset callback only commits and closes the editor.
    std::function<void()> movedOn;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        // The delegate filters its own editor's keys. The const_cast is needed because
        // createEditor is const but installEventFilter takes a non-const object.
        editor->installEventFilter(const_cast<PackCellDelegate*>(this));
        return editor;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The data is committed before the editor closes so the typed text reaches the
                // item. NoHint leaves the view's cursor alone; moving is left to movedOn.
                // Returning true keeps the key from reaching the view or the dialog.
                Q_EMIT const_cast<PackCellDelegate*>(this)->commitData(editor);
                Q_EMIT const_cast<PackCellDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (movedOn)
                    movedOn();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int column = index.column();
        // Right-aligns the factor column and every column from RetailPrice onward, which covers
        // both price columns.
        if (column == PackEditorDialog::Factor || column >= PackEditorDialog::RetailPrice)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        // Only empty price cells get a hint; typed prices and the text columns are drawn as they
        // are.
        if (column < PackEditorDialog::RetailPrice || !option->text.trimmed().isEmpty())
            return;
        // The factor is read from the same row; when it is empty or does not parse, the price cell
        // stays blank.
        const auto factor = Decimal::parse(index.siblingAtColumn(PackEditorDialog::Factor).data().toString().trimmed());
        if (!factor)
            return;
        // Example: with a factor of 12 and a product sale price of 2.50, an empty retail cell
        // shows 30 formatted as a price, in grey. The wholesale column uses the product's
        // wholesale price instead.
        const Decimal base = column == PackEditorDialog::RetailPrice ? m_product.salePrice : m_product.wholesalePrice;
        option->text = formatPrice(base * *factor);
        // Only the drawing changes; the item's text stays empty, so rows() still sends an empty
        // price for this cell.
        option->palette.setColor(QPalette::Text, Qt::gray);
        option->palette.setColor(QPalette::HighlightedText, Qt::lightGray);
    }

private:
    const Product& m_product;
};

} // namespace

PackEditorDialog::PackEditorDialog(AppContext ctx, const Product& product, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_product(product)
{
    setObjectName(QStringLiteral("baozhuang"));
    setWindowTitle(tr("包装单位"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MasterForms::heading(tr("包装单位"), this));
    auto* which = new QLabel(tr("商品：%1（%2）　基本单位：%3　销售价：%4　批发价：%5")
                                 .arg(product.name, product.code, product.unit, formatPrice(product.salePrice),
                                      formatPrice(product.wholesalePrice)),
                             this);
    which->setObjectName(QStringLiteral("Label1"));
    which->setWordWrap(true);
    layout->addWidget(which);

    m_grid = FormHelpers::rowTable(QStringLiteral("DataGrid1"),
                                   {tr("名称"), tr("换算数"), tr("条码"), tr("零售价"), tr("批发价")}, this);
    // Selecting single cells, not rows, lets Enter step the cursor across one cell at a time.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed means typing on a selected cell starts editing it straight away.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(Name, 80);
    m_grid->setColumnWidth(Factor, 80);
    m_grid->setColumnWidth(Barcode, 140);
    m_grid->setColumnWidth(RetailPrice, 90);
    // The delegate is given m_product, the dialog's member, rather than the constructor argument,
    // so the reference it keeps stays valid for the dialog's lifetime.
    auto* cells = new PackCellDelegate(m_product, this);
    cells->movedOn = [this] { moveOn(); };
    m_grid->setItemDelegate(cells);
    // The dialog sees the grid's key presses, for Enter with no editor open and for Insert.
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(MasterForms::notice(
        tr("注：换算数是一个包装含多少%1；零售价、批发价不填，按商品的价格乘换算数（灰色）。").arg(product.unit), this));

    auto* buttons = new QHBoxLayout;
    QPushButton* add = button(QStringLiteral("Command1"), tr("增加"), this);
    QPushButton* remove = button(QStringLiteral("Command2"), tr("删除"), this);
    m_save = button(QStringLiteral("Command3"), tr("保存"), this);
    QPushButton* cancel = button(QStringLiteral("Command4"), tr("取消"), this);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &PackEditorDialog::addRow);
    connect(remove, &QPushButton::clicked, this, &PackEditorDialog::removeRow);
    connect(m_save, &QPushButton::clicked, this, &PackEditorDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    enterPressesFocusedButtonOnly(this);
    resize(620, 360);

    // If loading fails, the error is shown but the dialog still opens, with an empty grid.
    try {
        fill(PackEdits(m_ctx.db, m_ctx.session).rowsOf(product.id));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    // There is always at least one row, so the cursor has a cell to start in.
    if (m_grid->rowCount() == 0)
        addRow();
    m_grid->setCurrentCell(0, Name);
    m_grid->setFocus();
}

PackEditorDialog* PackEditorDialog::showFor(AppContext ctx, qint64 productId, QWidget* parent)
{
    // Any user who is not an administrator is refused before the database is read.
    if (!ctx.session.isAdministrator()) {
        ctx.prompter.inform(noRightsText(), tr("提示"), Prompter::Icon::Stop);
        return nullptr;
    }
    std::optional<Product> product;
    try {
        product = ProductCatalog(ctx.db).byId(productId);
    } catch (const DbError& e) {
        informDatabaseError(ctx.prompter, e.text());
        return nullptr;
    }
    // Covers an id that matches no product, such as the 0 that editPacks passes when the grid has
    // no current cell.
    if (!product) {
        ctx.prompter.inform(tr("请先在表格里选中一个商品。"), tr("提示"), Prompter::Icon::Stop);
        return nullptr;
    }
    auto* dialog = new PackEditorDialog(ctx, *product, parent);
    // show() returns immediately, so showFor returns while the dialog is still open; the dialog
    // deletes itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

void PackEditorDialog::fill(const QList<PackEdits::Row>& rows)
{
    // Old rows are cleared before the new ones are added.
    m_grid->setRowCount(0);
    for (const PackEdits::Row& r : rows) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        FormHelpers::setRowTexts(m_grid, row, {r.name, r.factor, r.barcode, r.retailPrice, r.wholesalePrice});
        // The stored id is kept on the Name item; rows() and removeRow read it back from there.
        m_grid->item(row, Name)->setData(Qt::UserRole, r.id);
    }
}

QList<PackEdits::Row> PackEditorDialog::rows() const
{
    QList<PackEdits::Row> out;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // A cell with no item is read as empty text.
        const auto text = [&](int column) {
            const QTableWidgetItem* item = m_grid->item(row, column);
            return item ? item->text() : QString();
        };
        PackEdits::Row r{0, text(Name), text(Factor), text(Barcode), text(RetailPrice), text(WholesalePrice)};
        // A row whose five cells are all blank after trimming, such as an untouched row from
        // addRow, is left out. The texts that are kept are not trimmed.
        if (r.name.trimmed().isEmpty() && r.factor.trimmed().isEmpty() && r.barcode.trimmed().isEmpty()
            && r.retailPrice.trimmed().isEmpty() && r.wholesalePrice.trimmed().isEmpty())
            continue;
        // A Name item without UserRole data gives 0 from toLongLong, which marks the row as new.
        if (const QTableWidgetItem* first = m_grid->item(row, Name))
            r.id = first->data(Qt::UserRole).toLongLong();
        out << r;
    }
    return out;
}

void PackEditorDialog::addRow()
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    // ColumnCount empty texts give every cell of the new row an item.
    FormHelpers::setRowTexts(m_grid, row, QStringList(ColumnCount, QString()));
    m_grid->setCurrentCell(row, Name);
    m_grid->setFocus();
}

void PackEditorDialog::removeRow()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem* first = m_grid->item(row, Name);
    const QString name = first ? first->text().trimmed() : QString();
    // Only rows with a stored id above 0 need a check and a confirmation; new rows are removed
    // without asking.
    if (first && first->data(Qt::UserRole).toLongLong() > 0) {
        bool used = false;
        try {
            used = PackEdits(m_ctx.db, m_ctx.session).usedByDocuments(m_product, name);
        } catch (const DbError& e) {
            informDatabaseError(m_ctx.prompter, e.text());
            // A database error cancels the removal, leaving the row in the grid.
            return;
        }
        if (!m_ctx.prompter.ask(PackEdits::removeQuestion(name, used), tr("提示")))
            return;
    }
    // Removal only affects the grid; the database is touched only when save() runs.
    m_grid->removeRow(row);
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(std::min(row, m_grid->rowCount() - 1), Name);
    m_grid->setFocus();
}

void PackEditorDialog::save()
{
    const ActionResult r = PackEdits(m_ctx.db, m_ctx.session).save(m_product.id, rows());
    MasterForms::tell(m_ctx.prompter, r);
    // On failure the dialog stays open with the rows as typed, so they can be corrected.
    if (r.done)
        accept();
}

void PackEditorDialog::moveOn()
{
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (row < 0)
        return;
    // Example: with five columns and two rows, from column 4 of row 0 the cursor goes to row 1,
    // Name. From column 4 of row 1, focus goes to the save button.
    if (column + 1 < ColumnCount) {
        m_grid->setCurrentCell(row, column + 1);
        m_grid->setFocus();
    } else if (row + 1 < m_grid->rowCount()) {
        m_grid->setCurrentCell(row + 1, Name);
        m_grid->setFocus();
    } else {
        m_save->setFocus();
    }
}

bool PackEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // While a cell is being edited, Enter goes to the editor and is handled by
        // PackCellDelegate; this branch only handles Enter with no editor open.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !FormHelpers::cellBeingEdited(m_grid)) {
            moveOn();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            addRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
