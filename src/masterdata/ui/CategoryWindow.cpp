/*
 * Builds the "shangpinfenlei" dialog: a list of first-level categories, grids of first- and
 * second-level ones, and forms that call Categories to add a first-level category or to add or
 * delete a second-level one. Choosing a first-level entry stores its two-digit code in
 * m_shownLevel1 and Text1, which the second-level grid and addLevel2 then use. Each action reports
 * through MasterForms::tell and rereads its lists only on success. A ChangeFollower on
 * ShopChange::Categories rereads them when categories change elsewhere, and openWindow's QPointer
 * keeps a single dialog.
 */
#include "masterdata/ui/CategoryWindow.h"

#include "common/Prompter.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "masterdata/Categories.h"
#include "masterdata/ui/MasterForms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

QPointer<CategoryWindow>& openWindow()
{
    // The QPointer becomes null by itself when the dialog is destroyed, so showOver builds a new
    // one after a close that deleted it.
    static QPointer<CategoryWindow> window;
    return window;
}

// Makes a read-only grid with whole-row selection; both category tables use it.
QTableView* grid(const QString& name, QSqlQueryModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    // Tab goes on to the boxes below; the arrow keys move within the rows.
    view->setTabKeyNavigation(false);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setDefaultSectionSize(22);
    return view;
}

} // namespace

CategoryWindow::CategoryWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("shangpinfenlei"));
    setWindowTitle(tr("商品分类"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MasterForms::heading(tr("增加、修改商品分类"), this));

    m_list1Model = new QSqlQueryModel(this);
    m_grid1Model = new QSqlQueryModel(this);
    m_grid2Model = new QSqlQueryModel(this);
    m_level1 = MasterForms::listView(QStringLiteral("DataList1"), m_list1Model, this);
    m_level1->setToolTip(tr("是指商品的最大分类"));
    m_grid1 = grid(QStringLiteral("DataGrid1"), m_grid1Model, this);
    m_grid2 = grid(QStringLiteral("DataGrid2"), m_grid2Model, this);

    auto* lists = new QGridLayout;
    lists->addWidget(caption(tr("一级分类"), this), 0, 0);
    lists->addWidget(caption(tr("一级分类表"), this), 0, 1);
    lists->addWidget(caption(tr("二级分类表"), this), 0, 2);
    lists->addWidget(m_level1, 1, 0);
    lists->addWidget(m_grid1, 1, 1);
    lists->addWidget(m_grid2, 1, 2);
    layout->addLayout(lists, 1);

    auto* frames = new QHBoxLayout;
    auto* first = new QGroupBox(tr("增加一级分类"), this);
    auto* firstForm = new QGridLayout(first);
    m_newCode = box(QStringLiteral("Text3"), first, tr("两位数字，10到99"));
    m_newCode->setMaxLength(3);
    m_newName = box(QStringLiteral("Text4"), first);
    QPushButton* addFirst = button(QStringLiteral("Command4"), tr("确定增加"), first);
    firstForm->addWidget(caption(tr("一级分类代号："), first), 0, 0);
    firstForm->addWidget(m_newCode, 0, 1);
    firstForm->addWidget(caption(tr("一级分类名称："), first), 1, 0);
    firstForm->addWidget(m_newName, 1, 1);
    firstForm->addWidget(addFirst, 2, 1);
    frames->addWidget(first);

    auto* second = new QGroupBox(tr("二级分类"), this);
    auto* secondForm = new QGridLayout(second);
    m_level1Code = box(QStringLiteral("Text1"), second);
    // Text1 is read-only, so it is filled only by chooseLevel1 and emptied after an addition;
    // addLevel2 never gets a hand-typed code.
    m_level1Code->setReadOnly(true);
    m_level1Code->setMaximumWidth(60);
    m_level2Name = box(QStringLiteral("Text2"), second, tr("删除时请输入完整的二级分类，如“02、钢笔”"));
    QPushButton* addSecond = button(QStringLiteral("Command2"), tr("确定增加"), second);
    QPushButton* removeSecond = button(QStringLiteral("Command3"), tr("确定删除"), second);
    secondForm->addWidget(caption(tr("选存放分类"), second), 0, 0);
    secondForm->addWidget(m_level1Code, 0, 1);
    secondForm->addWidget(caption(tr("增加二级分类"), second), 1, 0);
    secondForm->addWidget(m_level2Name, 1, 1, 1, 2);
    secondForm->addWidget(addSecond, 2, 1);
    secondForm->addWidget(removeSecond, 2, 2);
    frames->addWidget(second, 1);
    layout->addLayout(frames);

    layout->addWidget(MasterForms::notice(
        tr("注意：删除一级分类时要先删除其下的所有二级分类；2、删除二级分类时要先删除其下的全部商品"), this));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton* close = button(QStringLiteral("Command1"), tr("关闭"), this);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(addFirst, &QPushButton::clicked, this, &CategoryWindow::addLevel1);
    connect(addSecond, &QPushButton::clicked, this, &CategoryWindow::addLevel2);
    connect(removeSecond, &QPushButton::clicked, this, &CategoryWindow::deleteLevel2);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_level1, &QListView::clicked, this, &CategoryWindow::chooseLevel1);
    connect(m_level1, &QListView::activated, this, &CategoryWindow::chooseLevel1);
    // A second-level row clicked is the entry "确定删除" needs, without typing it.
    connect(m_grid2, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // Copies column 1 of the clicked row into Text2, so the entry "确定删除" needs comes from the
        // grid and does not have to be typed.
        m_level2Name->setText(i.sibling(i.row(), 1).data().toString());
    });
    installEnterKeys(this);
    resize(760, 560);

    // The lists are bound before the proposed code is read. A database error on that read is
    // reported and leaves the code box empty.
    reloadLevel1();
    try {
        m_newCode->setText(Categories(m_ctx.db, m_ctx.session).proposedLevel1Code());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    // When no code is proposed, the placeholder shows Categories::level1FullText instead.
    if (m_newCode->text().isEmpty())
        m_newCode->setPlaceholderText(Categories::level1FullText());
    // Categories added or removed in any window trigger categoriesChanged for as long as this
    // dialog lives.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Categories, [this](const ShopChange&) { categoriesChanged(); });
}

