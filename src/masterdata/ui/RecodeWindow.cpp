/*
 * A dialog that moves one product into another second-level category. Typing a code looks up the
 * product's name. The two lists choose the target, and the change button passes the code and both
 * target texts to ProductMaintenance::recode(). The second-level list is filled from the first two
 * characters of the chosen first-level entry. A single window is kept through a static guarded
 * pointer.
 */
#include "masterdata/ui/RecodeWindow.h"

#include "common/Prompter.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "masterdata/ProductMaintenance.h"
#include "masterdata/ui/MasterForms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

QPointer<RecodeWindow>& openWindow()
{
    // The guarded pointer turns null when the window is destroyed, so a closed and deleted dialog
    // is created again on the next showOver().
    static QPointer<RecodeWindow> window;
    return window;
}

QLabel* shown(const char* name, QWidget* parent)
{
    // Red text marks values that are looked up or chosen rather than typed.
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: #b00000"));
    // A long product or category name wraps instead of widening the window off the screen.
    label->setWordWrap(true);
    return label;
}

} // namespace

RecodeWindow::RecodeWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("xiugaibianhao"));
    setWindowTitle(tr("更改商品编号"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MasterForms::heading(tr("更改商品存放类别"), this));
    layout->addWidget(MasterForms::heading(tr("（把一个商品从一个类别移动到另一个类别）"), this, 0));

    auto* codeRow = new QHBoxLayout;
    m_code = box(QStringLiteral("Text1"), this);
    m_code->setMaxLength(8);
    m_name = shown("Label3", this);
    codeRow->addWidget(caption(tr("输入原编号（8位）："), this));
    codeRow->addWidget(m_code);
    codeRow->addWidget(m_name, 1);
    layout->addLayout(codeRow);

    layout->addWidget(caption(tr("选要重新存放的类别："), this));
    m_level1Model = new QSqlQueryModel(this);
    m_level2Model = new QSqlQueryModel(this);
    m_level1 = MasterForms::listView(QStringLiteral("DataList1"), m_level1Model, this);
    m_level2 = MasterForms::listView(QStringLiteral("DataList2"), m_level2Model, this);
    auto* lists = new QGridLayout;
    lists->addWidget(caption(tr("一级分类"), this), 0, 0);
    lists->addWidget(caption(tr("二级分类"), this), 0, 1);
    lists->addWidget(m_level1, 1, 0);
    lists->addWidget(m_level2, 1, 1);
    layout->addLayout(lists, 1);

    auto* targetRow = new QHBoxLayout;
    m_target1 = shown("Label4", this);
    m_target2 = shown("Label7", this);
    targetRow->addWidget(caption(tr("将存放到："), this));
    targetRow->addWidget(m_target1);
    targetRow->addWidget(caption(tr("下的"), this));
    targetRow->addWidget(m_target2);
    targetRow->addStretch();
    layout->addLayout(targetRow);
    m_result = shown("Label5", this);
    layout->addWidget(m_result);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* change = button(QStringLiteral("Command3"), tr("确定更改"), this);
    QPushButton* close = button(QStringLiteral("Command2"), tr("关闭"), this);
    buttons->addWidget(change);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_code, &QLineEdit::textChanged, this, &RecodeWindow::codeTyped);
    connect(m_level1, &QListView::clicked, this, &RecodeWindow::chooseLevel1);
    // A click and Enter both set the first-level target and reload the second level.
    connect(m_level1, &QListView::activated, this, &RecodeWindow::chooseLevel1);
    // The second-level choice only sets the target label; nothing is queried.
    auto chooseLevel2 = [this] { m_target2->setText(MasterForms::currentText(m_level2)); };
    connect(m_level2, &QListView::clicked, this, chooseLevel2);
    connect(m_level2, &QListView::activated, this, chooseLevel2);
    connect(change, &QPushButton::clicked, this, &RecodeWindow::recode);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    installEnterKeys(this);
    resize(560, 480);
    // Only the first level is filled now; the second stays empty until a first-level choice.
    MasterForms::bind(m_level1Model, m_ctx.db, ProductCatalog::level1List(), m_ctx.prompter);
    MasterForms::followLists(this, m_ctx, ShopChange::Categories);
    // The name beside a typed code follows a rename or a move made elsewhere.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Products, [this](const ShopChange&) {
        // After a successful move the code box is empty, so the lookup is not repeated and the
        // result message stays.
        if (!m_code->text().trimmed().isEmpty() && !m_name->text().isEmpty())
            codeTyped(m_code->text());
    });
}

RecodeWindow* RecodeWindow::showOver(AppContext ctx, QWidget* parent)
{
    // The factory runs only when FormHelpers::showSingle() calls it; the shown window is returned.
    return FormHelpers::showSingle(openWindow(), [&] { return new RecodeWindow(ctx, parent); });
}

void RecodeWindow::codeTyped(const QString& code)
{
    // The last move's result belongs to the product moved, not to the next code.
    if (!code.isEmpty())
        m_result->clear();
    // A code of blanks counts as none and clears the name shown.
    if (code.trimmed().isEmpty()) {
        m_name->clear();
        return;
    }
    try {
        // The looked-up text may be ProductMaintenance's no-such-code text, which recode()
        // refuses. On a database error the name shown is left unchanged.
        m_name->setText(ProductMaintenance(m_ctx.db, m_ctx.session).nameOfCode(code));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void RecodeWindow::chooseLevel1()
{
    const QString entry = MasterForms::currentText(m_level1);
    m_target1->setText(entry);
    m_target2->clear();
    // The first two characters of the chosen entry are used as the prefix of the second-level
    // list, and any earlier second-level target is cleared.
    MasterForms::bind(m_level2Model, m_ctx.db, ProductCatalog::level2List(entry.left(2)), m_ctx.prompter);
}

void RecodeWindow::recode()
{
    // Only the no-such-code text is stopped here; every other case, an empty name included, is
    // judged by recode().
    if (m_name->text() == ProductMaintenance::noSuchCodeText()) {
        m_ctx.prompter.inform(m_name->text(), tr("提示"), Prompter::Icon::Stop);
        return;
    }
    const ActionResult r =
        ProductMaintenance(m_ctx.db, m_ctx.session).recode(m_code->text(), m_target1->text(), m_target2->text());
    MasterForms::tell(m_ctx.prompter, r);
    // The outcome is always reported through tell(); the fields are cleared only after a move that
    // was done.
    if (!r.done)
        return;
    // The value of the result is shown as the product's new code.
    m_result->setText(tr("商品移动成功。新编号：%1").arg(r.value));
    m_code->clear();
    m_name->clear();
}
