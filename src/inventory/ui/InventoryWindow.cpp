#include "inventory/ui/InventoryWindow.h"

#include "common/Formats.h"
#include "common/ListPrint.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "common/KeyFilter.h"
#include "widgets/ChangeFollower.h"
#include "widgets/NumberBoxes.h"
#include "widgets/ClickLabel.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/ScreenFit.h"
#include "widgets/PrintService.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/ShopChange.h"
#include "inventory/StockLimits.h"
#include "inventory/StockLimitsModel.h"
#include "inventory/StockListModel.h"
#include "inventory/StockPrint.h"
#include "inventory/StockQuery.h"
#include "inventory/ShelfLabels.h"
#include "inventory/ui/LabelDialog.h"
#include "inventory/ui/PicturePreview.h"
#include "masterdata/ProductImages.h"
#include "masterdata/ui/ProductPicker.h"
#include "reports/ui/ExportSaver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPointer<InventoryWindow>& openWindow()
{
    static QPointer<InventoryWindow> window;
    return window;
}

struct ModeTexts
{
    int mode;
    const char* title;     // Label1
    const char* subtitle;  // Label14
    const char* condition; // Text1
};

const ModeTexts kModes[] = {
    {StockMode::None, "库存管理", "", "请选择查询备条件"},
    {StockMode::WholeStore, "按全库查询", "按全库查询", "按全库查询"},
    {StockMode::Product, "按商品名称查询", "按商品名称查询", "请选择商品名称及规格"},
    {StockMode::Level1, "按一级分类查询", "按一级分类查询", "请选择一级分类"},
    {StockMode::Code, "按商品编号查询", "按商品编号查询", "请输入商品编号"},
    {StockMode::Supplier, "按供货单位查询", "按供货单位查询", "请选择供货单位"},
    {StockMode::Level2, "按二级分类查询", "按二级分类查询", "请选择二级分类"},
    {StockMode::LimitsByCategory, "库存数量告警设置", "可在下面修改库存商品上下限数量告警设置 ",
     "请选择商品一级或二级分类"},
    {StockMode::LimitsByName, "库存数量告警设置", "可在下面修改库存商品上下限数量告警设置", "请选商品名称"},
    {StockMode::AboveUpper, "库存大于上限的商品列表", "下列商品库存数量大于上限", ""},
    {StockMode::BelowLower, "库存小于下限的商品列表", "下列商品库存数量小于下限", ""},
};

// Limits are quantities, typed and pasted under the desk's number rules; Enter stores the cell.
class LimitDelegate : public QStyledItemDelegate
{
public:
    LimitDelegate(Prompter& prompter, QObject* parent) : QStyledItemDelegate(parent), m_prompter(prompter) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            auto* filter = new NumericKeyFilter(m_prompter, line);
            line->installEventFilter(filter);
            auto* self = const_cast<LimitDelegate*>(this);
            QObject::connect(filter, &NumericKeyFilter::moveOn, line, [self, line] {
                Q_EMIT self->commitData(line);
                Q_EMIT self->closeEditor(line, QAbstractItemDelegate::NoHint);
            });
            NumberBoxes::guard(line, m_prompter, Messages::NumberKind::Quantity);
        }
        return editor;
    }

private:
    Prompter& m_prompter;
};

using FormHelpers::button;

QTableView* grid(const QString& name, QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->hide();
    g->setTabKeyNavigation(false); // Tab moves on through the window; the arrows walk the cells
    return g;
}

} // namespace

InventoryWindow::InventoryWindow(AppContext ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("kucunguanli"));
    setWindowTitle(tr("库存管理"));
    buildMenus();
    setCentralWidget(buildBody());
    ScreenFit::resizeWithin(this, {1180, 760});

    try {
        m_picker->reload();
        refreshSuppliers();
    } catch (const DbError& e) {
        databaseError(e.text());
    }
    setMode(StockMode::None);
    const ShopChange::Kinds shown = ShopChange::Kinds(ShopChange::Stock) | ShopChange::Products;
    new ChangeFollower(this, m_ctx.db.changes(), shown, [this](const ShopChange&) { rereadListing(); });
    auto* limits = new ChangeFollower(this, m_ctx.db.changes(), shown, [this](const ShopChange&) { rereadLimits(); });
    // Never under a cell being typed in (its editor is hidden as soon as the cell is left);
    // queued, so the typed value is in the model by the time the list is read again.
    limits->setBusy([this] { return FormHelpers::cellBeingEdited(m_limits); });
    connect(m_limits->itemDelegate(), &QAbstractItemDelegate::closeEditor, limits, &ChangeFollower::catchUp,
            Qt::QueuedConnection);
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Suppliers, [this](const ShopChange&) {
        try {
            refreshSuppliers();
        } catch (const DbError& e) {
            databaseError(e.text());
        }
    });
}

