/*
 * Builds the desk's heading row of customer, number, date, shipper and staff boxes and keeps it
 * current while the desk is open. open() fills it for a new document, and applyState() records
 * whether the document has lines, which showSettings() checks before putting a new preferred
 * customer in the box. The ChangeFollower made in the constructor hands database changes to
 * follow(), which refreshes the number, the preferred customer or the lists by the kinds the
 * change touches. A database error while taking the next number leaves as the databaseFailed
 * signal, not as an exception.
 */
#include "salesdesk/ui/DeskHeading.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/ChangeFollower.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "salesdesk/DeskDocumentState.h"
#include "salesdesk/DeskOpening.h"
#include "datastore/DocumentNumbers.h"
#include "salesdesk/SalesDraft.h"
#include "salesdesk/ui/DeskLists.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The customer's box: reached with Tab or Shift+Tab it puts the cursor after the name
// instead of selecting it, so that a key typed there never replaces the customer.
class KeepTextLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // The base handler runs first because on Tab focus it selects the whole text; deselecting
        // afterwards undoes that selection.
        QLineEdit::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
            deselect();
            // end(false) moves the cursor past the last character without extending a selection.
            end(false);
        }
    }
};

} // namespace

using FormHelpers::box;
using FormHelpers::caption;

DeskHeading::DeskHeading(AppContext ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    auto* header = new QGridLayout(this);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(5);
    m_customer = DeskLists::combo("DataCombo1", this, tr("只要输入过一次电脑会自动记录下来."));
    // Swapping in the custom line edit is what gives the customer box its keep-the-text behaviour
    // on Tab focus.
    m_customer->setLineEdit(new KeepTextLineEdit(m_customer));
    m_number = box("Text2", this, tr("电脑自动生成永不重复"));
    // The number comes only from open(), setNumber() or showNextNumber(); the operator can neither
    // edit it nor Tab into it.
    m_number->setReadOnly(true);
    m_number->setFocusPolicy(Qt::NoFocus);
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(QStringLiteral("Label_date"));
    m_date = box("Text7", this);
    m_issuer = DeskLists::combo("DataCombo2", this, tr("谁登陆这个软件谁就是发货人"));
    m_staff = DeskLists::combo("DataCombo4", this, tr("此笔业务归那一个业务员"));
    auto* findCustomers = new QPushButton(tr("查找客户名单"), this);
    findCustomers->setObjectName(QStringLiteral("Command5"));
    findCustomers->setFocusPolicy(Qt::NoFocus);
    auto* customerNote = new QPushButton(tr("添加客户备注信息"), this);
    customerNote->setObjectName(QStringLiteral("Command6"));
    customerNote->setFocusPolicy(Qt::NoFocus);
    header->addWidget(caption(tr("客  户："), this, tr("只要输入过一次电脑会自动记录下来.")), 0, 0);
    header->addWidget(m_customer, 0, 1);
    header->addWidget(findCustomers, 0, 2);
    header->addWidget(customerNote, 0, 3);
    header->addWidget(caption(tr("单  号："), this, tr("电脑自动生成永不重复")), 0, 4);
    header->addWidget(m_number, 0, 5);
    header->addWidget(caption(tr("日  期："), this), 1, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dateLabel);
    dateRow->addWidget(m_date);
    header->addLayout(dateRow, 1, 1);
    header->addWidget(caption(tr("经手人:"), this, tr("谁登陆这个软件谁就是发货人")), 1, 2, Qt::AlignRight);
    header->addWidget(m_issuer, 1, 3);
    header->addWidget(caption(tr("业绩归属"), this, tr("此笔业务归那一个业务员")), 1, 4);
    header->addWidget(m_staff, 1, 5);
    header->setColumnStretch(1, 2);
    header->setColumnStretch(5, 1);
    connect(findCustomers, &QPushButton::clicked, this, &DeskHeading::findCustomersRequested);
    connect(customerNote, &QPushButton::clicked, this, [this] {
        // The note is only requested for a named customer; with an empty box the operator is told
        // instead and no signal goes out.
        if (customer().isEmpty())
            m_ctx.prompter.inform(tr("  请选择客户名称。"));
        else
            Q_EMIT customerNoteRequested();
    });

    // Working boxes, never shown: the customer and shipper the first line fixed.
    m_lockedCustomer = box("Text21", this);
    // These hidden boxes are written only through showLocks().
    m_lockedIssuer = box("Text23", this);
    m_lockedCustomer->hide();
    m_lockedIssuer->hide();

    using K = ShopChange;
    // The four kinds subscribed to here are exactly the ones follow() acts on.
    new ChangeFollower(this, m_ctx.db.changes(),
                       K::Kinds(K::Customers) | K::Staff | K::Documents | K::Settings,
                       [this](const ShopChange& change) { follow(change); });
}

