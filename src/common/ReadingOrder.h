#pragma once

#include <QString>
#include <QStringList>

// Names in the order Chinese readers look them up: by pinyin (the zh_CN collation), not by
// code point, which scatters 阿, 李, 王 and 张 at random. Databases sort by code point, so
// lists of names are put in this order after they are read.
namespace ReadingOrder {

bool before(const QString& a, const QString& b);
void sort(QStringList& names);

} // namespace ReadingOrder
