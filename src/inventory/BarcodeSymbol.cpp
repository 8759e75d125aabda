/*
 * Turns a code into the module pattern of a linear barcode through libzint, and tells a drawer
 * where the quiet zones, guard bars and digit groups go. encode chooses EAN-13, EAN-8 or UPC-A
 * only for all-digit text of those lengths whose last digit checks, and Code 128 otherwise.
 * encodeOwnCode always uses Code 128. Both hand over to encodeAs, which sets the data and kind and
 * then either the modules or an error text.
 */
#include "inventory/BarcodeSymbol.h"

#include "masterdata/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {

bool allDigits(QStringView text)
{
    // Empty text is not counted as digits, so hasRightCheckDigit refuses it.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

struct SymbolDeleter
{
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

int BarcodeSymbol::checkDigit(QStringView digits)
{
    return Barcode::checkDigit(digits).digitValue();
}

bool BarcodeSymbol::hasRightCheckDigit(QStringView digits)
{
    // For 13 digits, the first 12 give the expected check digit, which is compared with the 13th.
    // Fewer than two characters cannot hold both data and a check.
    return digits.size() >= 2 && allDigits(digits)
           && checkDigit(digits.first(digits.size() - 1)) == digits.last().digitValue();
}

BarcodeSymbol BarcodeSymbol::encode(const QString& code)
{
    const QString data = code.trimmed();
    Kind kind = Kind::Code128;
    // A 13-digit code whose check digit is wrong is not an error: it falls back to Code 128.
    if (hasRightCheckDigit(data)) {
        switch (data.size()) {
        case 13:
            kind = Kind::Ean13;
            break;
        case 8:
            kind = Kind::Ean8;
            break;
        case 12:
            kind = Kind::UpcA;
            break;
        default:
            break;
        }
    }
    return encodeAs(data, kind);
}

BarcodeSymbol BarcodeSymbol::encodeOwnCode(const QString& code)
{
    return encodeAs(code.trimmed(), Kind::Code128);
}

BarcodeSymbol BarcodeSymbol::encodeAs(const QString& data, Kind kind)
{
    BarcodeSymbol b;
    b.m_data = data;
    b.m_kind = kind;
    int symbology = BARCODE_CODE128;
    switch (kind) {
    case Kind::Ean13:
    case Kind::Ean8:
        // The data already ends in its check digit, which these zint symbologies take as part of
        // the input.
        symbology = BARCODE_EANX_CHK;
        break;
    case Kind::UpcA:
        symbology = BARCODE_UPCA_CHK;
        break;
    case Kind::Code128:
        break;
    }
    // An empty code leaves no modules, so isValid() is false.
    if (b.m_data.isEmpty()) {
        b.m_error = tr("没有条码");
        return b;
    }
    // The deleter frees the zint symbol on every return path below.
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        b.m_error = tr("条码无法生成");
        return b;
    }
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray utf8 = b.m_data.toUtf8();
    const int status =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Statuses below ZINT_ERROR are only warnings and still yield bars.
    if (status >= ZINT_ERROR || symbol->rows < 1 || symbol->width < 1) {
        b.m_error = tr("“%1”不能做成条码").arg(b.m_data);
        return b;
    }
    // Linear symbols have one row; modules are packed eight to a byte, lowest bit first.
    const unsigned char* row = symbol->encoded_data[0];
    b.m_modules.reserve(symbol->width);
    for (int x = 0; x < symbol->width; ++x)
        b.m_modules.append((row[x >> 3] >> (x & 7)) & 1);
    return b;
}

int BarcodeSymbol::quietLeft() const
{
    switch (m_kind) {
    case Kind::Ean13:
        return 11; // room for the number system digit printed there
    case Kind::Ean8:
        return 7;
    case Kind::UpcA:
        return 9;
    case Kind::Code128:
        break;
    }
    // Code 128 keeps ten light modules on either side.
    return 10;
}

int BarcodeSymbol::quietRight() const
{
    switch (m_kind) {
    case Kind::Ean13:
    case Kind::Ean8:
        return 7;
    case Kind::UpcA:
        return 9;
    case Kind::Code128:
        break;
    }
    return 10;
}

bool BarcodeSymbol::isGuard(int m) const
{
    switch (m_kind) {
    case Kind::Ean13:
        // The 95 EAN-13 modules hold the start guard at 0-2, the centre guard at 45-49 and the end
        // guard at 92-94.
        return m < 3 || (m >= 45 && m < 50) || m >= 92;
    case Kind::Ean8:
        return m < 3 || (m >= 31 && m < 36) || m >= 64;
    case Kind::UpcA:
        // The first and last digits' bars are as long as the guards.
        return m < 10 || (m >= 45 && m < 50) || m >= 85;
    case Kind::Code128:
        break;
    }
    return false;
}

QList<BarcodeSymbol::Digits> BarcodeSymbol::readable() const
{
    const QString& d = m_data;
    switch (m_kind) {
    case Kind::Ean13:
        // Negative positions lie left of the bars, in the quiet zone where the lone first digit is
        // printed.
        return {{d.left(1), -9, -2}, {d.mid(1, 6), 3, 45}, {d.mid(7, 6), 50, 92}};
    case Kind::Ean8:
        return {{d.left(4), 3, 31}, {d.mid(4, 4), 36, 64}};
    case Kind::UpcA:
        return {{d.left(1), -8, -1}, {d.mid(1, 5), 10, 45}, {d.mid(6, 5), 50, 85}, {d.right(1), 96, 103}};
    case Kind::Code128:
        break;
    }
    // Code 128 text is one group spanning every bar.
    return {{d, 0, width()}};
}
