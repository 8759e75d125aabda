#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringView>

#include <optional>

class Database;

// The barcodes printed on products' packs: EAN-13, EAN-8 and UPC-A with their check digit,
// or the text of a Code 128 label. A scanner in keyboard mode types one of them.
class Barcode
{
    Q_DECLARE_TR_FUNCTIONS(Barcode)

public:
    enum class Kind { None, Ean13, Ean8, UpcA, Code128 };

    // Longest Code 128 text a shop label carries; longer is a paste gone wrong.
    static constexpr int kMaxLength = 48;

    struct Checked
    {
        Kind kind = Kind::None; // None: no barcode (an empty text)
        QString code;           // as stored: blanks around removed
        QString refusal;        // why the text is no barcode; empty when it is one

        bool ok() const { return refusal.isEmpty(); }
    };
    // What a typed or scanned text is. All digits at 13, 12 or 8 places is an EAN-13,
    // UPC-A or EAN-8 and needs its check digit; a text of those lengths that is all
    // digits but one place is a mistyped one. Anything else of printable ASCII is Code 128.
    static Checked check(const QString& typed);

    // The check digit of the GTIN whose other digits are given (12 for EAN-13, 11 for
    // UPC-A, 7 for EAN-8).
    static QChar checkDigit(QStringView digits);
    static QString kindName(Kind kind);

    // Why the product `productId` (0 for one not stored yet) cannot carry the typed
    // barcode: not a barcode, or another product has it as its barcode or its code.
    // nullopt when it can (an empty text clears the barcode). Throws DbError.
    static std::optional<QString> storeProblem(const Database& db, const QString& typed, qint64 productId);
    // The same for a pack's barcode (packId 0 for a pack not stored yet): no product's
    // barcode or code and no other pack's barcode may read the same. Throws DbError.
    static std::optional<QString> packStoreProblem(const Database& db, const QString& typed, qint64 packId);

private:
    // Who already answers to the code besides the product productId and the pack packId
    // (0: none excepted), in words; nullopt when nobody does.
    static std::optional<QString> holderOf(const Database& db, const QString& code, qint64 productId, qint64 packId);

public:
    // The answer to a scan that names no product.
    static QString unknownText(const QString& code) { return tr("没有这个商品编号或条码：") + code; }
    // Whether a text could be a whole barcode rather than the start of a product's own
    // eight-digit code (fewer than eight digits).
    static bool looksWhole(const QString& text);
};