void InventoryWindow::rereadListing()
{
    if (!m_listed)
        return;
    const int scrolled = m_results->verticalScrollBar()->value();
    const int row = m_results->currentIndex().row();
    const int column = m_results->currentIndex().column();
    StockListing listing;
    try {
        listing = StockQuery(m_ctx.db, m_ctx.session).run(m_listedMode, m_listedCondition);
        if (listing.outcome != StockListing::Outcome::Listed)
            return;
        const int loaded = m_resultModel->rowCount();
        m_resultModel->setQuery(ProductCatalog(m_ctx.db).open(listing.rows));
        while (m_resultModel->rowCount() < loaded && m_resultModel->canFetchMore())
            m_resultModel->fetchMore();
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    m_resultModel->setValueComputed(listing.valueComputed);
    m_total->setText(formatMoney(listing.total));
    if (row >= 0 && row < m_resultModel->rowCount())
        m_results->setCurrentIndex(m_resultModel->index(row, column));
    m_results->verticalScrollBar()->setValue(scrolled);
}

void InventoryWindow::rereadLimits()
{
    if (m_limitsSql.isEmpty())
        return;
    const QModelIndex current = m_limits->currentIndex();
    const int scrolled = m_limits->verticalScrollBar()->value();
    const int loaded = m_limitsModel->rowCount();
    bindLimits({m_limitsSql, m_limitsParams});
    while (m_limitsModel->rowCount() < loaded && m_limitsModel->canFetchMore())
        m_limitsModel->fetchMore();
    if (current.isValid() && current.row() < m_limitsModel->rowCount())
        m_limits->setCurrentIndex(m_limitsModel->index(current.row(), current.column()));
    m_limits->verticalScrollBar()->setValue(scrolled);
}

InventoryWindow* InventoryWindow::showOver(AppContext ctx, QWidget* desk)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new InventoryWindow(ctx, desk); });
}

void InventoryWindow::buildMenus()
{
    auto item = [this](QMenu* menu, const QString& text, int mode) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, [this, mode] { setMode(mode); });
        return a;
    };
    FormHelpers::openMenusOnF10(this, menuBar());
    QMenu* query = menuBar()->addMenu(tr("库存查询"));
    query->setObjectName(QStringLiteral("kucunchaxun"));
    item(query, tr("全库查询"), StockMode::WholeStore);
    item(query, tr("按商品名称查询"), StockMode::Product);
    item(query, tr("按一级分类查询"), StockMode::Level1);
    item(query, tr("按二级分类查询"), StockMode::Level2);
    item(query, tr("按商品编号查询"), StockMode::Code);
    item(query, tr("按供货单位查询"), StockMode::Supplier);

    QMenu* alerts = menuBar()->addMenu(tr("库存告警"));
    alerts->setObjectName(QStringLiteral("kucungaojing"));
    item(alerts, tr("显示库存大于上限的商品"), StockMode::AboveUpper);
    item(alerts, tr("显示库存小于下限的商品"), StockMode::BelowLower);

    QMenu* settings = menuBar()->addMenu(tr("库存告警设置"));
    settings->setObjectName(QStringLiteral("gaojingshezhi"));
    item(settings, tr("按商品分类查找设置"), StockMode::LimitsByCategory);
    item(settings, tr("按商品名称查找设置"), StockMode::LimitsByName);

    QAction* admin = menuBar()->addAction(tr("管理员"));
    admin->setObjectName(QStringLiteral("guanliyuan"));
    connect(admin, &QAction::triggered, this, &InventoryWindow::openSuperUserPanel);
}

