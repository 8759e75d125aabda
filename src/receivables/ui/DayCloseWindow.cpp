/*
 * Dialog for the shift close. The operator picks a day, an operator and an opening float, sees the
 * figures DayClose computes, types the counted cash and stores the close. m_shown holds the close
 * on screen. m_shownStored tells a stored, read-only close apart from the current shift computed
 * just now. loadDay refreshes the operators and the stored closes, then calls count. In the closes
 * combo, entry 0 is the current shift and entry i is m_stored[i - 1]. Printing uses shown(), and
 * hooks can take the sheet or ticket lines in place of printing.
 */
#include "receivables/ui/DayCloseWindow.h"

#include "common/Formats.h"
#include "common/PaperFormat.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberBoxes.h"
#include "widgets/PrintService.h"
#include "datastore/Database.h"
#include "receivables/TillStatus.h"
#include "ticketprinter/ui/TicketPrinting.h"
#include "common/ActionResult.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The ticket width used when no thermal printer is set up.
const int kTicketColumns = 32;
const int kTicketLine = 260;   // twips between ticket lines
const int kTicketRight = 4100; // the right edge of the ticket's text, in twips

} // namespace

DayCloseWindow::DayCloseWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("rijie"));
    setWindowTitle(tr("交班日结"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormHelpers::screenTitle(tr("交 班 日 结"), this));

    auto* ask = new QHBoxLayout;
    m_day = FormHelpers::box(QStringLiteral("Text_riqi"), this, tr("年-月-日"));
    // The day starts at the session's today text, in the same "yyyy-mm-dd" form the money rows
    // use.
    m_day->setText(m_ctx.session.TodayText);
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("Combo_caozuoyuan"));
    m_operator->setMinimumWidth(140);
    m_float = FormHelpers::box(QStringLiteral("Text_beiyongjin"), this, tr("交班开始时钱箱里的零钱"));
    // Starting at "0" lets the first count() pass the float check.
    m_float->setText(QStringLiteral("0"));
    NumberBoxes::guard(m_float, m_ctx.prompter, Messages::NumberKind::Money);
    auto* countButton = FormHelpers::button(QStringLiteral("Command_jisuan"), tr("计算"), this);
    ask->addWidget(FormHelpers::caption(tr("日期："), this));
    ask->addWidget(m_day);
    ask->addWidget(FormHelpers::caption(tr("操作员："), this));
    ask->addWidget(m_operator);
    ask->addWidget(FormHelpers::caption(tr("备用金："), this));
    ask->addWidget(m_float);
    ask->addWidget(countButton);
    ask->addStretch();
    layout->addLayout(ask);

    // Four rows hold sales, repayments, refunds and net; showFigures adds a fifth for suppliers.
    // Columns 1–4 take the payment ways in Payment::Way order and column 5 the total.
    m_figures = new QTableWidget(4, 6, this);
    m_figures->setObjectName(QStringLiteral("DataGrid1"));
    m_figures->setHorizontalHeaderLabels({tr("项目"), tr("现金"), tr("微信"), tr("支付宝"), tr("银行卡"), tr("合计")});
    m_figures->verticalHeader()->hide();
    m_figures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_figures->setFocusPolicy(Qt::NoFocus);
    m_figures->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // 28 is also the per-row height fitRows uses for the table's fixed height.
    m_figures->verticalHeader()->setDefaultSectionSize(28);
    fitRows(4);
    layout->addWidget(m_figures);

    auto* result = new QGridLayout;
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("Label_danshu"));
    m_expected = new QLabel(this);
    m_expected->setObjectName(QStringLiteral("Label_yingyou"));
    m_counted = FormHelpers::box(QStringLiteral("Text_shidian"), this, tr("钱箱里点到的现金"));
    m_counted->setMaximumWidth(160);
    NumberBoxes::guard(m_counted, m_ctx.prompter, Messages::NumberKind::Money);
    m_difference = new QLabel(this);
    m_difference->setObjectName(QStringLiteral("Label_chae"));
    QFont big = m_expected->font();
    big.setPointSize(big.pointSize() + 2);
    big.setBold(true);
    m_expected->setFont(big);
    m_difference->setFont(big);
    result->addWidget(m_counts, 0, 0, 1, 4);
    result->addWidget(FormHelpers::caption(tr("应有现金："), this), 1, 0, Qt::AlignRight);
    result->addWidget(m_expected, 1, 1);
    result->addWidget(FormHelpers::caption(tr("实点现金："), this), 1, 2, Qt::AlignRight);
    result->addWidget(m_counted, 1, 3);
    result->addWidget(FormHelpers::caption(tr("差额："), this), 1, 4, Qt::AlignRight);
    result->addWidget(m_difference, 1, 5);
    result->setColumnStretch(6, 1);
    layout->addLayout(result);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    m_closes = new QComboBox(this);
    m_closes->setObjectName(QStringLiteral("Combo_yijie"));
    m_closes->setToolTip(tr("这一天已经做过的日结，选中后可以查看和重打"));
    m_closes->setMinimumWidth(260);
    buttons->addWidget(FormHelpers::caption(tr("已日结："), this));
    buttons->addWidget(m_closes);
    buttons->addStretch();
    m_close = FormHelpers::button(QStringLiteral("Command_rijie"), tr("日结"), this);
    m_print = FormHelpers::button(QStringLiteral("Command_dayin"), tr("打印"), this);
    m_ticket = FormHelpers::button(QStringLiteral("Command_xiaopiao"), tr("打印小票"), this);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command_guanbi"), tr("关闭"), this);
    for (QPushButton* b : {m_close, m_print, m_ticket, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    enterMovesOn(m_day);
    enterMovesOn(m_float);
    enterMovesOn(m_counted);
    enterPressesFocusedButtonOnly(this);
    setTabOrder(m_day, m_operator);
    setTabOrder(m_operator, m_float);
    setTabOrder(m_float, countButton);
    setTabOrder(countButton, m_counted);
    setTabOrder(m_counted, m_close);

    connect(countButton, &QPushButton::clicked, this, &DayCloseWindow::count);
    // Changing the day reloads the operators and closes. Picking an operator only recounts.
    connect(m_day, &QLineEdit::editingFinished, this, &DayCloseWindow::loadDay);
    connect(m_operator, &QComboBox::activated, this, &DayCloseWindow::count);
    // The difference follows each keystroke in the counted box.
    connect(m_counted, &QLineEdit::textChanged, this, &DayCloseWindow::showDifference);
    // Entry 0 and any index past m_stored recount the current shift. Other entries show that
    // stored close read-only.
    connect(m_closes, &QComboBox::activated, this, [this](int i) {
        if (i > 0 && i - 1 < m_stored.size())
            showFigures(m_stored[i - 1], true);
        else
            count();
    });
    connect(m_close, &QPushButton::clicked, this, &DayCloseWindow::closeShift);
    connect(m_print, &QPushButton::clicked, this, &DayCloseWindow::printList);
    connect(m_ticket, &QPushButton::clicked, this, &DayCloseWindow::printTicket);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 400);
    // Fills both combos and the first figures before the dialog appears.
    loadDay();
    // Money taken at another till while the shift is on screen counts at once; a stored
    // close stays as it was made.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Documents, [this](const ShopChange&) {
        // Reloads only while the current shift is shown and the float is a valid number. A stored
        // close on screen stays untouched, and an invalid float is not warned about on every
        // change.
        if (!m_shownStored && !Notice::numberProblem(m_float->text().trimmed(), Messages::NumberKind::Money))
            loadDay();
    });
}

