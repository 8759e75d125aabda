#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <optional>

// Exact fixed-point number for money, prices and quantities: a qint64 counting
// millionths. No binary floating point takes part in any computation.
//
// Range: -9,223,372,036,854.775807 to +9,223,372,036,854.775807 (about ±9.2 × 10^12)
// with 6 decimals. Intermediates of * and / are 128-bit, so a product is exact whenever
// its result fits (quantity 10^6 × price 10^6 is fine). Results outside the range
// saturate at the nearest bound instead of wrapping; use the checked variants where
// an overflow must be reported.
class Decimal
{
public:
    static constexpr int Decimals = 6;
    static constexpr qint64 Scale = 1'000'000;

    constexpr Decimal() = default;

    static constexpr Decimal fromRaw(qint64 millionths) { return Decimal(millionths); }
    static Decimal fromInt(qint64 value);
    static Decimal max();
    static Decimal min();

    // Strict: optional blanks around, optional sign, digits with an optional point
    // ("5", "-0.25", ".5", "5."). Anything else, or a value out of range, gives nullopt.
    // Decimals beyond the sixth are rounded half away from zero.
    static std::optional<Decimal> parse(QStringView text);

    // The number at the start of text after leading blanks: optional sign, digits, one
    // point. `length` counts the characters read (0 when there is no number); a value
    // out of range saturates and clears `inRange`. The base of parse() and val().
    struct Scan;
    static Scan scan(QStringView text);

    // A value read from SQL: integers exactly, doubles through their shortest text (0.1
    // stays 0.1; NaN and infinities give 0), null as 0, anything else through val().
    static Decimal fromVariant(const QVariant& value);
    // A stored double, as fromVariant reads one.
    static Decimal fromDouble(double d);

    Decimal operator-() const { return Decimal(-raw_); }
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    // Rounded half away from zero to 6 decimals.
    Decimal operator*(const Decimal& other) const;
    // Rounded half away from zero to 6 decimals; division by zero gives 0.
    Decimal operator/(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }

    // nullopt on overflow (and for divided(), on a zero divisor).
    std::optional<Decimal> plus(const Decimal& other) const;
    std::optional<Decimal> times(const Decimal& other) const;
    std::optional<Decimal> divided(const Decimal& divisor) const;

    auto operator<=>(const Decimal&) const = default;
    bool operator==(const Decimal&) const = default;

    Decimal abs() const { return Decimal(raw_ < 0 ? -raw_ : raw_); }
    bool isZero() const { return raw_ == 0; }
    bool isNegative() const { return raw_ < 0; }

    // decimals is clamped to 0..6.
    Decimal rounded(int decimals) const;       // half away from zero
    Decimal roundedHalfUp(int decimals) const; // half toward +infinity: Int(x * 10^d + 0.5) / 10^d
    Decimal truncated(int decimals) const;     // toward zero
    Decimal floorTo(int decimals) const;       // toward -infinity, like BASIC Int()

    // Amount of a line: Int(quantity × price × 1000 + 0.5) / 1000, computed exactly.
    static Decimal lineAmount(const Decimal& quantity, const Decimal& price);
    // Price after a discount in tenths ("9" = 90 %): Int(price × discount × 100 + 0.5) / 1000.
    static Decimal discountedPrice(const Decimal& price, const Decimal& discountTenths);

    // Shortest text: "7", "-2", "1.5", "0.005". No exponent, no trailing zeros.
    QString toString() const;
    // The number-to-text conversion used when quantities are written back: a blank in
    // front of values that are not negative (" 7", " 0.5"), "-2" for negatives.
    QString toDisplayText() const;
    // Exactly `decimals` decimals (0..6) after rounding half away from zero, no
    // separators; never "-0.00".
    QString toFixed(int decimals) const;

    qint64 toInt64() const { return raw_ / Scale; } // toward zero
    double toDouble() const;                         // charts and display only
    constexpr qint64 raw() const { return raw_; }

private:
    constexpr explicit Decimal(qint64 raw) : raw_(raw) {}
    qint64 raw_ = 0;
};

struct Decimal::Scan
{
    Decimal value;
    qsizetype length = 0;
    bool inRange = true;
};
