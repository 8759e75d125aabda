/*
 * Edits the product keyword list in an editable combo fed by a query model. The typed text is
 * added or removed through SearchKeywords, the result is reported, the list reloads with an empty
 * box, and keywordsChanged is emitted only when the action was done. A ChangeFollower reloads the
 * list when keywords change elsewhere while keeping what the user has typed.
 */
#include "masterdata/ui/KeywordEditor.h"

#include "common/Prompter.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "masterdata/SearchKeywords.h"
#include "masterdata/ui/MasterForms.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>

namespace {

QPointer<KeywordEditor>& openWindow()
{
    static QPointer<KeywordEditor> window;
    return window;
}

} // namespace

KeywordEditor::KeywordEditor(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("xiugaixinxi"));
    setWindowTitle(tr("商品关键字设定"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MasterForms::heading(tr("商品关键字设定"), this));
    layout->addWidget(FormHelpers::caption(tr("输入快速查找商品字词"), this));
    m_model = new QSqlQueryModel(this);
    m_keyword = new QComboBox(this);
    m_keyword->setObjectName(QStringLiteral("DataCombo5"));
    m_keyword->setEditable(true);
    // NoInsert stops Enter from adding the typed text as a combo item; a keyword reaches the list
    // only through addKeyword and the reload that follows.
    m_keyword->setInsertPolicy(QComboBox::NoInsert);
    m_keyword->setModel(m_model);
    layout->addWidget(m_keyword);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = FormHelpers::button(QStringLiteral("Command10"), tr("确认增加"), this);
    QPushButton* remove = FormHelpers::button(QStringLiteral("Command11"), tr("删除"), this);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command5"), tr("关闭"), this);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    auto* explanation = new QLabel(
        tr("快速查找：利用商品名称的关键字、词进行查找，设定好商品的关键字、词可以更方便快速查找商品。"), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    connect(add, &QPushButton::clicked, this, &KeywordEditor::addKeyword);
    connect(remove, &QPushButton::clicked, this, &KeywordEditor::removeKeyword);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    installEnterKeys(this);
    resize(380, 220);
    reloadList();
    // Keywords added elsewhere join the list; what is typed in the box stays.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Keywords, [this](const ShopChange&) {
        const QString typed = m_keyword->currentText();
        MasterForms::bind(m_model, m_ctx.db, ProductCatalog::keywordList(), m_ctx.prompter);
        // Index -1 deselects whatever row the reloaded model put in the box, and the saved text is
        // then put back.
        m_keyword->setCurrentIndex(-1);
        m_keyword->setEditText(typed);
    });
}

KeywordEditor* KeywordEditor::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new KeywordEditor(ctx, parent); });
}

// Rebinds the model, then deselects and empties the box, so after each add or remove the box is
// blank whatever the outcome.
void KeywordEditor::reloadList()
{
    MasterForms::bind(m_model, m_ctx.db, ProductCatalog::keywordList(), m_ctx.prompter);
    m_keyword->setCurrentIndex(-1);
    m_keyword->setEditText(QString());
}

void KeywordEditor::addKeyword()
{
    // The raw combo text is passed as it stands; reloadList runs whether or not it was added, so a
    // refused keyword is cleared too.
    const ActionResult r = SearchKeywords(m_ctx.db).addProductKeyword(m_keyword->currentText());
    MasterForms::tell(m_ctx.prompter, r);
    reloadList();
    if (r.done)
        Q_EMIT keywordsChanged();
    // Keywords are added one after another: the box is ready for the next.
    m_keyword->setFocus(Qt::OtherFocusReason);
}

void KeywordEditor::removeKeyword()
{
    // Same sequence as addKeyword, without moving the focus.
    const ActionResult r = SearchKeywords(m_ctx.db).removeProductKeyword(m_keyword->currentText());
    MasterForms::tell(m_ctx.prompter, r);
    reloadList();
    if (r.done)
        Q_EMIT keywordsChanged();
}
