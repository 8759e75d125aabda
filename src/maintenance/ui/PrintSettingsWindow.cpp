/*
 * Builds the single "shezhi" print settings dialog: paper size, default slip type, the stock-in
 * payment default, the ticket printer box, the preferred customer, the copy count and the number
 * prefix. showStored fills it from PrintSettings, SupplierAccount and TicketPrinting, turning
 * stored codes into option indexes. confirm stores in a fixed order: it checks the ticket printer,
 * stores the payment default only if it changed, then the PrintSettings values, then the ticket
 * printer settings, and finally notifies and closes. Any failure returns before the later steps,
 * so the dialog stays open and whatever was already stored remains stored. Each option's button id
 * is its index in these arrays and in the PrintSettings code lists.
 */
#include "maintenance/ui/PrintSettingsWindow.h"

#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "purchasing/SupplierAccount.h"
#include "ticketprinter/ui/TicketPrinterBox.h"
#include "ticketprinter/ui/TicketPrinting.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The options in the screen's order, as the service lists their values: caption, control name.
struct Option
{
    // The untranslated source text; it is passed through tr when the button is made.
    const char* caption;
    // The object name given to the radio button.
    const char* name;
};

// Index i must name the same paper as PrintSettings::paperCodes().at(i); reordering one list
// without the other stores the wrong code.
const Option kPapers[] = {{QT_TRANSLATE_NOOP("PrintSettingsWindow", "210x90"), "Option1"},
                          {QT_TRANSLATE_NOOP("PrintSettingsWindow", "210x140"), "Option2"},
                          {QT_TRANSLATE_NOOP("PrintSettingsWindow", "140x90"), "Option8"},
                          {QT_TRANSLATE_NOOP("PrintSettingsWindow", "105x90"), "Option9"}};
// Index i must match PrintSettings::slipTypes().at(i) in the same way.
const Option kTypes[] = {{QT_TRANSLATE_NOOP("PrintSettingsWindow", "销售单"), "Option3"},
                         {QT_TRANSLATE_NOOP("PrintSettingsWindow", "送货单"), "Option4"},
                         {QT_TRANSLATE_NOOP("PrintSettingsWindow", "出货单"), "Option5"},
                         {QT_TRANSLATE_NOOP("PrintSettingsWindow", "退货单"), "Option6"},
                         {QT_TRANSLATE_NOOP("PrintSettingsWindow", "收据"), "Option7"}};
// In the order of SupplierAccount::StockInDefault.
const Option kStockInPayments[] = {{QT_TRANSLATE_NOOP("PrintSettingsWindow", "全部现金付清"), "Option10"},
                                   {QT_TRANSLATE_NOOP("PrintSettingsWindow", "全部赊账"), "Option11"}};

// Cleared by QPointer when the window is destroyed, so showSingle can tell whether one is still
// open.
QPointer<PrintSettingsWindow>& openWindow()
{
    static QPointer<PrintSettingsWindow> window;
    return window;
}

// A frame of options in one row; the id of each option is its index.
QButtonGroup* optionFrame(QWidget* parent, QBoxLayout* into, const QString& title, const char* frameName,
                          const Option* options, int count)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(QLatin1String(frameName));
    auto* row = new QHBoxLayout(frame);
    // The group belongs to the dialog rather than the frame; it only ties the buttons together for
    // exclusive checking and ids.
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < count; ++i) {
        // The translation context matches the one in QT_TRANSLATE_NOOP, so the stored source text
        // finds its translation.
        auto* option = new QRadioButton(PrintSettingsWindow::tr(options[i].caption), frame);
        option->setObjectName(QLatin1String(options[i].name));
        // Using the index as the id lets checkedId() and button(id) map straight to the arrays;
        // with no option checked, checkedId() is -1.
        group->addButton(option, i);
        row->addWidget(option);
        // Enter on an option goes on to the next frame, as in a box; only "确定" saves.
        enterMovesOn(option);
    }
    into->addWidget(frame);
    return group;
}

} // namespace

