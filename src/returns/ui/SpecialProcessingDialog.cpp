/*
 * Builds the special-processing dialog as three panels. Each panel has input boxes, read-only
 * boxes and one button that act through Corrections. Typing a document number, or a number and
 * product code in panel 1, looks up a summary and fills the read-only boxes. The buttons confirm,
 * call Corrections, show the notice it returns, and look up again so the read-only boxes reflect
 * the change. Each call builds a fresh Corrections from the database and session; none is kept
 * between calls.
 */
#include "returns/ui/SpecialProcessingDialog.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "returns/Corrections.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;

namespace {

QPointer<SpecialProcessingDialog>& openDialog()
{
    static QPointer<SpecialProcessingDialog> dialog;
    return dialog;
}

// Shows the notice carried by an ActionResult from Corrections.
void tell(Prompter& prompter, const ActionResult& o)
{
    prompter.inform(o.notice.text, o.notice.title, o.notice.icon);
}

// Builds a read-only box with no focus, so Tab passes over the boxes that lookups fill.
QLineEdit* shown(const QString& name, QWidget* parent)
{
    QLineEdit* e = box(name, parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

SpecialProcessingDialog::SpecialProcessingDialog(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("tebiechuli"));
    setWindowTitle(tr("特别处理"));
    auto* layout = new QVBoxLayout(this);

    auto* scrap = new QGroupBox(tr("1、报废商品、礼品、赠送品处理"), this);
    auto* scrapLayout = new QVBoxLayout(scrap);
    scrapLayout->addWidget(new QLabel(tr("1、报废商品---先开销售单，然后填下表可把商品报废"), scrap));
    scrapLayout->addWidget(new QLabel(tr("2、赠送品---与给客户的销售单一样开，然后填下表把    商品变成赠品"), scrap));
    auto* scrapForm = new QFormLayout;
    m_lineNumber = box(QStringLiteral("Text13"), scrap);
    m_lineCode = box(QStringLiteral("Text14"), scrap);
    m_lineName = box(QStringLiteral("Text15"), scrap);
    m_lineQty = shown(QStringLiteral("Text16"), scrap);
    m_lineValue = shown(QStringLiteral("Text17"), scrap);
    m_lineNote = box(QStringLiteral("Text18"), scrap);
    // The note starts as 礼品. Nothing in this dialog clears it after a write-off.
    m_lineNote->setText(tr("礼品"));
    scrapForm->addRow(tr("单据单号："), m_lineNumber);
    scrapForm->addRow(tr("商品编号："), m_lineCode);
    scrapForm->addRow(tr("商品名称："), m_lineName);
    scrapForm->addRow(tr("数量："), m_lineQty);
    scrapForm->addRow(tr("商品价值："), m_lineValue);
    scrapForm->addRow(tr("简要处理说明："), m_lineNote);
    scrapLayout->addLayout(scrapForm);
    m_intoCost = new QCheckBox(tr("是否把报废的商品、礼品、赠送品的商品价值算入到库存商品成本价中去?"), scrap);
    m_intoCost->setObjectName(QStringLiteral("Check1"));
    scrapLayout->addWidget(m_intoCost);
    QPushButton* scrapButton = button(QStringLiteral("Command3"), tr("确定报废商品或赠送商品"), scrap);
    scrapLayout->addWidget(scrapButton);

    // Builds panels 2 and 3 the same way. names must hold four comma-separated object names, in
    // the order number, note, party, amount. The reference parameters receive the new boxes so the
    // members get set. The group and button are returned for layout and wiring.
    const auto voidPanel = [this](const QString& title, const QString& partyCaption, const QString& names,
                                  QLineEdit*& number, QLineEdit*& note, QLineEdit*& party, QLineEdit*& amount,
                                  const QString& buttonName) {
        const QStringList n = names.split(u',');
        auto* group = new QGroupBox(title, this);
        auto* form = new QFormLayout(group);
        number = box(n[0], group);
        note = box(n[1], group);
        party = shown(n[2], group);
        amount = shown(n[3], group);
        form->addRow(tr("单据单号："), number);
        form->addRow(tr("处理说明："), note);
        form->addRow(partyCaption, party);
        form->addRow(tr("金额："), amount);
        QPushButton* b = button(buttonName, tr("确定此单作废"), group);
        form->addRow(b);
        return std::make_pair(group, b);
    };
    auto [salePanel, saleButton] = voidPanel(tr("2、开错销售单---作废处理"), tr("客户名称："),
                                             QStringLiteral("Text1,Text2,Text3,Text4"), m_saleNumber, m_saleNote,
                                             m_saleParty, m_saleAmount, QStringLiteral("Command2"));
    auto [buyPanel, buyButton] = voidPanel(tr("3、开错进货单---作废处理"), tr("供货商名："),
                                           QStringLiteral("Text7,Text8,Text9,Text10"), m_buyNumber, m_buyNote,
                                           m_buyParty, m_buyAmount, QStringLiteral("Command4"));
    auto* row = new QHBoxLayout;
    // The scrap panel takes three parts of the row's width and the two void panels share two.
    row->addWidget(scrap, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(salePanel);
    right->addWidget(buyPanel);
    row->addLayout(right, 2);
    layout->addLayout(row);
    QPushButton* close = button(QStringLiteral("Command1"), tr("关闭"), this);
    layout->addWidget(close, 0, Qt::AlignRight);

    // textChanged fires on every edit, so each keystroke in a number box runs a database lookup.
    connect(m_saleNumber, &QLineEdit::textChanged, this, &SpecialProcessingDialog::lookUpSale);
    connect(m_buyNumber, &QLineEdit::textChanged, this, &SpecialProcessingDialog::lookUpPurchase);
    // Both the document number and the product code feed the same line lookup, because the summary
    // needs both.
    connect(m_lineNumber, &QLineEdit::textChanged, this, &SpecialProcessingDialog::lookUpLine);
    connect(m_lineCode, &QLineEdit::textChanged, this, &SpecialProcessingDialog::lookUpLine);
    connect(scrapButton, &QPushButton::clicked, this, &SpecialProcessingDialog::writeOff);
    connect(saleButton, &QPushButton::clicked, this, &SpecialProcessingDialog::voidSale);
    connect(buyButton, &QPushButton::clicked, this, &SpecialProcessingDialog::voidPurchase);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    installEnterKeys(this);
}

SpecialProcessingDialog* SpecialProcessingDialog::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openDialog(), [&] { return new SpecialProcessingDialog(ctx, parent); });
}

void SpecialProcessingDialog::lookUpSale()
{
    try {
        const auto s = Corrections(m_ctx.db, m_ctx.session).saleSummary(m_saleNumber->text());
        m_saleParty->setText(s.party);
        m_saleAmount->setText(s.amount);
    } catch (const DbError&) {
        m_saleParty->clear();
        m_saleAmount->clear();
    }
}

void SpecialProcessingDialog::lookUpPurchase()
{
    try {
        const auto s = Corrections(m_ctx.db, m_ctx.session).purchaseSummary(m_buyNumber->text());
        m_buyParty->setText(s.party);
        m_buyAmount->setText(s.amount);
    } catch (const DbError&) {
        m_buyParty->clear();
        m_buyAmount->clear();
    }
}

void SpecialProcessingDialog::lookUpLine()
{
    try {
        const auto s = Corrections(m_ctx.db, m_ctx.session).lineSummary(m_lineNumber->text(), m_lineCode->text());
        // The name is overwritten only when the lookup found one, so a typed name survives a miss.
        // Quantity and value are always replaced.
        if (!s.name.isEmpty())
            m_lineName->setText(s.name);
        m_lineQty->setText(s.quantity);
        m_lineValue->setText(s.value);
    } catch (const DbError&) {
        // On an error the name box keeps its text; only quantity and value are blanked.
        m_lineQty->clear();
        m_lineValue->clear();
    }
}

void SpecialProcessingDialog::writeOff()
{
    const Corrections c(m_ctx.db, m_ctx.session);
    const Corrections::WriteOff w{m_lineNumber->text(), m_lineCode->text(), m_lineName->text(), m_lineNote->text(),
                                  m_intoCost->isChecked()};
    // With the number, code or name blank after trimming, no question is asked. writeOff is called
    // at once and its notice is shown as it comes.
    if (w.number.trimmed().isEmpty() || w.code.trimmed().isEmpty() || w.name.trimmed().isEmpty()) {
        tell(m_ctx.prompter, c.writeOff(w));
        return;
    }
    if (!m_ctx.prompter.ask(tr("是否确定要处理，确定处理请按“是”，不处理请按“否”"), tr("重要提示")))
        return;
    tell(m_ctx.prompter, c.writeOff(w));
    // Looking the line up again shows its quantity and value after the write-off.
    lookUpLine();
}

void SpecialProcessingDialog::voidSale()
{
    const Corrections c(m_ctx.db, m_ctx.session);
    const QString number = m_saleNumber->text().trimmed();
    // A blank number skips the question and goes straight to voidSale for its notice. The question
    // shows the trimmed number, while voidSale gets the box's text as typed.
    if (!number.isEmpty()
        && !m_ctx.prompter.ask(tr("作废销售单：%1").arg(number) + QStringLiteral("\n") + tr("处理请按“是”，不处理请按“否”"),
                               tr("重要提示")))
        return;
    tell(m_ctx.prompter, c.voidSale(m_saleNumber->text(), m_saleNote->text()));
    lookUpSale();
}

void SpecialProcessingDialog::voidPurchase()
{
    const Corrections c(m_ctx.db, m_ctx.session);
    const QString number = m_buyNumber->text().trimmed();
    // Works the same way as voidSale's confirmation, but for the purchase panel's number and note.
    if (!number.isEmpty()
        && !m_ctx.prompter.ask(tr("作废进货单：%1").arg(number) + QStringLiteral("\n") + tr("处理请按“是”，不处理请按“否”"),
                               tr("重要提示")))
        return;
    tell(m_ctx.prompter, c.voidPurchase(m_buyNumber->text(), m_buyNote->text()));
    lookUpPurchase();
}
