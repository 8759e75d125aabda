/*
 * Builds the entry row for one return line: code, name, unit, quantity, price and amount, plus the
 * "退货" button. Edits to quantity or price recompute the amount at once. Edits to the name, a
 * finished code, a click on the price caption and the button each become signals, so the window
 * can do the lookups through SalesReturn. The unit combo shows either the shop's units or the
 * chosen product's own units; m_productUnits records which list is showing, and m_shopUnits holds
 * the shop list so it can be put back.
 */
#include "returns/ui/ReturnLineEntry.h"

#include "common/KeyFilter.h"
#include "widgets/ClickLabel.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberBoxes.h"
#include "returns/ui/ReturnBoxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using FormHelpers::box;
using FormHelpers::caption;

ReturnLineEntry::ReturnLineEntry(AppContext ctx, QWidget* parent) : QWidget(parent)
{
    auto* entry = new QGridLayout(this);
    entry->setContentsMargins(0, 0, 0, 0);
    m_code = box(QStringLiteral("Text1"), this);
    m_name = box(QStringLiteral("Text18"), this);
    m_unit = ReturnBoxes::combo("DataCombo3", this);
    m_quantity = box(QStringLiteral("Text4"), this);
    m_price = box(QStringLiteral("Text5"), this);
    m_amount = box(QStringLiteral("Text6"), this);
    auto* priceLabel = new ClickLabel(tr("单价"), this);
    priceLabel->setObjectName(QStringLiteral("Label9"));
    priceLabel->setToolTip(tr("点击查看客户最近交易信息"));
    entry->addWidget(caption(tr("商品编号"), this), 0, 0);
    entry->addWidget(caption(tr("品名及规格"), this), 0, 1);
    entry->addWidget(caption(tr("单位"), this), 0, 2);
    entry->addWidget(caption(tr("数量"), this), 0, 3);
    entry->addWidget(priceLabel, 0, 4);
    entry->addWidget(caption(tr("金额"), this), 0, 5);
    entry->addWidget(m_code, 1, 0);
    entry->addWidget(m_name, 1, 1);
    entry->addWidget(m_unit, 1, 2);
    entry->addWidget(m_quantity, 1, 3);
    entry->addWidget(m_price, 1, 4);
    entry->addWidget(m_amount, 1, 5);
    m_add = FormHelpers::button(QStringLiteral("Command1"), tr("退货"), this);
    entry->addWidget(m_add, 1, 6);
    // Only the name column stretches, so long names get the spare width.
    entry->setColumnStretch(1, 3);

    // Numbers through the desk's key rule, pasted text through its number rule.
    for (QLineEdit* e : {m_quantity, m_price, m_amount}) {
        // The filter is parented to its line edit and goes away with it; its moveOn signal moves
        // focus to the next box, as Enter does.
        auto* filter = new NumericKeyFilter(ctx.prompter, e);
        e->installEventFilter(filter);
        connect(filter, &NumericKeyFilter::moveOn, this, [this] { focusNextChild(); });
    }
    // Quantity and amount are checked as their own number kinds; the price uses the guard's
    // default.
    NumberBoxes::guard(m_quantity, ctx.prompter, Messages::NumberKind::Quantity);
    NumberBoxes::guard(m_price, ctx.prompter);
    NumberBoxes::guard(m_amount, ctx.prompter, Messages::NumberKind::Money);
    // textEdited fires only on user edits, so setQuantity, setPrice and showChosen call
    // recomputeAmount themselves.
    connect(m_quantity, &QLineEdit::textEdited, this, &ReturnLineEntry::recomputeAmount);
    connect(m_price, &QLineEdit::textEdited, this, &ReturnLineEntry::recomputeAmount);
    connect(m_name, &QLineEdit::textEdited, this, &ReturnLineEntry::nameTyped);
    // editingFinished comes on Enter or when focus leaves the code box, not on every keystroke.
    connect(m_code, &QLineEdit::editingFinished, this, &ReturnLineEntry::codeTyped);
    connect(priceLabel, &ClickLabel::clicked, this, &ReturnLineEntry::historyRequested);
    connect(m_add, &QPushButton::clicked, this, &ReturnLineEntry::addRequested);
    // A unit chosen from the shop's list emits nothing; unitChosen fires only when the list holds
    // the product's own units, so the price can follow that unit.
    connect(m_unit, &QComboBox::textActivated, this, [this](const QString& unit) {
        if (m_productUnits)
            Q_EMIT unitChosen(unit);
    });
}

SalesReturn::LineInput ReturnLineEntry::input() const
{
    // Only the line's own fields are filled; customer, shipper, number and date stay empty for the
    // caller to take from the heading.
    SalesReturn::LineInput in;
    in.code = m_code->text();
    in.name = m_name->text();
    in.unit = m_unit->currentText();
    in.quantity = m_quantity->text();
    in.price = m_price->text();
    in.amount = m_amount->text();
    return in;
}

QString ReturnLineEntry::code() const
{
    return m_code->text();
}

QString ReturnLineEntry::name() const
{
    return m_name->text();
}

void ReturnLineEntry::showChosen(const SalesDraft::Chosen& chosen)
{
    m_code->setText(chosen.code);
    m_name->setText(chosen.name);
    // Among a product's own units the arrows move on from the one chosen.
    if (const int i = m_unit->findText(chosen.unit); m_productUnits && i >= 0)
        m_unit->setCurrentIndex(i);
    m_unit->setEditText(chosen.unit);
    m_price->setText(chosen.price);
    recomputeAmount();
}

void ReturnLineEntry::setQuantity(const QString& quantity)
{
    m_quantity->setText(quantity);
    recomputeAmount();
}

void ReturnLineEntry::showUnits(const QStringList& entries)
{
    // The shop list is always stored, but it is shown only while no product's units take its
    // place.
    m_shopUnits = entries;
    if (!m_productUnits)
        ReturnBoxes::fill(m_unit, entries);
}

void ReturnLineEntry::showProductUnits(const QStringList& units)
{
    // An empty list while the shop list already shows needs no refill. For example, clearLine on a
    // line that never had product units changes nothing here.
    if (units.isEmpty() && !m_productUnits)
        return;
    m_productUnits = !units.isEmpty();
    // An empty list puts the stored shop units back; fill keeps the text shown either way.
    ReturnBoxes::fill(m_unit, m_productUnits ? units : m_shopUnits);
}

void ReturnLineEntry::setPrice(const QString& price)
{
    m_price->setText(price);
    recomputeAmount();
}

void ReturnLineEntry::clearLine()
{
    for (QLineEdit* e : {m_code, m_name, m_quantity, m_price, m_amount})
        e->clear();
    showProductUnits({});
    // Blanked after the refill, because fill would otherwise keep the old unit text.
    m_unit->setEditText(QString());
}

void ReturnLineEntry::setAddEnabled(bool enabled)
{
    m_add->setEnabled(enabled);
}

bool ReturnLineEntry::typing() const
{
    // Only the unit combo counts; the other boxes are plain line edits.
    return ReturnBoxes::typing(m_unit);
}

void ReturnLineEntry::recomputeAmount()
{
    // The amount always follows quantity and price, so an amount typed by hand is overwritten by
    // the next edit to either of them.
    m_amount->setText(SalesDraft::amountText(m_quantity->text(), m_price->text()));
}
