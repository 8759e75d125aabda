/*
 * Prints the desk's documents: the current sale as a page slip or a ticket, a stored document
 * again, a return slip, and also opens the cash drawer. Each entry point reads what it needs
 * through SlipData and takes the paper from the session's format code through slipPaper. It then
 * passes a drawing lambda to send, which uses PrintService unless a ScopedOutput has put its own
 * Output into the shared override. Tickets go to the thermal printer when TicketPrinting has
 * settings for one, otherwise to the page printer. Each failure is shown through the prompter and
 * ends in false or nullopt, so callers learn only whether printing happened.
 */
#include "salesdesk/ui/SlipPrintActions.h"

#include "common/PaperFormat.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/PrintService.h"
#include "datastore/Database.h"
#include "salesdesk/SlipData.h"
#include "salesdesk/SlipLayouts.h"
#include "ticketprinter/ui/TicketPrinting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <optional>

namespace SlipPrintActions {
namespace {

struct Texts
{
    // Gives the free functions here tr() in the SlipPrintActions context.
    Q_DECLARE_TR_FUNCTIONS(SlipPrintActions)
};

Output& outputOverride()
{
    // One function-local static for all calls; send uses it instead of PrintService whenever it
    // tests true.
    static Output output;
    return output;
}

bool send(AppContext ctx, QWidget* parent, const PrintLayout& layout, const PaperFormat& paper,
          int copies, const QString& documentName)
{
    if (const Output& output = outputOverride())
        return output(layout, paper, copies, documentName);
    return PrintService(ctx.prompter, parent).print(layout, paper, copies, documentName);
}

// Sends the copies with the notice on screen from the first copy drawn until the last is
// sent, so that it does not stand over a printer or file question.
bool sendWithNotice(AppContext ctx, QWidget* parent, const QString& screen, const PrintLayout& layout,
                    const PaperFormat& paper, int copies, const QString& documentName)
{
    std::unique_ptr<PrintingNotice> notice;
    // The wrapper makes the notice on the first draw call. The notice lives until send returns,
    // over all copies, and is destroyed with this function.
    const PrintLayout shown = [&](PrintCanvas& canvas) {
        if (!notice) {
            notice = std::make_unique<PrintingNotice>(screen, parent);
            notice->showDrawn();
        }
        layout(canvas);
    };
    return send(ctx, parent, shown, paper, copies, documentName);
}

// The sheet of the session's paper format; an unknown code is told rather than printing
// nothing without a word.
std::optional<PaperFormat> slipPaper(AppContext ctx)
{
    // The code is trimmed before the check; the message shows the setting as stored.
    const QString code = ctx.session.PaperFormat.trimmed();
    if (SlipLayouts::isSlipLayout(code))
        return paperFormatFor(code);
    ctx.prompter.inform(Texts::tr("打印纸张格式“%1”无法识别，没有打印。\n请在“工具”→“打印表格设置”里选择纸张大小。")
                            .arg(ctx.session.PaperFormat),
                        Texts::tr("提示"), Prompter::Icon::Exclamation);
    return std::nullopt;
}

void showReadFailure(AppContext ctx, const DbError& error)
{
    ctx.prompter.inform(Texts::tr("读取单据失败，没有打印：%1").arg(error.text()), Texts::tr("警告"),
                        Prompter::Icon::Exclamation);
}

// Reads a stored document (nullopt in *doc when there is none); false, after a message,
// when the database refused.
bool readDocument(AppContext ctx, const QString& number, std::optional<SlipData::Document>* doc)
{
    // Returning true with nullopt in *doc means no such document; false means the read itself
    // failed.
    try {
        *doc = SlipData::load(ctx.db, number);
        return true;
    } catch (const DbError& e) {
        showReadFailure(ctx, e);
        return false;
    }
}

QString documentName(const QString& title, const QString& number)
{
    QString name = title;
    // Whitespace is removed from the title and the number is appended after a hyphen. For example,
    // "Sale Slip" with "A12" gives "SaleSlip-A12", and with an empty number just "SaleSlip".
    name.removeIf([](QChar c) { return c.isSpace(); });
    return number.isEmpty() ? name : name + u'-' + number;
}

// The page printer's ticket, as it has always printed.
bool sendTicket(AppContext ctx, QWidget* parent, const Ticket& ticket)
{
    // One copy; the paper's length comes from where the ticket's drawing ends.
    return send(ctx, parent, [ticket](PrintCanvas& canvas) { SlipLayouts::drawTicket(canvas, ticket); },
                ticketPaper(SlipLayouts::ticketBottom(ticket)), 1, Texts::tr("小票") + u'-' + ticket.number);
}

// The ticket of the stored sale `number`, money and time as recorded; nullopt after a
// message. A number without lines prints an empty ticket of today unless it must exist.
std::optional<Ticket> readTicket(AppContext ctx, const QString& number, const QString& company, bool mustExist)
{
    std::optional<SlipData::Document> doc;
    if (!readDocument(ctx, number, &doc))
        return std::nullopt;
    // Without a stored document and without mustExist, the ticket uses the number as given,
    // today's text and no lines; the payment is still read.
    if (!doc && mustExist) {
        ctx.prompter.inform(Texts::tr("没有该编号的记录！"), Texts::tr("提示"), Prompter::Icon::Stop);
        return std::nullopt;
    }
    std::optional<SlipData::MoneyRecord> money;
    try {
        money = SlipData::payment(ctx.db, number);
    } catch (const DbError& e) {
        showReadFailure(ctx, e);
        return std::nullopt;
    }
    return SlipData::ticket(ctx.session, company, doc ? doc->number : number,
                            doc ? doc->date : ctx.session.TodayText, doc ? doc->lines : QList<SlipLine>{}, money);
}

bool sendThermal(AppContext ctx, const TicketPrinterSettings& settings, const Ticket& ticket, const QString& afterFailure)
{
    const TicketPrinter printer(settings);
    const TicketContent content = SlipData::thermalTicket(ticket);
    // The print runs through runAside, and its result decides the message.
    const auto r = TicketPrinting::runAside([&] { return printer.print(content); });
    if (r.ok())
        return true;
    // The caller's hint follows the printer's message on a new line.
    ctx.prompter.inform(afterFailure.isEmpty() ? r.message : r.message + u'\n' + afterFailure,
                        Texts::tr("小票打印机"), Prompter::Icon::Exclamation);
    return false;
}

// On this till's thermal printer when one is set, else on the page printer as it has always printed.
bool sendAnyTicket(AppContext ctx, QWidget* parent, const Ticket& ticket, const QString& afterFailure)
{
    const TicketPrinterSettings thermal = TicketPrinting::settingsOf(ctx);
    // Without thermal settings the afterFailure hint is not used; the page printer's own failure
    // handling applies.
    if (!thermal.isSet())
        return sendTicket(ctx, parent, ticket);
    return sendThermal(ctx, thermal, ticket, afterFailure);
}

struct PreparedSlip
{
    PaperFormat paper;
    PrintLayout layout;
    int copies = 1;
    QString name;
};

std::optional<PreparedSlip> prepareSlip(AppContext ctx)
{
    // The paper is checked first, so an unknown format stops before any database read.
    const auto paper = slipPaper(ctx);
    if (!paper)
        return std::nullopt;
    const Session& s = ctx.session;
    std::optional<SlipData::Document> doc;
    if (!readDocument(ctx, s.SlipNumber, &doc))
        return std::nullopt;
    // When the number has no stored document, the slip has no lines and no date.
    SaleSlip slip = doc ? SlipData::saleSlip(s, s.SlipNumber, doc->lines, doc->date)
                        : SlipData::saleSlip(s, s.SlipNumber, {}, {});
    try {
        if (const auto paid = SlipData::payment(ctx.db, s.SlipNumber))
            slip.paidBy = paid->paidBy;
    } catch (const DbError& e) {
        showReadFailure(ctx, e);
        return std::nullopt;
    }
    const QString code = paper->code;
    // The lambda keeps its own copies of the slip and the code, so the layout can be drawn after
    // this function returns, once per copy or for a preview.
    return PreparedSlip{*paper,
                        [slip, code](PrintCanvas& canvas) { SlipLayouts::drawSaleSlip(canvas, code, slip); },
                        SlipData::copiesFrom(s.PrintCopies), documentName(slip.heading.title, slip.number)};
}

} // namespace

bool printSlip(AppContext ctx, QWidget* parent)
{
    const auto slip = prepareSlip(ctx);
    if (!slip)
        return false;
    // The same layout serves printing here and preview in previewSlip.
    return sendWithNotice(ctx, parent, QStringLiteral("dayin2"), slip->layout, slip->paper, slip->copies,
                          slip->name);
}

void openDrawer(AppContext ctx)
{
    const TicketPrinter printer(TicketPrinting::settingsOf(ctx));
    // Without settings a NotSet result with its own text is built, so both cases are reported by
    // the one message below.
    const auto r = printer.settings().isSet()
                       ? TicketPrinting::runAside([&] { return printer.kickDrawerBy(ctx.session); })
                       : TicketPrinter::Result{TicketTransport::Failure::NotSet,
                                               Texts::tr("没有设置小票打印机，钱箱接在小票打印机上。请在“工具”→“打印表格设置”里设置“小票打印机”。")};
    if (!r.ok())
        ctx.prompter.inform(Texts::tr("钱箱没有打开：%1").arg(r.message), Texts::tr("警告"), Prompter::Icon::Exclamation);
}

void previewSlip(AppContext ctx, QWidget* parent)
{
    if (const auto slip = prepareSlip(ctx))
        PrintService(ctx.prompter, parent).preview(slip->layout, slip->paper, slip->copies, slip->name);
}

bool printTicket(AppContext ctx, QWidget* parent, const QString& companyLabel)
{
    const QString number = ctx.session.SlipNumber;
    // mustExist is false, so the current number prints even before its lines are stored.
    const auto ticket = readTicket(ctx, number, companyLabel, false);
    // The sale is stored whatever the printer does: say where its ticket can be had again.
    return ticket
           && sendAnyTicket(ctx, parent, *ticket,
                            Texts::tr("这张单据已经保存，可以在“重打单据”里输入单号 %1 再打印小票。").arg(number));
}

bool printReprintTicket(AppContext ctx, QWidget* parent, const QString& number)
{
    // A reprinted ticket needs a stored document and uses the session's company name; no extra
    // hint is passed.
    const auto ticket = readTicket(ctx, number, ctx.session.CompanyName, true);
    return ticket && sendAnyTicket(ctx, parent, *ticket, {});
}

bool printReturnSlip(AppContext ctx, QWidget* parent, const QString& customer, const QString& issuer,
                     const QString& date)
{
    const auto paper = slipPaper(ctx);
    if (!paper)
        return false;
    ReturnSlip slip{SlipData::headingFrom(ctx.session), customer, date, issuer, {}};
    try {
        // The return slip's lines are the desk's current lines as stored in the database.
        slip.lines = SlipData::deskLines(ctx.db);
    } catch (const DbError& e) {
        showReadFailure(ctx, e);
        return false;
    }
    const QString code = paper->code;
    return sendWithNotice(ctx, parent, QStringLiteral("dayin9"),
                          [slip, code](PrintCanvas& canvas) { SlipLayouts::drawReturnSlip(canvas, code, slip); },
                          *paper, SlipData::copiesFrom(ctx.session.PrintCopies),
                          documentName(slip.heading.title, {}));
}

bool printReprint(AppContext ctx, QWidget* parent, const QString& number, bool withPrices)
{
    std::optional<SlipData::Document> doc;
    if (!readDocument(ctx, number, &doc))
        return false;
    // A missing number is reported before the paper is checked.
    if (!doc) {
        ctx.prompter.inform(Texts::tr("没有该编号的记录！"), Texts::tr("提示"), Prompter::Icon::Stop);
        return false;
    }
    const auto paper = slipPaper(ctx);
    if (!paper)
        return false;
    ReprintSlip slip = SlipData::reprintSlip(ctx.session, *doc, withPrices);
    try {
        if (const auto paid = SlipData::payment(ctx.db, number))
            slip.paidBy = paid->paidBy;
    } catch (const DbError& e) {
        showReadFailure(ctx, e);
        return false;
    }
    const QString code = paper->code;
    // A reprint is always one copy, whatever PrintCopies holds.
    return sendWithNotice(ctx, parent, QStringLiteral("dayin6"),
                          [slip, code](PrintCanvas& canvas) { SlipLayouts::drawReprint(canvas, code, slip); },
                          *paper, 1, documentName(slip.heading.title, slip.number));
}

// Swaps the given output with the shared override used by send.
ScopedOutput::ScopedOutput(Output output) : ScopedSwap(outputOverride(), std::move(output)) {}

// ---- PrintingNotice

PrintingNotice::PrintingNotice(const QString& name, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint)
{
    setObjectName(name);
    setWindowTitle(Texts::tr("打印"));
    // The notice does not take the keyboard away from the window below it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(noticeText(), this);
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_text);
    layout->setContentsMargins(24, 8, 24, 16);
}

void PrintingNotice::showDrawn()
{
    show();
    // The window system maps a new window in its own time, and printing holds the event
    // loop: wait for the window to be on screen, then draw it at once.
    QElapsedTimer waited;
    waited.start();
    // Waits at most 2000 ms for the window to be exposed, handling events for up to 20 ms per
    // round; user input is left out so clicks cannot act while printing.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    // repaint() draws at once, and the following processEvents flushes the drawing to the screen
    // before printing holds the event loop.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString PrintingNotice::noticeText()
{
    // Three empty lines, the notice, two empty lines, the closing hint.
    return QStringLiteral("\n\n\n") + Texts::tr("正在打印,请稍后......") + QStringLiteral("\n\n\n")
           + Texts::tr("打印完成后请关闭此页");
}

} // namespace SlipPrintActions
