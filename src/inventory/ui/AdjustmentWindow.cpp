/*
 * A dialog for entering stock adjustment lines, saving them as one adjustment document and
 * reprinting saved documents. Each entered line must pass StockAdjustment::check before it joins
 * two parallel lists: m_lines holds what was typed and m_entries holds the checked result shown in
 * the grid. The two lists are added to, removed from and cleared together. Saving hands m_lines to
 * StockAdjustment::save, clears both lists and selects the new number in the saved list, and print
 * reads the selected document again from the database. A ChangeFollower re-checks the lines and
 * refreshes the saved list whenever stock or products change.
 */
#include "inventory/ui/AdjustmentWindow.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "inventory/AdjustmentPrint.h"
#include "masterdata/ui/ProductPicker.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

AdjustmentWindow::AdjustmentWindow(AppContext ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_adjustment(ctx.db, ctx.session)
{
    setObjectName(QStringLiteral("tiaozheng"));
    setWindowTitle(tr("库存调整"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormHelpers::screenTitle(tr("库存调整"), this));

    auto* fields = new QGridLayout;
    m_code = box(QStringLiteral("Text_bianma"), this, tr("输入商品编号或扫描条码后按回车"));
    m_name = box(QStringLiteral("Text_pinming"), this, tr("输入商品名中任一个或几个字，按回车到下面的商品列表里选"));
    m_unit = box(QStringLiteral("Text_danwei"), this);
    m_stock = box(QStringLiteral("Text_kucun"), this);
    m_quantity = box(QStringLiteral("Text_shuliang"), this, tr("增加填正数，减少填负数"));
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("Combo_yuanyin"));
    m_reason->addItems(StockAdjustment::reasons());
    // With index -1 no reason is chosen, so currentText is empty until one is picked.
    m_reason->setCurrentIndex(-1);
    m_note = box(QStringLiteral("Text_beizhu"), this, tr("原因为“其他”时必须填写；按回车加入下表"));
    // Unit and stock are filled only by showProduct. NoFocus keeps focus from ever stopping on
    // them.
    for (QLineEdit* shown : {m_unit, m_stock}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    const QList<QPair<QString, QWidget*>> row = {
        {tr("商品编号/条码"), m_code}, {tr("商品名称"), m_name},   {tr("单位"), m_unit}, {tr("现有库存"), m_stock},
        {tr("调整数量"), m_quantity},  {tr("调整原因"), m_reason}, {tr("备注"), m_note},
    };
    // Captions go in grid row 0 and their fields go under them in row 1, one column per field, so
    // the stretched columns 0, 1 and 6 are code, name and note.
    for (int i = 0; i < int(row.size()); ++i) {
        fields->addWidget(caption(row.at(i).first, this), 0, i);
        fields->addWidget(row.at(i).second, 1, i);
    }
    m_unit->setMaximumWidth(60);
    m_stock->setMaximumWidth(100);
    m_quantity->setMaximumWidth(110);
    m_reason->setMinimumWidth(90);
    fields->setColumnStretch(0, 2);
    fields->setColumnStretch(1, 3);
    fields->setColumnStretch(6, 3);
    layout->addLayout(fields);
    m_status = new QLabel(tr("数量增加填正数、减少填负数；填完备注按回车，这一行就加入下表。"), this);
    m_status->setObjectName(QStringLiteral("Label_tishi"));
    layout->addWidget(m_status);

    ProductPicker::Names names = ProductPicker::Names::backOffice();
    names.keywordTip = tr("点关键字列出名称里有它的商品");
    m_picker = new ProductPicker(ctx.db, names, this);
    m_picker->prefixBox()->setToolTip(tr("输入商品编号前一位或二位可快速查找"));
    m_picker->bottomRow()->addStretch();
    m_picker->setMaximumHeight(190);
    layout->addWidget(m_picker);

    auto* middle = new QHBoxLayout;
    m_grid = FormHelpers::rowTable(QStringLiteral("Grid_hang"),
                   {tr("商品编号"), tr("商品名称"), tr("单位"), tr("数量"), tr("原因"), tr("备注"), tr("成本单价"),
                    tr("金额")},
                   this);
    // The name column's width of 0 does not matter, because that section is stretched just below.
    const int widths[] = {80, 0, 44, 70, 50, 110, 70, 80};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    middle->addWidget(m_grid, 5);
    auto* savedBox = new QGroupBox(tr("已保存的调整单（选中后可重印）"), this);
    auto* savedLayout = new QVBoxLayout(savedBox);
    m_saved = FormHelpers::rowTable(QStringLiteral("Grid_lishi"), {tr("单号"), tr("日期"), tr("操作员"), tr("金额")}, savedBox);
    m_saved->setSelectionMode(QAbstractItemView::SingleSelection);
    m_saved->horizontalHeader()->setStretchLastSection(true);
    auto* numberRow = new QHBoxLayout;
    m_number = box(QStringLiteral("Text_danhao"), savedBox, tr("输入调整单号按回车，找到后按“打印”重印"));
    numberRow->addWidget(caption(tr("单号："), savedBox));
    numberRow->addWidget(m_number);
    savedLayout->addLayout(numberRow);
    savedLayout->addWidget(m_saved);
    middle->addWidget(savedBox, 2);
    savedBox->setMaximumWidth(340);
    layout->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(caption(tr("合计金额："), this));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Label_heji"));
    m_total->setMinimumWidth(120);
    bottom->addWidget(m_total);
    bottom->addStretch();
    QPushButton* saveButton = button(QStringLiteral("Command_baocun"), tr("保存"), this, tr("把表中的调整存为一张调整单"));
    QPushButton* printButton = button(QStringLiteral("Command_dayin"), tr("打印"), this, tr("打印右边选中的调整单"));
    QPushButton* previewButton = button(QStringLiteral("Command_yulan"), tr("预览"), this);
    QPushButton* pdfButton = button(QStringLiteral("Command_pdf"), tr("存为PDF"), this);
    QPushButton* deleteButton = button(QStringLiteral("Command_shanchu"), tr("删除行"), this,
                                       tr("删除表中选中的行（也可以按 Delete 键）"));
    QPushButton* closeButton = button(QStringLiteral("Command_guanbi"), tr("关闭"), this);
    for (QPushButton* b : {saveButton, printButton, previewButton, pdfButton, deleteButton, closeButton})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    connect(saveButton, &QPushButton::clicked, this, &AdjustmentWindow::save);
    connect(printButton, &QPushButton::clicked, this, [this] { print(Way::Printer); });
    connect(previewButton, &QPushButton::clicked, this, [this] { print(Way::Preview); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { print(Way::Pdf); });
    connect(deleteButton, &QPushButton::clicked, this, &AdjustmentWindow::deleteSelectedLines);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_picker, &ProductPicker::productChosen, this, &AdjustmentWindow::productChosen);
    connect(m_picker, &ProductPicker::failed, this, &AdjustmentWindow::databaseError);
    connect(m_name, &QLineEdit::textEdited, m_picker, &ProductPicker::showNameSearch);
    // A product typed anew is not the one picked before.
    for (QLineEdit* e : {m_code, m_name})
        connect(e, &QLineEdit::textEdited, this, [this] { m_pickedId = 0; });

    enterPressesFocusedButtonOnly(this);
    enterMovesTo(m_quantity, m_reason);
    enterMovesTo(m_reason, m_note);
    enterGoesToFound(m_name, m_picker->productView());
    // Asked before the Enter keys: the code finds its product, the note adds the line.
    m_code->installEventFilter(this);
    m_note->installEventFilter(this);
    m_number->installEventFilter(this);
    m_grid->installEventFilter(this);

    // Another till's adjustment joins the list; a product's cost or stock may have moved.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Stock | ShopChange::Products,
                       [this](const ShopChange&) {
                           // The saved list is reread first and keeps its selection. rereadLines
                           // then re-checks each line against the current cost and stock.
                           rereadSaved();
                           rereadLines();
                       });
    resize(1080, 660);
    try {
        // A picker load that fails is reported, but the window still opens.
        m_picker->reload();
    } catch (const DbError& e) {
        databaseError(e.text());
    }
    rereadSaved();
    // Shows the empty grid and a total of zero.
    showLines();
    m_code->setFocus();
}

AdjustmentWindow* AdjustmentWindow::showOver(AppContext ctx, QWidget* parent)
{
    // The guarded pointer becomes null when the window is destroyed, so showSingle can tell
    // whether a window already exists. The lambda builds a new window only when it is called.
    static QPointer<AdjustmentWindow> window;
    return FormHelpers::showSingle(window, [&] { return new AdjustmentWindow(ctx, parent); });
}

bool AdjustmentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are taken over; every other event goes to QDialog.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Each handled key returns true, so that Enter or Delete is not also passed on to the watched
    // widget or to the dialog's buttons.
    if (watched == m_code && enter) {
        codeEntered();
        return true;
    }
    if (watched == m_note && enter) {
        addLine();
        return true;
    }
    if (watched == m_number && enter) {
        findSaved();
        return true;
    }
    if (watched == m_grid && key == Qt::Key_Delete) {
        deleteSelectedLines();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AdjustmentWindow::codeEntered()
{
    const QString typed = m_code->text().trimmed();
    // An empty code moves focus to the name box, so the product can be looked up by name.
    if (typed.isEmpty()) {
        m_name->setFocus();
        return;
    }
    try {
        const auto found = m_adjustment.product(typed);
        // This is called even when nothing was found, so the unit and stock of an earlier product
        // are cleared and the picked id is reset to 0.
        showProduct(found);
        if (!found) {
            // Said in the status line: a message box would swallow the next typed key.
            m_status->setText(tr("没有编号或条码为“%1”的商品，请重新输入，或在商品名称里查找。").arg(typed));
            m_code->selectAll();
            return;
        }
        m_quantity->setFocus();
        m_quantity->selectAll();
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void AdjustmentWindow::productChosen(const QString& name)
{
    try {
        showProduct(m_adjustment.product(name));
        m_quantity->setFocus();
        m_quantity->selectAll();
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void AdjustmentWindow::showProduct(const std::optional<StockAdjustment::Entry>& product)
{
    // This id is the product that a later addLine checks; 0 means no product is picked.
    m_pickedId = product ? product->productId : 0;
    if (!product) {
        m_unit->clear();
        m_stock->clear();
        return;
    }
    m_code->setText(product->code);
    m_name->setText(product->name);
    m_unit->setText(product->unit);
    m_stock->setText(product->stock.toString());
    m_status->setText(tr("成本单价：%1").arg(formatPrice(product->cost)));
}

void AdjustmentWindow::addLine()
{
    // A typed code takes precedence over the name, and the picked id goes along with the line so
    // check can use it.
    StockAdjustment::Line line{m_code->text().trimmed().isEmpty() ? m_name->text() : m_code->text(),
                               m_quantity->text(), m_reason->currentText(), m_note->text(), m_pickedId};
    StockAdjustment::Entry entry;
    try {
        StockAdjustment::Field wrong = StockAdjustment::Field::Product;
        // The number passed is the one this line would get, so it is 4 when three lines are
        // already listed.
        const ActionResult checked = m_adjustment.check(line, int(m_lines.size()) + 1, &entry, &wrong);
        if (!checked.done) {
            inform(m_ctx.prompter, checked.notice);
            // Back to the field to put right.
            QWidget* field = wrong == StockAdjustment::Field::Product    ? static_cast<QWidget*>(m_code)
                             : wrong == StockAdjustment::Field::Quantity ? static_cast<QWidget*>(m_quantity)
                             : wrong == StockAdjustment::Field::Reason   ? static_cast<QWidget*>(m_reason)
                                                                         : static_cast<QWidget*>(m_note);
            field->setFocus();
            // The reason combo is not a line edit, so only the text boxes get their text selected.
            if (auto* box = qobject_cast<QLineEdit*>(field))
                box->selectAll();
            return;
        }
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    // The checked product id is kept on the line, so rereadLines and save refer to the same
    // product even if the boxes are retyped later.
    line.productId = entry.productId;
    // Both lists grow together; their indexes must stay paired for the grid, for deleting and for
    // rereading.
    m_lines << line;
    m_entries << entry;
    showLines();
    clearEntry();
}

void AdjustmentWindow::clearEntry()
{
    for (QLineEdit* e : {m_code, m_name, m_unit, m_stock, m_quantity, m_note})
        e->clear();
    m_reason->setCurrentIndex(-1);
    m_pickedId = 0;
    m_picker->showPrefixFilter();
    m_status->setText(tr("已加入 %1 行。继续输入下一种商品，或按“保存”。").arg(m_lines.size()));
    m_code->setFocus();
}

void AdjustmentWindow::showLines()
{
    // The rows are redrawn from m_entries alone, and the total is the sum of each entry's value.
    m_grid->setRowCount(int(m_entries.size()));
    Decimal total;
    for (int r = 0; r < int(m_entries.size()); ++r) {
        const StockAdjustment::Entry& e = m_entries.at(r);
        // The list {3, 6, 7} picks out the quantity, cost and value columns for setRowTexts.
        FormHelpers::setRowTexts(m_grid, r,
               {e.code, e.name, e.unit, e.quantity.toString(), e.reason, e.note, formatPrice(e.cost),
                formatMoney(e.value)},
               {3, 6, 7});
        total += e.value;
    }
    m_total->setText(formatMoney(total));
}

void AdjustmentWindow::rereadLines()
{
    try {
        // Each line is checked again under its own number. A line that passes replaces its entry,
        // so a changed cost or stock shows in the grid.
        for (int i = 0; i < int(m_lines.size()); ++i) {
            // A line whose product has gone keeps what it showed: saving names it.
            StockAdjustment::Entry e;
            if (m_adjustment.check(m_lines.at(i), i + 1, &e).done)
                m_entries[i] = e;
        }
        // Of the boxes above, only the picked product's stock is refreshed, looked up by its id
        // with no text.
        if (m_pickedId != 0)
            if (const auto p = m_adjustment.product({}, m_pickedId))
                m_stock->setText(p->stock.toString());
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    showLines();
}

void AdjustmentWindow::deleteSelectedLines()
{
    QList<int> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty()) {
        m_ctx.prompter.inform(tr("请先在表中选中要删除的行。"), tr("提示"), Prompter::Icon::Stop);
        return;
    }
    // Rows are removed from the highest down. With rows 1 and 3 selected, row 3 goes first, so no
    // removal shifts a row still waiting to be removed.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int r : rows) {
        m_lines.removeAt(r);
        m_entries.removeAt(r);
    }
    showLines();
}

void AdjustmentWindow::save()
{
    ActionResult r;
    {
        // The origin lives only for the save call and ends before any message is shown.
        const ActionOrigin origin(m_ctx.db, this);
        r = m_adjustment.save(m_lines);
    }
    inform(m_ctx.prompter, r.notice);
    // A failed save keeps the lines, so they can be corrected and saved again.
    if (!r.done)
        return;
    m_lines.clear();
    m_entries.clear();
    showLines();
    // The new document's number, returned in r.value, is passed on so rereadSaved selects it and
    // print can reprint it at once.
    rereadSaved(r.value);
    m_status->setText(tr("已保存调整单 %1，可以按“打印”打印。").arg(r.value));
    m_code->setFocus();
}

void AdjustmentWindow::rereadSaved(const QString& choose)
{
    // With no number given, the current row's number is used, so a refresh does not lose the
    // selection.
    const QString chosen = choose.isEmpty() && m_saved->currentRow() >= 0 ? m_saved->item(m_saved->currentRow(), 0)->text()
                                                                          : choose;
    QList<StockAdjustment::Document> docs;
    try {
        docs = m_adjustment.recent();
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    m_saved->setRowCount(int(docs.size()));
    for (int r = 0; r < int(docs.size()); ++r) {
        const StockAdjustment::Document& d = docs.at(r);
        // Only the first ten characters of the time are shown, and column 3 is the money column.
        FormHelpers::setRowTexts(m_saved, r, {d.number, d.time.left(10), d.operatorName, formatMoney(d.total)}, {3});
        if (d.number == chosen)
            m_saved->selectRow(r);
    }
    m_saved->resizeColumnsToContents();
}

void AdjustmentWindow::findSaved()
{
    // Numbers are looked up in upper case, whatever case was typed.
    const QString number = m_number->text().trimmed().toUpper();
    if (number.isEmpty())
        return;
    std::optional<StockAdjustment::Document> doc;
    try {
        doc = m_adjustment.find(number);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    if (!doc) {
        m_status->setText(tr("没有单号为“%1”的调整单。").arg(number));
        m_number->selectAll();
        return;
    }
    // An adjustment older than the list shows joins it at the top.
    const auto rows = m_saved->findItems(doc->number, Qt::MatchExactly);
    // A number not yet in the list is inserted at row 0 instead of rereading the whole list.
    int row = rows.isEmpty() ? -1 : rows.first()->row();
    if (row < 0) {
        m_saved->insertRow(0);
        FormHelpers::setRowTexts(m_saved, 0, {doc->number, doc->time.left(10), doc->operatorName, formatMoney(doc->total)}, {3});
        row = 0;
    }
    m_saved->selectRow(row);
    m_saved->scrollToItem(m_saved->item(row, 0));
    m_status->setText(tr("找到调整单 %1，按“打印”重印。").arg(doc->number));
    moveFocusOn(m_number);
}

void AdjustmentWindow::print(Way way)
{
    const int row = m_saved->currentRow();
    // Guards against both no selection and a selected row with no item in its first column.
    if (row < 0 || !m_saved->item(row, 0)) {
        m_ctx.prompter.inform(tr("请先在右边的列表中选中要打印的调整单（新调整单保存后会自动选中）。"), tr("提示"),
                              Prompter::Icon::Stop);
        return;
    }
    std::optional<StockAdjustment::Document> doc;
    try {
        // The document is read again from the database, so the printout shows what is stored, not
        // the texts in the list.
        doc = m_adjustment.find(m_saved->item(row, 0)->text());
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    if (!doc)
        return;
    const ListSheet sheet = AdjustmentPrint::sheet(*doc, m_ctx.session);
    const PrintLayout layout = ListPrint::pagesLayout(sheet);
    const int pages = ListPrint::pageCount(sheet);
    // When m_output is set, it receives the layout, the paper and the page count, and nothing is
    // printed here.
    if (m_output) {
        m_output(way, layout, ListPrint::paper(), pages);
        return;
    }
    const QString name = AdjustmentPrint::title() + doc->number;
    PrintService service(m_ctx.prompter, this);
    switch (way) {
    case Way::Printer:
        service.printPages(layout, ListPrint::paper(), pages, name);
        break;
    case Way::Preview:
        service.preview(layout, ListPrint::paper(), pages, name, PrintJobs::OneDocument);
        break;
    case Way::Pdf:
        // An empty path means no file was chosen, so nothing is saved.
        if (const QString path = PrintService::askPdfPath(this, name); !path.isEmpty())
            service.saveAsPdf(layout, ListPrint::paper(), path, pages);
        break;
    }
}

void AdjustmentWindow::reject()
{
    // Closing with unsaved lines asks first. Both the close button and QDialog's Escape handling
    // come through here, so neither drops lines without asking.
    if (!m_lines.isEmpty()
        && !m_ctx.prompter.ask(tr("表中还有 %1 行没有保存，关闭后这些行就没有了。确实要关闭吗？").arg(m_lines.size()),
                               tr("提示")))
        return;
    QDialog::reject();
}

void AdjustmentWindow::databaseError(const QString& text)
{
    // Every database failure in this window is reported through this one prompt.
    informDatabaseError(m_ctx.prompter, text);
}
