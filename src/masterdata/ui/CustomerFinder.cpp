/*
 * Narrows the customer list by a typed fragment or a chosen keyword, then hands the picked name to
 * listeners of customerChosen and closes. Filtering always goes through
 * SearchKeywords::customerNames, which returns the non-blank names containing the text, in reading
 * order. The keyword list beside it is read from guanjian2 and edited with the 增 and 删 buttons. A
 * ChangeFollower on customers and keywords refilters with the current search text and rereads the
 * keywords, keeping the selected rows, and openWindow's QPointer keeps a single finder.
 */
#include "masterdata/ui/CustomerFinder.h"

#include "common/Prompter.h"
#include "datastore/Database.h"
#include "widgets/ChangeFollower.h"
#include "widgets/ClickLabel.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "masterdata/SearchKeywords.h"
#include "masterdata/ui/MasterForms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStringListModel>
#include <QStyle>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

QPointer<CustomerFinder>& openWindow()
{
    static QPointer<CustomerFinder> window;
    return window;
}

} // namespace

CustomerFinder::CustomerFinder(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("kehuA"));
    setWindowTitle(tr("快速查找客户"));
    auto* layout = new QGridLayout(this);
    m_search = box(QStringLiteral("Text2"), this, tr("输入客户名称中的字、词"));
    m_customerModel = new QStringListModel(this);
    m_keywordModel = new QSqlQueryModel(this);
    m_customers = new QListView(this);
    m_customers->setObjectName(QStringLiteral("DataList1"));
    m_customers->setModel(m_customerModel);
    m_customers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keywords = MasterForms::listView(QStringLiteral("DataList2"), m_keywordModel, this);
    m_keyword = box(QStringLiteral("Text1"), this);
    QPushButton* add = button(QStringLiteral("Command1"), tr("增"), this);
    QPushButton* remove = button(QStringLiteral("Command2"), tr("删"), this);
    add->setMaximumWidth(40);
    remove->setMaximumWidth(40);
    auto* all = new ClickLabel(QString(), this);
    all->setObjectName(QStringLiteral("Image1"));
    all->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(24, 24));
    all->setToolTip(tr("显示全部客户"));

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(caption(tr("速查"), this));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(all);
    layout->addLayout(searchRow, 0, 0, 1, 2);
    layout->addWidget(caption(tr("客户名称"), this), 1, 0);
    layout->addWidget(caption(tr("客户关键字"), this), 1, 1);
    layout->addWidget(m_customers, 2, 0);
    layout->addWidget(m_keywords, 2, 1);
    auto* keywordRow = new QHBoxLayout;
    keywordRow->addWidget(m_keyword, 1);
    keywordRow->addWidget(add);
    keywordRow->addWidget(remove);
    layout->addLayout(keywordRow, 3, 1);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 1);

    // textEdited fires only for typing, not for setText, so the search reruns on each keystroke.
    // Filtering by a chosen keyword leaves the search box as it was.
    connect(m_search, &QLineEdit::textEdited, this, &CustomerFinder::filter);
    connect(m_customers, &QListView::clicked, this, &CustomerFinder::chooseCustomer);
    connect(m_customers, &QListView::activated, this, &CustomerFinder::chooseCustomer);
    connect(m_keywords, &QListView::clicked, this, &CustomerFinder::chooseKeyword);
    connect(m_keywords, &QListView::activated, this, &CustomerFinder::chooseKeyword);
    connect(add, &QPushButton::clicked, this, &CustomerFinder::addKeyword);
    connect(remove, &QPushButton::clicked, this, &CustomerFinder::removeKeyword);
    connect(all, &ClickLabel::clicked, this, &CustomerFinder::showAll);
    installEnterKeys(this);
    resize(480, 420);
    // The finder starts with every customer listed and the keywords read.
    showAll();
    reloadKeywords();
    // Customers added, renamed or removed elsewhere: the list as searched, the chosen one kept.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Kinds(ShopChange::Customers) | ShopChange::Keywords,
                       [this](const ShopChange&) {
                           // Refilters by what is in the search box, so a change made elsewhere
                           // does not undo the current search.
                           FormHelpers::keepingChoice(m_customers, [this] { filter(m_search->text()); });
                           FormHelpers::keepingChoice(m_keywords, [this] { reloadKeywords(); });
                       });
}

CustomerFinder* CustomerFinder::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new CustomerFinder(ctx, parent); });
}

void CustomerFinder::filter(const QString& text)
{
    try {
        // On a database error the list is emptied instead of keeping names that may be out of
        // date.
        m_customerModel->setStringList(SearchKeywords(m_ctx.db).customerNames(text));
    } catch (const DbError& e) {
        m_customerModel->setStringList({});
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void CustomerFinder::showAll()
{
    filter({});
}

void CustomerFinder::chooseCustomer()
{
    const QString name = MasterForms::currentText(m_customers);
    // An empty current text emits nothing and keeps the window open.
    if (name.isEmpty())
        return;
    Q_EMIT customerChosen(name);
    close();
}

void CustomerFinder::chooseKeyword()
{
    const QString keyword = MasterForms::currentText(m_keywords);
    // The keyword goes into Text1, ready for 删, and also filters the customers, while Text2 keeps
    // its text.
    m_keyword->setText(keyword);
    filter(keyword);
}

void CustomerFinder::reloadKeywords()
{
    MasterForms::bind(m_keywordModel, m_ctx.db, SearchKeywords::customerKeywordList(), m_ctx.prompter);
}

void CustomerFinder::addKeyword()
{
    // A duplicate keyword is added quietly. The keyword list is reread after every attempt,
    // whatever the result.
    MasterForms::tell(m_ctx.prompter, SearchKeywords(m_ctx.db).addCustomerKeyword(m_keyword->text()));
    reloadKeywords();
}

void CustomerFinder::removeKeyword()
{
    // remove trims the text; a keyword not in the table removes nothing but still reports success.
    MasterForms::tell(m_ctx.prompter, SearchKeywords(m_ctx.db).removeCustomerKeyword(m_keyword->text()));
    reloadKeywords();
}
