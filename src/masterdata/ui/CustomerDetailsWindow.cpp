/*
 * Shows one customer's eight detail fields, saves or deletes that customer through
 * CustomerDetails, and prints, previews or saves as PDF a shipping label built from the fields.
 * loadCustomer fills the boxes from the database for the name the window was opened with. record
 * reads the boxes back in CustomerRecord order, and both saving and the label use that record, so
 * unsaved edits also go on the label. Successful saves and deletions emit customersChanged, and
 * openWindow keeps a single instance that showOver reloads when another customer is asked for.
 */
#include "masterdata/ui/CustomerDetailsWindow.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"
#include "datastore/Database.h"
#include "masterdata/ui/MasterForms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

QPointer<CustomerDetailsWindow>& openWindow()
{
    static QPointer<CustomerDetailsWindow> window;
    return window;
}

// These values index m_fields. Their order matches the captions, the Text1 to Text8 names and the
// CustomerRecord order used by fill and record.
enum Field { ShortName, FullName, Phone, Contact, Address, Bank, Remarks, Account };

} // namespace

CustomerDetailsWindow::CustomerDetailsWindow(AppContext ctx, const QString& customer, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("kehuxinxi"));
    setWindowTitle(tr("客户详细信息"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MasterForms::heading(tr("销售客户详细信息"), this));

    // QT_TR_NOOP only marks the captions for translation; tr translates each one when its caption
    // is made.
    static const char* const captions[8] = {
        QT_TR_NOOP("简名："), QT_TR_NOOP("单位全名："), QT_TR_NOOP("电话："),     QT_TR_NOOP("联系人："),
        QT_TR_NOOP("地址："), QT_TR_NOOP("开户银行："), QT_TR_NOOP("说明："), QT_TR_NOOP("银行账号："),
    };
    auto* form = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        m_fields[i] = box(QStringLiteral("Text%1").arg(i + 1), this);
        form->addWidget(caption(tr(captions[i]), this), i, 0, Qt::AlignRight);
        form->addWidget(m_fields[i], i, 1);
    }
    m_banks = new QListWidget(this);
    m_banks->setObjectName(QStringLiteral("List1"));
    m_banks->addItems(CustomerDetails::banks());
    m_banks->setMaximumWidth(150);
    // The bank list spans all eight rows in a third column. Clicking a bank, or pressing Enter on
    // one, copies its text into the bank field.
    form->addWidget(m_banks, 0, 2, 8, 1);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    QPushButton* save = button(QStringLiteral("Command1"), tr("保存退出"), this);
    QPushButton* print = button(QStringLiteral("Command2"), tr("打印发货标签"), this);
    QPushButton* preview = button(QStringLiteral("Command4"), tr("预览标签"), this);
    QPushButton* pdf = button(QStringLiteral("Command5"), tr("存为PDF"), this);
    QPushButton* remove = button(QStringLiteral("Command3"), tr("删除此客户"), this);
    for (QPushButton* b : {save, print, preview, pdf, remove})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    const auto takeBank = [this](QListWidgetItem* item) { m_fields[Bank]->setText(item->text()); };
    connect(m_banks, &QListWidget::itemClicked, this, takeBank);
    connect(m_banks, &QListWidget::itemActivated, this, takeBank); // Enter on a bank
    connect(save, &QPushButton::clicked, this, &CustomerDetailsWindow::saveAndClose);
    connect(print, &QPushButton::clicked, this, &CustomerDetailsWindow::printLabel);
    connect(preview, &QPushButton::clicked, this, &CustomerDetailsWindow::previewLabel);
    connect(pdf, &QPushButton::clicked, this, &CustomerDetailsWindow::saveLabelAsPdf);
    connect(remove, &QPushButton::clicked, this, &CustomerDetailsWindow::removeCustomer);
    installEnterKeys(this);
    resize(560, 380);

    loadCustomer(customer);
}

void CustomerDetailsWindow::loadCustomer(const QString& customer)
{
    // Loaded and saved by one name: a blank typed after it on the desk is not a new customer.
    const QString name = customer.trimmed();
    m_customer = name;
    // Every box is cleared first, so nothing from a previously shown customer survives a reload.
    for (QLineEdit* f : m_fields)
        f->clear();
    try {
        const auto found = CustomerDetails(m_ctx.db, m_ctx.session).load(name);
        // An unknown name still opens the screen, with only the short name filled, ready for a new
        // customer. A database error does the same after showing its message.
        if (found)
            fill(*found);
        else
            m_fields[ShortName]->setText(name);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        m_fields[ShortName]->setText(name);
    }
}

