#include "salesdesk/ui/DeskTitleRow.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "salesdesk/SalesDraft.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

DeskTitleRow::DeskTitleRow(AppContext ctx, const SalesDraft& draft, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_draft(draft)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(5); // as every row of the desk
    m_company = new QLabel(this);
    m_company->setObjectName(QStringLiteral("Label_company"));
    m_company->setToolTip(tr("公司名字,可以在\"工具\"-->\"修改公司名称与说明\"里更换."));
    QFont cf = m_company->font();
    cf.setPointSize(18);
    cf.setBold(true);
    m_company->setFont(cf);
    m_row->addWidget(m_company);
    // The status line shares the company's row: a row of its own would not leave the desk
    // room on a small screen.
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    m_status->setStyleSheet(QStringLiteral("QStatusBar { color: #b00000; font-weight: bold }"));
    m_row->addWidget(m_status, 1);
    // Said for as long as it lasts: another till's sale would not reach this one's screens.
    m_link = new QLabel(tr("与服务器的连接中断，正在重新连接……"), m_status);
    m_link->setObjectName(QStringLiteral("Label_link"));
    m_link->hide();
    m_status->addPermanentWidget(m_link);
    connect(&m_ctx.db.changes(), &ChangeNotifier::hearingOtherTills, m_link, [this](bool hearing) {
        m_hearing = hearing;
        showTill();
    });
    m_offline = new QLabel(m_status);
    m_offline->setObjectName(QStringLiteral("Label_offline"));
    m_offline->setFocusPolicy(Qt::NoFocus);
    m_offline->hide();
    m_status->addPermanentWidget(m_offline);
    // A sale made (or sent) changes the count the line gives.
    connect(&m_ctx.db.changes(), &ChangeNotifier::changed, m_offline, [this](const ShopChange& change) {
        if (m_till && !change.fromOtherTill && change.touches(ShopChange::Documents))
            showTill();
    });
    auto* waiting = new QLabel(tr("正在等待数据库服务器响应……"), m_status);
    waiting->setObjectName(QStringLiteral("Label_wait"));
    waiting->hide();
    m_status->addPermanentWidget(waiting);
    connect(&m_ctx.db.changes(), &ChangeNotifier::waitingForServer, waiting,
            [waiting](bool on) { waiting->setVisible(on); });

    // Print heading labels, measured for centring and never shown.
    m_headerUnit = new QLabel(this);
    m_headerUnit->setObjectName(QStringLiteral("Label_unit"));
    m_headerAddress = new QLabel(this);
    m_headerAddress->setObjectName(QStringLiteral("Label_address"));
    m_headerPhone = new QLabel(this);
    m_headerPhone->setObjectName(QStringLiteral("Label_phone"));
    m_headerTitle = new QLabel(this);
    m_headerTitle->setObjectName(QStringLiteral("Label_title"));
    const int sizes[] = {16, 10, 10, 15};
    int k = 0;
    for (QLabel* l : {m_headerUnit, m_headerAddress, m_headerPhone, m_headerTitle}) {
        QFont f = l->font();
        f.setPointSize(sizes[k++]);
        f.setBold(true);
        l->setFont(f);
        l->hide();
    }
}

void DeskTitleRow::showCompanyTexts()
{
    m_company->setText(m_ctx.session.CompanyName);
    m_headerUnit->setText(m_ctx.session.PrintUnitName);
    m_headerAddress->setText(m_ctx.session.PrintAddress);
    m_headerPhone->setText(m_ctx.session.PrintPhone);
}

QString DeskTitleRow::companyName() const
{
    return m_company->text();
}

void DeskTitleRow::showStatus(const QString& text)
{
    if (text.isEmpty())
        m_status->clearMessage();
    else
        m_status->showMessage(text);
}

void DeskTitleRow::clearStatus()
{
    m_status->clearMessage();
}

void DeskTitleRow::showStockWarning(const QString& name)
{
    std::optional<Notice> warning;
    try {
        warning = m_draft.lowStockWarning(name);
    } catch (const DbError&) {
        // Only a hint: the line itself is checked when it is added.
    }
    showStatus(warning ? warning->text.simplified() : QString());
}

void DeskTitleRow::followTill(const OfflineTill* till)
{
    if (m_till)
        disconnect(m_till, nullptr, this, nullptr);
    m_till = till;
    if (till)
        connect(till, &OfflineTill::stateChanged, this, &DeskTitleRow::showTill);
    showTill();
}

QString DeskTitleRow::tillText(OfflineTill::State state, int unsent, int refused)
{
    switch (state) {
    case OfflineTill::State::Offline:
        return tr("服务器连接中断：离线销售中，恢复后自动上传")
            + (unsent > 0 ? tr("（离线单 %1 张）").arg(unsent) : QString());
    case OfflineTill::State::Sending:
        return tr("正在上传离线单：还有 %1 张").arg(unsent);
    case OfflineTill::State::Online:
        break;
    }
    QString text = unsent > 0 ? tr("服务器：在线，离线单 %1 张待上传").arg(unsent) : tr("服务器：在线");
    if (refused > 0)
        text += tr("，%1 张未能上传").arg(refused);
    return text;
}

void DeskTitleRow::showTill()
{
    // "在线" is not said while the link to the other tills is being made again.
    const bool shown = m_till && m_till->ready() && (m_hearing || m_till->state() != OfflineTill::State::Online);
    m_offline->setVisible(shown);
    if (shown) {
        const OfflineTill::State state = m_till->state();
        m_offline->setText(tillText(state, m_till->unsent(), m_till->refused()));
        // Online is no news: said plainly. Selling from the copy is, as the lost link is.
        m_offline->setStyleSheet(state == OfflineTill::State::Online
                                     ? QStringLiteral("color: #2e7d32; font-weight: normal")
                                     : QStringLiteral("color: #b00000; font-weight: bold"));
    }
    showLink();
}

void DeskTitleRow::showLink()
{
    // Selling from the copy says the link is lost, and what the till does meanwhile.
    const bool offline = m_till && m_till->ready() && m_till->state() != OfflineTill::State::Online;
    m_link->setVisible(!m_hearing && !offline);
}
