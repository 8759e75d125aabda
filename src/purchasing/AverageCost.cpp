/*
 * Computes a product's stock, its average cost rounded to three decimals and its value rounded to
 * two, after a delivery or a return.
 */
#include "purchasing/AverageCost.h"

namespace AverageCost {

StockPosition afterStockIn(const Decimal& stock, const Decimal& cost, const Decimal& quantity,
                           const Decimal& price, const Decimal& amount)
{
    const Decimal n = stock + quantity;
    if (n.isNegative())
        return {n, price.rounded(3), Decimal()};
    Decimal c;
    if (stock.isNegative())
        c = price;
    else if (n.isZero())
        c = cost;
    else
        c = (cost * stock + amount) / n;
    c = c.rounded(3);
    return {n, c, (n * c).rounded(2)};
}

StockPosition afterReturn(const Decimal& stock, const Decimal& cost, const Decimal& quantity,
                          const Decimal& price, const Decimal& amount)
{
    const Decimal n = stock + quantity;
    const Decimal c = (n.isZero() ? price : (cost * stock + amount) / n).rounded(3);
    return {n, c, (n * c).rounded(2)};
}

} // namespace AverageCost
