/*
 * Builds the thermal printer group box and moves settings between it and the till's settings file.
 * The kind combo decides which single address field is visible and whether the other controls are
 * enabled; kindChosen() applies that after every change. The paper and mode radio groups use
 * button ids 0 and 1, which showSettings() and settings() translate to 58/80 mm and Text/Picture.
 * settings() starts from the stored settings so fields the box does not show survive. check(),
 * save() and printTest() all go through checked(), which reports the first problem and focuses the
 * matching field.
 */
#include "ticketprinter/ui/TicketPrinterBox.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "ticketprinter/TicketTransport.h"
#include "ticketprinter/ui/TicketPrinting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using Kind = TicketPrinterSettings::Kind;
using Mode = TicketPrinterSettings::Mode;

TicketPrinterBox::TicketPrinterBox(AppContext ctx, QWidget* parent)
    : QGroupBox(tr("小票打印机"), parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frame_ticket"));
    auto* grid = new QGridLayout(this);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("Combo_kind"));
    m_kind->addItem(tr("不使用"), int(Kind::None));
    m_kind->addItem(tr("CUPS 打印队列"), int(Kind::Queue));
    m_kind->addItem(tr("设备文件"), int(Kind::Device));
    m_kind->addItem(tr("网络打印机"), int(Kind::Network));
    m_kind->setToolTip(tr("“不使用”：小票照旧用普通打印机打印"));
    m_queue = new QComboBox(this);
    m_queue->setObjectName(QStringLiteral("Combo_queue"));
    m_queue->setEditable(true);
    m_queue->setToolTip(tr("设为 raw 的打印队列，例如 lpadmin -p ticket -E -v usb://... -m raw"));
    m_device = FormHelpers::box(QStringLiteral("Text_device"), this, tr("USB 小票打印机的设备文件，例如 /dev/usb/lp0"));
    m_address = FormHelpers::box(QStringLiteral("Text_network"), this, tr("网络小票打印机的地址和端口，例如 192.168.1.50:9100"));
    auto* where = new QHBoxLayout;
    where->addWidget(m_kind);
    where->addWidget(m_queue, 1);
    where->addWidget(m_device, 1);
    where->addWidget(m_address, 1);
    grid->addWidget(FormHelpers::caption(tr("打印机："), this), 0, 0);
    grid->addLayout(where, 0, 1, 1, 3);

    // Button ids are given in the order of the captions, starting at 0. The id-based lookups in
    // showSettings(), settings() and the tooltips below depend on that order.
    const auto options = [this](QButtonGroup* group, const QList<std::pair<QString, QString>>& captions) {
        auto* row = new QHBoxLayout;
        int id = 0;
        for (const auto& [name, caption] : captions) {
            auto* option = new QRadioButton(caption, this);
            option->setObjectName(name);
            group->addButton(option, id++);
            row->addWidget(option);
            enterMovesOn(option);
        }
        row->addStretch();
        return row;
    };
    m_paper = new QButtonGroup(this);
    m_mode = new QButtonGroup(this);
    grid->addWidget(FormHelpers::caption(tr("纸宽："), this), 1, 0);
    grid->addLayout(options(m_paper, {{QStringLiteral("Option_58"), tr("58 毫米")},
                                      {QStringLiteral("Option_80"), tr("80 毫米")}}),
                    1, 1);
    grid->addWidget(FormHelpers::caption(tr("打印方式："), this), 1, 2);
    grid->addLayout(options(m_mode, {{QStringLiteral("Option_text"), tr("文字（GB18030 中文）")},
                                     {QStringLiteral("Option_picture"), tr("图片（点阵）")}}),
                    1, 3);
    // Id 0 is the text option and id 1 the picture option, as given to options() above.
    m_mode->button(0)->setToolTip(tr("用打印机自带的中文字库，打得快"));
    m_mode->button(1)->setToolTip(tr("打印机没有中文字库时选这个"));

    m_drawer = new QCheckBox(tr("打开钱箱"), this);
    m_drawer->setObjectName(QStringLiteral("Check_drawer"));
    m_drawer->setToolTip(tr("收款确认后，收了钱（收款大于 0）就打开接在小票打印机上的钱箱"));
    m_test = FormHelpers::button(QStringLiteral("Command_test"), tr("测试打印"), this,
                                 tr("用上面的设置打一张测试小票"));
    // Without this the button could act as a dialog's default button and be pressed by Enter,
    // which in this form is meant to move to the next field.
    m_test->setAutoDefault(false);
    auto* last = new QHBoxLayout;
    last->addWidget(m_drawer);
    last->addStretch();
    last->addWidget(m_test);
    grid->addLayout(last, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    for (QWidget* w : {static_cast<QWidget*>(m_kind), static_cast<QWidget*>(m_queue), static_cast<QWidget*>(m_device),
                       static_cast<QWidget*>(m_address), static_cast<QWidget*>(m_drawer)})
        enterMovesOn(w);
    // Connected before showSettings() so that loading settings also updates which fields are
    // shown.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &TicketPrinterBox::kindChosen);
    connect(m_test, &QPushButton::clicked, this, &TicketPrinterBox::printTest);
    showSettings(TicketPrinterSettings{});
}

