#include "inventory/ui/CountReviewPanel.h"

#include "common/Formats.h"
#include "widgets/FormHelpers.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* grid(const char* name, const QStringList& headings, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(headings.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headings);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    g->setTabKeyNavigation(false);
    return g;
}

void fill(QTableWidget* g, const QList<ReviewLine>& lines, const std::function<QStringList(const ReviewLine&)>& cells)
{
    g->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList texts = cells(lines[r]);
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, item);
        }
    }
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

    m_counted = grid("Grid_shenhe",
                     {tr("商品编号"), tr("名称及规格"), tr("单位"), tr("账面"), tr("实盘"), tr("差异"), tr("成本均价"),
                      tr("差异金额")},
                     this);
    m_uncounted = grid("Grid_weipan",
                       {tr("商品编号"), tr("名称及规格"), tr("单位"), tr("库存"), tr("差异"), tr("差异金额")}, this);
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
    if (posted) {
        const bool zero = postedPolicy == StockCount::zeroText();
        const QSignalBlocker quiet(m_zero);
        (zero ? m_zero : m_keep)->setChecked(true);
    }
    m_keep->setEnabled(!posted);
    m_zero->setEnabled(!posted);
    fill(m_counted, review.counted, [](const ReviewLine& l) {
        return QStringList{l.code, l.deleted ? tr("%1（已删除）").arg(l.name) : l.name, l.unit, l.book.toString(),
                           l.counted_.toString(), l.difference.toString(), formatPrice(l.cost), formatMoney(l.value)};
    });
    fill(m_uncounted, review.uncounted, [](const ReviewLine& l) {
        return QStringList{l.code, l.name, l.unit, l.book.toString(), l.difference.toString(), formatMoney(l.value)};
    });
    m_totals->setText(tr("盘盈：数量 %1，金额 %2元　　盘亏：数量 %3，金额 %4元")
                          .arg(review.gainQuantity.toString(), formatMoney(review.gainValue),
                               review.lossQuantity.toString(), formatMoney(review.lossValue)));
}

void CountReviewPanel::clear()
{
    m_counted->setRowCount(0);
    m_uncounted->setRowCount(0);
    m_totals->clear();
}