QWidget* InventoryWindow::buildBody()
{
    auto* body = new QWidget(this);

    // Title, sub-title, date and the captions that switch screens.
    m_title = new QLabel(body);
    m_title->setObjectName(QStringLiteral("Label1"));
    QFont tf = m_title->font();
    tf.setPointSize(18);
    tf.setBold(true);
    m_title->setFont(tf);
    m_subtitle = new QLabel(body);
    m_subtitle->setObjectName(QStringLiteral("Label14"));
    QFont sf = m_subtitle->font();
    sf.setPointSize(12);
    m_subtitle->setFont(sf);
    auto* date = new QLabel(m_ctx.session.TodayText.isEmpty()
                                ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                : m_ctx.session.TodayText,
                            body);
    date->setObjectName(QStringLiteral("Label_riqi"));
    auto* toPurchasing = new ClickLabel(tr("进货管理"), body);
    toPurchasing->setObjectName(QStringLiteral("Label_jinhuo"));
    auto* here = new QLabel(tr("库存管理"), body);
    here->setObjectName(QStringLiteral("Label_kucun"));
    auto* toDesk = new ClickLabel(tr("销售管理"), body);
    toDesk->setObjectName(QStringLiteral("Label_xiaoshou"));
    QFont nf = here->font();
    nf.setPointSize(12);
    nf.setBold(true);
    for (QLabel* l : {static_cast<QLabel*>(toPurchasing), here, static_cast<QLabel*>(toDesk)})
        l->setFont(nf);
    here->setStyleSheet(QStringLiteral("color: #1a4f8b;"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addSpacing(24);
    top->addWidget(m_subtitle);
    top->addStretch();
    top->addWidget(new QLabel(tr("日期："), body));
    top->addWidget(date);
    top->addSpacing(24);
    top->addWidget(toPurchasing);
    top->addWidget(here);
    top->addWidget(toDesk);

    // Picking lists with the name search, "刷新" and the product picture.
    ProductPicker::Names names = ProductPicker::Names::backOffice();
    names.keywordTip = tr("双击可以增减商品的关键字");
    m_picker = new ProductPicker(m_ctx.db, names, body);
    m_picker->prefixBox()->setToolTip(tr("输入商品编号前一位或二位可快速查找"));
    m_picker->prefixCaption()->setText(tr("商品首号："));
    m_picker->prefixCaption()->setToolTip(tr("输入商品编号前一位或二位可快速查找"));
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("Text3"));
    m_search->setToolTip(tr("输入商品名中任一个或几个字可快速查找"));
    m_search->setMaximumWidth(200);
    auto* refresh = new ClickLabel(tr("刷新"), body);
    refresh->setObjectName(QStringLiteral("Label23"));
    refresh->setStyleSheet(QStringLiteral("color: #1a4f8b; text-decoration: underline;"));
    m_picker->bottomRow()->addSpacing(16);
    m_picker->bottomRow()->addWidget(new QLabel(tr("查找商品："), body));
    m_picker->bottomRow()->addWidget(m_search);
    m_picker->bottomRow()->addSpacing(16);
    m_picker->bottomRow()->addWidget(refresh);
    m_picker->bottomRow()->addStretch();
    m_picture = new PicturePreview(QStringLiteral("Image5"), QSize(200, 170), body);
    m_picker->grid()->addWidget(m_picture, 1, 4, Qt::AlignTop);
    m_picker->setMaximumHeight(260);

    // Mode buttons, supplier box, condition and the query button.
    auto* byName = button(QStringLiteral("Command_pinming"), tr("商品名称"), body, tr("按商品名称查询先点击此键再选商品"));
    auto* byLevel1 = button(QStringLiteral("Command_yiji"), tr("一级分类"), body, tr("按一级分类查询先点击此键再选类别"));
    auto* byLevel2 = button(QStringLiteral("Command_erji"), tr("二级分类"), body,
                            tr("按二级分类查询先点击一级再点此键再选类别"));
    auto* bySupplier = button(QStringLiteral("Command_gonghuo"), tr("供货单位"), body,
                              tr("按供货单位名称查询先点击此键再选供货单位"));
    // On a limits screen the buttons choose how the products whose limits are set are
    // found; they never leave it for a stock query.
    const auto choose = [this](int query, int limits) {
        setMode(StockMode::isLimitsMode(m_mode) ? limits : query);
    };
    connect(byName, &QPushButton::clicked, this, [choose] { choose(StockMode::Product, StockMode::LimitsByName); });
    connect(byLevel1, &QPushButton::clicked, this, [choose] { choose(StockMode::Level1, StockMode::LimitsByCategory); });
    connect(byLevel2, &QPushButton::clicked, this, [choose] { choose(StockMode::Level2, StockMode::LimitsByCategory); });
    connect(bySupplier, &QPushButton::clicked, this, [this] { setMode(StockMode::Supplier); });
    m_bySupplier = bySupplier;

    m_supplier = new QComboBox(body);
    m_supplier->setObjectName(QStringLiteral("DataCombo1"));
    m_supplier->setMinimumWidth(180);
    m_supplierModel = new QSqlQueryModel(this);
    m_supplier->setModel(m_supplierModel);
    m_supplierCaption = new QLabel(tr("供货单位："), body);
    m_condition = new QLineEdit(body);
    m_condition->setObjectName(QStringLiteral("Text1"));
    m_query = button(QStringLiteral("Command1"), tr("立即查询"), body, tr("先选好查询条件再按这个按钮"));

    auto* conditionRow = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(byName), static_cast<QWidget*>(byLevel1),
                       static_cast<QWidget*>(byLevel2), static_cast<QWidget*>(bySupplier)})
        conditionRow->addWidget(w);
    conditionRow->addSpacing(16);
    conditionRow->addWidget(m_supplierCaption);
    conditionRow->addWidget(m_supplier);
    conditionRow->addSpacing(16);
    conditionRow->addWidget(new QLabel(tr("查询："), body));
    conditionRow->addWidget(m_condition, 1);
    conditionRow->addWidget(m_query);

    // The two grids: results, and the limits (limits modes only).
    m_results = grid(QStringLiteral("DataGrid1"), body);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setSelectionMode(QAbstractItemView::ExtendedSelection); // labels for several rows
    m_resultModel = new StockListModel(this);
    m_results->setModel(m_resultModel);
    m_limits = grid(QStringLiteral("DataGrid2"), body);
    m_limits->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_limits->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_limits->setItemDelegate(new LimitDelegate(m_ctx.prompter, m_limits));
    m_limitsModel = new StockLimitsModel(this);
    m_limits->setModel(m_limitsModel);
    m_limitsHint = new QLabel(body);
    m_limitsHint->setObjectName(QStringLiteral("Label_shangxiaxian"));
    m_limitsHint->setWordWrap(true);
    m_limitsHint->setStyleSheet(QStringLiteral("color: #1a4f8b;"));

    // Total and the buttons under the grid.
    m_total = new QLineEdit(body);
    m_total->setObjectName(QStringLiteral("Text2"));
    m_total->setReadOnly(true);
    m_total->setAlignment(Qt::AlignRight);
    m_total->setMaximumWidth(180);
    m_totalRow = new QWidget(body);
    auto* totalLayout = new QHBoxLayout(m_totalRow);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->addWidget(new QLabel(tr("库存总金额："), m_totalRow));
    totalLayout->addWidget(m_total);
    totalLayout->addWidget(new QLabel(tr("元"), m_totalRow));
    m_export = button(QStringLiteral("Command_shuchu"), tr("输出数据"), body, tr("把查询的结果生成到Exice表格里"));
    m_exportPictures = button(QStringLiteral("Command_shuchutu"), tr("输出数据(图)"), body,
                              tr("把查询的结果连商品图片一起生成到Exice表格里"));
    m_print = button(QStringLiteral("Command_dayin"), tr("打印"), body);
    m_labels = button(QStringLiteral("Command_biaoqian"), tr("打印标签"), body, tr("为列表中选中的商品打印价格标签"));
    m_save = button(QStringLiteral("Command2"), tr("保存退出"), body);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_totalRow);
    bottom->addStretch();
    for (QPushButton* b : {m_export, m_exportPictures, m_print, m_labels, m_save})
        bottom->addWidget(b);

    auto* layout = new QVBoxLayout(body);
    layout->addLayout(top);
    layout->addWidget(m_picker);
    layout->addLayout(conditionRow);
    layout->addWidget(m_results, 1);
    layout->addWidget(m_limitsHint);
    layout->addWidget(m_limits, 1);
    layout->addLayout(bottom);

    connect(m_picker, &ProductPicker::level1Chosen, this, &InventoryWindow::level1Chosen);
    connect(m_picker, &ProductPicker::level2Chosen, this, &InventoryWindow::level2Chosen);
    connect(m_picker, &ProductPicker::productChosen, this, &InventoryWindow::productChosen);
    connect(m_picker, &ProductPicker::failed, this, &InventoryWindow::databaseError);
    connect(m_search, &QLineEdit::textChanged, m_picker, &ProductPicker::showNameSearch);
    connect(refresh, &ClickLabel::clicked, m_picker, &ProductPicker::showAllProducts);
    connect(m_supplier, &QComboBox::activated, this, [this] {
        if (m_mode == StockMode::Supplier)
            m_condition->setText(m_supplier->currentText());
    });
    connect(m_query, &QPushButton::clicked, this, &InventoryWindow::runQuery);
    connect(m_export, &QPushButton::clicked, this, [this] { exportRows(false); });
    connect(m_exportPictures, &QPushButton::clicked, this, [this] { exportRows(true); });
    connect(m_print, &QPushButton::clicked, this, &InventoryWindow::printRows);
    connect(m_labels, &QPushButton::clicked, this, &InventoryWindow::printLabels);
    connect(m_save, &QPushButton::clicked, this, &InventoryWindow::saveLimitsAndClose);
    // A limit is stored when its row is left, so the alert lists and the desk use it at once.
    connect(m_limits->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (before.isValid() && now.row() != before.row() && m_limitsModel->hasChanges())
                    QTimer::singleShot(0, this, [this] { saveLimits(); });
            });
    // Enter in the condition box moves on to "立即查询"; Enter on a button presses it.
    enterMovesTo(m_condition, m_query);
    enterGoesToFound(m_search, m_picker->productView());
    enterGoesToFound(m_picker->prefixBox(), m_picker->productView());
    enterPressesButtons(this);
    connect(toDesk, &ClickLabel::clicked, this, &QWidget::close);
    connect(toPurchasing, &ClickLabel::clicked, this, [this] {
        // Queued: this window is gone by the time purchasing opens. Without an opener of
        // its own it goes the desk's way, with the desk's rights check.
        std::function<void()> open = m_openPurchasing;
        if (!open && parentWidget()) {
            QPointer<ClickLabel> deskCaption = parentWidget()->findChild<ClickLabel*>(QStringLiteral("Label_jinhuo"));
            open = [deskCaption] {
                if (deskCaption)
                    Q_EMIT deskCaption->clicked();
            };
        }
        if (close() && open)
            QMetaObject::invokeMethod(qApp, open, Qt::QueuedConnection);
    });
    return body;
}

