/*
 * Builds the condition row of the inventory window and turns its clicks into signals; it runs no
 * query and reads no data itself. Each of the four finding buttons emits modeRequested with a pair
 * of modes: the mode for the query screens and the mode for the limits screens. The receiver picks
 * the one that fits the screen it shows. Choosing a supplier emits supplierChosen with its text,
 * and "立即查询" emits queryRequested. condition() and supplier() return the texts as they stand.
 * showSuppliers refills the supplier list from a query the caller prepares, and showQueryControls
 * hides the controls that only the query screens use.
 */
#include "inventory/ui/StockConditionBar.h"

#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "inventory/StockQuery.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>

using FormHelpers::button;

StockConditionBar::StockConditionBar(QWidget* parent) : QWidget(parent)
{
    auto* byName = button(QStringLiteral("Command_pinming"), tr("商品名称"), this, tr("按商品名称查询先点击此键再选商品"));
    auto* byLevel1 = button(QStringLiteral("Command_yiji"), tr("一级分类"), this, tr("按一级分类查询先点击此键再选类别"));
    auto* byLevel2 = button(QStringLiteral("Command_erji"), tr("二级分类"), this,
                            tr("按二级分类查询先点击一级再点此键再选类别"));
    m_bySupplier = button(QStringLiteral("Command_gonghuo"), tr("供货单位"), this,
                          tr("按供货单位名称查询先点击此键再选供货单位"));
    connect(byName, &QPushButton::clicked, this,
            [this] { Q_EMIT modeRequested(StockMode::Product, StockMode::LimitsByName); });
    connect(byLevel1, &QPushButton::clicked, this,
            [this] { Q_EMIT modeRequested(StockMode::Level1, StockMode::LimitsByCategory); });
    connect(byLevel2, &QPushButton::clicked, this,
            [this] { Q_EMIT modeRequested(StockMode::Level2, StockMode::LimitsByCategory); });
    // Hidden on the limits screens, so it only ever asks for the supplier query.
    connect(m_bySupplier, &QPushButton::clicked, this,
            [this] { Q_EMIT modeRequested(StockMode::Supplier, StockMode::Supplier); });

    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("DataCombo1"));
    m_supplier->setMinimumWidth(180);
    // The box lists nothing until showSuppliers hands this model a query.
    m_supplierModel = new QSqlQueryModel(this);
    m_supplier->setModel(m_supplierModel);
    m_supplierCaption = new QLabel(tr("供货单位："), this);
    m_condition = new QLineEdit(this);
    m_condition->setObjectName(QStringLiteral("Text1"));
    m_query = button(QStringLiteral("Command1"), tr("立即查询"), this, tr("先选好查询条件再按这个按钮"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons sit left to right in this order, ahead of the supplier box and the condition
    // box.
    for (QWidget* w : {static_cast<QWidget*>(byName), static_cast<QWidget*>(byLevel1),
                       static_cast<QWidget*>(byLevel2), static_cast<QWidget*>(m_bySupplier)})
        row->addWidget(w);
    row->addSpacing(16);
    row->addWidget(m_supplierCaption);
    row->addWidget(m_supplier);
    row->addSpacing(16);
    row->addWidget(new QLabel(tr("查询："), this));
    row->addWidget(m_condition, 1);
    row->addWidget(m_query);

    // activated fires only on the operator's own choice, not on setCurrentIndex, so refilling the
    // list in showSuppliers never emits supplierChosen.
    connect(m_supplier, &QComboBox::activated, this, [this] { Q_EMIT supplierChosen(m_supplier->currentText()); });
    connect(m_query, &QPushButton::clicked, this, &StockConditionBar::queryRequested);
    // Enter in the condition box moves on to "立即查询".
    enterMovesTo(m_condition, m_query);
}

QString StockConditionBar::condition() const
{
    return m_condition->text();
}

void StockConditionBar::setCondition(const QString& text)
{
    m_condition->setText(text);
}

void StockConditionBar::focusCondition()
{
    m_condition->setFocus();
    m_condition->selectAll();
}

QString StockConditionBar::supplier() const
{
    return m_supplier->currentText();
}

void StockConditionBar::showSuppliers(QSqlQuery&& suppliers)
{
    // The text is kept before setQuery resets the model and the box's index. An index of -1 means
    // nothing is chosen, and that stays so after the refill.
    const QString chosen = m_supplier->currentIndex() >= 0 ? m_supplier->currentText() : QString();
    m_supplierModel->setQuery(std::move(suppliers));
    // findText finds the same supplier at its new place, for example index 2 before the refill and
    // 3 after. A supplier no longer in the list gives -1, so the box shows nothing chosen.
    m_supplier->setCurrentIndex(chosen.isEmpty() ? -1 : m_supplier->findText(chosen));
}

void StockConditionBar::showQueryControls(bool shown)
{
    for (QWidget* w : {static_cast<QWidget*>(m_query), static_cast<QWidget*>(m_supplier),
                       static_cast<QWidget*>(m_supplierCaption), static_cast<QWidget*>(m_bySupplier)})
        w->setVisible(shown);
}
