/*
 * Builds the strip under the stock grids: a read-only total box with its captions, and eight
 * buttons whose clicks are passed on as this widget's signals; the two export buttons share one
 * signal with a pictures flag. showQueryActions switches between the query buttons with the total
 * and the lone save button. allowAdjustment greys or enables only the adjustment button.
 */
#include "inventory/ui/StockActions.h"

#include "widgets/FormHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FormHelpers::button;

StockActions::StockActions(QWidget* parent) : QWidget(parent)
{
    m_total = new QLineEdit(this);
    m_total->setObjectName(QStringLiteral("Text2"));
    m_total->setReadOnly(true);
    m_total->setAlignment(Qt::AlignRight);
    m_total->setMaximumWidth(180);
    // The total box and its captions sit in one row widget, so they can be hidden together.
    m_totalRow = new QWidget(this);
    auto* totalLayout = new QHBoxLayout(m_totalRow);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->addWidget(new QLabel(tr("库存总金额："), m_totalRow));
    totalLayout->addWidget(m_total);
    totalLayout->addWidget(new QLabel(tr("元"), m_totalRow));
    m_export = button(QStringLiteral("Command_shuchu"), tr("输出数据"), this, tr("把查询的结果生成到Exice表格里"));
    m_exportPictures = button(QStringLiteral("Command_shuchutu"), tr("输出数据(图)"), this,
                              tr("把查询的结果连商品图片一起生成到Exice表格里"));
    m_print = button(QStringLiteral("Command_dayin"), tr("打印"), this);
    m_labels = button(QStringLiteral("Command_biaoqian"), tr("打印标签"), this, tr("为列表中选中的商品打印价格标签"));
    m_card = button(QStringLiteral("Command_mingxi"), tr("库存明细账"), this, tr("所选商品的每一笔出入库和结存"));
    m_adjust = button(QStringLiteral("Command_tiaozheng"), tr("库存调整"), this, tr("管理员更正库存数量，每行注明原因"));
    m_count = button(QStringLiteral("Command_pandian"), tr("库存盘点"), this);
    m_save = button(QStringLiteral("Command2"), tr("保存退出"), this);

    auto* bottom = new QHBoxLayout(this);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_totalRow);
    bottom->addStretch();
    // The layout order differs from the member order: 库存盘点 comes before 库存调整.
    for (QPushButton* b : {m_export, m_exportPictures, m_print, m_labels, m_card, m_count, m_adjust, m_save})
        bottom->addWidget(b);

    connect(m_export, &QPushButton::clicked, this, [this] { Q_EMIT exportRequested(false); });
    connect(m_exportPictures, &QPushButton::clicked, this, [this] { Q_EMIT exportRequested(true); });
    // clicked(bool) feeds signals that take no arguments; Qt drops the extra argument.
    connect(m_print, &QPushButton::clicked, this, &StockActions::printRequested);
    connect(m_labels, &QPushButton::clicked, this, &StockActions::labelsRequested);
    connect(m_card, &QPushButton::clicked, this, &StockActions::cardRequested);
    connect(m_adjust, &QPushButton::clicked, this, &StockActions::adjustmentRequested);
    connect(m_count, &QPushButton::clicked, this, &StockActions::countRequested);
    connect(m_save, &QPushButton::clicked, this, &StockActions::saveRequested);
}

void StockActions::showTotal(const QString& total)
{
    m_total->setText(total);
}

void StockActions::showQueryActions(bool query)
{
    // The casts give the initializer list a single element type, since it mixes QPushButton* and
    // QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(m_export), static_cast<QWidget*>(m_exportPictures),
                       static_cast<QWidget*>(m_print), static_cast<QWidget*>(m_labels), static_cast<QWidget*>(m_card),
                       static_cast<QWidget*>(m_count),
                       static_cast<QWidget*>(m_adjust), m_totalRow})
        w->setVisible(query);
    // The save button is shown exactly when the query controls are hidden.
    m_save->setVisible(!query);
}

void StockActions::allowAdjustment(bool allowed)
{
    // Changes only the enabled state; a button hidden by showQueryActions stays hidden.
    m_adjust->setEnabled(allowed);
}