void InventoryWindow::refreshSuppliers()
{
    // A supplier added elsewhere joins the list; the chosen one stays chosen.
    const QString chosen = m_supplier->currentIndex() >= 0 ? m_supplier->currentText() : QString();
    const ListQuery list = StockQuery::supplierList();
    m_supplierModel->setQuery(ProductCatalog(m_ctx.db).open(list));
    m_supplier->setCurrentIndex(chosen.isEmpty() ? -1 : m_supplier->findText(chosen));
}

void InventoryWindow::showResultGrid(bool results)
{
    m_results->setVisible(results);
    m_limits->setVisible(!results);
    m_limitsHint->setVisible(!results);
    for (QWidget* w : {static_cast<QWidget*>(m_query), static_cast<QWidget*>(m_export),
                       static_cast<QWidget*>(m_exportPictures), static_cast<QWidget*>(m_print), static_cast<QWidget*>(m_labels),
                       static_cast<QWidget*>(m_supplier), static_cast<QWidget*>(m_supplierCaption),
                       static_cast<QWidget*>(m_bySupplier), m_totalRow})
        w->setVisible(results);
    m_save->setVisible(!results);
}

QString InventoryWindow::limitsHint(int mode)
{
    QString find;
    if (mode == StockMode::LimitsByName)
        find = tr("在上面的商品名称列表里点选商品，");
    else if (mode == StockMode::LimitsByCategory)
        find = tr("在上面的一级或二级分类里点选分类，");
    return tr("改上下限：") + find
           + tr("在下面表格的“上限”“下限”格里输入新的数量，按回车或换到别的行就保存；"
                "“保存退出”保存全部后关闭。");
}

