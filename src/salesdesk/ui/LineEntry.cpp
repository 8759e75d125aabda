#include "salesdesk/ui/LineEntry.h"

#include "common/Prompter.h"
#include "widgets/CachedFrames.h"
#include "widgets/ChangeFollower.h"
#include "widgets/ClickLabel.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberBoxes.h"
#include "datastore/Database.h"
#include "salesdesk/DeskDocumentState.h"
#include "salesdesk/ui/DeskLists.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::caption;

LineEntry::LineEntry(AppContext ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(5);
    auto* entry = new QGridLayout;
    m_code = box("Text4", this);
    m_name = box("Text5", this);
    m_unit = new LazyCombo("DataCombo5", this);
    m_quantity = box("Text6", this, tr("商品库存小于设定库存量时会自动提示"));
    m_priceCaption = new ClickLabel(tr("销售单价"), this);
    m_priceCaption->setObjectName(QStringLiteral("Label_danjia"));
    m_priceCaption->setToolTip(tr("点击可显当前客户最近一笔交易情况"));
    m_priceCaption->setStyleSheet(QStringLiteral("color: #0040c0; text-decoration: underline"));
    m_price = box("Text1", this, tr("点击可显当前客户最近一笔交易情况"));
    m_amount = box("Text10", this);
    m_remark = new LazyCombo("DataCombo3", this);
    CachedFrames::use({m_code, m_name, m_quantity, m_price, m_amount});
    m_add = new QPushButton(tr("添 加"), this);
    m_add->setObjectName(QStringLiteral("Command1"));
    const QString heads[] = {tr("商品编号"), tr("品名及规格"), tr("单位"), tr("数量")};
    for (int i = 0; i < 4; ++i)
        entry->addWidget(caption(heads[i], this), 0, i);
    entry->addWidget(m_priceCaption, 0, 4);
    entry->addWidget(caption(tr("金额"), this), 0, 5);
    entry->addWidget(caption(tr("备注"), this), 0, 6);
    entry->addWidget(m_code, 1, 0);
    entry->addWidget(m_name, 1, 1);
    entry->addWidget(m_unit, 1, 2);
    entry->addWidget(m_quantity, 1, 3);
    entry->addWidget(m_price, 1, 4);
    entry->addWidget(m_amount, 1, 5);
    entry->addWidget(m_remark, 1, 6);
    entry->addWidget(m_add, 1, 7);
    entry->setColumnStretch(1, 3);
    outer->addLayout(entry);

    // The customer's last purchase of the product, shown by a click on "销售单价".
    m_history = new QTextEdit(this);
    m_history->setObjectName(QStringLiteral("Text24"));
    m_history->setReadOnly(true);
    m_history->setFocusPolicy(Qt::NoFocus);
    m_history->setMinimumHeight(60);
    m_history->setMaximumHeight(150);
    m_history->hide();
    outer->addWidget(m_history);

    // A working box, never shown: the chosen product's purchase price.
    m_purchasePrice = box("Text19", this);
    m_purchasePrice->hide();

    connect(m_code, &QLineEdit::textEdited, this, &LineEntry::codeTyped);
    connect(m_name, &QLineEdit::textEdited, this, &LineEntry::nameTyped);
    // Another name is another product: the units of the one before are no longer offered.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_units.clear();
        m_unit->dropOwn();
    });
    connect(m_quantity, &QLineEdit::textChanged, this, [this] {
        if (!m_clearing && guard(m_quantity))
            recomputeAmount();
    });
    connect(m_quantity, &QLineEdit::textEdited, this, [this] {
        if (!m_quantity->text().isEmpty() && !m_name->text().isEmpty())
            Q_EMIT quantityTyped();
    });
    connect(m_price, &QLineEdit::textChanged, this, [this] {
        if (!m_clearing && guard(m_price))
            recomputeAmount();
    });
    connect(m_amount, &QLineEdit::textChanged, this, [this] {
        if (!m_clearing)
            guard(m_amount);
    });
    connect(m_unit, &QComboBox::editTextChanged, this, &LineEntry::unitTyped);
    connect(m_priceCaption, &ClickLabel::clicked, this, &LineEntry::historyRequested);
    connect(m_add, &QPushButton::clicked, this, &LineEntry::addRequested);
    // What each number box holds now is what a refused paste goes back to.
    for (QLineEdit* e : {m_quantity, m_price, m_amount})
        guard(e);

    // New units and products: the unit list is read again when next opened; a line being
    // typed keeps its unit as typed.
    auto* follower = new ChangeFollower(this, m_ctx.db.changes(),
                                        ShopChange::Kinds(ShopChange::Products) | ShopChange::Keywords,
                                        [this](const ShopChange&) { m_unit->setStale(); });
    follower->setBusy([this] { return typing(); });
    connect(m_add, &QPushButton::clicked, follower, &ChangeFollower::catchUp, Qt::QueuedConnection);
}

QComboBox* LineEntry::unitBox() const
{
    return m_unit;
}

QComboBox* LineEntry::remarkBox() const
{
    return m_remark;
}

