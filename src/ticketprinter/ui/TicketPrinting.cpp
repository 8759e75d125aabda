#include "ticketprinter/ui/TicketPrinting.h"

#include "datastore/DataFolder.h"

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
    std::unique_ptr<QThread> worker(QThread::create([&] { result = work(); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return result;
}

} // namespace TicketPrinting
