/*
 * Builds the quotation screen: a heading whose title can be switched, a customer and a date, an
 * entry line of product boxes, a ProductPicker, and a grid of the lines already added. The lines
 * themselves are kept by m_quote, which adds, scans, deletes, totals, exports and clears them. The
 * window passes the box texts in and shows any refusal that comes back, and refresh then queries
 * the grid and the total again. Product lookups fill the code, name, unit and price boxes, and a
 * product with pack units offers those units in the unit box, each with its own price. Database
 * errors from any step are caught and shown, and the screen stays open.
 */
#include "extras/ui/QuotationWindow.h"

#include "common/Formats.h"
#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/NumberBoxes.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberDelegate.h"
#include "datastore/Database.h"
#include "extras/ui/PrintButtons.h"
#include "masterdata/ProductCatalog.h"
#include "masterdata/SearchKeywords.h"
#include "masterdata/ui/MasterDataLinks.h"
#include "masterdata/ui/ProductPicker.h"
#include "masterdata/ui/ScanWatcher.h"
#include "reports/ExportTable.h"
#include "reports/ui/ExportSaver.h"
#include "salesdesk/SalesDraft.h"

#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSignalBlocker>
#include <QSqlQueryModel>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The window pointer lives in a function-local static, so showOver hands the same one to
// showSingle on every call.
QPointer<QuotationWindow>& openWindow()
{
    static QPointer<QuotationWindow> window;
    return window;
}

} // namespace

