/*
 * A picker of four lazy SQL lists and a prefix box. A screen uses it to choose products by
 * category, code prefix, keyword or name. Every list is filled through bind(), which records in
 * m_shown the query each model last ran. Change notices from the database then re-run exactly that
 * query and keep the chosen entry. Choosing in a list emits a signal for the screen and narrows
 * the product list. A first-level choice writes its code into the prefix box, whose text changes
 * refilter the products and the second-level list through prefixTyped().
 */
#include "masterdata/ui/ProductPicker.h"

#include "widgets/ChangeFollower.h"
#include "widgets/ClickLabel.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSqlQueryModel>

namespace {

// A read-only, single-selection list with the screen's object name and tooltip.
QListView* listView(const QString& name, const QString& tip, QWidget* parent)
{
    auto* v = new QListView(parent);
    v->setObjectName(name);
    v->setToolTip(tip);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setUniformItemSizes(true); // keeps scrolling cheap on long lists
    return v;
}

} // namespace

using FormHelpers::caption;

// Nothing is queried here: the lists stay empty, and m_shown stays empty, until reload() or a
// choice binds them.
ProductPicker::ProductPicker(const Database& db, const Names& names, QWidget* parent)
    : QWidget(parent), m_catalog(db)
{
    const QString level1Tip = tr("是指商品的最大分类");
    const QString level2Tip =
        tr("是在一级分类下边的二级分类,每一个一级分类下边可以分99个二级分类");
    m_level1 = listView(names.level1, level1Tip, this);
    m_level2 = listView(names.level2, level2Tip, this);
    // Stays disabled until a first-level entry is chosen; reload() rebinds the second level only
    // once it is enabled.
    m_level2->setEnabled(false);
    m_products = listView(names.products, {}, this);
    m_keywords = listView(names.keywords, {}, this);
    m_prefix = new QLineEdit(this);
    m_prefix->setObjectName(names.prefix);
    m_prefix->setToolTip(tr("输入编号前一、二位可快速查找"));
    m_prefix->setMaxLength(2);
    m_prefix->setMaximumWidth(60);
    m_keywordLabel = new ClickLabel(tr("速查"), this);
    m_keywordLabel->setObjectName(names.keywordLabel);
    m_keywordLabel->setToolTip(names.keywordTip);

    m_level1Model = new QSqlQueryModel(this);
    m_level2Model = new QSqlQueryModel(this);
    m_productModel = new QSqlQueryModel(this);
    m_keywordModel = new QSqlQueryModel(this);
    m_level1->setModel(m_level1Model);
    m_level2->setModel(m_level2Model);
    m_products->setModel(m_productModel);
    m_keywords->setModel(m_keywordModel);

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(caption(tr("一级分类"), this, level1Tip), 0, 0);
    m_grid->addWidget(caption(tr("二级分类"), this, level2Tip), 0, 1);
    m_grid->addWidget(caption(tr("商品名称"), this), 0, 2);
    m_grid->addWidget(m_keywordLabel, 0, 3);
    m_grid->addWidget(m_level1, 1, 0);
    m_grid->addWidget(m_level2, 1, 1);
    m_grid->addWidget(m_products, 1, 2);
    m_grid->addWidget(m_keywords, 1, 3);
    m_bottom = new QHBoxLayout;
    m_prefixCaption = caption(tr("商品首号"), this, tr("输入编号前一、二位可快速查找"));
    m_bottom->addWidget(m_prefixCaption);
    m_bottom->addWidget(m_prefix);
    m_grid->addLayout(m_bottom, 2, 0, 1, 4);
    // With weights 2, 2, 4 and 2, the product list gets four tenths of the width.
    for (int c : {0, 1, 3})
        m_grid->setColumnStretch(c, 2);
    m_grid->setColumnStretch(2, 4);

    connect(m_prefix, &QLineEdit::textChanged, this, &ProductPicker::prefixTyped);
    connect(m_level1, &QListView::clicked, this, &ProductPicker::chooseLevel1);
    // activated covers Enter; a double click already chose on its first click.
    auto byKey = [](auto choose) {
        return [choose](const QModelIndex& index) {
            // Enter activates with no button down, so it chooses; an activation that comes with a
            // mouse button held is skipped, as the click has already chosen.
            if (QGuiApplication::mouseButtons() == Qt::NoButton)
                choose(index);
        };
    };
    connect(m_level1, &QListView::activated, this,
            byKey([this](const QModelIndex& i) { chooseLevel1(i); }));
    connect(m_level2, &QListView::clicked, this, &ProductPicker::chooseLevel2);
    connect(m_level2, &QListView::activated, this,
            byKey([this](const QModelIndex& i) { chooseLevel2(i); }));
    connect(m_products, &QListView::clicked, this, &ProductPicker::chooseProduct);
    connect(m_products, &QListView::activated, this,
            byKey([this](const QModelIndex& i) { chooseProduct(i); }));
    connect(m_keywords, &QListView::clicked, this, &ProductPicker::chooseKeyword);
    connect(m_keywords, &QListView::activated, this,
            byKey([this](const QModelIndex& i) { chooseKeyword(i); }));
    connect(m_keywordLabel, &ClickLabel::doubleClicked, this, &ProductPicker::keywordEditRequested);
    // Every product, category or keyword change re-reads only the lists of the kinds that changed.
    new ChangeFollower(this, db.changes(),
                       ShopChange::Kinds(ShopChange::Products) | ShopChange::Categories | ShopChange::Keywords,
                       [this](const ShopChange& change) { refresh(change.kinds); });
}