// Deletes itself when closed, so the returned pointer is good only while the dialog is open.
DayCloseWindow* DayCloseWindow::showOver(AppContext ctx, QWidget* desk)
{
    auto* w = new DayCloseWindow(ctx, desk);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setModal(true);
    w->show();
    return w;
}

void DayCloseWindow::setPrintHooks(SheetHook sheet, TicketHook ticket)
{
    m_sheetHook = std::move(sheet);
    m_ticketHook = std::move(ticket);
}

void DayCloseWindow::loadDay()
{
    // Keeps the operator chosen before the reload; on the first load the combo is empty, so the
    // current user is taken.
    const QString chosen = m_operator->count() ? m_operator->currentText() : m_ctx.session.CurrentUser;
    QStringList operators;
    try {
        const DayClose service(m_ctx.db, m_ctx.session);
        operators = service.operatorsOf(m_day->text());
        m_stored = service.closes(m_day->text());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // The current user is always listed, even on a day they took no money.
    if (!operators.contains(m_ctx.session.CurrentUser))
        operators.prepend(m_ctx.session.CurrentUser);
    m_operator->clear();
    // An operator closes only their own shift; the whole shop and the others are the
    // administrators'.
    if (m_ctx.session.isAdministrator()) {
        m_operator->addItem(DayClose::everyOperator());
        m_operator->addItems(operators);
    } else {
        m_operator->addItem(m_ctx.session.CurrentUser);
    }
    // If the earlier choice is gone, for example after a day change, this falls back to the
    // current user, who is always in the list.
    const int again = m_operator->findText(chosen);
    m_operator->setCurrentIndex(again >= 0 ? again : m_operator->findText(m_ctx.session.CurrentUser));
    m_closes->clear();
    m_closes->addItem(tr("（当前班次）"));
    for (const DayClose::Close& c : m_stored)
        m_closes->addItem(tr("%1  %2  结帐：%3")
                              .arg(c.closedAt, c.operatorName.isEmpty() ? DayClose::everyOperator() : c.operatorName,
                                   c.closedBy));
    // Computing the current shift also resets the closes combo to its first entry.
    count();
}

void DayCloseWindow::count()
{
    // The float is checked before any query. A bad float leaves the previous figures on screen.
    if (auto problem = Notice::numberProblem(m_float->text().trimmed(), Messages::NumberKind::Money)) {
        m_ctx.prompter.inform(problem->text, problem->title, problem->icon);
        return;
    }
    DayClose::Close c;
    try {
        // Only the Figures part is filled; id, counted, difference and the close stamps stay at
        // their defaults.
        static_cast<DayClose::Figures&>(c) = DayClose(m_ctx.db, m_ctx.session)
                                                 .figures(m_day->text(), m_operator->currentText(),
                                                          val(m_float->text().trimmed()));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // A recount always shows the current shift, never a stored close.
    m_closes->setCurrentIndex(0);
    showFigures(c, false);
}

void DayCloseWindow::showFigures(const DayClose::Close& c, bool stored)
{
    m_shown = c;
    m_shownStored = stored;
    QList<std::pair<QString, Payment>> rows = {
        {tr("销售收款"), c.sales}, {tr("客户还款"), c.repayments}, {tr("退货退款"), c.refunds}, {tr("净收入"), c.takenIn()}};
    // Paid to suppliers shows only in a shift that paid them, apart from what came in.
    if (!DayClose::supplierLines(c.suppliers).isEmpty())
        rows.append({tr("付供货商"), c.suppliers});
    fitRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_figures->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        for (int w = 0; w < Payment::WayCount; ++w) {
            auto* item = new QTableWidgetItem(formatMoney(rows[r].second.part(Payment::Way(w))));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_figures->setItem(r, 1 + w, item);
        }
        auto* sum = new QTableWidgetItem(formatMoney(rows[r].second.total()));
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_figures->setItem(r, 5, sum);
    }
    m_counts->setText(tr("单据数：%1    作废：%2    退货：%3    备用金：%4 元")
                          .arg(c.documents)
                          .arg(c.voids)
                          .arg(c.returns)
                          .arg(formatMoney(c.openingFloat)));
    m_expected->setText(formatMoney(c.expectedCash) + tr(" 元"));
    // A stored close is shown as it was made and cannot be made again.
    m_counted->setReadOnly(stored);
    m_float->setReadOnly(stored);
    m_close->setEnabled(!stored);
    if (stored)
        m_counted->setText(c.counted.toString());
    showDifference();
}

void DayCloseWindow::fitRows(int rows)
{
    m_figures->setRowCount(rows);
    // The fixed height is the header, plus 28 per row, plus 4; five rows take the header plus 144.
    m_figures->setFixedHeight(m_figures->horizontalHeader()->sizeHint().height() + rows * 28 + 4);
}

void DayCloseWindow::showDifference()
{
    if (!m_shown)
        return;
    // A box left empty reads as 0 with entered false, so it can be told apart from a typed 0.
    const DayClose::DrawerCount drawer = DayClose::countDrawer(m_counted->text(), m_shown->expectedCash);
    // A current shift with nothing counted shows no difference, rather than minus the expected
    // cash.
    if (!drawer.entered && !m_shownStored) {
        m_difference->clear();
        return;
    }
    // A stored close shows its stored difference, not one recomputed from the text. Example:
    // expected 500 and counted 480 give -20, shown in red.
    const Decimal difference = m_shownStored ? m_shown->difference : drawer.difference;
    m_difference->setText(formatMoney(difference) + tr(" 元"));
    m_difference->setStyleSheet(difference.isNegative() ? QStringLiteral("color: #b00000") : QString());
}

void DayCloseWindow::closeShift()
{
    // The button is disabled for a stored close; this guard also covers any other path to the
    // slot.
    if (m_shownStored)
        return;
    const QString who = m_operator->currentText();
    // Sales a till still holds from offline selling are not on the server: the close
    // would go without them.
    QString held;
    try {
        // When tills still hold sales, their warning replaces the ordinary confirmation text.
        held = TillStatus::dayCloseWarning(m_ctx.db);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    const QString question =
        held.isEmpty() ? tr("日结以后这一班的数字就不能再改，以后的单据算下一班。\n确定要为 %1 做 %2 的日结吗？")
                             .arg(who, m_day->text().trimmed())
                       : held;
    if (!m_ctx.prompter.ask(question, tr("提示")))
        return;
    // close() takes the raw texts and counts the shift again inside its write. What is stored can
    // differ from the screen if money came in meanwhile.
    const DayClose::Outcome out =
        DayClose(m_ctx.db, m_ctx.session).close(m_day->text(), who, m_float->text(), m_counted->text());
    if (out.refusal) {
        m_ctx.prompter.inform(*out.refusal, tr("提示"), Prompter::Icon::Stop);
        return;
    }
    // After the reload, the new close is the last entry, since closes() returns oldest first.
    loadDay();
    m_closes->setCurrentIndex(m_closes->count() - 1);
    showFigures(out.close, true);
    if (m_ctx.prompter.ask(tr("日结已保存。要打印日结单吗？"), tr("提示")))
        printList();
}

DayClose::Close DayCloseWindow::shown() const
{
    // With nothing shown yet, an empty Close is printed.
    DayClose::Close c = m_shown.value_or(DayClose::Close{});
    if (!m_shownStored) {
        const DayClose::DrawerCount drawer = DayClose::countDrawer(m_counted->text(), c.expectedCash);
        c.counted = drawer.counted;
        c.difference = drawer.difference;
        c.closedBy = m_ctx.session.CurrentUser;
        // The placeholder in closedAt marks the printout as a shift not yet closed.
        c.closedAt = tr("（未日结）");
    }
    return c;
}

void DayCloseWindow::printList()
{
    const ListSheet sheet = DayClose::printSheet(m_ctx.session, shown());
    // A hook takes the sheet instead of printing it.
    if (m_sheetHook) {
        m_sheetHook(sheet);
        return;
    }
    PrintService(m_ctx.prompter, this)
        .print(ListPrint::pagesLayout(sheet), ListPrint::paper(), ListPrint::pageCount(sheet), tr("交班日结单"));
}

void DayCloseWindow::printTicket()
{
    const TicketPrinterSettings thermal = TicketPrinting::settingsOf(m_ctx);
    // Uses the thermal printer's width when one is set, otherwise 32 columns.
    const QStringList lines = DayClose::ticketLines(shown(), thermal.isSet() ? thermal.columns() : kTicketColumns);
    if (m_ticketHook) {
        m_ticketHook(lines);
        return;
    }
    if (thermal.isSet()) {
        const TicketPrinter printer(thermal);
        // A failure reported by the thermal printer becomes a warning; nothing falls back to the
        // page printer.
        const auto r = TicketPrinting::runAside([&] { return printer.printLines(lines, tr("交班日结小票")); });
        if (!r.ok())
            m_ctx.prompter.inform(tr("日结小票没有打印：%1").arg(r.message), tr("警告"), Prompter::Icon::Exclamation);
        return;
    }
    // A caption on the left, its figure against the right edge.
    static const QRegularExpression gap(QStringLiteral("\\s{2,}(?=\\S+$)"));
    const PrintLayout layout = [lines](PrintCanvas& canvas) {
        int y = 100;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = gap.match(line);
            // A line starting with '-' is drawn as a rule at mid-line height instead of being
            // printed as text.
            if (m.hasMatch() && !line.startsWith(QLatin1Char('-'))) {
                canvas.printAt(100, y, 9, line.left(m.capturedStart()));
                const QString figure = line.mid(m.capturedEnd());
                canvas.printAt(kTicketRight - canvas.textWidth(9, figure), y, 9, figure);
            } else if (line.startsWith(QLatin1Char('-'))) {
                canvas.line(100, y + kTicketLine / 2, kTicketRight, y + kTicketLine / 2);
            } else {
                canvas.printAt(100, y, 9, line);
            }
            y += kTicketLine;
        }
    };
    // The paper height is 100 plus 260 per line; 20 lines need 5300 twips.
    PrintService(m_ctx.prompter, this).print(layout, ticketPaper(100 + lines.size() * kTicketLine), 1, tr("交班日结小票"));
}