QuotationWindow::QuotationWindow(AppContext ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_quote(ctx.db, ctx.session)
{
    setObjectName(QStringLiteral("baojiadan"));
    setWindowTitle(tr("开报价单"));
    // An empty title becomes the plain quotation title, which the options below then match.
    if (m_ctx.session.QuoteTitle.isEmpty())
        m_ctx.session.QuoteTitle = tr("报 价 单");
    auto* layout = new QVBoxLayout(this);

    m_heading = new QLabel(m_quote.heading(), this);
    m_heading->setObjectName(QStringLiteral("Label1"));
    QFont big = m_heading->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_heading->setFont(big);
    m_heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_heading);

    // Customer, date and the title options.
    auto* top = new QHBoxLayout;
    m_customer = new QComboBox(this);
    m_customer->setObjectName(QStringLiteral("DataCombo1"));
    m_customer->setEditable(true);
    m_customer->setMinimumWidth(200);
    m_date = FormHelpers::box(QStringLiteral("Text1"), this);
    m_date->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    m_date->setMaximumWidth(110);
    // The validator only limits typing to digits and hyphens, at most ten of them; whether the
    // text is a real date is checked on Enter by eventFilter.
    m_date->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), m_date));
    m_date->setToolTip(tr("日期按“yyyy-mm-dd”输入"));
    top->addWidget(FormHelpers::caption(tr("客  户："), this));
    top->addWidget(m_customer);
    top->addWidget(FormHelpers::caption(tr("日  期："), this));
    top->addWidget(m_date);
    auto* titles = new QGroupBox(this);
    auto* titleRow = new QHBoxLayout(titles);
    // Only two options have their own text; the third is named by the "自 定 义" caption after its
    // box.
    const char* titleTexts[] = {"报价单", "订货单", ""};
    for (int i = 0; i < 3; ++i) {
        m_titles[i] = new QRadioButton(tr(titleTexts[i]), titles);
        m_titles[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        connect(m_titles[i], &QRadioButton::clicked, this, &QuotationWindow::chooseTitle);
    }
    m_custom = FormHelpers::box(QStringLiteral("Text9"), titles, tr("填写自定义名称后再点击左圈"));
    m_custom->setMaximumWidth(120);
    m_titles[2]->setToolTip(tr("先填写自定义名称后再点击此圈"));
    // The option shows the title in use, a custom one with its text in the box.
    if (m_ctx.session.QuoteTitle == tr("报 价 单")) {
        m_titles[0]->setChecked(true);
    } else if (m_ctx.session.QuoteTitle == tr("订 货 单")) {
        m_titles[1]->setChecked(true);
    } else {
        m_titles[2]->setChecked(true);
        m_custom->setText(m_ctx.session.QuoteTitle);
    }
    titleRow->addWidget(m_titles[0]);
    titleRow->addWidget(m_titles[1]);
    titleRow->addWidget(m_titles[2]);
    titleRow->addWidget(m_custom);
    titleRow->addWidget(FormHelpers::caption(tr("自 定 义"), titles));
    top->addStretch();
    top->addWidget(titles);
    layout->addLayout(top);

    // The line as on the desk.
    auto* fields = new QGridLayout;
    const char* captions[] = {"商品编号", "品名及规格", "单 位", "数 量", "单 价", "金 额", "备 注"};
    QLineEdit** boxes[] = {&m_code, &m_name, &m_unit, &m_quantity, &m_price, &m_amount, &m_remark};
    for (int i = 0; i < 7; ++i) {
        *boxes[i] = FormHelpers::box(QStringLiteral("Text%1").arg(i + 2), this);
        fields->addWidget(FormHelpers::caption(tr(captions[i]), this), 0, i);
        fields->addWidget(*boxes[i], 1, i);
        enterMovesOn(*boxes[i]);
        // The name column stretches three times as wide as each of the others.
        fields->setColumnStretch(i, i == 1 ? 3 : 1);
    }
    // The amount is only ever worked out from quantity and price and is never typed.
    m_amount->setReadOnly(true);
    m_amount->setFocusPolicy(Qt::NoFocus);
    // As on the desk: a letter or a comma would leave an amount worked out from the digits before it.
    for (QLineEdit* e : {m_quantity, m_price}) {
        auto* filter = new NumericKeyFilter(ctx.prompter, e);
        e->installEventFilter(filter);
        // When the key filter asks to move on, focus goes to the next control.
        connect(filter, &NumericKeyFilter::moveOn, this, [this] { focusNextChild(); });
    }
    NumberBoxes::guard(m_quantity, ctx.prompter, Messages::NumberKind::Quantity);
    NumberBoxes::guard(m_price, ctx.prompter);
    QPushButton* add = FormHelpers::button(QStringLiteral("Command1"), tr("添 加"), this);
    fields->addWidget(add, 1, 7);
    layout->addLayout(fields);
    // Enter in the remark box goes to the add button rather than on to the next box.
    enterMovesTo(m_remark, add);

    ProductPicker::Names pickerNames;
    pickerNames.keywordTip = tr("双击可以增减商品的关键字");
    m_picker = new ProductPicker(ctx.db, pickerNames, this);
    m_picker->prefixBox()->setToolTip(tr("输入编号前一、二位可快速查找"));
    m_picker->setMaximumHeight(200);
    layout->addWidget(m_picker);

    m_model = new QSqlQueryModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->setTabKeyNavigation(false); // Tab moves on to the buttons; the arrows walk the lines
    // By the headings that refresh sets, columns 6 and 7 of the grid are the price and the amount.
    m_grid->setItemDelegateForColumn(6, new NumberDelegate(false, m_grid));
    m_grid->setItemDelegateForColumn(7, new NumberDelegate(true, m_grid));
    layout->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Label_heji"));
    bottom->addWidget(FormHelpers::caption(tr("合计金额："), this));
    bottom->addWidget(m_total);
    bottom->addStretch();
    QPushButton* removeLines = FormHelpers::button(QStringLiteral("Command5"), tr("删除选中行"), this);
    removeLines->setToolTip(tr("删除表中选中的行（也可以按 Delete 键）"));
    bottom->addWidget(removeLines);
    QPushButton* print = FormHelpers::button(QStringLiteral("Command2"), tr("打印报价单"), this);
    QPushButton* out = FormHelpers::button(QStringLiteral("Command3"), tr("数据输出"), this);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command4"), tr("关闭"), this);
    bottom->addWidget(print);
    bottom->addWidget(out);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    PrintButtons::wire(ctx, this, bottom, print, [this]() -> std::optional<PrintButtons::Job> {
        // The sheet is taken when the button is pressed and copied into the drawing function, so
        // the job prints the lines as they were at that moment. Paper format "0" is used here, and
        // the document is named by its title with runs of spaces folded to one.
        const Quotation::Sheet s = sheet();
        return PrintButtons::Job{[s](PrintCanvas& c) { Quotation::draw(c, s); }, *paperFormatFor(QStringLiteral("0")),
                                 s.title.simplified()};
    });

    connect(add, &QPushButton::clicked, this, &QuotationWindow::addLine);
    connect(removeLines, &QPushButton::clicked, this, &QuotationWindow::deleteSelectedLines);
    // A custom title chosen follows its box as it is typed.
    connect(m_custom, &QLineEdit::textEdited, this, [this] {
        // While another option is checked, typing in the box changes nothing.
        if (m_titles[2]->isChecked())
            chooseTitle();
    });
    connect(m_picker, &ProductPicker::keywordEditRequested, this, [this] { openKeywordEditor(m_ctx, this); });
    connect(out, &QPushButton::clicked, this, &QuotationWindow::exportLines);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_picker, &ProductPicker::productChosen, this, &QuotationWindow::chooseProduct);
    connect(m_picker, &ProductPicker::failed, this, [this](const QString& e) { informDatabaseError(m_ctx.prompter, e); });
    // These use textEdited, so names set by chooseProduct or codeTyped neither restart the name
    // search nor drop the units just loaded; only typing does.
    connect(m_name, &QLineEdit::textEdited, m_picker, &ProductPicker::showNameSearch);
    connect(m_name, &QLineEdit::textEdited, this, &QuotationWindow::forgetUnits);
    connect(m_code, &QLineEdit::textEdited, this, &QuotationWindow::codeTyped);
    // These use textChanged, so a price set from a product or a unit recomputes the amount, just
    // as typed digits do.
    connect(m_quantity, &QLineEdit::textChanged, this, &QuotationWindow::recomputeAmount);
    connect(m_price, &QLineEdit::textChanged, this, &QuotationWindow::recomputeAmount);
    // A product with packs: Down in the unit box lists its units, and the price follows the one named.
    m_unitList = new QCompleter(new QStringListModel(this), this);
    m_unitList->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_unitList->setWidget(m_unit);
    // Picking a unit writes it into the box, which goes through unitTyped and sets that unit's
    // price.
    connect(m_unitList, qOverload<const QString&>(&QCompleter::activated), m_unit, &QLineEdit::setText);
    connect(m_unit, &QLineEdit::textChanged, this, &QuotationWindow::unitTyped);
    m_unit->installEventFilter(this);
    enterPressesButtons(this);
    // Enter moves on from these too, instead of falling through to "添 加".
    for (QWidget* w : {static_cast<QWidget*>(m_customer), static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_custom)})
        enterMovesOn(w);
    // Asked before the Enter keys above: a date that is not one stays to be put right.
    m_date->installEventFilter(this);
    // As on the desk: Enter after part of a name goes on to the products found.
    enterGoesToFound(m_name, m_picker->productView());
    m_grid->installEventFilter(this);
    // After the Enter keys, so that a scanner's Enter is seen first.
    auto* scanner = new ScanWatcher(m_code);
    connect(scanner, &ScanWatcher::scanned, this, &QuotationWindow::scanCode);
    resize(900, 640);

    try {
        m_customer->addItems(SearchKeywords(m_ctx.db).customerNames());
        // No customer is preselected, so the box starts empty.
        m_customer->setCurrentIndex(-1);
        // The screen always opens with no lines.
        m_quote.clear();
        m_picker->reload();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    // This runs outside the try, so the grid and total are set up even when loading failed.
    refresh();
}

