#pragma once

#include "common/Decimal.h"

#include <QString>

// The total of a printed money document in Chinese capital numerals, digit by digit with
// its unit and no zero dropped: 100.5 -> "壹佰零拾零元伍角零分"; from 10000 on the digits go
// in groups of four under 万 and 亿. The sign is ignored. Amounts of a thousand 亿 and
// more (13 or more integer digits) give an empty text.
QString AmountToCapitals(const Decimal& total);

// The figure form printed beside it: "￥：" + the same two-decimal text + "元".
QString AmountFigureForm(const Decimal& total);