void DeskHeading::open(const DeskStart& start)
{
    m_dateLabel->setText(start.date);
    m_date->setText(start.date);
    DeskLists::rebind(m_customer, SalesDraft::customerList(), m_ctx.db, m_ctx.prompter);
    DeskLists::rebind(m_issuer, SalesDraft::issuerList(), m_ctx.db, m_ctx.prompter);
    DeskLists::rebind(m_staff, SalesDraft::staffList(), m_ctx.db, m_ctx.prompter);
    // This also records m_preferredShown, which showSettings() later compares against to tell an
    // untouched box from a typed one.
    showPreferredCustomer();
    m_issuer->setEditText(start.issuer);
    m_staff->setEditText(start.staff);
    m_number->setText(start.documentNumber);
}

void DeskHeading::applyState(const DeskDocumentState& state)
{
    // Once the document has lines, a settings change no longer replaces its customer.
    m_documentBegun = state.hasLines();
}

QString DeskHeading::customer() const
{
    return m_customer->currentText();
}

void DeskHeading::setCustomer(const QString& name)
{
    m_customer->setEditText(name);
}

QString DeskHeading::issuer() const
{
    return m_issuer->currentText();
}

void DeskHeading::setIssuer(const QString& name)
{
    m_issuer->setEditText(name);
}

QString DeskHeading::staff() const
{
    return m_staff->currentText();
}

QString DeskHeading::number() const
{
    return m_number->text();
}

void DeskHeading::setNumber(const QString& number)
{
    m_number->setText(number);
}

QString DeskHeading::date() const
{
    return m_date->text();
}

void DeskHeading::showLocks(const QString& customer, const QString& issuer)
{
    // Unchanged after the first line: a box set to its own text lays it out again.
    if (m_lockedCustomer->text() != customer)
        m_lockedCustomer->setText(customer);
    if (m_lockedIssuer->text() != issuer)
        m_lockedIssuer->setText(issuer);
}

void DeskHeading::startNextDocument()
{
    // The staff box goes back to the default name, and the locks are cleared, before the next
    // document begins.
    m_staff->setEditText(DefaultStaffName());
    showLocks(QString(), QString());
    showPreferredCustomer();
}

void DeskHeading::showPreferredCustomer()
{
    // The session value is stored before being shown so that a later comparison uses the exact
    // text that was put in the box.
    m_preferredShown = m_ctx.session.PreferredCustomer;
    m_customer->setEditText(m_preferredShown);
}

void DeskHeading::showSettings()
{
    // A document not begun yet takes the new preferred customer, unless another was typed.
    if (!m_documentBegun && m_customer->currentText() == m_preferredShown)
        showPreferredCustomer();
    showNextNumber();
}

void DeskHeading::showNextNumber()
{
    try {
        // On a DbError the box keeps whatever number it already showed.
        m_number->setText(DocumentNumbers::next(m_ctx.db, m_ctx.session.DocNumberPrefix));
    } catch (const DbError& e) {
        Q_EMIT databaseFailed(e.text());
    }
}

void DeskHeading::reloadCustomers()
{
    // rebind() keeps the text in the box.
    DeskLists::rebind(m_customer, SalesDraft::customerList(), m_ctx.db, m_ctx.prompter);
}

void DeskHeading::follow(const ShopChange& change)
{
    using K = ShopChange;
    // Settings win over Documents because showSettings() already takes the next number; the else
    // stops it from being fetched twice. Staff and Customers are checked separately, so one change
    // can refresh several parts.
    if (change.touches(K::Settings))
        showSettings(); // the number too
    else if (change.touches(K::Documents))
        showNextNumber();
    // Both lists keep the text in their boxes.
    if (change.touches(K::Staff)) {
        // The issuer and staff lists both come from the staff records, so a staff change rebinds
        // both.
        DeskLists::rebind(m_issuer, SalesDraft::issuerList(), m_ctx.db, m_ctx.prompter);
        DeskLists::rebind(m_staff, SalesDraft::staffList(), m_ctx.db, m_ctx.prompter);
    }
    if (change.touches(K::Customers))
        reloadCustomers();
}