void CategoryWindow::categoriesChanged()
{
    MasterForms::rereadLists(this, m_ctx.db, m_ctx.prompter);
    // The proposed code moves on unless the user typed one.
    if (m_newCode->isModified())
        return;
    try {
        m_newCode->setText(Categories(m_ctx.db, m_ctx.session).proposedLevel1Code());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

CategoryWindow* CategoryWindow::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new CategoryWindow(ctx, parent); });
}

void CategoryWindow::reloadLevel1()
{
    MasterForms::bind(m_list1Model, m_ctx.db, ProductCatalog::level1List(), m_ctx.prompter);
    MasterForms::bind(m_grid1Model, m_ctx.db, Categories::level1Grid(), m_ctx.prompter);
}

void CategoryWindow::reloadLevel2()
{
    MasterForms::bind(m_grid2Model, m_ctx.db, Categories::level2Grid(m_shownLevel1), m_ctx.prompter);
}

void CategoryWindow::chooseLevel1()
{
    // Entries begin with the two-digit code, so "03、五金" gives "03". The same code is shown
    // read-only in Text1 for addLevel2.
    m_shownLevel1 = MasterForms::currentText(m_level1).left(2);
    m_level1Code->setText(m_shownLevel1);
    reloadLevel2();
}

void CategoryWindow::addLevel1()
{
    const ActionResult r = Categories(m_ctx.db, m_ctx.session).addLevel1(m_newCode->text(), m_newName->text());
    MasterForms::tell(m_ctx.prompter, r);
    // On a refusal or an error, the typed code and name stay in their boxes for correction.
    if (!r.done)
        return;
    reloadLevel1();
    // r.value goes into the code box as the next code to offer. When it is empty, the box shows
    // the full-text placeholder instead, as at construction.
    m_newCode->setText(r.value);
    if (r.value.isEmpty())
        m_newCode->setPlaceholderText(Categories::level1FullText());
    m_newName->clear();
}

void CategoryWindow::addLevel2()
{
    const ActionResult r = Categories(m_ctx.db, m_ctx.session).addLevel2(m_level1Code->text(), m_level2Name->text());
    MasterForms::tell(m_ctx.prompter, r);
    if (!r.done)
        return;
    // Text1 is cleared after a success, so the next second-level addition needs a first-level
    // entry chosen again.
    reloadLevel2();
    m_level1Code->clear();
    m_level2Name->clear();
}

void CategoryWindow::deleteLevel2()
{
    // The first-level code comes from the list's current entry, not from Text1, so deleting still
    // works after an earlier addition has cleared Text1.
    const ActionResult r =
        Categories(m_ctx.db, m_ctx.session).deleteLevel2(MasterForms::currentText(m_level1).left(2), m_level2Name->text());
    MasterForms::tell(m_ctx.prompter, r);
    // The lists are reread and the boxes cleared only when the result carries no notice text at
    // all. Any message returns here first.
    if (!r.notice.text.isEmpty())
        return;
    reloadLevel2();
    m_level1Code->clear();
    m_level2Name->clear();
}
