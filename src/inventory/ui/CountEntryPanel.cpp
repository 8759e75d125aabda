/*
 * Builds the counting panel of a stock count and relays what the counter enters, holding no count
 * data itself. A scan or a chosen name is emitted as submitted; the receiver reads quantityText,
 * unitText and mode, then answers with entryTaken or entryRefused, showOutcome, and offerNames or
 * offerUnits when it needs them. showLines refills the grid whenever the receiver has lines to
 * show, and shownLinesChanged asks for that when the mine/all choice switches. The unit box starts
 * hidden, and setUnitsInUse shows it once for the panel's life.
 */
#include "inventory/ui/CountEntryPanel.h"

#include "inventory/ui/CountRowsModel.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using FormHelpers::caption;

namespace {

// The object name is taken as Latin-1 text, so it must be plain ASCII like the names passed below.
QRadioButton* option(const char* name, const QString& text, QWidget* parent)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

} // namespace

CountEntryPanel::CountEntryPanel(QWidget* parent) : QWidget(parent)
{
    m_quantity = FormHelpers::box(QStringLiteral("Text_shuliang"), this, tr("先输入数量，再扫描或输入商品"));
    m_quantity->setMaximumWidth(110);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("Combo_danwei"));
    m_unit->setEditable(true);
    m_unit->setInsertPolicy(QComboBox::NoInsert);
    m_unit->setMinimumContentsLength(4);
    m_unit->setToolTip(tr("数量的单位：空着为基本单位（扫描包装条码时为该包装）"));
    m_unitCaption = caption(tr("单位："), this);
    // Hidden until setUnitsInUse(true); while hidden, unitText returns an empty unit, which stands
    // for the base unit.
    m_unit->hide();
    m_unitCaption->hide();
    m_add = option("Option_leijia", tr("累加"), this);
    m_replace = option("Option_tihuan", tr("替换"), this);
    // Each pair sits in its own exclusive QButtonGroup, so exactly one of "累加"/"替换" and one of
    // "本人"/"全部" is checked, starting with "累加" and "本人".
    m_add->setChecked(true);
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_add);
    modes->addButton(m_replace);
    m_scan = FormHelpers::box(QStringLiteral("Text_saomiao"), this, tr("扫描条码，或输入商品编号、名称后按回车"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_zhuangtai"));
    m_status->setWordWrap(true);
    m_found = new QListWidget(this);
    m_found->setObjectName(QStringLiteral("List_zhaodao"));
    m_found->setMaximumHeight(110);
    m_found->hide();
    m_mine = option("Option_benren", tr("本人"), this);
    m_all = option("Option_quanbu", tr("全部"), this);
    m_mine->setChecked(true);
    auto* shown = new QButtonGroup(this);
    shown->addButton(m_mine);
    shown->addButton(m_all);

    // The 3 makes the model right-align columns 3 onwards, from 实盘数量 to 时间; column 4, 账面数量, is the
    // one showLines hides for a blind count.
    m_rows = new CountRowsModel(
        {tr("商品编号"), tr("名称及规格"), tr("单位"), tr("实盘数量"), tr("账面数量"), tr("盘点人"), tr("时间")}, 3, this);
    m_lines = countGrid("Grid_mingxi", m_rows, this);

    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(caption(tr("数量："), this));
    quantityRow->addWidget(m_quantity);
    quantityRow->addWidget(m_unitCaption);
    quantityRow->addWidget(m_unit);
    quantityRow->addWidget(m_add);
    quantityRow->addWidget(m_replace);
    quantityRow->addStretch();
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(caption(tr("条码/编号/名称："), this));
    scanRow->addWidget(m_scan, 1);
    auto* linesRow = new QHBoxLayout;
    linesRow->addWidget(caption(tr("已盘明细："), this));
    linesRow->addWidget(m_mine);
    linesRow->addWidget(m_all);
    linesRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(quantityRow);
    layout->addLayout(scanRow);
    layout->addWidget(m_status);
    layout->addWidget(m_found);
    layout->addLayout(linesRow);
    layout->addWidget(m_lines, 1);

    // Quantity first, Enter, then the scan: the scanner's own Enter enters it.
    enterMovesTo(m_quantity, m_scan);
    enterMovesTo(m_unit, m_scan);
    connect(m_scan, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_scan->text()); });
    // The list of found names takes Enter itself: the chosen name is entered as if typed.
    m_found->installEventFilter(this);
    // The text is copied before anything else because the receiver may call offerNames, which
    // clears the list and deletes this item. The signal is emitted last, so focus set by a
    // directly connected receiver, such as the quantity box after a refusal, wins over the scan
    // box.
    connect(m_found, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString name = item->text();
        m_found->hide();
        m_scan->setFocus();
        Q_EMIT submitted(name);
    });
    // Only "本人" is connected: switching either way toggles it once, so each switch emits
    // shownLinesChanged exactly once.
    connect(m_mine, &QRadioButton::toggled, this, &CountEntryPanel::shownLinesChanged);
}

