/*
 * Builds the return-to-supplier mode of the purchase panel: an add button placed after the date, a
 * commit button in the bottom bar and a pay-bar row for how the supplier settles the return.
 * Adding a line and committing each build a fresh ReturnToSupplier from the shared context and
 * document. totalShown keeps the latest shown total, and both the payment chooser and commit read
 * it. The settlement falls back to offsetting debt when the document is empty and after a
 * successful commit.
 */
#include "purchasing/ui/SupplierReturnPart.h"

#include "widgets/FormHelpers.h"
#include "widgets/PaymentChooser.h"
#include "common/Formats.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/ui/EnterMovesOn.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

using FormHelpers::button;

SupplierReturnPart::SupplierReturnPart(PurchaseShared shared, QWidget* parent)
    : PurchaseModePart(shared, PurchaseDocState::Mode::Return, parent)
{
    m_add = button("Command1", tr("加入退货单"), this);
    layout()->addWidget(m_add);
    m_commit = button("Command9", tr("退货单确认"), m_bottomBar);
    m_bottomBar->layout()->addWidget(m_commit);
    connect(m_add, &QPushButton::clicked, this, &SupplierReturnPart::addRequested);
    connect(m_commit, &QPushButton::clicked, this, &SupplierReturnPart::commit);

    auto* caption = new QLabel(tr("退货款："), m_payBar);
    m_settlement = new QComboBox(m_payBar);
    m_settlement->setObjectName(QStringLiteral("tuihuojiesuan"));
    m_settlement->addItems(ReturnToSupplier::settlementTexts());
    m_settlement->setToolTip(tr("冲抵欠款：退货金额从欠供货商的款里减去；退回现金/其他方式：供货商把钱退回来"));
    caption->setBuddy(m_settlement);
    // The refund is the return's amount, taken back as chosen.
    m_ways = new PaymentChooser(m_shared.ctx, [this] { return -val(m_total); }, m_payBar);
    m_ways->setObjectName(QStringLiteral("tuikuanfangshi"));
    m_ways->listenTo(m_settlement);
    // The default settlement is not Refund, so the chooser starts disabled until the settlement
    // box turns to Refund.
    m_ways->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{caption, m_settlement, m_ways})
        m_payBar->layout()->addWidget(w);
    static_cast<QBoxLayout*>(m_payBar->layout())->addStretch();
    connect(m_settlement, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_ways->setEnabled(index == int(ReturnToSupplier::Settlement::Refund));
        // Leaving Refund clears any split already entered, so a later refund starts from nothing.
        if (!m_ways->isEnabled())
            m_ways->reset();
    });
    // A way chosen by key means the money comes back.
    connect(m_ways, &PaymentChooser::chosen, this,
            [this] { m_settlement->setCurrentIndex(int(ReturnToSupplier::Settlement::Refund)); });
    m_settlement->installEventFilter(new EnterMovesOn(m_commit, m_settlement));
}

void SupplierReturnPart::totalShown(const QString& total)
{
    m_total = total;
}

QWidget* SupplierReturnPart::afterDate() const
{
    return m_add;
}

void SupplierReturnPart::enableFrom(const PurchaseDocState& state)
{
    // The settlement can be changed only while the document allows a commit, the same rule as the
    // commit button.
    m_commit->setEnabled(state.allows(PurchaseDocState::Commit));
    m_settlement->setEnabled(state.allows(PurchaseDocState::Commit));
    // An emptied document starts the next return as a debt offset again.
    if (state.state() == PurchaseDocState::State::Empty)
        m_settlement->setCurrentIndex(int(ReturnToSupplier::Settlement::OffsetDebt));
}

bool SupplierReturnPart::addLine(const PurchaseLineInput& input)
{
    return added(ReturnToSupplier(m_shared.ctx.db, m_shared.ctx.session, m_shared.document).addLine(input));
}

void SupplierReturnPart::commit()
{
    ReturnToSupplier service(m_shared.ctx.db, m_shared.ctx.session, m_shared.document);
    const auto how = ReturnToSupplier::Settlement(m_settlement->currentIndex());
    // Only a Refund asks the chooser for a payment, for the same negated total the chooser was
    // given; the other settlements pass no payment.
    service.settle(how, how == ReturnToSupplier::Settlement::Refund ? m_ways->payment(-val(m_total)) : std::nullopt);
    // On a failed commit the user's settlement choice stays as it was.
    if (commitWith(service))
        m_settlement->setCurrentIndex(int(ReturnToSupplier::Settlement::OffsetDebt));
}
