/*
 * Builds the review panel of a stock count: the counted products in the upper half of a vertical
 * splitter, the uncounted products under the keep/zero choice in the lower half, and a totals line
 * beneath. showReview refills both grids from one CountReview; for a posted count it sets the
 * choice to the policy the count was posted with and disables it. policy() reads the current
 * choice, and policyChanged fires on each switch so the owner can recompute the review and call
 * showReview again.
 */
#include "inventory/ui/CountReviewPanel.h"

#include "common/Formats.h"
#include "inventory/ui/CountRowsModel.h"
#include "widgets/FormHelpers.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Maps each review line to its row of cells through the given function, keeping the lines' order.
QList<QStringList> rowsOf(const QList<ReviewLine>& lines, const std::function<QStringList(const ReviewLine&)>& cells)
{
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (const ReviewLine& l : lines)
        rows << cells(l);
    return rows;
}

} // namespace

CountReviewPanel::CountReviewPanel(QWidget* parent) : QWidget(parent)
{
    m_keep = new QRadioButton(StockCount::keepText(), this);
    m_keep->setObjectName(QStringLiteral("Option_baochi"));
    m_keep->setChecked(true);
    m_zero = new QRadioButton(StockCount::zeroText(), this);
    m_zero->setObjectName(QStringLiteral("Option_lingji"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_keep);
    group->addButton(m_zero);

    // The 3 right-aligns 账面 and every column after it; the uncounted grid below uses the same
    // split.
    m_countedRows = new CountRowsModel({tr("商品编号"), tr("名称及规格"), tr("单位"), tr("账面"), tr("实盘"),
                                        tr("差异"), tr("成本均价"), tr("差异金额")},
                                       3, this);
    m_counted = countGrid("Grid_shenhe", m_countedRows, this);
    m_uncountedRows = new CountRowsModel(
        {tr("商品编号"), tr("名称及规格"), tr("单位"), tr("库存"), tr("差异"), tr("差异金额")}, 3, this);
    m_uncounted = countGrid("Grid_weipan", m_uncountedRows, this);
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("Label_heji"));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_counted);
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* policyRow = new QHBoxLayout;
    policyRow->addWidget(FormHelpers::caption(tr("未盘商品："), lower));
    policyRow->addWidget(m_keep);
    policyRow->addWidget(m_zero);
    policyRow->addStretch();
    lowerLayout->addLayout(policyRow);
    lowerLayout->addWidget(m_uncounted, 1);
    split->addWidget(lower);
    // The counted grid gets three parts of the height for every two of the uncounted part.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split, 1);
    layout->addWidget(m_totals);
    connect(m_zero, &QRadioButton::toggled, this, &CountReviewPanel::policyChanged);
}

StockCount::Uncounted CountReviewPanel::policy() const
{
    return m_zero->isChecked() ? StockCount::Uncounted::AsZero : StockCount::Uncounted::Keep;
}

void CountReviewPanel::showReview(const CountReview& review, bool posted, const QString& postedPolicy)
{
    // Only the zero text selects "按零计"; any other posted policy text, including an empty one,
    // shows "保持不变".
    if (posted) {
        const bool zero = postedPolicy == StockCount::zeroText();
        // Blocks m_zero only, because it is the one button connected: setting either button flips
        // m_zero, and a posted count's review must not emit policyChanged.
        const QSignalBlocker quiet(m_zero);
        (zero ? m_zero : m_keep)->setChecked(true);
    }
    // For an open count both buttons are enabled again and the choice made so far is kept.
    m_keep->setEnabled(!posted);
    m_zero->setEnabled(!posted);
    m_countedRows->setRows(rowsOf(review.counted, [](const ReviewLine& l) {
        // Base units, with "3箱 40个" beside them for a product with packs.
        return QStringList{l.code,
                           l.deleted ? tr("%1（已删除）").arg(l.name) : l.name,
                           l.unit,
                           PackUnits::withPacks(l.book, l.unit, l.packs),
                           PackUnits::withPacks(l.counted_, l.unit, l.packs),
                           l.difference.toString(),
                           formatPrice(l.cost),
                           formatMoney(l.value)};
    }));
    m_uncountedRows->setRows(rowsOf(review.uncounted, [](const ReviewLine& l) {
        return QStringList{l.code, l.name, l.unit, PackUnits::withPacks(l.book, l.unit, l.packs),
                           l.difference.toString(), formatMoney(l.value)};
    }));
    m_totals->setText(tr("盘盈：数量 %1，金额 %2元　　盘亏：数量 %3，金额 %4元")
                          .arg(review.gainQuantity.toString(), formatMoney(review.gainValue),
                               review.lossQuantity.toString(), formatMoney(review.lossValue)));
}

void CountReviewPanel::clear()
{
    // The keep/zero choice and its enabled state are left as they are.
    m_countedRows->setRows({});
    m_uncountedRows->setRows({});
    m_totals->clear();
}
