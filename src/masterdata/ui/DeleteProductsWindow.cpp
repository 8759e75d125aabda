/*
 * Builds a dialog of three linked lists (first-level categories, the second-level categories of
 * the chosen one, and product names under the chosen code prefix) with three delete questions,
 * each with its own button. Choosing a first-level entry looks up its code, fills the read-only
 * code and name boxes and rebinds both lower lists; choosing a second-level entry takes its first
 * two characters as its code. All three buttons go through confirmAndDelete, which counts what
 * would go, asks, deletes through ProductMaintenance and rebinds the product list from the code
 * boxes.
 */
#include "masterdata/ui/DeleteProductsWindow.h"

#include "common/Prompter.h"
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

QPointer<DeleteProductsWindow>& openWindow()
{
    // The single open window; QPointer turns null by itself once the dialog is destroyed, so the
    // slot given to showSingle never holds a dead pointer.
    static QPointer<DeleteProductsWindow> window;
    return window;
}

} // namespace

DeleteProductsWindow::DeleteProductsWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("shanchushangpin"));
    setWindowTitle(tr("删除商品"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MasterForms::heading(tr("删 除 商 品"), this));
    layout->addWidget(MasterForms::notice(tr("注意：以下操作后将会无法恢复被删除的商品"), this));

    m_level1Model = new QSqlQueryModel(this);
    m_level2Model = new QSqlQueryModel(this);
    m_productModel = new QSqlQueryModel(this);
    m_level1 = MasterForms::listView(QStringLiteral("DataList1"), m_level1Model, this);
    m_level2 = MasterForms::listView(QStringLiteral("DataList2"), m_level2Model, this);
    m_products = MasterForms::listView(QStringLiteral("DataList3"), m_productModel, this);
    m_level1Code = box(QStringLiteral("Text4"), this);
    m_level2Code = box(QStringLiteral("Text5"), this);
    // The code boxes are filled only by choosing list entries, and the level deletions take their
    // keys from them, so a category can't be deleted by typing a code.
    m_level1Code->setReadOnly(true);
    m_level2Code->setReadOnly(true);
    m_level1Shown = box(QStringLiteral("Text1"), this);
    m_level2Shown = box(QStringLiteral("Text2"), this);
    m_level1Shown->setReadOnly(true);
    m_level2Shown->setReadOnly(true);
    m_name = box(QStringLiteral("Text3"), this);

    auto* lists = new QGridLayout;
    lists->addWidget(caption(tr("一级分类"), this), 0, 0);
    lists->addWidget(caption(tr("二级分类"), this), 0, 1);
    lists->addWidget(caption(tr("商品名称"), this), 0, 2);
    lists->addWidget(m_level1, 1, 0);
    lists->addWidget(m_level2, 1, 1);
    lists->addWidget(m_products, 1, 2);
    lists->addWidget(m_level1Code, 2, 0);
    lists->addWidget(m_level2Code, 2, 1);
    lists->setColumnStretch(2, 2);
    layout->addLayout(lists, 1);

    auto* questions = new QGridLayout;
    // Each question row holds the text before, the box naming the target, the text after and the
    // button's object name; QT_TR_NOOP only marks the strings, and tr() translates them as the
    // rows are laid out.
    const struct
    {
        const char* before;
        QLineEdit* value;
        const char* after;
        const char* button;
    } rows[] = {
        {QT_TR_NOOP("是否永久删除一级分类"), m_level1Shown, QT_TR_NOOP("里的全部商品？"), "Command1"},
        {QT_TR_NOOP("是否永久删除二级分类"), m_level2Shown, QT_TR_NOOP("里的全部商品？"), "Command2"},
        {QT_TR_NOOP("是否永久删除商品名称为"), m_name, QT_TR_NOOP("的商品？"), "Command3"},
    };
    // The buttons are stored in row order, so buttons[0], [1] and [2] get the level-1, level-2 and
    // product deletions below.
    QPushButton* buttons[3] = {};
    int r = 0;
    for (const auto& row : rows) {
        questions->addWidget(caption(tr(row.before), this), r, 0);
        questions->addWidget(row.value, r, 1);
        questions->addWidget(caption(tr(row.after), this), r, 2);
        buttons[r] = button(QLatin1String(row.button), tr("（是）删除"), this);
        questions->addWidget(buttons[r], r, 3);
        ++r;
    }
    questions->setColumnStretch(1, 1);
    layout->addLayout(questions);

    connect(buttons[0], &QPushButton::clicked, this, &DeleteProductsWindow::deleteLevel1);
    connect(buttons[1], &QPushButton::clicked, this, &DeleteProductsWindow::deleteLevel2);
    connect(buttons[2], &QPushButton::clicked, this, &DeleteProductsWindow::deleteProduct);
    // Both clicked and activated are connected so an entry can be chosen with the mouse or the
    // keyboard.
    connect(m_level1, &QListView::clicked, this, &DeleteProductsWindow::chooseLevel1);
    connect(m_level1, &QListView::activated, this, &DeleteProductsWindow::chooseLevel1);
    connect(m_level2, &QListView::clicked, this, &DeleteProductsWindow::chooseLevel2);
    connect(m_level2, &QListView::activated, this, &DeleteProductsWindow::chooseLevel2);
    // Picking a product only copies its name; m_name stays editable, so deleteProduct acts on
    // whatever name the box holds at that moment.
    auto chooseProduct = [this] { m_name->setText(MasterForms::currentText(m_products)); };
    connect(m_products, &QListView::clicked, this, chooseProduct);
    connect(m_products, &QListView::activated, this, chooseProduct);
    installEnterKeys(this);
    resize(820, 560);
    // Only the first-level list is filled at start; the other two stay empty until a first-level
    // entry is chosen.
    MasterForms::bind(m_level1Model, m_ctx.db, ProductCatalog::level1List(), m_ctx.prompter);
    MasterForms::followLists(this, m_ctx, ShopChange::Kinds(ShopChange::Categories) | ShopChange::Products);
}

