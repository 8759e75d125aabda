#pragma once

#include "common/Decimal.h"

#include <QList>
#include <QString>
#include <QStringView>

// The number patterns of the shop's screens, slips and exports. Rounding is half away
// from zero; no thousands separators; a value that rounds to zero never shows a sign.

// A numeric pattern made of '#' and '0' with an optional point followed by '0's:
// "####0.00", "###0.000", "000000". The '0's before the point give the least number of
// integer digits, the '0's after it the number of decimals (at most 6).
QString formatPattern(const Decimal& value, QStringView pattern);

// "####0.00": 2.675 -> "2.68", 0 -> "0.00", -25.5 -> "-25.50".
QString formatMoney(const Decimal& value);
// A printed total: each amount's "####0.00" text read back and added up, so the total
// always equals the sum of the printed amounts.
Decimal printedTotal(const QList<Decimal>& amounts);
// "####0.000": unit prices.
QString formatPrice(const Decimal& value);
// "000000": document numbers; 1 -> "000001", longer numbers in full.
QString formatDocNumber(qint64 number);
// "00000000": product codes; 10010001 -> "10010001", 1 -> "00000001".
QString formatCode(qint64 number);

// The forgiving reading of typed or stored text: leading blanks, optional sign, digits,
// one point, up to the first character that is not part of a number. Empty or no number
// gives 0 ("  12.5abc" -> 12.5, "1.2.3" -> 1.2, ".5" -> 0.5). A number beyond the
// Decimal range saturates; check valIsInRange() where that must be refused.
Decimal val(QStringView text);
// False when the number at the start of text is beyond the Decimal range.
bool valIsInRange(QStringView text);
