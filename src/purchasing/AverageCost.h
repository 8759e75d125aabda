#pragma once

#include "common/Decimal.h"

// How a delivery or a return moves a product's stock, average cost (库存均价) and stock
// value. Costs have three decimals, values two.
struct StockPosition
{
    Decimal quantity; // shuliang
    Decimal cost;     // jinhuojia
    Decimal value;    // jine
};

namespace AverageCost {

// Receiving `quantity` at `price` (three decimals) for `amount` into stock s at cost m.
// Stock that was below zero carries no cost, so the line price becomes the cost; a new
// stock of zero from zero keeps the old cost; stock still below zero is worth nothing.
StockPosition afterStockIn(const Decimal& stock, const Decimal& cost, const Decimal& quantity,
                           const Decimal& price, const Decimal& amount);

// Sending goods back: `quantity` and `amount` are negative. The goods leave at their
// return price, so what remains carries the difference; all of it gone leaves the return
// price as the cost and no value.
StockPosition afterReturn(const Decimal& stock, const Decimal& cost, const Decimal& quantity,
                          const Decimal& price, const Decimal& amount);

} // namespace AverageCost
