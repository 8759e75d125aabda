/*
 * Overlays a lazy SQL query with pending cell edits kept by row id. data() shows a pending text in
 * place of the queried value, and flags() makes only the configured columns editable. setData()
 * checks a text and records it, and edits() hands the edits back in the order their rows were
 * first changed. Because edits are keyed by the id column and not by row number, they stay
 * attached to their products when the query is replaced by one showing other rows.
 */
#include "masterdata/ui/PriceGridModel.h"

PriceGridModel::PriceGridModel(QSet<PriceEdits::Column> editable, Check check, QObject* parent)
    : QSqlQueryModel(parent), m_editable(std::move(editable)), m_check(std::move(check))
{
}

// Reads the id from the query itself, bypassing the overlay, so the key of a row never depends on
// pending edits.
qint64 PriceGridModel::idAt(int row) const
{
    return QSqlQueryModel::data(index(row, PriceEdits::Id)).toLongLong();
}

QVariant PriceGridModel::data(const QModelIndex& index, int role) const
{
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid()) {
        // Only display and edit texts are overlaid; every other role comes straight from the
        // query.
        const auto row = m_edits.constFind(idAt(index.row()));
        if (row != m_edits.constEnd()) {
            const auto cell = row->constFind(index.column());
            if (cell != row->constEnd())
                return *cell;
        }
    }
    return QSqlQueryModel::data(index, role);
}

Qt::ItemFlags PriceGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QSqlQueryModel::flags(index);
    if (index.isValid() && m_editable.contains(PriceEdits::Column(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool PriceGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Going through flags() means a column outside the editable set is refused before any check
    // runs.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const auto column = PriceEdits::Column(index.column());
    const qint64 id = idAt(index.row());
    const QString text = value.toString().trimmed();
    // The comparison is with what the cell shows now, pending edit included, so retyping "Tea "
    // over "Tea" is accepted as a no-op: nothing is checked or recorded.
    if (text == data(index, Qt::EditRole).toString())
        return true;
    std::optional<Notice> problem = m_check(id, column, text);
    // The session scan runs only after the check has accepted, for names, and for barcodes that
    // are not empty, so several rows may clear their barcode.
    if (!problem && (column == PriceEdits::Name || (column == PriceEdits::Barcode && !text.isEmpty()))) {
        // Another row changed in this session counts as well.
        for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
            if (it.key() != id && it->value(column) == text) {
                problem = Notice::stop(column == PriceEdits::Name ? PriceEdits::nameTakenText(text)
                                                                      : PriceEdits::barcodeTakenText(text));
                break;
            }
        }
    }
    if (problem) {
        // The cell keeps its shown text; the view learns why through the notice.
        Q_EMIT refused(*problem);
        return false;
    }
    // An id joins m_order on its first edit only, and later edits of the same row keep its place.
    if (!m_edits.contains(id))
        m_order << id;
    // A second edit of the same cell replaces the first.
    m_edits[id][index.column()] = text;
    Q_EMIT dataChanged(index, index);
    return true;
}

QList<PriceEdits::CellEdit> PriceGridModel::edits() const
{
    QList<PriceEdits::CellEdit> out;
    for (const qint64 id : m_order) {
        // Every id in m_order has an entry here, since both are filled in setData() and cleared
        // together. Within one row, cells come out in hash order.
        const auto& cells = m_edits[id];
        for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
            out.append({id, PriceEdits::Column(it.key()), it.value()});
    }
    return out;
}

void PriceGridModel::dropEdits()
{
    // No change is signalled, so views show the queried values only once they repaint or the query
    // is reset.
    m_edits.clear();
    m_order.clear();
}