void InventoryWindow::setMode(int mode)
{
    const bool limits = StockMode::isLimitsMode(mode);
    // The limits are for administrators only; for anyone else the menu does nothing.
    if (limits && !m_ctx.session.isAdministrator())
        return;
    for (const ModeTexts& t : kModes) {
        if (t.mode != mode)
            continue;
        m_mode = mode;
        m_title->setText(tr(t.title));
        m_subtitle->setText(tr(t.subtitle));
        m_condition->setText(tr(t.condition));
        break;
    }
    m_limitsHint->setText(limitsHint(mode));
    showResultGrid(!limits);
    if (mode == StockMode::Code) {
        m_condition->setFocus();
        m_condition->selectAll();
    }
    if (mode == StockMode::AboveUpper) {
        bindLimits(StockLimits::aboveUpper());
    } else if (mode == StockMode::BelowLower) {
        bindLimits(StockLimits::belowLower());
    } else if (limits) {
        bindLimits(StockLimits::inCategory({}));
    }
}

void InventoryWindow::bindLimits(const ListQuery& list)
{
    m_limitsSql = list.sql;
    m_limitsParams = list.params;
    try {
        m_limitsModel->setQuery(ProductCatalog(m_ctx.db).open(list));
    } catch (const DbError& e) {
        m_limitsModel->clear();
        databaseError(e.text());
        return;
    }
    m_limitsModel->setHeadings();
    m_limits->hideColumn(StockLimitsModel::Id);
    m_limits->horizontalHeader()->setSectionResizeMode(StockLimitsModel::Name, QHeaderView::Stretch);
    m_limits->setColumnWidth(StockLimitsModel::Code, 110);
    m_limits->setColumnWidth(StockLimitsModel::Quantity, 110);
    m_limits->setColumnWidth(StockLimitsModel::Upper, 110);
    m_limits->setColumnWidth(StockLimitsModel::Lower, 110);
}

