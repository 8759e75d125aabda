#pragma once

#include "common/Decimal.h"

#include <QString>

// The total of a printed money document in Chinese capital numerals, digit by digit with
// its unit and no zero dropped: 100.5 -> "壹佰零拾零元伍角零分". The sign is ignored.
// Amounts whose two-decimal text has seven or more integer digits give an empty text.
QString AmountToCapitals(const Decimal& total);

// The figure form printed beside it: "￥：" + the same two-decimal text + "元".
QString AmountFigureForm(const Decimal& total);