QString CountEntryPanel::quantityText() const
{
    return m_quantity->text();
}

QString CountEntryPanel::unitText() const
{
    return m_unit->isHidden() ? QString() : m_unit->currentText().trimmed();
}

void CountEntryPanel::setUnitsInUse(bool inUse)
{
    // Once shown it stays for the window's life: packs removed from the whole shop are rare.
    if (!inUse || !m_unit->isHidden())
        return;
    m_unit->show();
    m_unitCaption->show();
    // Quantity, its unit, then the product; this filter goes before the one to the scan box.
    enterMovesTo(m_quantity, m_unit);
}

void CountEntryPanel::offerUnits(const QStringList& units)
{
    m_unit->clear();
    m_unit->addItems(units);
    // Adding items to an empty editable box fills its text with the first unit; clearing it leaves
    // no unit chosen, which means the base unit.
    m_unit->setEditText(QString());
}

StockCount::Entry CountEntryPanel::mode() const
{
    return m_replace->isChecked() ? StockCount::Entry::Replace : StockCount::Entry::Add;
}

bool CountEntryPanel::mineOnly() const
{
    return m_mine->isChecked();
}

void CountEntryPanel::showLines(const QList<CountedLine>& lines, bool blind)
{
    QList<QStringList> rows;
    rows.reserve(lines.size());
    // A line without a book figure gets an empty 账面数量 cell.
    for (const CountedLine& l : lines)
        rows << QStringList{l.code, l.name, l.unit, l.quantity.toString(), l.book ? l.book->toString() : QString(),
                            l.counter, l.at};
    m_rows->setRows(std::move(rows));
    // The book figures stay in the model; only their column is hidden.
    m_lines->setColumnHidden(4, blind);
}

void CountEntryPanel::showOutcome(const QString& text, bool done)
{
    m_status->setText(text);
    // A refusal is shown in dark red; a done entry falls back to the default style.
    m_status->setStyleSheet(done ? QString() : QStringLiteral("color: #b00000;"));
}

void CountEntryPanel::entryTaken()
{
    m_found->hide();
    m_scan->clear();
    m_quantity->clear();
    // The offered units are kept for the same product; only the chosen text is emptied.
    m_unit->setEditText(QString());
    m_scan->setFocus();
}

void CountEntryPanel::entryRefused(bool badQuantity)
{
    m_scan->clear();
    // The quantity is kept and selected, so typing over it replaces the whole figure.
    if (badQuantity) {
        m_quantity->setFocus();
        m_quantity->selectAll();
    } else {
        m_scan->setFocus();
    }
}

void CountEntryPanel::offerNames(const QStringList& names)
{
    m_found->clear();
    m_found->addItems(names);
    m_found->setVisible(!names.isEmpty());
    // With no names the list stays hidden and the focus is left where it was.
    if (names.isEmpty())
        return;
    // The first name is made current, so a single Enter takes it.
    m_found->setCurrentRow(0);
    m_found->setFocus();
}

bool CountEntryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_found && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on the list goes through itemActivated, the same path as a double-click, and is
        // consumed so the list does nothing more with it; Escape hides the list and returns to the
        // scan box.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_found->currentItem()) {
            Q_EMIT m_found->itemActivated(m_found->currentItem());
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_found->hide();
            m_scan->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CountEntryPanel::setOpen(bool open)
{
    // Only the entry widgets are switched; the status line, the found list, the mine/all choice
    // and the grid stay usable, so the lines can still be read.
    for (QWidget* w : {static_cast<QWidget*>(m_quantity), static_cast<QWidget*>(m_scan),
                       static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_replace), static_cast<QWidget*>(m_unit)})
        w->setEnabled(open);
}

void CountEntryPanel::focusScanBox()
{
    m_scan->setFocus();
}
