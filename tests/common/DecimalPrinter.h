#pragma once

#include "common/Decimal.h"

#include <ostream>

// Lets GoogleTest show a Decimal as its text in failure messages.
inline void PrintTo(const Decimal& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}

inline Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text)).value();
}
