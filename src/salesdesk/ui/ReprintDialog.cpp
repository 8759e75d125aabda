/*
 * The operator types a document number, picks a slip kind, and prints it with prices, without
 * prices or as a ticket through SlipPrintActions. The kind lives in the session's DefaultSlipType,
 * which is written in two ways: a click writes the option's clicked title, and a print writes its
 * confirmed or plain title. restoreDefaults rereads the stored print defaults and checks the
 * matching option, both at construction and on close. One open dialog is tracked through a
 * QPointer that turns null once the dialog is destroyed.
 */
#include "salesdesk/ui/ReprintDialog.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "salesdesk/SlipData.h"
#include "salesdesk/ui/SlipPrintActions.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The options in their order, with the title each of them gives. The blanks differ on
// purpose: a title is centred by its printed width, blanks included.
struct Option
{
    // The radio button's text, marked for translation under the dialog's context.
    const char* caption;
    const char* stored;    // the title in geshi that selects it
    const char* clicked;   // a click on the option
    const char* confirmed; // "确定"
    const char* plain;     // "特打"
};

// The row index is the button id, so kOptions[id] describes the checked option. For example, id 1
// prints " 收  据 " with "特打" and "收  据 " with "确定".
const Option kOptions[] = {
    {QT_TRANSLATE_NOOP("ReprintDialog", "销售单"), "销 售 单", "销 售 单", "销 售 单 ", "销 售 单 "},
    {QT_TRANSLATE_NOOP("ReprintDialog", "收  据"), "收  据", "收  据", "收  据 ", " 收  据 "},
    {QT_TRANSLATE_NOOP("ReprintDialog", "送货单"), "送 货 单", "送 货 单 ", "送 货 单", "送 货 单"},
    {QT_TRANSLATE_NOOP("ReprintDialog", "出货单"), "出 货 单", "出 货 单", "出 货 单", "出 货 单"},
    {QT_TRANSLATE_NOOP("ReprintDialog", "退货单"), "退 货 单", "退 货 单", "退 货 单", "退 货 单"},
};

// A function-local static, so the pointer is made on first use and persists between calls.
QPointer<ReprintDialog>& openDialog()
{
    static QPointer<ReprintDialog> dialog;
    return dialog;
}

} // namespace

ReprintDialog::ReprintDialog(AppContext ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("budayin"));
    setWindowTitle(tr("重打单据"));

    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(tr("请输入要打印的单据编号"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(prompt);

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Text1"));
    prompt->setBuddy(m_number);
    layout->addWidget(m_number);
    // Enter in the number box moves the focus on instead of printing.
    connect(m_number, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });

    auto* hint = new QLabel(tr("（忘记了编号可到“查询”处查到）"), this);
    hint->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(hint);

    auto* frame = new QGroupBox(tr("打印选项"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* options = new QHBoxLayout(frame);
    m_options = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kOptions)); ++i) {
        auto* option = new QRadioButton(tr(kOptions[i].caption), frame);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        // The id is the option's index into kOptions.
        m_options->addButton(option, i);
        options->addWidget(option);
        enterMovesOn(option); // on to "确定"
    }
    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) {
        // Only clicks write here; a check set by restoreDefaults emits no click and writes
        // nothing.
        m_ctx.session.DefaultSlipType = QString::fromUtf8(kOptions[id].clicked);
    });
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    // Each button is added to the bottom row in call order.
    const auto button = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Enter in the number box moves on; it must not press a button as well.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = button(QStringLiteral("Command1"), tr("确定"));
    QPushButton* plain = button(QStringLiteral("Command2"), tr("特打"));
    plain->setToolTip(tr("输入销售单号后按“特打”"));
    QPushButton* ticket = button(QStringLiteral("Command4"), tr("打印小票"));
    ticket->setToolTip(tr("输入单号后按“打印小票”，在小票打印机上再打一张小票"));
    QPushButton* close = button(QStringLiteral("Command3"), tr("关闭"));
    connect(ticket, &QPushButton::clicked, this, &ReprintDialog::ticket);
    connect(ok, &QPushButton::clicked, this, &ReprintDialog::confirm);
    connect(plain, &QPushButton::clicked, this, &ReprintDialog::plain);
    connect(close, &QPushButton::clicked, this, &ReprintDialog::reject);
    layout->addLayout(buttons);

    auto* plainHint = new QLabel(tr("特打：用来打印不显单价的各种单据"), this);
    plainHint->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(plainHint);

    enterPressesButtons(this);
    // The options are checked from the stored defaults before the dialog is first shown.
    restoreDefaults();
}

ReprintDialog* ReprintDialog::showOver(AppContext ctx, QWidget* desk)
{
    return FormHelpers::showSingle(openDialog(), [&] { return new ReprintDialog(ctx, desk); });
}

void ReprintDialog::restoreDefaults()
{
    try {
        // Rereads the print defaults into the session before its DefaultSlipType is matched below.
        SlipData::readPrintDefaults(m_ctx.db, m_ctx.session);
    } catch (const DbError& e) {
        m_ctx.prompter.inform(tr("读取打印设置失败：%1").arg(e.text()), tr("警告"),
                              Prompter::Icon::Exclamation);
    }
    const QString title = m_ctx.session.DefaultSlipType;
    // Matched exactly against the stored titles, blanks included. With no match the check stays
    // where it was, which at start is none.
    for (int i = 0; i < int(std::size(kOptions)); ++i) {
        if (title == QString::fromUtf8(kOptions[i].stored)) {
            m_options->button(i)->setChecked(true);
            return;
        }
    }
}

QString ReprintDialog::titleForPrint(bool withPrices) const
{
    const int id = m_options->checkedId();
    // With no option checked there is no title, and print leaves the session's type as it is.
    if (id < 0)
        return {};
    return QString::fromUtf8(withPrices ? kOptions[id].confirmed : kOptions[id].plain);
}

void ReprintDialog::print(bool withPrices)
{
    // Blanks around the number are dropped. An empty number stops with a message before anything
    // is printed.
    const QString number = m_number->text().trimmed();
    if (number.isEmpty()) {
        m_ctx.prompter.inform(tr("请输入要打印的单据编号!"), tr("提示"), Prompter::Icon::Stop);
        return;
    }
    const QString title = titleForPrint(withPrices);
    // Stored in the session before printReprint runs.
    if (!title.isEmpty())
        m_ctx.session.DefaultSlipType = title;
    SlipPrintActions::printReprint(m_ctx, this, number, withPrices);
}

void ReprintDialog::confirm()
{
    print(true);
}

void ReprintDialog::plain()
{
    print(false);
}

void ReprintDialog::ticket()
{
    const QString number = m_number->text().trimmed();
    if (number.isEmpty()) {
        m_ctx.prompter.inform(tr("请输入要打印的单据编号!"), tr("提示"), Prompter::Icon::Stop);
        return;
    }
    // The ticket path writes no title and passes only the number.
    SlipPrintActions::printReprintTicket(m_ctx, this, number);
}

void ReprintDialog::reject()
{
    // Closing rereads the stored defaults, as at construction, before the dialog goes.
    restoreDefaults();
    QDialog::reject();
}
