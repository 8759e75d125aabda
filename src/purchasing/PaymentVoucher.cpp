/*
 * Draws the printed payment voucher onto a PrintCanvas. The top has the centred shop name, contact
 * line and title, then the number on the left and the date and time on the right. Below come a
 * ruled grid of five rows of captions and values, and a row of signature lines. layout() copies
 * the voucher and session into a lambda that calls draw() when the page is printed, so the
 * caller's objects need not outlive the call.
 */
#include "purchasing/PaymentVoucher.h"

#include "common/Capitals.h"
#include "common/Formats.h"
#include "common/ListPrint.h"
#include "common/Session.h"

#include <algorithm>

namespace {

// Canvas coordinates. Left to Right is the usable width of 10500. Middle splits the grid into
// halves, Row is one grid row's height, and Pad insets each text from the rules around it.
constexpr int Left = 700, Right = 11200, Middle = 6000, Row = 520, Pad = 130;

QString money(const Decimal& amount)
{
    return formatMoney(amount) + PaymentVoucher::tr(" 元");
}

// A debt below zero is credit with the supplier, and says so.
QString debtText(const Decimal& debt)
{
    // Decimal() − debt gives the credit as a positive number. A debt of −120.50 prints as zero
    // owed with 120.50 held in advance.
    if (debt.isNegative())
        return PaymentVoucher::tr("0.00 元（预付余额 %1 元）").arg(formatMoney(Decimal() - debt));
    return money(debt);
}

} // namespace

PaperFormat PaymentVoucher::paper()
{
    return {QStringLiteral("A4"), QSizeF(210, 297)};
}

PrintLayout PaymentVoucher::layout(const SupplierPayments::Voucher& voucher, const Session& session)
{
    // The lambda captures voucher and session by copy.
    return [voucher, session](PrintCanvas& c) { draw(c, voucher, session); };
}

void PaymentVoucher::draw(PrintCanvas& c, const SupplierPayments::Voucher& v, const Session& session)
{
    const int room = Right - Left;
    const auto centred = [&](int size, const QString& text, int y) {
        // Text is centred in the room and clamped to Left, so text wider than the room starts at
        // the margin. With a width of 3000: 700 + (10500 − 3000) / 2 = 4450.
        c.printAt(std::max(Left, Left + (room - c.textWidth(size, text)) / 2), y, size, text);
    };
    // The shop name and the contact line may be wide. fitToWidth is given the full room and size
    // 16 or 10, and the heading is drawn at the size and text it returns.
    const FittedText unitName = fitToWidth(c, session.PrintUnitName, room, 16);
    centred(unitName.size, unitName.text, 400);
    const FittedText contact = fitToWidth(c, ListPrint::contactLine(session), room, 10);
    centred(contact.size, contact.text, 800);
    centred(18, title(), 1150);

    c.printAt(Left, 1750, 10, tr("单号：") + v.number);
    const QString when = tr("日期：") + v.date + QLatin1Char(' ') + v.time;
    // Right-aligned: the date and time end exactly at Right.
    c.printAt(Right - c.textWidth(10, when), 1750, 10, when);

    // Five ruled rows; the left half holds a caption and its value, some rows the right too.
    const int top = 2050;
    // A field's text may use its cell width less Pad on both sides. It is drawn Pad below the
    // row's top rule; row 3 sits at y = 2050 + 3 × 520 + 130 = 3740.
    const auto field = [&](int row, int x, int width, const QString& caption, const QString& value) {
        const QString text = caption + value;
        const FittedText fitted = fitToWidth(c, text, width - 2 * Pad, 11, 8);
        c.printAt(x + Pad, top + row * Row + Pad, fitted.size, fitted.text);
    };
    field(0, Left, room, tr("收款单位（供货商）："), v.supplier);
    field(1, Left, Middle - Left, tr("摘要："), v.summary);
    field(1, Middle, Right - Middle, tr("付款方式："),
          v.payment.listed());
    field(2, Left, Middle - Left, tr("金额（大写）："), AmountToCapitals(v.amount));
    field(2, Middle, Right - Middle, tr("金额（小写）："), AmountFigureForm(v.amount));
    field(3, Left, Middle - Left, tr("付款前欠款："), debtText(v.debtBefore));
    field(3, Middle, Right - Middle, tr("付款后欠款："), debtText(v.debtAfter));
    field(4, Left, room, tr("备注："), v.note);
    constexpr int Rows = 5;
    // r runs from 0 to 5, so six rules bound five rows; the bottom rule is at 2050 + 5 × 520 =
    // 4650.
    for (int r = 0; r <= Rows; ++r)
        c.line(Left, top + r * Row, Right, top + r * Row);
    c.line(Left, top, Left, top + Rows * Row);
    c.line(Right, top, Right, top + Rows * Row);
    // The middle divider spans rows 1 to 3 only. Row 0 (supplier) and row 4 (note) use the full
    // width.
    c.line(Middle, top + Row, Middle, top + 4 * Row);

    // The signatures sit 350 below the grid's bottom rule, at y = 5000.
    const int signY = top + Rows * Row + 350;
    c.printAt(Left, signY, 10, tr("经办人：") + v.operatorName);
    c.printAt(4200, signY, 10, tr("审核：____________"));
    c.printAt(7600, signY, 10, tr("收款人签字：____________"));
}
