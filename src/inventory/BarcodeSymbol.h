#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringView>

// A product's barcode as bars, encoded by libzint: EAN-13, EAN-8 or UPC-A for such codes
// (their last digit a right check digit), Code 128 for any other text.
class BarcodeSymbol
{
    Q_DECLARE_TR_FUNCTIONS(BarcodeSymbol)

public:
    enum class Kind { Ean13, Ean8, UpcA, Code128 };

    // The digits printed under the bars, centred between two module positions (which lie
    // outside the bars for the lone digits at an EAN-13 or UPC-A symbol's sides).
    struct Digits
    {
        QString text;
        int from;
        int to;
    };

    static BarcodeSymbol encode(const QString& code);
    // A product's own code is always Code 128, whatever its digits: eight of them may carry
    // a right EAN-8 check digit by chance, and as EAN-8 bars a scanner would read them as
    // some other maker's product.
    static BarcodeSymbol encodeOwnCode(const QString& code);

    // The GS1 check digit of the digits before it (EAN, UPC).
    static int checkDigit(QStringView digits);
    static bool hasRightCheckDigit(QStringView digits);

    Kind kind() const { return m_kind; }
    const QString& data() const { return m_data; }
    // False when the text cannot be a barcode (a character Code 128 has not); error() says why.
    bool isValid() const { return !m_modules.isEmpty(); }
    const QString& error() const { return m_error; }

    // One entry per module of the symbol, true for a dark one, as the encoder laid them out.
    const QList<bool>& modules() const { return m_modules; }
    int width() const { return int(m_modules.size()); }
    // Light modules a reader needs on either side.
    int quietLeft() const;
    int quietRight() const;
    // Whether the module belongs to a guard pattern whose bars reach down between the digits.
    bool isGuard(int module) const;
    QList<Digits> readable() const;

private:
    static BarcodeSymbol encodeAs(const QString& code, Kind kind);

    Kind m_kind = Kind::Code128;
    QString m_data;
    QList<bool> m_modules;
    QString m_error;
};
