/*
 * PhoneBook reads and writes the `dianhua` table. entries() loads every row, and add, change and
 * remove each run their statements inside one WriteTransaction and commit it. PhoneBookModel keeps
 * a copy of those entries in m_entries and shows them as a grid with one extra empty row at the
 * end for a new entry. Every edit or deletion goes straight through PhoneBook and is followed by
 * reload(), which replaces the whole copy, so row numbers can shift after any write; rowOf finds
 * an entry again by its id. The model catches database errors and reports them through failed.
 */
#include "extras/PhoneBook.h"

#include "common/ReadingOrder.h"
#include "datastore/Database.h"

#include <QCoreApplication>

#include <algorithm>

// The order here is the order of Entry::values, of headings() and of the column lists in the
// SELECT and INSERT below; change() picks a column name from this list by index, so all of them
// must stay aligned.
const std::array<const char*, PhoneBook::ColumnCount>& PhoneBook::columns()
{
    static const std::array<const char*, ColumnCount> names = {"xingming", "danwei", "dianhua", "shouji",
                                                                "QQ",       "E_Mail", "dizhi",   "beizhu"};
    return names;
}

QStringList PhoneBook::headings()
{
    QStringList out;
    for (const char* h : {"姓名", "单位名称", "电话号码", "手机号码", "帐号", "电子信箱", "地址", "备注"})
        out << QCoreApplication::translate("PhoneBook", h);
    return out;
}

PhoneBook::PhoneBook(const Database& db) : m_db(db) {}

QList<PhoneBook::Entry> PhoneBook::entries() const
{
    // SQL orders by xingming, then id; the stable sort below reorders by reading order but leaves
    // entries that ReadingOrder does not separate in this id order.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, xingming, danwei, dianhua, shouji, QQ, E_Mail, dizhi, beizhu "
                                           "FROM dianhua ORDER BY xingming, id"));
    QList<Entry> out;
    while (q.next()) {
        Entry e;
        e.id = q.value(0).toLongLong();
        // Query column 0 is the id, so query column c + 1 fills values[c].
        for (int c = 0; c < ColumnCount; ++c)
            e.values[c] = q.value(c + 1).toString();
        out << e;
    }
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return ReadingOrder::before(a.values[0], b.values[0]);
    });
    return out;
}

qint64 PhoneBook::add(const Entry& e) const
{
    WriteTransaction tx(m_db);
    QVariantList values;
    for (const QString& v : e.values)
        values << v;
    QSqlQuery q = m_db.exec(QStringLiteral("INSERT INTO dianhua(xingming, danwei, dianhua, shouji, QQ, E_Mail, dizhi, "
                                           "beizhu) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                            values);
    // The new id is read before the query is finished; the model uses it to find the row again
    // after it reloads.
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    tx.commit();
    return id;
}

bool PhoneBook::change(qint64 id, int column, const QString& value) const
{
    // An out-of-range column is refused before any transaction opens, so the index into columns()
    // is always valid.
    if (column < 0 || column >= ColumnCount)
        return false;
    WriteTransaction tx(m_db);
    // The column name comes from the fixed list above, never from the caller's text.
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE dianhua SET %1 = ? WHERE id = ?").arg(QLatin1String(columns()[column])),
                            {value, id});
    // No row with that id, for example one deleted meanwhile, gives false; the transaction is
    // still committed.
    const bool changed = q.numRowsAffected() > 0;
    q.finish();
    tx.commit();
    return changed;
}

int PhoneBook::remove(const QList<qint64>& ids) const
{
    WriteTransaction tx(m_db);
    int removed = 0;
    // Each id is deleted on its own inside the single transaction; an unknown or repeated id
    // affects no row and adds nothing, so the count can be less than ids.size().
    for (qint64 id : ids) {
        QSqlQuery q = m_db.exec(QStringLiteral("DELETE FROM dianhua WHERE id = ?"), {id});
        removed += q.numRowsAffected() > 0;
        q.finish();
    }
    tx.commit();
    return removed;
}

// ---------------------------------------------------------------------------------------

PhoneBookModel::PhoneBookModel(const Database& db, QObject* parent) : QAbstractTableModel(parent), m_book(db) {}

int PhoneBookModel::rowCount(const QModelIndex& parent) const
{
    // One row more than there are entries: with 3 entries there are 4 rows, and row 3 is the empty
    // row for a new entry.
    return parent.isValid() ? 0 : int(m_entries.size()) + 1;
}

int PhoneBookModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PhoneBook::ColumnCount;
}

QVariant PhoneBookModel::data(const QModelIndex& index, int role) const
{
    // The new-entry row, and any role other than display or edit, gives an empty value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= m_entries.size())
        return {};
    return m_entries.at(index.row()).values[index.column()];
}

QVariant PhoneBookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return PhoneBook::headings().value(section);
    // Entry rows are numbered from 1 in the vertical header; the new-entry row shows "*".
    return section < m_entries.size() ? QVariant(section + 1) : QVariant(QStringLiteral("*"));
}

Qt::ItemFlags PhoneBookModel::flags(const QModelIndex& index) const
{
    // Every cell is editable, including the cells of the new-entry row.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool PhoneBookModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    const int row = index.row();
    const int column = index.column();
    qint64 id = 0;
    try {
        // Typing into the new-entry row creates an entry holding only that one column; the other
        // values stay empty strings.
        if (row >= m_entries.size()) {
            if (text.trimmed().isEmpty())
                return false; // nothing typed in the new row: no empty entry
            PhoneBook::Entry e;
            e.values[column] = text;
            id = m_book.add(e);
        } else {
            // Unchanged text returns true without a write, a reload or entryMoved.
            if (m_entries.at(row).values[column] == text)
                return true;
            id = m_entries.at(row).id;
            // The result of change() is not checked; if the entry is gone, the reload drops its
            // row and rowOf gives -1.
            m_book.change(id, column, text);
        }
    } catch (const DbError& e) {
        reload();
        Q_EMIT failed(e.text());
        return false;
    }
    reload();
    // After the reload the rows are sorted again, so a renamed entry may sit on another row; this
    // signal gives its new row, or -1, with the edited column.
    Q_EMIT entryMoved(rowOf(id), column);
    return true;
}

void PhoneBookModel::reload()
{
    // On failure the grid is emptied, leaving only the new-entry row, and the reset is ended
    // before failed is emitted, so views never see an unfinished reset.
    beginResetModel();
    try {
        m_entries = m_book.entries();
    } catch (const DbError& e) {
        m_entries.clear();
        endResetModel();
        Q_EMIT failed(e.text());
        return;
    }
    endResetModel();
}

bool PhoneBookModel::removeEntries(const QList<int>& rows)
{
    QList<qint64> ids;
    // Rows outside m_entries, including the new-entry row, are skipped; with nothing left, no
    // write is made and the result is false.
    for (int r : rows)
        if (r >= 0 && r < m_entries.size())
            ids << m_entries.at(r).id;
    if (ids.isEmpty())
        return false;
    try {
        m_book.remove(ids);
    } catch (const DbError& e) {
        reload();
        Q_EMIT failed(e.text());
        return false;
    }
    reload();
    return true;
}

int PhoneBookModel::rowOf(qint64 id) const
{
    for (int r = 0; r < m_entries.size(); ++r)
        if (m_entries.at(r).id == id)
            return r;
    return -1;
}

qint64 PhoneBookModel::idAt(int row) const
{
    // The new-entry row or any other row outside the entries gives 0.
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).id : 0;
}
