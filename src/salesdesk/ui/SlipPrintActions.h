#pragma once

#include "common/AppContext.h"

class QWidget;

// The desk's two print buttons. Each prints the committed document named by the
// session's SlipNumber / SlipCustomer / SlipIssuer and returns true when it was printed
// (or saved as PDF); a failure has already been shown to the operator.
namespace SlipPrintActions {

// "打印": every copy of the slip in the session's PaperFormat and DefaultSlipType.
bool printSlip(AppContext ctx, QWidget* parent);
// "打印小票": one small ticket.
bool printTicket(AppContext ctx, QWidget* parent, const QString& companyLabel);

} // namespace SlipPrintActions