PrintSettingsWindow::PrintSettingsWindow(AppContext ctx, Saved saved, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_saved(std::move(saved)), m_settings(ctx.db, ctx.session)
{
    setObjectName(QStringLiteral("shezhi"));
    setWindowTitle(tr("打印表格设置"));
    auto* layout = new QVBoxLayout(this);

    // The paper and the stock-in payment side by side: the screen keeps its height.
    auto* firstRow = new QHBoxLayout;
    layout->addLayout(firstRow);
    m_papers = optionFrame(this, firstRow, tr("选择默认打印纸张大小格式"), "Frame1", kPapers,
                           int(std::size(kPapers)));
    // What a stock-in proposes as paid now: a shop-wide choice, an administrator's.
    m_stockInPayment = optionFrame(this, firstRow, tr("进货默认付款方式"), "Frame3", kStockInPayments,
                                   int(std::size(kStockInPayments)));
    // This frame goes under the first row, across the full width.
    m_types = optionFrame(this, layout, tr("选择默认表单类型"), "Frame2", kTypes, int(std::size(kTypes)));
    // Each click counts at once for the rest of the run, stored or not.
    connect(m_papers, &QButtonGroup::idClicked, this,
            [this](int id) { m_settings.choosePaper(PrintSettings::paperCodes().at(id)); });
    connect(m_types, &QButtonGroup::idClicked, this,
            [this](int id) { m_settings.chooseSlipType(PrintSettings::slipTypes().at(id)); });

    // Beside the page printer's settings, and before the boxes that Enter walks through to "确定".
    m_ticketPrinter = new TicketPrinterBox(m_ctx, this);
    layout->addWidget(m_ticketPrinter);

    auto* boxes = new QGridLayout;
    m_customer = FormHelpers::box(QStringLiteral("Text1"), this, tr("新开单据时自动填入的客户名称"));
    m_copies = FormHelpers::box(QStringLiteral("Text2"), this, tr("每张单据打印几份，1到99"));
    // Two characters at most, digits only, gives 0 to 99; an empty box or 0 can still be typed,
    // and judging them is left to PrintSettings::save.
    m_copies->setMaxLength(2);
    m_copies->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789"), true, m_ctx.prompter, this));
    m_prefix = FormHelpers::box(QStringLiteral("Text3"), this, tr("放在新单据编号前面的文字，例如 XS；一般不填"));
    const QString rowCaptions[] = {tr("首选客户名称："), tr("单据打印份数："), tr("单号前缀：")};
    QLineEdit* const rowBoxes[] = {m_customer, m_copies, m_prefix};
    for (int r = 0; r < 3; ++r) {
        QLabel* caption = FormHelpers::caption(rowCaptions[r], this, rowBoxes[r]->toolTip());
        caption->setBuddy(rowBoxes[r]);
        boxes->addWidget(caption, r, 0);
        boxes->addWidget(rowBoxes[r], r, 1);
        enterMovesOn(rowBoxes[r]);
    }
    auto* prefixHint = new QLabel(tr("（单号 = 前缀 + 六位数字，一般不填）"), this);
    prefixHint->setObjectName(QStringLiteral("Label_prefix"));
    // The hint sits in a third column, on the prefix row only.
    boxes->addWidget(prefixHint, 2, 2);
    layout->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = FormHelpers::button(QStringLiteral("Command1"), tr("确定"), this);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command2"), tr("关闭"), this);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &PrintSettingsWindow::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Must run last, because it writes into every widget created above.
    showStored();
}

PrintSettingsWindow* PrintSettingsWindow::showOver(AppContext ctx, QWidget* desk, Saved saved)
{
    return FormHelpers::showSingle(openWindow(),
                                   [&] { return new PrintSettingsWindow(ctx, std::move(saved), desk); });
}

void PrintSettingsWindow::showStored()
{
    PrintSettings::Values v;
    try {
        v = m_settings.open();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        // On either read failure nothing is filled: every box and option stays blank and
        // unchecked.
        return;
    }
    try {
        // Kept as an int so confirm can tell a change from the stored choice by comparing with the
        // checked id.
        m_storedStockInPayment = int(SupplierAccount::stockInDefault(m_ctx.db));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // The enum value is used as the button id, which matches because kStockInPayments follows the
    // order of StockInDefault.
    m_stockInPayment->button(m_storedStockInPayment)->setChecked(true);
    m_ticketPrinter->showSettings(TicketPrinting::settingsOf(m_ctx));
    m_customer->setText(v.preferredCustomer);
    m_copies->setText(v.copies);
    m_prefix->setText(v.numberPrefix);
    // A stored code missing from the list gives indexOf -1 and leaves no paper checked; confirm
    // then keeps the default Values field.
    if (const int paper = int(PrintSettings::paperCodes().indexOf(v.paperFormat)); paper >= 0)
        m_papers->button(paper)->setChecked(true);
    if (const int type = int(PrintSettings::slipTypes().indexOf(v.slipType)); type >= 0)
        m_types->button(type)->setChecked(true);
}

void PrintSettingsWindow::confirm()
{
    // This till's printer is checked first: a wrong address stores nothing.
    if (!m_ticketPrinter->check())
        return;
    // Only a change asks for an administrator: an operator may still store the rest.
    if (const int payment = m_stockInPayment->checkedId(); payment >= 0 && payment != m_storedStockInPayment) {
        const ActionResult r =
            SupplierAccount::setStockInDefault(m_ctx.db, m_ctx.session, SupplierAccount::StockInDefault(payment));
        if (!r.done) {
            inform(m_ctx.prompter, r.notice);
            return;
        }
        // Remembered so a second confirm in the same window does not ask to store it again.
        m_storedStockInPayment = payment;
    }
    PrintSettings::Values v;
    // With no option checked, the default-constructed field is what gets saved.
    if (m_papers->checkedId() >= 0)
        v.paperFormat = PrintSettings::paperCodes().at(m_papers->checkedId());
    if (m_types->checkedId() >= 0)
        v.slipType = PrintSettings::slipTypes().at(m_types->checkedId());
    v.preferredCustomer = m_customer->text();
    v.copies = m_copies->text();
    v.numberPrefix = m_prefix->text();
    const ActionResult r = m_settings.save(v);
    // Database notices go through inform; any other refusal is a rejected value and is handled
    // below.
    if (r.notice.fromDatabase) {
        inform(m_ctx.prompter, r.notice);
        return;
    }
    if (!r.done) {
        m_ctx.prompter.inform(r.notice.text, tr("提示"), Prompter::Icon::Exclamation);
        // Copies are tested before the prefix, so when both are wrong the copies box gets the
        // focus first.
        QLineEdit* wrong = PrintSettings::copiesProblem(v.copies) ? m_copies
                           : PrintSettings::prefixProblem(v.numberPrefix) ? m_prefix
                                                                          : nullptr;
        if (wrong) {
            wrong->setFocus();
            wrong->selectAll();
        }
        return;
    }
    // The ticket printer is stored only after the shop settings; if this fails, the dialog stays
    // open and the callback is not called.
    if (!m_ticketPrinter->save())
        return;
    if (m_saved)
        m_saved();
    // Closes only after every step above has succeeded.
    accept();
}