void ProductPicker::refresh(ShopChange::Kinds kinds)
{
    // A category change can alter both levels, so both are re-read.
    if (kinds & ShopChange::Categories) {
        rebindKeepingChoice(m_level1, m_level1Model);
        rebindKeepingChoice(m_level2, m_level2Model);
    }
    if (kinds & ShopChange::Keywords)
        rebindKeepingChoice(m_keywords, m_keywordModel);
    if (kinds & ShopChange::Products)
        rebindKeepingChoice(m_products, m_productModel);
}

void ProductPicker::rebindKeepingChoice(QListView* view, QSqlQueryModel* model)
{
    const auto list = m_shown.constFind(model);
    // A list never bound, such as the second level before any prefix, has no query to repeat and
    // stays empty.
    if (list == m_shown.constEnd())
        return; // never filled
    // The query is copied because bind() writes into m_shown again, which may invalidate the
    // iterator.
    const ListQuery shown = *list;
    FormHelpers::keepingChoice(view, [&] { bind(model, shown); });
}

void ProductPicker::bind(QSqlQueryModel* model, const ListQuery& list)
{
    // The query is recorded before it runs, so one that failed is tried again by the next refresh.
    // A database error empties the list and is reported through failed(), never thrown on.
    m_shown.insert(model, list);
    try {
        model->setQuery(m_catalog.open(list));
    } catch (const DbError& e) {
        model->clear();
        Q_EMIT failed(e.text());
    }
}

void ProductPicker::reload()
{
    bind(m_level1Model, ProductCatalog::level1List());
    bind(m_keywordModel, ProductCatalog::keywordList());
    // Reload replaces the product list with all products even when a prefix is set; the prefix box
    // keeps its text.
    if (m_level2->isEnabled())
        bind(m_level2Model, ProductCatalog::level2List(m_currentPrefix));
    showAllProducts();
}

void ProductPicker::reloadEverywhere()
{
    // Hidden pickers are included too, so each window shows current lists when it next appears.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* picker = qobject_cast<ProductPicker*>(w))
            picker->reload();
}

void ProductPicker::showAllProducts()
{
    bind(m_productModel, ProductCatalog::allProducts());
}

bool ProductPicker::showsAllProducts() const
{
    const auto shown = m_shown.constFind(m_productModel);
    // The list counts as unfiltered only when both its SQL and its parameters equal a fresh
    // all-products query.
    return shown != m_shown.constEnd() && shown->sql == ProductCatalog::allProducts().sql
           && shown->params == ProductCatalog::allProducts().params;
}

void ProductPicker::showNameSearch(const QString& text)
{
    bind(m_productModel, ProductCatalog::productsNamedLike(text));
}

void ProductPicker::showProducts(const ListQuery& list)
{
    bind(m_productModel, list);
}

void ProductPicker::showPrefixFilter()
{
    if (m_currentPrefix.isEmpty())
        showAllProducts();
    else
        bind(m_productModel, ProductCatalog::productsWithPrefix(m_currentPrefix));
}

void ProductPicker::setPrefix(const QString& typed)
{
    // setText() with an unchanged text emits no textChanged, so the filter is re-applied directly;
    // otherwise the signal calls prefixTyped().
    if (m_prefix->text() == typed)
        prefixTyped(typed);
    else
        m_prefix->setText(typed);
}

void ProductPicker::prefixTyped(const QString& text)
{
    m_currentPrefix = ProductCatalog::normalisedPrefix(text);
    bind(m_productModel, ProductCatalog::productsWithPrefix(m_currentPrefix));
    // The second-level list is bound here even while it is disabled, so it is already filled when
    // a first-level choice enables it.
    bind(m_level2Model, ProductCatalog::level2List(m_currentPrefix));
}

void ProductPicker::chooseLevel1(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString entry = index.data().toString();
    QString code;
    try {
        // On a database error the picker is left untouched: level 2 stays as it was, and no signal
        // or prefix change follows.
        code = m_catalog.level1Code(entry);
    } catch (const DbError& e) {
        Q_EMIT failed(e.text());
        return;
    }
    // The order matters: listeners of level1Chosen run first, and only then does setPrefix()
    // refilter the products and the second level for the code.
    m_level2->setEnabled(true);
    Q_EMIT level1Chosen(code, entry);
    setPrefix(code);
}

void ProductPicker::chooseLevel2(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString entry = index.data().toString();
    // The category code combines the current prefix with the entry, so it depends on a first-level
    // choice or a typed prefix made beforehand.
    const QString code4 = ProductCatalog::level2Code(m_currentPrefix, entry);
    bind(m_productModel, ProductCatalog::productsInCategory(code4));
    Q_EMIT level2Chosen(code4, entry);
}

void ProductPicker::chooseProduct(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString name = index.data().toString();
    Q_EMIT productChosen(name);
    // After the choice, a name search or keyword list is dropped in favour of the prefix filter.
    showPrefixFilter();
}

void ProductPicker::chooseKeyword(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString keyword = index.data().toString();
    Q_EMIT keywordChosen(keyword);
    // The screen hears of the keyword before the product list changes.
    bind(m_productModel, ProductCatalog::productsWithKeyword(keyword));
}
