/*
 * Builds the print options row: five radio buttons for the slip kind, a custom title box, and the
 * preview, print, ticket and hidden drawer buttons. A click on an option, or typing in the title
 * box while the fifth option is checked, writes the slip type into the session's DefaultSlipType.
 * A settings change reads that type back and checks the matching option. applyState enables the
 * print buttons from the document state. The buttons only emit signals for the desk to act on.
 */
#include "salesdesk/ui/PrintOptions.h"

#include "common/Session.h"
#include "widgets/ChangeFollower.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "salesdesk/DeskDocumentState.h"
#include "salesdesk/DeskOpening.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

PrintOptions::PrintOptions(AppContext ctx, QWidget* parent) : QGroupBox(tr("打印选项"), parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frame_print"));
    auto* printRow = new QHBoxLayout(this);
    m_options = new QButtonGroup(this);
    // Captions in button-id order 1 to 5; optionChosen's types table uses the same ids, and the
    // fifth takes its text from the custom title box.
    const char* options[] = {"销售单", "收  据", "送货单", "出货单", "自 定 义"};
    int i = 0;
    for (const char* o : options) {
        auto* r = new QRadioButton(tr(o), this);
        // Ids start at 1, so an id is also the index into optionChosen's table. For example, "送货单"
        // gets id 3 and stores types[3].
        r->setObjectName(QStringLiteral("Option%1").arg(++i));
        // The options take no focus, so keyboard moves skip them.
        r->setFocusPolicy(Qt::NoFocus);
        m_options->addButton(r, i);
        printRow->addWidget(r);
    }
    // "销售单" is checked at start, until preselect or showSettings picks another option.
    m_options->button(1)->setChecked(true);
    m_customTitle = FormHelpers::box("Text18", this);
    m_customTitle->setMaximumWidth(120);
    printRow->addWidget(m_customTitle);
    printRow->addStretch();
    m_print = new QPushButton(tr("打印"), this);
    m_print->setObjectName(QStringLiteral("Command2"));
    m_ticket = new QPushButton(tr("打印小票"), this);
    m_ticket->setObjectName(QStringLiteral("Command11"));
    // A look at the slip before it goes to paper; printing from the preview is possible too.
    m_preview = new QPushButton(tr("预览"), this);
    m_preview->setObjectName(QStringLiteral("Command_preview"));
    printRow->addWidget(m_preview);
    printRow->addWidget(m_print);
    printRow->addWidget(m_ticket);
    // The drawer hangs on the thermal printer; opening it without a sale is an administrator's.
    m_drawer = new QPushButton(tr("开钱箱"), this);
    m_drawer->setObjectName(QStringLiteral("Command_drawer"));
    m_drawer->setFocusPolicy(Qt::NoFocus);
    m_drawer->hide();
    printRow->addWidget(m_drawer);
    connect(m_drawer, &QPushButton::clicked, this, &PrintOptions::drawerRequested);

    // Both buttons share one signal, and the flag tells the ticket apart from the full print.
    connect(m_print, &QPushButton::clicked, this, [this] { Q_EMIT printRequested(false); });
    connect(m_ticket, &QPushButton::clicked, this, [this] { Q_EMIT printRequested(true); });
    connect(m_preview, &QPushButton::clicked, this, &PrintOptions::previewRequested);
    connect(m_options, &QButtonGroup::idClicked, this, &PrintOptions::optionChosen);
    // Only edits made while the custom option is checked rewrite the stored type. For example,
    // typing "借货单" with option 5 checked stores "借货单".
    connect(m_customTitle, &QLineEdit::textEdited, this, [this] {
        if (m_options->checkedId() == 5)
            optionChosen(5);
    });
    // A settings change re-checks the option that matches the stored slip type.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Settings, [this](const ShopChange&) { showSettings(); });
}

void PrintOptions::applyState(const DeskDocumentState& state)
{
    // The preview is there exactly while the committed document's slip may be printed.
    const bool printable = state.allows(DeskDocumentState::Action::Print);
    for (QPushButton* b : {m_print, m_preview})
        b->setEnabled(printable);
    // The ticket has its own action, so it can be enabled while the full print is not, or the
    // other way round.
    m_ticket->setEnabled(state.allows(DeskDocumentState::Action::PrintTicket));
}

void PrintOptions::showDrawerButton(bool shown)
{
    m_drawer->setVisible(shown);
}

void PrintOptions::preselect(const QString& caption)
{
    // An empty caption, like a caption that matches no option, leaves the current choice checked.
    if (caption.isEmpty())
        return;
    for (QAbstractButton* b : m_options->buttons())
        if (b->text() == caption)
            b->setChecked(true);
}

void PrintOptions::showSettings()
{
    // DeskOpening maps the stored type back to a caption, because stored types are spaced
    // differently from the captions, as optionChosen's table shows.
    preselect(DeskOpening::optionForSlipType(m_ctx.session.DefaultSlipType));
}

void PrintOptions::optionChosen(int id)
{
    // Index 0 is unused. Ids 1 to 4 give the spaced titles stored as the slip type; for example,
    // id 2 stores "收  据". Id 5 is handled separately.
    static const char* const types[] = {"", "销 售 单", "收  据", "送 货 单", "出 货 单"};
    m_ctx.session.DefaultSlipType = id == 5 ? m_customTitle->text() : tr(types[id]);
}