QuotationWindow::~QuotationWindow()
{
    // The lines live as long as the screen.
    try {
        // A DbError is swallowed here, since an exception leaving a destructor would end the
        // program.
        m_quote.clear();
    } catch (const DbError&) {
    }
}

QuotationWindow* QuotationWindow::showOver(AppContext ctx, QWidget* desk)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new QuotationWindow(ctx, desk); });
}

void QuotationWindow::chooseTitle()
{
    // The heading shows the text that m_quote.chooseTitle returns for the checked option; a custom
    // title passes the box's text with it.
    if (m_titles[0]->isChecked())
        m_heading->setText(m_quote.chooseTitle(Quotation::Title::Quotation));
    else if (m_titles[1]->isChecked())
        m_heading->setText(m_quote.chooseTitle(Quotation::Title::Order));
    else
        m_heading->setText(m_quote.chooseTitle(Quotation::Title::Custom, m_custom->text()));
}

void QuotationWindow::chooseProduct(const QString& name)
{
    try {
        // A name that is not in the catalogue leaves every box as it was.
        if (const auto p = ProductCatalog(m_ctx.db).byName(name)) {
            m_code->setText(p->code);
            m_name->setText(p->name);
            showProduct(*p);
            // Quantity is the next box to fill, and it is selected so that typing replaces it.
            m_quantity->setFocus();
            m_quantity->selectAll();
        }
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void QuotationWindow::codeTyped()
{
    const QString code = m_code->text().trimmed();
    // A blank or all-space code looks nothing up, and an unknown code leaves the other boxes
    // alone.
    if (code.isEmpty())
        return;
    try {
        if (const auto p = ProductCatalog(m_ctx.db).byCode(code)) {
            m_name->setText(p->name);
            showProduct(*p);
            // The list shows the product found, so that Enter in the name box takes it.
            m_picker->showNameSearch(p->name);
        }
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void QuotationWindow::showProduct(const Product& product)
{
    // A shop without packs never asks for them.
    const PackUnits packs(m_ctx.db);
    // The previous product's units are dropped first, so they never linger on a product without
    // packs.
    forgetUnits();
    // packs.of is only asked when the shop has any packs at all.
    if (const QList<PackUnit> own = packs.any() ? packs.of(product.id) : QList<PackUnit>{}; !own.isEmpty()) {
        m_units = PackUnits::unitsOf(product, own);
        QStringList names;
        for (const LineUnit& u : m_units)
            names << u.name;
        static_cast<QStringListModel*>(m_unitList->model())->setStringList(names);
    }
    {
        // Signals are blocked so unitTyped does not take a price from the unit list for the base
        // unit; the product's sale price, set next, is what the price box shows.
        const QSignalBlocker quiet(m_unit);
        m_unit->setText(product.unit);
    }
    m_price->setText(product.salePrice.toString());
}

void QuotationWindow::forgetUnits()
{
    m_units.clear();
    static_cast<QStringListModel*>(m_unitList->model())->setStringList({});
}

void QuotationWindow::unitTyped(const QString& text)
{
    for (const LineUnit& u : m_units) {
        // The first unit whose name matches the trimmed text sets the price; text that matches
        // none leaves the price as it is.
        if (u.name == text.trimmed()) {
            m_price->setText(u.retailPrice.toString());
            return;
        }
    }
}

bool QuotationWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are looked at; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Down opens the full unit list only for a product with units; otherwise the key reaches the
    // box as usual.
    if (watched == m_unit && key == Qt::Key_Down && !m_units.isEmpty()) {
        m_unitList->complete();
        return true;
    }
    if (watched == m_date && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const QString problem = Quotation::dateProblem(m_date->text());
        // A date with no problem lets Enter go on, so it moves to the next box.
        if (!problem.isEmpty()) {
            m_ctx.prompter.inform(problem, tr("提示"), Prompter::Icon::Stop);
            m_date->setFocus();
            m_date->selectAll();
            return true;
        }
    }
    if (watched == m_grid && key == Qt::Key_Delete) {
        deleteSelectedLines();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void QuotationWindow::deleteSelectedLines()
{
    QList<qint64> ids;
    // The id of each selected line sits in the hidden column 0.
    for (const QModelIndex& row : m_grid->selectionModel()->selectedRows(0))
        ids << m_model->data(row).toLongLong();
    // With no selected row, the line of the current cell is deleted.
    if (ids.isEmpty() && m_grid->currentIndex().isValid())
        ids << m_model->data(m_model->index(m_grid->currentIndex().row(), 0)).toLongLong();
    if (ids.isEmpty())
        return;
    try {
        // Lines are deleted one at a time; a failure stops the rest, and the lines already deleted
        // stay deleted.
        for (const qint64 id : ids)
            m_quote.deleteLine(id);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text(), tr("这一行没有删除。"));
    }
    // The grid is refreshed even after a failure, so it shows the lines that remain.
    refresh();
}

void QuotationWindow::recomputeAmount()
{
    m_amount->setText(SalesDraft::amountText(m_quantity->text(), m_price->text()));
}

void QuotationWindow::addLine()
{
    try {
        const QString refusal = m_quote.addLine({m_customer->currentText(), m_code->text(), m_name->text(), m_unit->text(),
                                                 m_quantity->text(), m_price->text(), m_amount->text(),
                                                 m_remark->text(), m_date->text()});
        // A refused line keeps all its boxes filled so it can be put right.
        if (!refusal.isEmpty()) {
            m_ctx.prompter.inform(refusal, tr("提示"), Prompter::Icon::Stop);
            return;
        }
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // After a line is added, the product boxes and the remark are cleared; customer and date stay
    // for the next line.
    for (QLineEdit* box : {m_code, m_name, m_unit, m_quantity, m_price, m_amount, m_remark})
        box->clear();
    forgetUnits();
    refresh();
    m_code->setFocus();
}

void QuotationWindow::scanCode(const QString& code)
{
    try {
        // Only customer, remark and date come from the screen; the product fields are passed
        // empty, and the code goes in on its own.
        const QString refusal = m_quote.scan(code, {m_customer->currentText(), {}, {}, {}, {}, {}, {},
                                                    m_remark->text(), m_date->text()});
        if (!refusal.isEmpty()) {
            m_ctx.prompter.inform(refusal, tr("提示"), Prompter::Icon::Stop);
            m_code->selectAll(); // the next scan replaces it
            return;
        }
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // Unlike addLine, the remark is kept, so a run of scans shares it.
    for (QLineEdit* box : {m_code, m_name, m_unit, m_quantity, m_price, m_amount})
        box->clear();
    forgetUnits();
    refresh();
    m_code->setFocus();
}

void QuotationWindow::refresh()
{
    try {
        // A new query resets the headers, so they are set again on each refresh.
        m_model->setQuery(m_quote.openGrid());
        const char* headings[] = {"", "客户", "商品编号", "品名及规格", "单位", "数量", "单价", "金额", "备注"};
        for (int c = 0; c < 9; ++c)
            m_model->setHeaderData(c, Qt::Horizontal, tr(headings[c]));
        // Column 0 holds the line id that deleting reads, and it is never shown.
        m_grid->hideColumn(0);
        m_grid->setColumnWidth(3, 220);
        const auto total = m_quote.total();
        // When m_quote.total gives nothing, the total label is left empty.
        m_total->setText(total ? formatMoney(*total) : QString());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

Quotation::Sheet QuotationWindow::sheet() const
{
    return m_quote.sheet(m_customer->currentText(), m_date->text());
}

void QuotationWindow::exportLines()
{
    try {
        // The file is named by the title with its spaces removed: "报 价 单" becomes "报价单".
        ExportSaver(m_ctx.prompter, this).save(m_quote.exportTable(), m_ctx.session.QuoteTitle.simplified().remove(QLatin1Char(' ')));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}
