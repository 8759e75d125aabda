/*
 * Sorts a typed or scanned text into an EAN or UPC number with its check digit, or into a Code 128
 * text, and says in words why a text cannot be stored. check decides the kind and the refusal from
 * the text alone. storeProblem and packStoreProblem add a database search through holderOf, so
 * that a barcode or product code never answers for two things.
 */
#include "masterdata/Barcode.h"

#include "datastore/Database.h"

#include <QSqlQuery>

namespace {

bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

qsizetype nonDigits(const QString& text)
{
    // Counts every character outside ASCII 0 to 9 as a non-digit, full-width digits included.
    return std::count_if(text.begin(), text.end(), [](QChar ch) { return !isDigit(ch); });
}

Barcode::Kind numericKind(qsizetype length)
{
    switch (length) {
    case 13: return Barcode::Kind::Ean13;
    case 12: return Barcode::Kind::UpcA;
    case 8: return Barcode::Kind::Ean8;
    default: return Barcode::Kind::None;
    }
}

} // namespace

QChar Barcode::checkDigit(QStringView digits)
{
    // From the right, the digits weigh 3, 1, 3, 1 ...
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        // Reads each character as an ASCII digit; check only calls this after nonDigits has found
        // none.
        sum += (digits[i].unicode() - u'0') * weight;
        // Alternates the weight between 3 and 1: 4 − 3 = 1 and 4 − 1 = 3.
        weight = 4 - weight;
    }
    // For the EAN-8 digits 9638507 the weighted sum is 86, so the check digit is (10 − 6) % 10 =
    // 4. The outer % 10 turns a sum ending in 0 into the digit 0 rather than 10.
    return QChar(u'0' + (10 - sum % 10) % 10);
}

QString Barcode::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Ean13: return QStringLiteral("EAN-13");
    case Kind::Ean8: return QStringLiteral("EAN-8");
    case Kind::UpcA: return QStringLiteral("UPC-A");
    case Kind::Code128: return QStringLiteral("Code 128");
    case Kind::None: break;
    }
    return {};
}

Barcode::Checked Barcode::check(const QString& typed)
{
    Checked c;
    c.code = typed.trimmed();
    // An empty text keeps kind None and has no refusal, so ok() holds; the store checks take this
    // as clearing the barcode.
    if (c.code.isEmpty())
        return c;
    const Kind numeric = numericKind(c.code.size());
    const qsizetype others = nonDigits(c.code);
    if (numeric != Kind::None && others == 0) {
        c.kind = numeric;
        // The last digit is compared with the one computed from all the digits before it.
        const QChar expected = checkDigit(QStringView(c.code).chopped(1));
        if (c.code.back() != expected)
            c.refusal = tr("条码校验位不对：“%1”不是有效的 %2 条码（按前面的数字，最后一位应是 %3）。\n"
                           "请重新扫描，或核对条码上的数字。")
                            .arg(c.code, kindName(numeric), expected);
        return c;
    }
    // Exactly one non-digit at an EAN or UPC length is taken as a mistyped number, and its 1-based
    // place is named: "690123456789X" gives place 13.
    if (numeric != Kind::None && others == 1) {
        c.kind = numeric;
        const auto at = std::find_if(c.code.begin(), c.code.end(), [](QChar ch) { return !isDigit(ch); });
        c.refusal = tr("“%1”不是有效的 %2 条码：第 %3 位“%4”不是数字。")
                        .arg(c.code, kindName(numeric))
                        .arg(at - c.code.begin() + 1)
                        .arg(*at);
        return c;
    }
    // Everything else is Code 128, including all-digit texts of other lengths and 13-place texts
    // with two or more non-digits.
    c.kind = Kind::Code128;
    if (c.code.size() > kMaxLength) {
        c.refusal = tr("条码太长：最多 %1 个字符，这里有 %2 个。").arg(kMaxLength).arg(c.code.size());
        return c;
    }
    for (const QChar ch : c.code) {
        // Only printable ASCII, from space to tilde, is allowed; a control character is named in
        // words because it would not show.
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e) {
            c.refusal = tr("条码“%1”里有“%2”：条码只能由数字、英文字母、空格和常用符号组成。")
                            .arg(c.code, ch.unicode() < 0x20 ? tr("控制字符") : QString(ch));
            return c;
        }
    }
    return c;
}

bool Barcode::looksWhole(const QString& text)
{
    const QString t = text.trimmed();
    // "1234567" gives false, since it may be the start of an eight-digit product code; "12345678"
    // or "A1" gives true.
    return !t.isEmpty() && (t.size() >= 8 || nonDigits(t) > 0);
}

std::optional<QString> Barcode::holderOf(const Database& db, const QString& code, qint64 productId, qint64 packId)
{
    // A scan finds the product by barcode or by code, or a pack by its barcode: none of them
    // may name a second thing.
    QSqlQuery q = db.exec(QStringLiteral("SELECT pinming, bianma, 0 AS r, id, '' FROM pinming "
                                         "WHERE tiaoma = ? AND tiaoma <> '' AND id <> ? "
                                         "UNION ALL SELECT pinming, bianma, 1 AS r, id, '' FROM pinming "
                                         "WHERE bianma = ? AND id <> ? "
                                         "UNION ALL SELECT p.pinming, p.bianma, 2 AS r, b.id, b.mingcheng "
                                         "FROM baozhuang b JOIN pinming p ON p.id = b.spid "
                                         "WHERE b.tiaoma = ? AND b.tiaoma <> '' AND b.id <> ? ORDER BY r, id LIMIT 1"),
                          {code, productId, code, productId, code, packId});
    if (!q.next())
        return std::nullopt;
    const QString name = q.value(0).toString();
    const QString productCode = q.value(1).toString().trimmed();
    switch (q.value(2).toInt()) {
    case 0:
        return tr("条码“%1”已经是商品“%2”（编号 %3）的条码，一个条码只能对应一个商品。").arg(code, name, productCode);
    case 1:
        // The product code is not repeated here, because the typed text is that code.
        return tr("“%1”是商品“%2”的商品编号，不能再作别的商品的条码。").arg(code, name);
    default:
        return tr("条码“%1”已经是商品“%2”（编号 %3）的包装“%4”的条码，一个条码只能对应一个商品。")
            .arg(code, name, productCode, q.value(4).toString());
    }
}

std::optional<QString> Barcode::storeProblem(const Database& db, const QString& typed, qint64 productId)
{
    const Checked c = check(typed);
    if (!c.ok())
        return c.refusal;
    // Only an empty text reaches this line, and it leaves nothing to clash with.
    if (c.kind == Kind::None)
        return std::nullopt;
    return holderOf(db, c.code, productId, 0);
}

std::optional<QString> Barcode::packStoreProblem(const Database& db, const QString& typed, qint64 packId)
{
    const Checked c = check(typed);
    if (!c.ok())
        return c.refusal;
    if (c.kind == Kind::None)
        return std::nullopt;
    return holderOf(db, c.code, 0, packId);
}