StockCondition InventoryWindow::condition() const
{
    return {m_picker->prefix(), m_category4, m_condition->text(), m_supplier->currentText()};
}

void InventoryWindow::refuse(const QString& text)
{
    m_ctx.prompter.inform(text, tr("提示"), Prompter::Icon::Information);
}

void InventoryWindow::databaseError(const QString& text)
{
    informDatabaseError(m_ctx.prompter, text);
}

// A click on a list puts its condition in the box; a refused one is reported first.
bool InventoryWindow::takeClick(const ListClick& r)
{
    if (!r.accepted) {
        refuse(r.message);
        if (!r.condition.isEmpty())
            m_condition->setText(r.condition);
        return false;
    }
    m_condition->setText(r.condition);
    return true;
}

void InventoryWindow::level1Chosen(const QString& shouhao, const QString& entry)
{
    const ListClick r = StockQuery::level1Clicked(m_mode, entry);
    if (!takeClick(r))
        return;
    if (m_mode == StockMode::LimitsByCategory) {
        bindLimits(StockLimits::inCategory(ProductCatalog::normalisedPrefix(shouhao)));
    }
}

void InventoryWindow::level2Chosen(const QString& code4, const QString& entry)
{
    const ListClick r = StockQuery::level2Clicked(m_mode, entry);
    if (!takeClick(r))
        return;
    m_category4 = code4;
    if (m_mode == StockMode::LimitsByCategory) {
        bindLimits(StockLimits::inCategory(code4.size() == 4 ? code4 : QString()));
    }
}

void InventoryWindow::productChosen(const QString& name)
{
    const ListClick r = StockQuery::productClicked(m_mode, name);
    if (!takeClick(r))
        return;
    m_picture->showFile(ProductImages::existingPathFor(m_ctx.folder.imageDir(), name));
    if (m_mode == StockMode::LimitsByName) {
        bindLimits(StockLimits::named(name));
    }
}

