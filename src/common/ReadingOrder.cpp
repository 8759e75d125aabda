#include "common/ReadingOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace ReadingOrder {
namespace {

const QCollator& collator()
{
    static const QCollator c = [] {
        QCollator made(QLocale(QLocale::Chinese, QLocale::China));
        made.setNumericMode(true); // 客户2 before 客户10
        return made;
    }();
    return c;
}

} // namespace

bool before(const QString& a, const QString& b)
{
    const int order = collator().compare(a, b);
    // Names the collation counts as equal still keep one fixed order.
    return order != 0 ? order < 0 : a < b;
}

void sort(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(), before);
}

} // namespace ReadingOrder
