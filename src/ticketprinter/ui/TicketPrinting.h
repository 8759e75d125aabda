#pragma once

#include "common/AppContext.h"
#include "ticketprinter/TicketPrinter.h"

#include <functional>

// The windows' way to the thermal printer: this till's settings, and printer calls run
// aside so that the window keeps painting while a slow printer is waited for.
namespace TicketPrinting {

// This till's thermal printer (none when the settings file names none).
TicketPrinterSettings settingsOf(const AppContext& ctx);

// Runs `work` on a worker thread and returns its result; meanwhile the interface paints,
// and what the user types waits until the printer has answered.
TicketPrinter::Result runAside(const std::function<TicketPrinter::Result()>& work);

// After a stored action that took `cash` into the drawer or paid it out: the drawer opens
// when the settings ask for it, whoever is logged in. A drawer that does not open is told
// with `stored`, what the action kept.
void openDrawerFor(const AppContext& ctx, const Decimal& cash, const QString& stored);

} // namespace TicketPrinting
