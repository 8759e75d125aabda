/*
 * Sends a print job to the printer, to a preview or to a PDF file, and adds the preview and PDF
 * buttons beside a screen's print button. A process-wide Output slot, filled through ScopedOutput,
 * takes every job in place of PrintService while it holds a function. Each button builds its job
 * only when it is pressed.
 */
#include "extras/ui/PrintButtons.h"

#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "widgets/PrintService.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>

namespace {

PrintButtons::Output& output()
{
    // There is one slot for the whole process, built on first use and empty until a ScopedOutput
    // fills it.
    static PrintButtons::Output out;
    return out;
}

// PrintButtons is a namespace, not a QObject, so its texts are translated under the context name
// given here.
QString tr(const char* text)
{
    return QCoreApplication::translate("PrintButtons", text);
}

} // namespace

bool PrintButtons::send(AppContext ctx, QWidget* parent, Way way, const Job& job)
{
    if (output())
        return output()(way, job);
    PrintService service(ctx.prompter, parent);
    switch (way) {
    case Way::Printer:
        return service.print(job.layout, job.paper, 1, job.documentName);
    case Way::Preview:
        service.preview(job.layout, job.paper, 1, job.documentName);
        return true;
    case Way::Pdf: {
        const QString path = PrintService::askPdfPath(parent, job.documentName);
        // A cancelled file dialog gives an empty path, so nothing is saved and false is returned.
        return !path.isEmpty() && service.saveAsPdf(job.layout, job.paper, path);
    }
    }
    // This is reached only by a Way value outside the three cases.
    return false;
}

void PrintButtons::wire(AppContext ctx, QWidget* parent, QBoxLayout* row, QPushButton* print, MakeJob make)
{
    QPushButton* preview = FormHelpers::button(QStringLiteral("Command_yulan"), tr("预览"), parent);
    QPushButton* pdf = FormHelpers::button(QStringLiteral("Command_pdf"), tr("存为PDF"), parent);
    // The new buttons go right after print, giving the order print, preview, PDF.
    const int at = row->indexOf(print);
    row->insertWidget(at + 1, preview);
    row->insertWidget(at + 2, pdf);
    // Everything is captured by value, since the slots run long after wire returns.
    const auto connectWay = [=](QPushButton* button, Way way) {
        QObject::connect(button, &QPushButton::clicked, parent, [=] {
            // Reading the lines to print may fail; a slot never lets that reach the event loop.
            try {
                // A nullopt job prints nothing, and the result of send is not used.
                if (const auto job = make())
                    send(ctx, parent, way, *job);
            } catch (const DbError& e) {
                informDatabaseError(ctx.prompter, e.text());
            }
        });
    };
    connectWay(print, Way::Printer);
    connectWay(preview, Way::Preview);
    connectWay(pdf, Way::Pdf);
}

PrintButtons::ScopedOutput::ScopedOutput(Output out) : ScopedSwap(output(), std::move(out)) {}