void InventoryWindow::runQuery()
{
    const StockCondition asked = condition();
    StockListing listing;
    try {
        listing = StockQuery(m_ctx.db, m_ctx.session).run(m_mode, asked);
        if (listing.outcome == StockListing::Outcome::Listed)
            m_resultModel->setQuery(ProductCatalog(m_ctx.db).open(listing.rows));
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    if (listing.outcome == StockListing::Outcome::NotAllowed)
        return;
    if (listing.outcome == StockListing::Outcome::Refused) {
        refuse(listing.message);
        return;
    }
    if (!listing.condition.isEmpty())
        m_condition->setText(listing.condition);
    m_listed = true;
    m_listedMode = m_mode;
    m_listedCondition = asked;
    m_resultModel->setValueComputed(listing.valueComputed);
    m_total->setText(formatMoney(listing.total));
    m_results->horizontalHeader()->setSectionResizeMode(StockListModel::Name, QHeaderView::Stretch);
    m_results->setColumnWidth(StockListModel::Code, 110);
    m_results->setColumnWidth(StockListModel::Price, 110);
    m_results->setColumnWidth(StockListModel::Unit, 70);
    m_results->setColumnWidth(StockListModel::Quantity, 110);
    m_results->setColumnWidth(StockListModel::Value, 130);
    m_results->setColumnWidth(StockListModel::Barcode, 130);
}

void InventoryWindow::exportRows(bool withPictures)
{
    StockExport e;
    try {
        e = StockQuery(m_ctx.db, m_ctx.session).exportRows(m_mode, condition(), withPictures, m_ctx.folder.imageDir());
    } catch (const DbError& err) {
        databaseError(err.text());
        return;
    }
    if (!e.ok) {
        if (!e.message.isEmpty())
            refuse(e.message);
        return;
    }
    m_total->setText(formatMoney(e.total));
    ExportSaver(m_ctx.prompter, this).save(e.table, tr("库存"));
}

void InventoryWindow::printRows()
{
    if (!m_ctx.session.isAdministrator())
        return;
    StockExport e;
    try {
        e = StockQuery(m_ctx.db, m_ctx.session).exportRows(m_mode, condition(), false, {});
    } catch (const DbError& err) {
        databaseError(err.text());
        return;
    }
    if (!e.ok || e.table.rows.isEmpty()) {
        refuse(e.message.isEmpty() ? StockPrint::nothingToPrint() : e.message);
        return;
    }
    StockSheet sheet = StockSheet::fromExport(e.table, e.total);
    sheet.company = m_ctx.session.PrintUnitName;
    sheet.contact = ListPrint::contactLine(m_ctx.session);
    sheet.title = m_title->text();
    sheet.date = m_ctx.session.TodayText;
    PrintService(m_ctx.prompter, this)
        .printPages(StockPrint::pagesLayout(sheet), StockPrint::paper(), StockPrint::pageCount(sheet), tr("库存"));
}

void InventoryWindow::printLabels()
{
    QStringList codes;
    const QModelIndexList rows = m_results->selectionModel()->selectedRows(StockListModel::Code);
    QList<int> order;
    for (const QModelIndex& i : rows)
        order << i.row();
    std::sort(order.begin(), order.end());
    for (int row : order)
        codes << m_resultModel->index(row, StockListModel::Code).data().toString();
    QList<LabelItem> items;
    try {
        items = ShelfLabels(m_ctx.db).products(codes);
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    if (items.isEmpty()) {
        refuse(tr("请先在列表里选中要打印标签的商品。"));
        return;
    }
    LabelDialog::openOver(m_ctx, items, this);
}

// A limit cell still being typed in is taken over before the changes are looked at.
void InventoryWindow::finishLimitEditing()
{
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != m_limits && m_limits->isAncestorOf(focus))
        m_limits->setFocus();
}

bool InventoryWindow::saveLimits()
{
    finishLimitEditing();
    if (!m_limitsModel->hasChanges())
        return true;
    const StockLimits::Saved saved = StockLimits(m_ctx.db, m_ctx.session).save(m_limitsModel->changes());
    if (!saved.ok) {
        m_ctx.prompter.inform(saved.message, tr("警告"), Prompter::Icon::Exclamation);
        return false;
    }
    m_limitsModel->clearChanges();
    // The grid shows what is stored now; the cursor stays where it was.
    const QModelIndex current = m_limits->currentIndex();
    bindLimits({m_limitsSql, m_limitsParams});
    if (current.isValid() && current.row() < m_limitsModel->rowCount())
        m_limits->setCurrentIndex(m_limitsModel->index(current.row(), current.column()));
    return true;
}

void InventoryWindow::saveLimitsAndClose()
{
    if (saveLimits())
        close();
}

void InventoryWindow::openSuperUserPanel()
{
    if (m_superUserPanel) {
        m_superUserPanel(this);
        return;
    }
    QDialog panel(this);
    panel.setObjectName(QStringLiteral("chaojiyonghu"));
    panel.setWindowTitle(tr("超级用户管理"));
    panel.resize(480, 320);
    panel.exec();
}

void InventoryWindow::closeEvent(QCloseEvent* event)
{
    finishLimitEditing();
    if (m_limitsModel->hasChanges()) {
        if (m_ctx.prompter.askYesByDefault(tr("库存上下限的修改还没有保存。\n保存请按“是”，不保存请按“否”"), tr("提示"))) {
            if (!saveLimits()) {
                event->ignore();
                return;
            }
        } else {
            m_limitsModel->clearChanges();
        }
    }
    event->accept();
}