void LineEntry::open()
{
    m_registeredUnits = false;
    m_purchasePrice->clear();
    // The units of 100,000 products take a scan: read when the list is opened.
    m_unit->setLoader([this] { rebind(m_unit, SalesDraft::productUnitList()); });
    // Remarks come from every sale ever made: read when the list is opened.
    m_remark->setLoader([this] { rebind(m_remark, SalesDraft::remarkList()); });
    m_unit->setEditText(QString());
    m_remark->setEditText(QString());
}

void LineEntry::applyState(const DeskDocumentState& state)
{
    m_add->setVisible(state.stage() != DeskDocumentState::Stage::DeletingLines);
    // After the first line the list is the registered units.
    if (state.hasLines() && !m_registeredUnits) {
        m_registeredUnits = true;
        m_unit->setLoader([this] { rebind(m_unit, SalesDraft::registeredUnitList()); });
    }
}

bool LineEntry::typing() const
{
    for (const QLineEdit* e : {m_code, m_name, m_quantity, m_price, m_amount})
        if (!e->text().isEmpty())
            return true;
    return !m_unit->currentText().isEmpty();
}

void LineEntry::showChosen(const SalesDraft::Chosen& chosen, bool withName)
{
    if (withName)
        m_name->setText(chosen.name);
    // A product with packs offers its own units; any other the list of every unit.
    m_units = chosen.units;
    m_unitPriced = chosen.unit;
    {
        // The chosen unit's price is the one given below.
        const QSignalBlocker quiet(m_unit);
        if (!m_units.isEmpty()) {
            QStringList names;
            for (const LineUnit& u : m_units)
                names << u.name;
            m_unit->showOwn(names, chosen.unit);
        } else {
            m_unit->dropOwn();
        }
        m_unit->setEditText(chosen.unit);
    }
    m_price->setText(chosen.price);
    if (withName)
        m_code->setText(chosen.code);
    m_purchasePrice->setText(chosen.purchasePrice);
}

void LineEntry::setName(const QString& name)
{
    m_name->setText(name);
}

void LineEntry::setPrice(const QString& price)
{
    m_price->setText(price);
}

SalesDraft::LineInput LineEntry::input() const
{
    SalesDraft::LineInput in;
    in.name = m_name->text();
    in.unit = m_unit->currentText();
    in.quantity = m_quantity->text();
    in.price = m_price->text();
    in.amount = m_amount->text();
    in.remark = m_remark->currentText();
    return in;
}

QString LineEntry::code() const
{
    return m_code->text().trimmed();
}

void LineEntry::clearLine()
{
    // An empty box is left alone: clearing it lays it out again all the same. The amount
    // of an emptied quantity or price is emptied with them, not recomputed.
    m_clearing = true;
    for (QLineEdit* e : {m_code, m_name, m_quantity, m_price, m_amount})
        if (!e->text().isEmpty())
            e->clear();
    m_clearing = false;
    // What each number box holds now (nothing) is what a refused paste goes back to.
    for (QLineEdit* e : {m_quantity, m_price, m_amount})
        guard(e);
    m_units.clear();
    m_unitPriced.clear();
    m_unit->dropOwn();
    if (!m_unit->currentText().isEmpty())
        m_unit->setEditText(QString());
}

void LineEntry::clearAll()
{
    clearLine();
    if (!m_remark->currentText().isEmpty())
        m_remark->setEditText(QString());
}

void LineEntry::clearPurchasePrice()
{
    m_purchasePrice->clear();
}

void LineEntry::toggleHistory(const QString& history)
{
    m_history->setPlainText(history);
    if (m_history->isHidden()) {
        m_history->show();
        m_priceCaption->setText(tr("关闭"));
    } else {
        m_history->hide();
        m_priceCaption->setText(tr("销售单价"));
    }
}

void LineEntry::remarksChanged()
{
    m_remark->setStale();
}

void LineEntry::unitTyped(const QString& text)
{
    if (m_units.isEmpty() || m_clearing || text.trimmed() == m_unitPriced)
        return;
    for (const LineUnit& u : m_units) {
        if (u.name == text.trimmed()) {
            m_unitPriced = u.name;
            const QString price = u.retailPrice.toString();
            m_price->setText(price);
            Q_EMIT unitPriceChosen(price);
            return;
        }
    }
}

void LineEntry::recomputeAmount()
{
    const QString amount = SalesDraft::amountText(m_quantity->text(), m_price->text());
    if (amount.isEmpty()) {
        m_ctx.prompter.inform(tr("数字太大，请重新输入。"), tr("提示"), Prompter::Icon::Stop);
        QLineEdit* changed = qobject_cast<QLineEdit*>(sender());
        if (!changed)
            changed = m_quantity;
        {
            const QSignalBlocker block(changed);
            changed->clear();
        }
        guard(changed); // an empty box is the one to go back to
        m_amount->setText(SalesDraft::amountText(m_quantity->text(), m_price->text()));
        return;
    }
    m_amount->setText(amount);
}

bool LineEntry::guard(QLineEdit* box)
{
    using Kind = Messages::NumberKind;
    const Kind kind = box == m_quantity ? Kind::Quantity : box == m_amount ? Kind::Money : Kind::Plain;
    return NumberBoxes::keep(box, m_ctx.prompter, kind);
}

void LineEntry::rebind(QComboBox* box, const ListQuery& list)
{
    DeskLists::rebind(box, list, m_ctx.db, m_ctx.prompter);
}
