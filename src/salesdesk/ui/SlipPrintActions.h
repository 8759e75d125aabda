#pragma once

#include "common/ScopedSwap.h"
#include "common/AppContext.h"
#include "common/Decimal.h"
#include "common/PrintCanvas.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The desk's two print buttons. Each prints the committed document named by the
// session's SlipNumber / SlipCustomer / SlipIssuer and returns true when it was printed
// (or saved as PDF); a failure has already been shown to the operator.
namespace SlipPrintActions {

// "打印": every copy of the slip in the session's PaperFormat and DefaultSlipType.
bool printSlip(AppContext ctx, QWidget* parent);
// "打印小票": one small ticket, on this till's thermal printer when one is set (with the
// money handed over, the change and what is left owing, as stored with the sale), else on
// the page printer.
bool printTicket(AppContext ctx, QWidget* parent, const QString& companyLabel);

// The ticket of a stored document again, as printTicket prints it. "没有该编号的记录！"
// when no line carries the number.
bool printReprintTicket(AppContext ctx, QWidget* parent, const QString& number);

// The slip of printSlip in a preview window, from which it may also be printed.
void previewSlip(AppContext ctx, QWidget* parent);

// "打开钱箱": the drawer on the ticket printer opened, or the operator told why not.
void openDrawer(AppContext ctx);

// The return being entered on the desk (songhuodantmp), every copy, with an empty number
// line. The caller empties the desk afterwards, as after printSlip.
bool printReturnSlip(AppContext ctx, QWidget* parent, const QString& customer,
                     const QString& issuer, const QString& date);

// A stored document again, one copy, in the session's PaperFormat and DefaultSlipType,
// with or without its prices. "没有该编号的记录！" when no line carries the number.
bool printReprint(AppContext ctx, QWidget* parent, const QString& number, bool withPrices);

// Where the actions send their copies. The default prints through PrintService (default
// printer; a PDF is offered when none is installed).
using Output = std::function<bool(const PrintLayout& layout, const PaperFormat& paper, int copies,
                                  const QString& documentName)>;

// Sends every print to `output` until destroyed (tests and the gallery).
class ScopedOutput : public ScopedSwap<Output>
{
public:
    explicit ScopedOutput(Output output);
};

// The small window on screen while the copies are being printed.
class PrintingNotice : public QWidget
{
public:
    // name: the print screen it stands for ("dayin2" slip, "dayin6" reprint, "dayin9" return).
    explicit PrintingNotice(const QString& name, QWidget* parent = nullptr);

    // Shows the notice with its text drawn, before the caller holds the event loop.
    void showDrawn();

    static QString noticeText();

private:
    QLabel* m_text = nullptr;
};

} // namespace SlipPrintActions
