#include "inventory/ui/CountEntryPanel.h"

#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using FormHelpers::caption;

namespace {

QRadioButton* option(const char* name, const QString& text, QWidget* parent)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

QTableWidgetItem* cell(const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

CountEntryPanel::CountEntryPanel(QWidget* parent) : QWidget(parent)
{
    m_quantity = FormHelpers::box(QStringLiteral("Text_shuliang"), this, tr("先输入数量，再扫描或输入商品"));
    m_quantity->setMaximumWidth(110);
    m_add = option("Option_leijia", tr("累加"), this);
    m_replace = option("Option_tihuan", tr("替换"), this);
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

    m_lines = new QTableWidget(0, 7, this);
    m_lines->setObjectName(QStringLiteral("Grid_mingxi"));
    m_lines->setHorizontalHeaderLabels(
        {tr("商品编号"), tr("名称及规格"), tr("单位"), tr("实盘数量"), tr("账面数量"), tr("盘点人"), tr("时间")});
    m_lines->verticalHeader()->hide();
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lines->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_lines->setTabKeyNavigation(false);

    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(caption(tr("数量："), this));
    quantityRow->addWidget(m_quantity);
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
    connect(m_scan, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_scan->text()); });
    // The list of found names takes Enter itself: the chosen name is entered as if typed.
    m_found->installEventFilter(this);
    connect(m_found, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString name = item->text();
        m_found->hide();
        m_scan->setFocus();
        Q_EMIT submitted(name);
    });
    connect(m_mine, &QRadioButton::toggled, this, &CountEntryPanel::shownLinesChanged);
}

QString CountEntryPanel::quantityText() const
{
    return m_quantity->text();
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
    m_lines->setColumnHidden(4, blind);
    m_lines->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const CountedLine& l = lines[r];
        m_lines->setItem(r, 0, cell(l.code));
        m_lines->setItem(r, 1, cell(l.name));
        m_lines->setItem(r, 2, cell(l.unit));
        m_lines->setItem(r, 3, cell(l.quantity.toString(), true));
        m_lines->setItem(r, 4, cell(l.book ? l.book->toString() : QString(), true));
        m_lines->setItem(r, 5, cell(l.counter));
        m_lines->setItem(r, 6, cell(l.at));
    }
}

void CountEntryPanel::showOutcome(const QString& text, bool done)
{
    m_status->setText(text);
    m_status->setStyleSheet(done ? QString() : QStringLiteral("color: #b00000;"));
}

void CountEntryPanel::entryTaken()
{
    m_found->hide();
    m_scan->clear();
    m_quantity->clear();
    m_scan->setFocus();
}

void CountEntryPanel::entryRefused(bool badQuantity)
{
    m_scan->clear();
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
    if (names.isEmpty())
        return;
    m_found->setCurrentRow(0);
    m_found->setFocus();
}

bool CountEntryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_found && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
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
    for (QWidget* w : {static_cast<QWidget*>(m_quantity), static_cast<QWidget*>(m_scan),
                       static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_replace)})
        w->setEnabled(open);
}

void CountEntryPanel::focusScanBox()
{
    m_scan->setFocus();
}