CustomerDetailsWindow* CustomerDetailsWindow::showOver(AppContext ctx, const QString& customer, QWidget* parent)
{
    // The screen shows one customer: opened again, it comes to the front with the desk's
    // choice, and keeps what was typed when that is the customer it already shows.
    if (openWindow() && openWindow()->m_customer != customer.trimmed())
        openWindow()->loadCustomer(customer);
    return FormHelpers::showSingle(openWindow(), [&] { return new CustomerDetailsWindow(ctx, customer, parent); });
}

void CustomerDetailsWindow::fill(const CustomerRecord& r)
{
    const QString values[8] = {r.shortName, r.fullName, r.phone, r.contact, r.address, r.bank, r.remarks, r.account};
    for (int i = 0; i < 8; ++i)
        m_fields[i]->setText(values[i]);
}

CustomerRecord CustomerDetailsWindow::record() const
{
    auto t = [this](int i) { return m_fields[i]->text(); };
    // Only the short name is trimmed; the other fields are saved exactly as typed.
    return {t(ShortName).trimmed(), t(FullName), t(Phone), t(Contact), t(Address), t(Bank), t(Remarks), t(Account)};
}

ShippingLabel CustomerDetailsWindow::label() const
{
    // The label is built from the boxes as they are now, not from the saved row, with the company
    // name from the session and today's date.
    return CustomerDetails::labelFor(record(), m_ctx.session.CompanyName, QDate::currentDate());
}

void CustomerDetailsWindow::saveAndClose()
{
    const ActionResult r = CustomerDetails(m_ctx.db, m_ctx.session).save(record());
    MasterForms::tell(m_ctx.prompter, r);
    // A refusal with a message keeps the window open for correction. A quiet result that did
    // nothing closes the window without emitting customersChanged.
    if (!r.done && !r.notice.text.isEmpty())
        return;
    if (r.done)
        Q_EMIT customersChanged();
    close();
}

void CustomerDetailsWindow::removeCustomer()
{
    const QString name = m_fields[ShortName]->text().trimmed();
    // A blank short name, or a "no" to the question, leaves everything as it is.
    if (name.isEmpty() || !m_ctx.prompter.ask(CustomerDetails::deleteQuestion(name), tr("提示")))
        return;
    const ActionResult r = CustomerDetails(m_ctx.db, m_ctx.session).remove(name);
    MasterForms::tell(m_ctx.prompter, r);
    // Any notice text stops here, before the boxes are cleared. After a deletion the window stays
    // open with empty boxes.
    if (!r.notice.text.isEmpty())
        return;
    for (QLineEdit* f : m_fields)
        f->clear();
    Q_EMIT customersChanged();
}

void CustomerDetailsWindow::printLabel()
{
    const ShippingLabel l = label();
    // One copy is printed, and the waiting message appears only when print returns true.
    if (PrintService(m_ctx.prompter, this)
            .print([l](PrintCanvas& c) { CustomerDetails::drawLabel(c, l); }, CustomerDetails::labelPaper(), 1,
                   tr("发货标签")))
        m_ctx.prompter.inform(tr("正在打印,请稍后...... 完成后请关闭此提示！"));
}

void CustomerDetailsWindow::previewLabel()
{
    const ShippingLabel l = label();
    PrintService(m_ctx.prompter, this).preview([l](PrintCanvas& c) { CustomerDetails::drawLabel(c, l); },
                                               CustomerDetails::labelPaper());
}

void CustomerDetailsWindow::saveLabelAsPdf()
{
    const QString path = PrintService::askPdfPath(this, tr("发货标签"));
    // An empty path writes nothing.
    if (path.isEmpty())
        return;
    const ShippingLabel l = label();
    PrintService(m_ctx.prompter, this).saveAsPdf([l](PrintCanvas& c) { CustomerDetails::drawLabel(c, l); },
                                                 CustomerDetails::labelPaper(), path);
}