DeleteProductsWindow* DeleteProductsWindow::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new DeleteProductsWindow(ctx, parent); });
}

void DeleteProductsWindow::bindProducts(const ListQuery& list)
{
    MasterForms::bind(m_productModel, m_ctx.db, list, m_ctx.prompter);
}

// If the code lookup fails, the database error is shown and every box and list keeps its previous
// contents.
void DeleteProductsWindow::chooseLevel1()
{
    const QString entry = MasterForms::currentText(m_level1);
    QString code;
    try {
        code = ProductCatalog(m_ctx.db).level1Code(entry);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    m_level1Code->setText(code);
    m_level1Shown->setText(entry);
    // The old second-level choice belongs to another first-level category, so it is cleared; the
    // product list then shows every product whose code starts with the first-level code.
    m_level2Code->clear();
    m_level2Shown->clear();
    MasterForms::bind(m_level2Model, m_ctx.db, ProductCatalog::level2List(code), m_ctx.prompter);
    bindProducts(ProductMaintenance::namesWithPrefix(code));
}

void DeleteProductsWindow::chooseLevel2()
{
    const QString entry = MasterForms::currentText(m_level2);
    // The first two characters are the second-level code: with first-level code "01" and an entry
    // starting "03", products are listed by the prefix "0103".
    m_level2Code->setText(entry.left(2));
    m_level2Shown->setText(entry);
    bindProducts(ProductMaintenance::namesWithPrefix(m_level1Code->text() + m_level2Code->text()));
}

void DeleteProductsWindow::deleteLevel1()
{
    // No emptiness check is needed here: confirmAndDelete returns on a blank key.
    confirmAndDelete(tr("一级分类“%1”").arg(m_level1Shown->text()), false, m_level1Code->text());
}

void DeleteProductsWindow::deleteLevel2()
{
    // Without this check the key would be the first-level code alone, and the whole first-level
    // category would be deleted under a second-level question.
    if (m_level2Code->text().isEmpty())
        return;
    confirmAndDelete(tr("二级分类“%1”").arg(m_level2Shown->text()), false, m_level1Code->text() + m_level2Code->text());
}

void DeleteProductsWindow::deleteProduct()
{
    confirmAndDelete(tr("商品“%1”").arg(m_name->text()), true, m_name->text());
}

void DeleteProductsWindow::confirmAndDelete(const QString& what, bool byName, const QString& key)
{
    // A blank or all-space key means nothing is chosen, so nothing is asked or deleted.
    if (key.trimmed().isEmpty())
        return;
    const ProductMaintenance m(m_ctx.db, m_ctx.session);
    ProductMaintenance::Extent extent;
    try {
        // The extent is read before asking so the question can say how many products would go.
        extent = byName ? m.extentOfName(key) : m.extentOfPrefix(key);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // Only a name with no products stops here; a prefix deletion goes on to the question even when
    // its count is zero.
    if (byName && extent.count == 0) {
        m_ctx.prompter.inform(ProductMaintenance::noSuchNameText(key), tr("提示"), Prompter::Icon::Stop);
        return;
    }
    if (!m_ctx.prompter.ask(ProductMaintenance::question(what, extent), tr("提示")))
        return;
    const ActionResult r = byName ? m.deleteNamed(key) : m.deleteWithPrefix(key);
    MasterForms::tell(m_ctx.prompter, r);
    // On failure the lists are left as they were.
    if (!r.done)
        return;
    if (byName)
        m_name->clear();
    // The product list is rebound to the narrowest chosen prefix: first plus second level when a
    // second-level entry is chosen, otherwise the first level alone.
    if (m_level2Code->text().isEmpty())
        bindProducts(ProductMaintenance::namesWithPrefix(m_level1Code->text()));
    else
        bindProducts(ProductMaintenance::namesWithPrefix(m_level1Code->text() + m_level2Code->text()));
}
