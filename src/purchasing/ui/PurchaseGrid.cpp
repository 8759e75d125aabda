/*
 * PurchaseLinesModel formats a SQL result for the grid. It turns a cell edit into a call to the
 * edit handler, passing the line id together with both the quantity text and the price text.
 * PurchaseGrid shows the model, sizes its columns and signals each closed editor. In the document
 * layout, column 0 is the line id and every later column sits one place right of the query layout,
 * which is why quantity is column 4 rather than 3. show() must run before layoutColumns(), which
 * reads the model's layout.
 */
#include "purchasing/ui/PurchaseGrid.h"

#include "common/Decimal.h"
#include "common/Formats.h"

#include <QHeaderView>
#include <QSqlRecord>

PurchaseLinesModel::PurchaseLinesModel(QObject* parent) : QSqlQueryModel(parent) {}

void PurchaseLinesModel::show(QSqlQuery&& rows, Layout layout)
{
    m_layout = layout;
    setQuery(std::move(rows));
    QStringList heads{tr("商品编号"), tr("商品名称及规格"), tr("单位"), tr("数量"), tr("单价"),
                      tr("金额"),     tr("供货单位"),       tr("时间")};
    // Query rows carry two extra columns at the end, while document rows put the id first: 10
    // heads against 9.
    if (layout == Layout::Query)
        heads << tr("经手人") << tr("单号");
    else
        heads.prepend(QStringLiteral("id"));
    // Heads past the result's real column count are not applied.
    for (int c = 0; c < heads.size() && c < columnCount(); ++c)
        setHeaderData(c, Qt::Horizontal, heads.at(c));
}

QVariant PurchaseLinesModel::data(const QModelIndex& index, int role) const
{
    // EditRole reads the display data, so the editor starts from the stored value; the formatting
    // below then applies.
    const QVariant v = QSqlQueryModel::data(index, role == Qt::EditRole ? Qt::DisplayRole : role);
    // Quantity, price and amount are right-aligned, whatever their value.
    if (role == Qt::TextAlignmentRole && index.column() >= quantityColumn() && index.column() <= amountColumn())
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || v.isNull())
        return v;
    const int c = index.column();
    if (c == quantityColumn())
        return Decimal::fromVariant(v).toString();
    // The editor gets the plain decimal and the cell gets the formatted price, so formatted text
    // is never fed back as the edit.
    if (c == priceColumn())
        return role == Qt::EditRole ? Decimal::fromVariant(v).toString() : formatPrice(Decimal::fromVariant(v));
    if (c == amountColumn())
        return formatMoney(Decimal::fromVariant(v));
    return v;
}

Qt::ItemFlags PurchaseLinesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QSqlQueryModel::flags(index);
    // Only quantity and price are editable, only in the document layout, and only after
    // setEditable(true).
    if (m_editable && m_layout == Layout::Document
        && (index.column() == quantityColumn() || index.column() == priceColumn()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool PurchaseLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Without a handler there is nowhere to store the edit, so it is refused.
    if (role != Qt::EditRole || !m_onEdit || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    // The id in column 0 is read from the base model to bypass the formatting in data().
    const qint64 id = QSqlQueryModel::data(this->index(row, 0)).toLongLong();
    // Both texts are gathered so the handler always gets a full pair. Changing the quantity to 3
    // on a line priced 2.5 sends (id, "3", "2.5").
    QString quantity = data(this->index(row, quantityColumn()), Qt::EditRole).toString();
    QString price = data(this->index(row, priceColumn()), Qt::EditRole).toString();
    (index.column() == quantityColumn() ? quantity : price) = value.toString();
    // The handler's answer is returned as is; the model does not requery here.
    return m_onEdit(id, quantity, price);
}

PurchaseGrid::PurchaseGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("DataGrid1"));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key press, as well as a double-click or the edit key, opens the current cell's editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(22);
    // Tab leaves the grid for the window's boxes and buttons; the arrows walk the cells.
    setTabKeyNavigation(false);
}

void PurchaseGrid::layoutColumns()
{
    auto* m = qobject_cast<PurchaseLinesModel*>(model());
    if (!m)
        return;
    const bool document = m->layout() == PurchaseLinesModel::Layout::Document;
    // code, name, unit, quantity, price, amount, supplier, date, person, number
    const int widths[] = {80, 0, 50, 70, 80, 90, 150, 90, 70, 70};
    // In the document layout the id column is hidden and the widths start at column 1, so
    // widths[i] sizes column i+1.
    const int first = document ? 1 : 0;
    QHeaderView* header = horizontalHeader();
    setColumnHidden(0, document);
    // The loop stops at the model's column count. The document layout has 9 columns, so its last
    // two widths (person, number) go unused.
    for (int i = 0; i < int(std::size(widths)) && first + i < m->columnCount(); ++i) {
        const int c = first + i;
        if (widths[i] == 0) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            setColumnWidth(c, widths[i]);
        }
    }
}

void PurchaseGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Emitted after the base class has closed the editor, both for a close by the user and for one
    // from finishEditing().
    Q_EMIT editingEnded();
}

void PurchaseGrid::finishEditing()
{
    // With no editor open there is nothing to commit.
    if (state() != QAbstractItemView::EditingState)
        return;
    // indexWidget() may not return a delegate's editor, so the focused widget is taken instead.
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        editor = focusWidget();
    if (editor) {
        // The data is committed before the editor closes; closing first would drop the typed text.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}
