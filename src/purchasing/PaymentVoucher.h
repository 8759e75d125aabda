#pragma once

#include "common/PaperFormat.h"
#include "common/PrintCanvas.h"
#include "purchasing/SupplierPayments.h"

#include <QCoreApplication>

struct Session;

// The printed "付款凭证" of a payment to a supplier: the shop's heading as on the other
// printed documents, number and date, the supplier, the amount in figures and in capitals,
// the ways it was paid, the note, the debt before and after, who paid, and lines to sign.
// It takes the top half of an A4 sheet.
class PaymentVoucher
{
    Q_DECLARE_TR_FUNCTIONS(PaymentVoucher)

public:
    static void draw(PrintCanvas& canvas, const SupplierPayments::Voucher& voucher, const Session& session);
    static PrintLayout layout(const SupplierPayments::Voucher& voucher, const Session& session);
    static PaperFormat paper();
    static QString title() { return tr("付款凭证"); }
};