void TicketPrinterBox::kindChosen()
{
    const auto kind = Kind(m_kind->currentData().toInt());
    // The print system is asked for its queues only when they are wanted.
    if (kind == Kind::Queue && m_queue->count() == 0) {
        // Adding items to an empty combo selects the first item, which would replace the queue
        // name shown; the typed text is put back afterwards.
        const QString typed = m_queue->currentText();
        m_queue->addItems(TicketTransport::queues());
        m_queue->setCurrentText(typed);
    }
    m_queue->setVisible(kind == Kind::Queue);
    m_device->setVisible(kind == Kind::Device);
    m_address->setVisible(kind == Kind::Network);
    // With no printer chosen, the test button, the drawer option and both radio groups are
    // disabled, but they keep their values.
    for (QWidget* w : {static_cast<QWidget*>(m_test), static_cast<QWidget*>(m_drawer)})
        w->setEnabled(kind != Kind::None);
    for (QAbstractButton* b : m_paper->buttons() + m_mode->buttons())
        b->setEnabled(kind != Kind::None);
}

void TicketPrinterBox::showSettings(const TicketPrinterSettings& s)
{
    m_queue->setCurrentText(s.queue);
    m_device->setText(s.device);
    m_address->setText(s.address);
    // Any width other than 58 is shown as 80 mm.
    m_paper->button(s.paperMm == 58 ? 0 : 1)->setChecked(true);
    m_mode->button(s.mode == Mode::Picture ? 1 : 0)->setChecked(true);
    m_drawer->setChecked(s.openDrawer);
    m_kind->setCurrentIndex(m_kind->findData(int(s.kind)));
    // Called directly because setCurrentIndex() emits no signal when the index does not change.
    // For example, default settings leave the combo on "不使用" at index 0, and the fields would
    // otherwise keep their initial visibility.
    kindChosen();
}

TicketPrinterSettings TicketPrinterBox::settings() const
{
    // What the file holds beyond the screen (the status question) is kept.
    TicketPrinterSettings s = TicketPrinting::settingsOf(m_ctx);
    s.kind = Kind(m_kind->currentData().toInt());
    s.queue = m_queue->currentText().trimmed();
    s.device = m_device->text().trimmed();
    s.address = m_address->text().trimmed();
    // With no paper button checked, checkedId() is -1, which gives 80 mm; the same fallback makes
    // any mode other than id 1 Text.
    s.paperMm = m_paper->checkedId() == 0 ? 58 : 80;
    s.mode = m_mode->checkedId() == 1 ? Mode::Picture : Mode::Text;
    s.openDrawer = m_drawer->isChecked();
    return s;
}

bool TicketPrinterBox::checked(const TicketPrinterSettings& s)
{
    const auto problem = s.problem();
    if (!problem)
        return true;
    m_ctx.prompter.inform(*problem, tr("提示"), Prompter::Icon::Exclamation);
    // Any kind other than Queue or Device focuses the address box.
    QWidget* wrong = s.kind == Kind::Queue ? static_cast<QWidget*>(m_queue)
                     : s.kind == Kind::Device ? static_cast<QWidget*>(m_device)
                                              : static_cast<QWidget*>(m_address);
    wrong->setFocus();
    return false;
}

bool TicketPrinterBox::save()
{
    const TicketPrinterSettings s = settings();
    if (!checked(s))
        return false;
    // Checked settings are written to the data folder's settings file; a write failure is shown
    // with the file's path.
    if (!s.write(m_ctx.folder.settingsPath())) {
        m_ctx.prompter.inform(tr("小票打印机的设置没有保存：无法写入 %1").arg(m_ctx.folder.settingsPath()), tr("警告"),
                              Prompter::Icon::Exclamation);
        return false;
    }
    return true;
}

void TicketPrinterBox::printTest()
{
    const TicketPrinterSettings s = settings();
    // With no printer chosen, the test returns quietly without a message.
    if (!s.isSet() || !checked(s))
        return;
    // Built from what the boxes say now, so a setting can be tested before it is saved.
    const TicketPrinter printer(s);
    const QString company = m_ctx.session.CompanyName;
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // runAside() returns only after the worker has finished, so the lambda can take printer,
    // company and time by reference.
    const auto r = TicketPrinting::runAside([&] { return printer.printTest(company, time); });
    if (r.ok())
        m_ctx.prompter.inform(tr("测试小票已经发送到小票打印机。请看打印出来的中文和每行的字数是否正确。"), tr("测试打印"),
                              Prompter::Icon::Information);
    else
        m_ctx.prompter.inform(r.message, tr("测试打印"), Prompter::Icon::Exclamation);
}
