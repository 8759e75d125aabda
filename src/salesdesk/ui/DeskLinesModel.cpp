/*
 * Holds the desk's lines twice: as ScratchTables::DeskLine values that lines() hands out, and as
 * prebuilt rows of nine QVariants that data() reads by row and column. replaceWith() resets the
 * model with a fresh set. appendLines() adds rows at the end inside an insert notification, so
 * views keep the rows already shown. lastId() reads column 0 of the last row.
 */
#include "salesdesk/ui/DeskLinesModel.h"

namespace {

constexpr int kColumns = 9;

} // namespace

DeskLinesModel::DeskLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

QList<QVariant> DeskLinesModel::rowOf(const ScratchTables::DeskLine& line)
{
    // Numbers as their exact text: the grid's delegate shows them the desk's way.
    return {line.id,
            line.kehu,
            line.bianma,
            line.pinming,
            line.danwei,
            line.shuliang.toString(),
            line.danjia.toString(),
            line.jine.toString(),
            line.beizhu};
}

void DeskLinesModel::replaceWith(const Lines& lines)
{
    beginResetModel();
    m_rows.clear();
    for (const ScratchTables::DeskLine& line : lines)
        m_rows << rowOf(line);
    m_lines = lines;
    endResetModel();
}

qint64 DeskLinesModel::lastId() const
{
    // Rows keep the order they were given in, so this is the id of the last line appended, not
    // necessarily the largest.
    return m_rows.isEmpty() ? 0 : m_rows.constLast().constFirst().toLongLong();
}

void DeskLinesModel::appendLines(const Lines& lines)
{
    if (lines.isEmpty())
        return;
    // Example: with 3 rows shown and 2 appended, rows 3 to 4 are announced. The empty check above
    // keeps last from falling below first.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + lines.size() - 1));
    for (const ScratchTables::DeskLine& line : lines)
        m_rows << rowOf(line);
    m_lines += lines;
    endInsertRows();
}

int DeskLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DeskLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant DeskLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).at(index.column());
}

QVariant DeskLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Entry 0 is blank because column 0 holds the row id.
    static const char* const heads[] = {"", "客户", "商品编号", "品名及规格", "单位", "数量", "单价", "金额", "备注"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return tr(heads[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
