#include "TempShop.h"

#include "extras/PhoneBook.h"

#include <gtest/gtest.h>

namespace {

QStringList names(const PhoneBookModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount() - 1; ++r)
        out << m.data(m.index(r, 0), Qt::DisplayRole).toString();
    return out;
}

} // namespace

TEST(PhoneBook, TheGridIsInNameOrderAndEveryEditIsStoredAtOnce)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    for (const char* name : {"wang", "li", "zhao"})
        shop.db.exec("INSERT INTO dianhua(xingming, dianhua) VALUES (?, '0371-1')", {QString::fromUtf8(name)}).finish();
    PhoneBookModel model(shop.db);
    model.reload();
    EXPECT_EQ(names(model), QStringList({"li", "wang", "zhao"}));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "帐号");
    EXPECT_EQ(model.rowCount(), 4); // and the empty row for a new entry

    // A new entry typed in the last row, then its phone; it takes its place by name.
    int moved = -1;
    QObject::connect(&model, &PhoneBookModel::entryMoved, [&](int row, int) { moved = row; });
    ASSERT_TRUE(model.setData(model.index(3, 0), "bai", Qt::EditRole));
    EXPECT_EQ(moved, 0);
    ASSERT_TRUE(model.setData(model.index(0, 3), "13900000000", Qt::EditRole));
    // An empty cell left in the new row makes no entry.
    EXPECT_FALSE(model.setData(model.index(4, 1), "  ", Qt::EditRole));
    // Renaming moves the row; a quote in the text is just text.
    ASSERT_TRUE(model.setData(model.index(1, 0), "yang's", Qt::EditRole));
    EXPECT_EQ(names(model), QStringList({"bai", "wang", "yang's", "zhao"}));
    EXPECT_EQ(moved, 2);

    EXPECT_TRUE(model.removeEntries({1, 4}));
    EXPECT_EQ(names(model), QStringList({"bai", "yang's", "zhao"}));

    // What the grid shows is what is stored.
    const QList<PhoneBook::Entry> stored = PhoneBook(shop.db).entries();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(0).values[3], "13900000000");
    EXPECT_EQ(stored.at(1).values[2], "0371-1");
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM dianhua WHERE xingming = 'wang'").toInt(), 0);
}

TEST(PhoneBook, ChineseNamesInPinyinOrder)
{
    TempShop shop;
    for (const char* name : {"张三", "李四", "王五", "阿明"})
        shop.db.exec("INSERT INTO dianhua(xingming) VALUES (?)", {QString::fromUtf8(name)}).finish();
    QStringList order;
    for (const PhoneBook::Entry& e : PhoneBook(shop.db).entries())
        order << e.values[0];
    EXPECT_EQ(order, (QStringList{"阿明", "李四", "王五", "张三"}));
}
