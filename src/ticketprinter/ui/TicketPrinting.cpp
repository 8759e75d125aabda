/*
 * Gives windows the till's thermal printer settings and runs printer calls on a worker thread.
 * settingsOf() reads the settings file again on each call. runAside() blocks its caller in a local
 * event loop, so the window still repaints but user input waits. openDrawerFor() combines the two
 * to kick the cash drawer after a sale and warns when that fails.
 */
#include "ticketprinter/ui/TicketPrinting.h"

#include "common/Prompter.h"
#include "datastore/DataFolder.h"

#include <QCoreApplication>

#include <QEventLoop>
#include <QThread>

#include <memory>

namespace TicketPrinting {

TicketPrinterSettings settingsOf(const AppContext& ctx)
{
    return TicketPrinterSettings::read(ctx.folder.settingsPath());
}

TicketPrinter::Result runAside(const std::function<TicketPrinter::Result()>& work)
{
    TicketPrinter::Result result;
    QEventLoop loop;
    // The worker writes `result` through the reference, and it is read only after wait() below.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = work(); }));
    // Queued, so a thread that finishes before exec() starts still has its quit delivered once the
    // loop runs, and the loop cannot wait forever.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Makes sure the thread has fully stopped before unique_ptr deletes the QThread.
    worker->wait();
    return result;
}

void openDrawerFor(const AppContext& ctx, const Decimal& cash, const QString& stored)
{
    const TicketPrinter printer(settingsOf(ctx));
    // Whether the drawer opens for this amount is left to TicketPrinter, which is built from the
    // settings on file.
    if (!printer.opensDrawerFor(cash))
        return;
    const auto r = runAside([&] { return printer.kickDrawer(); });
    if (!r.ok()) {
        // Namespace functions have no tr(), so the translation context is given by name.
        const QString text = QCoreApplication::translate("TicketPrinting", "钱箱没有打开：%1\n%2");
        ctx.prompter.inform(text.arg(r.message, stored), QCoreApplication::translate("TicketPrinting", "警告"),
                            Prompter::Icon::Exclamation);
    }
}

} // namespace TicketPrinting
