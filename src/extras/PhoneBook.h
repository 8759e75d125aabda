#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class Database;

// The phone book `dianhua`, in name order. Every change is stored at once, each in its
// own transaction.
class PhoneBook
{
public:
    static constexpr int ColumnCount = 8;
    // xingming, danwei, dianhua, shouji, QQ, E_Mail, dizhi, beizhu
    static const std::array<const char*, ColumnCount>& columns();
    // "姓名", "单位名称", "电话号码", "手机号码", "帐号", "电子信箱", "地址", "备注"
    static QStringList headings();

    struct Entry
    {
        qint64 id = 0;
        std::array<QString, ColumnCount> values;
    };

    explicit PhoneBook(const Database& db);

    QList<Entry> entries() const; // by xingming in reading order (pinyin)
    qint64 add(const Entry& entry) const;
    // False when the entry is gone (deleted meanwhile).
    bool change(qint64 id, int column, const QString& value) const;
    // Removes the entries in one transaction; how many there were.
    int remove(const QList<qint64>& ids) const;

private:
    const Database& m_db;
};

// The grid of the phone book, edited in place: a cell typed in is stored when it is left;
// the empty row at the end takes a new entry; a change of name puts the row in its place.
class PhoneBookModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PhoneBookModel(const Database& db, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void reload();
    // Deletes the entries of the rows; the empty new row is skipped.
    bool removeEntries(const QList<int>& rows);
    // The row of an entry after a reload, -1 when gone.
    int rowOf(qint64 id) const;
    qint64 idAt(int row) const;

Q_SIGNALS:
    // A change could not be stored; the grid shows the book as stored.
    void failed(const QString& databaseMessage);
    void entryMoved(int row, int column);

private:
    PhoneBook m_book;
    QList<PhoneBook::Entry> m_entries;
};
