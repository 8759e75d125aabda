/*
 * A dialog that prints shelf labels for a list of items: one row per item with a spin box for its
 * number of labels, a label-paper format remembered in QSettings, and a start place for partly
 * used sheets. chosen() gathers the items whose count is above zero, and any count, start or
 * format change recomputes the label and page totals through ShelfLabels. Preview, print and PDF
 * build their pages from the same chosen items, format and skipped places. Printing goes to the
 * output held by outputOverride() when one is set, and otherwise to PrintService.
 */
#include "inventory/ui/LabelDialog.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"
#include "widgets/ScreenFit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The last chosen format is stored by name; a name that is no longer among the formats falls back
// to the first.
const QString FormatKey = QStringLiteral("labels/format");

// Empty unless ScopedOutput has set it; when set, print() hands its pages here instead of to a
// printer.
LabelDialog::Output& outputOverride()
{
    static LabelDialog::Output output;
    return output;
}

// The order matches the header labels; Count holds a spin box, and ColumnCount is the number of
// columns.
enum Column { Code, Name, Unit, Price, Barcode, Count, ColumnCount };

} // namespace

LabelDialog::ScopedOutput::ScopedOutput(Output output) : ScopedSwap(outputOverride(), std::move(output)) {}

LabelDialog::LabelDialog(AppContext ctx, QList<LabelItem> items, QWidget* parent, const QString& note)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_items(std::move(items))
{
    setObjectName(QStringLiteral("biaoqian"));
    setWindowTitle(tr("打印标签"));

    auto* noteLabel = new QLabel(note, this);
    noteLabel->setObjectName(QStringLiteral("Label_tishi"));
    noteLabel->setWordWrap(true);
    noteLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    noteLabel->setVisible(!note.isEmpty());

    m_grid = new QTableWidget(int(m_items.size()), ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("DataGrid_biaoqian"));
    m_grid->setHorizontalHeaderLabels({tr("商品编号"), tr("商品名称"), tr("单位"), tr("零售价"), tr("条码"), tr("张数")});
    m_grid->verticalHeader()->hide();
    // The grid is read-only with no selection, and Tab leaves it instead of stepping through
    // cells.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setTabKeyNavigation(false);
    for (int row = 0; row < m_items.size(); ++row) {
        const LabelItem& item = m_items.at(row);
        // An unpriced product's labels leave the price blank: the list says why.
        const QString price = item.price.isZero() ? tr("未定价") : formatMoney(item.price);
        const QStringList cells{item.code, item.name, item.unit, price, item.barcode};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        auto* count = new QSpinBox(m_grid);
        count->setObjectName(QStringLiteral("Spin_zhangshu"));
        count->setRange(0, ShelfLabels::MostLabels);
        // Out-of-range counts are clamped, so a negative count starts at 0.
        count->setValue(std::clamp(item.count, 0, ShelfLabels::MostLabels));
        m_grid->setCellWidget(row, Count, count);
        // m_counts is indexed like m_items; chosen() pairs them by row.
        m_counts << count;
        connect(count, &QSpinBox::valueChanged, this, &LabelDialog::updateTotal);
    }
    m_grid->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    m_grid->setColumnWidth(Code, 90);
    m_grid->setColumnWidth(Unit, 50);
    m_grid->setColumnWidth(Price, 80);
    m_grid->setColumnWidth(Barcode, 120);
    m_grid->setColumnWidth(Count, 80);

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("Combo_geshi"));
    for (const LabelFormat& f : ShelfLabels::formats())
        m_format->addItem(f.name);
    const int remembered = m_format->findText(QSettings().value(FormatKey).toString());
    // findText gives -1 for an unknown name, and std::max turns that into the first format.
    m_format->setCurrentIndex(std::max(0, remembered));
    m_start = new QSpinBox(this);
    m_start->setObjectName(QStringLiteral("Spin_qishi"));
    m_start->setToolTip(tr("整张标签纸上前面已用掉的，从第几张开始打印"));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Label_heji"));

    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(new QLabel(tr("标签纸："), this));
    paperRow->addWidget(m_format);
    paperRow->addSpacing(12);
    paperRow->addWidget(new QLabel(tr("从第"), this));
    paperRow->addWidget(m_start);
    paperRow->addWidget(new QLabel(tr("张开始"), this));
    paperRow->addStretch();
    paperRow->addWidget(m_total);

    using FormHelpers::button;
    QPushButton* previewButton = button(QStringLiteral("Command_yulan"), tr("预览"), this);
    QPushButton* printButton = button(QStringLiteral("Command_dayin"), tr("打印"), this);
    QPushButton* pdfButton = button(QStringLiteral("Command_pdf"), tr("保存PDF"), this);
    QPushButton* closeButton = button(QStringLiteral("Command_guanbi"), tr("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {previewButton, printButton, pdfButton, closeButton})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noteLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(paperRow);
    layout->addLayout(buttons);

    connect(m_format, &QComboBox::currentIndexChanged, this, &LabelDialog::formatChosen);
    connect(m_start, &QSpinBox::valueChanged, this, &LabelDialog::updateTotal);
    connect(previewButton, &QPushButton::clicked, this, &LabelDialog::preview);
    connect(printButton, &QPushButton::clicked, this, &LabelDialog::print);
    connect(pdfButton, &QPushButton::clicked, this, &LabelDialog::saveAsPdf);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in a number box moves on to the next; on a button it presses it.
    installEnterKeys(this);
    // The index was set before the signal was connected, so this call sets the start range and
    // total, and stores the format.
    formatChosen();
    ScreenFit::resizeWithin(this, {780, 480});
}

LabelDialog* LabelDialog::openOver(AppContext ctx, QList<LabelItem> items, QWidget* parent, const QString& note)
{
    auto* dialog = new LabelDialog(ctx, std::move(items), parent, note);
    // The dialog deletes itself when closed; open() returns at once, leaving it window-modal over
    // its parent.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

QList<LabelItem> LabelDialog::chosen() const
{
    QList<LabelItem> out;
    for (int row = 0; row < m_items.size(); ++row) {
        LabelItem item = m_items.at(row);
        // Each item carries the count from its spin box; rows at zero are left out.
        item.count = m_counts.at(row)->value();
        if (item.count > 0)
            out << item;
    }
    return out;
}

const LabelFormat& LabelDialog::format() const
{
    const auto& all = ShelfLabels::formats();
    // The index is clamped, so an empty combo (-1) reads the first format.
    return all.at(std::clamp(m_format->currentIndex(), 0, int(all.size()) - 1));
}

int LabelDialog::skipped() const
{
    // Places already used on a sheet, for example start 5 skips 4; a roll always skips 0.
    return format().isRoll() ? 0 : m_start->value() - 1;
}

void LabelDialog::formatChosen()
{
    const LabelFormat& f = format();
    // A roll has no used places; on a sheet the first free one is chosen.
    m_start->setRange(1, f.perPage());
    m_start->setEnabled(!f.isRoll());
    QSettings().setValue(FormatKey, f.name);
    updateTotal();
}

void LabelDialog::updateTotal()
{
    const QList<LabelItem> items = chosen();
    m_total->setText(tr("共%1张标签，%2页")
                         .arg(ShelfLabels::labelCount(items))
                         .arg(ShelfLabels::pageCount(items, format(), skipped())));
}

// Fills items with the chosen labels, or tells the user to enter counts and returns false.
bool LabelDialog::ready(QList<LabelItem>& items)
{
    items = chosen();
    if (!items.isEmpty())
        return true;
    m_ctx.prompter.inform(tr("没有要打印的标签，请填写张数。"), tr("提示"), Prompter::Icon::Information);
    return false;
}

void LabelDialog::preview()
{
    QList<LabelItem> items;
    if (!ready(items))
        return;
    const LabelFormat& f = format();
    PrintService service(m_ctx.prompter, this);
    service.placeFromPaperCorner();
    service.preview(ShelfLabels::pagesLayout(items, f, skipped()), f.paper, ShelfLabels::pageCount(items, f, skipped()),
                    tr("标签"), PrintJobs::OneDocument);
}

void LabelDialog::print()
{
    QList<LabelItem> items;
    if (!ready(items))
        return;
    const LabelFormat& f = format();
    const PrintLayout layout = ShelfLabels::pagesLayout(items, f, skipped());
    const int pages = ShelfLabels::pageCount(items, f, skipped());
    // With an output set, no PrintService is created and nothing reaches a printer.
    if (const Output& output = outputOverride()) {
        output(layout, f.paper, pages, tr("标签"));
        return;
    }
    PrintService service(m_ctx.prompter, this);
    service.placeFromPaperCorner();
    service.printPages(layout, f.paper, pages, tr("标签"));
}

void LabelDialog::saveAsPdf()
{
    QList<LabelItem> items;
    if (!ready(items))
        return;
    const QString path = PrintService::askPdfPath(this, tr("标签"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    const LabelFormat& f = format();
    PrintService(m_ctx.prompter, this)
        .saveAsPdf(ShelfLabels::pagesLayout(items, f, skipped()), f.paper, path, ShelfLabels::pageCount(items, f, skipped()));
}
