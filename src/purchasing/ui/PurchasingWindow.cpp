#include "purchasing/ui/PurchasingWindow.h"

#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "common/ui/NumberBoxes.h"
#include "common/ui/ClickLabel.h"
#include "common/ui/EnterKeys.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ScreenFit.h"
#include "common/ui/PrintService.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "inventory/ui/ImagesWindow.h"
#include "inventory/ui/PicturePreview.h"
#include "masterdata/ProductImages.h"
#include "masterdata/ui/ProductPicker.h"
#include "purchasing/PurchaseNumbers.h"
#include "purchasing/PurchaseOrder.h"
#include "purchasing/PurchaseProducts.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "purchasing/Suppliers.h"
#include "purchasing/ui/NewProductDialog.h"
#include "purchasing/ui/PurchaseGrid.h"
#include "purchasing/ui/SupplierDialog.h"
#include "reports/ui/ExportSaver.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <utility>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Enter in a box moves the focus on (the allowed-character filter would drop it). The
// next field may depend on the mode, so it is asked for at the moment.
class EnterMovesOn : public QObject
{
public:
    EnterMovesOn(QWidget* next, QObject* parent)
        : EnterMovesOn([next = QPointer<QWidget>(next)] { return next.data(); }, parent)
    {
    }
    EnterMovesOn(std::function<QWidget*()> next, QObject* parent) : QObject(parent), m_next(std::move(next)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (QWidget* next = m_next())
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QWidget*()> m_next;
};

QPointer<PurchasingWindow>& openWindow()
{
    static QPointer<PurchasingWindow> window;
    return window;
}

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

const char* const kConditionTip = "被选为查询条件时会变成红色";

} // namespace

PurchasingWindow::PurchasingWindow(AppContext ctx, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_document(ctx.db)
{
    setObjectName(QStringLiteral("jinhuo"));
    setWindowTitle(tr("进货管理"));
    setWindowFlag(Qt::Window);
    buildMenus();
    setCentralWidget(buildBody());
    ScreenFit::resizeWithin(this, {1120, 780});

    // Opening: the date, an empty document (or the one an earlier run left, when the user
    // takes it back), the next number, the lists.
    const QString today = m_ctx.session.TodayText.isEmpty()
                              ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                              : m_ctx.session.TodayText;
    m_dateTitle->setText(today);
    try {
        const auto leftover = m_document.leftoverDraft();
        if (leftover && askToResumeDraft(m_ctx.prompter)) {
            m_document.resume(*leftover);
            m_title->setText(titleOf(*leftover));
            refreshTotal();
        } else {
            m_document.switchTo(PurchaseDocument::Mode::Entry);
        }
        m_number->setText(PurchaseNumbers::next(m_ctx.db));
        m_date->addItems(PurchaseQueries(m_ctx.db, m_ctx.session).dates());
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
    m_date->setEditText(today);
    m_picker->reload();
    refreshLists();
    refreshDocumentGrid();
    showModeButtons();
    connect(&m_ctx.db.changes(), &ChangeNotifier::changed, this, &PurchasingWindow::shopChanged);
    enterPressesButtons(this);
    m_grid->installEventFilter(this);
    m_supplier->installEventFilter(this);
}

bool PurchasingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_supplier && event->type() == QEvent::FocusIn && m_supplier->lineEdit()) {
        // Entering the box selects its text, so typing replaces the last supplier.
        QTimer::singleShot(0, m_supplier->lineEdit(), &QLineEdit::selectAll);
    } else if (watched == m_grid && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // A cell being edited has its own editor, which gets its keys itself.
        deleteCurrentLine();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Delete on a line of a document that waits for its commit removes that line.
void PurchasingWindow::deleteCurrentLine()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || m_model->layout() != PurchaseLinesModel::Layout::Document
        || !m_document.linesEditable())
        return;
    const qint64 lineId = m_model->record(current.row()).value(0).toLongLong();
    const PurchaseResult r = m_document.deleteLine(lineId);
    showNotice(r.notice);
    if (!r.done)
        return;
    refreshDocumentGrid();
    refreshTotal();
    m_commit->setEnabled(m_document.hasPendingLines());
    m_returnCommit->setEnabled(m_document.hasPendingLines());
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::min(current.row(), m_model->rowCount() - 1), current.column()));
}

PurchasingWindow::~PurchasingWindow() = default;

PurchasingWindow* PurchasingWindow::showOver(AppContext ctx, QWidget* parent)
{
    PurchasingWindow* window =
        FormHelpers::showSingle(openWindow(), [&] { return new PurchasingWindow(ctx, parent); });
    window->m_name->setFocus();
    return window;
}

void PurchasingWindow::buildMenus()
{
    auto item = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu ? menu->addAction(text) : menuBar()->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    connect(item(nullptr, "jinhuoluru", tr("进货录入")), &QAction::triggered, this, &PurchasingWindow::enterStockIn);
    connect(item(nullptr, "tuihuoluru", tr("退货录入")), &QAction::triggered, this, &PurchasingWindow::enterReturn);

    FormHelpers::openMenusOnF10(this, menuBar());
    QMenu* stockInQueries = menuBar()->addMenu(tr("进货查询"));
    stockInQueries->setObjectName(QStringLiteral("jinhuochaxun"));
    QMenu* returnQueries = menuBar()->addMenu(tr("退货查询"));
    returnQueries->setObjectName(QStringLiteral("tuihuochaxun"));
    const struct
    {
        QMenu* menu;
        const char* name;
        const char* text;
        int mode;
    } queries[] = {
        {stockInQueries, "anjinhuoriqi", "按进货日期查询", PurchaseQueries::ByDate},
        {stockInQueries, "anshangpin", "按商品名称查询", PurchaseQueries::ByProduct},
        {stockInQueries, "angonghuodanwei", "按供货单位查询", PurchaseQueries::BySupplier},
        {stockInQueries, "andanhao", "按进（退）货单号查询", PurchaseQueries::ByNumber},
        {returnQueries, "antuihuoriqi", "按退货日期查询", PurchaseQueries::ReturnsByDate},
        {returnQueries, "antuihuoshangpin", "按商品名称查询", PurchaseQueries::ReturnsByProduct},
        {returnQueries, "antuihuodanwei", "按供货单位查询", PurchaseQueries::ReturnsBySupplier},
        {returnQueries, "antuihuodanhao", "按进（退）货单号查询", PurchaseQueries::ByNumber},
    };
    for (const auto& q : queries) {
        QAction* a = item(q.menu, q.name, tr(q.text));
        const bool returns = q.menu == returnQueries;
        connect(a, &QAction::triggered, this, [this, mode = q.mode, returns] {
            enterQuery(mode);
            m_title->setText(returns ? tr("退货查询") : tr("进货查询"));
        });
    }
    connect(item(nullptr, "caigoudan", tr("采购单")), &QAction::triggered, this, &PurchasingWindow::enterOrder);
    connect(item(nullptr, "tuxiang", tr("图像管理")), &QAction::triggered, this,
            [this] { ImagesWindow::showOver(m_ctx, this); });
}

QWidget* PurchasingWindow::buildBody()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);

    // Mode title and date.
    auto* top = new QHBoxLayout;
    m_title = new QLabel(tr("进货录入"), central);
    m_title->setObjectName(QStringLiteral("Label1"));
    QFont tf = m_title->font();
    tf.setPointSize(20);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setStyleSheet(QStringLiteral("color: #b00000"));
    m_dateTitle = new QLabel(central);
    m_dateTitle->setObjectName(QStringLiteral("Label3"));
    top->addWidget(m_title);
    top->addStretch();
    top->addWidget(m_dateTitle);
    outer->addLayout(top);

    // Product picking: the shared lists, the unit list and the picture.
    ProductPicker::Names names = ProductPicker::Names::backOffice();
    names.keywordTip = tr("双击可以增减商品的关键字");
    m_picker = new ProductPicker(m_ctx.db, names, central);
    m_units = new QListWidget(m_picker);
    m_units->setObjectName(QStringLiteral("DataList5"));
    m_picture = new PicturePreview(QStringLiteral("Image5"), QSize(150, 120), m_picker);
    m_picker->grid()->addWidget(caption(tr("单位"), m_picker), 0, 4);
    m_picker->grid()->addWidget(m_units, 1, 4);
    m_picker->grid()->addWidget(m_picture, 1, 5);
    m_picker->grid()->setColumnStretch(4, 1);
    m_level2Code = box("Text3", m_picker);
    m_level2Code->setMaximumWidth(50);
    m_level2Code->setReadOnly(true);
    m_category = box("Text10", m_picker, tr("新商品入库时请输入四位商品归类代号"));
    m_category->setMaxLength(4);
    m_category->setMaximumWidth(80);
    m_picker->bottomRow()->addWidget(m_level2Code);
    m_picker->bottomRow()->addSpacing(16);
    m_picker->bottomRow()->addWidget(caption(tr("商品归类"), m_picker, tr("新商品入库时请输入四位商品归类代号")));
    m_picker->bottomRow()->addWidget(m_category);
    m_picker->bottomRow()->addStretch();
    outer->addWidget(m_picker, 3);

    // The line.
    auto* entry = new QGridLayout;
    m_code = box("Text1", central);
    m_code->setReadOnly(true);
    m_name = box("Text8", central);
    m_unit = box("Text7", central, tr("只要输过一次以后电脑会自动记下"));
    m_quantity = box("Text4", central);
    m_price = box("Text5", central);
    m_amount = box("Text6", central);
    m_amount->setReadOnly(true);
    m_supplier = new QComboBox(central);
    m_supplier->setObjectName(QStringLiteral("DataCombo5"));
    m_supplier->setEditable(true);
    m_supplier->setInsertPolicy(QComboBox::NoInsert);
    m_date = new QComboBox(central);
    m_date->setObjectName(QStringLiteral("DataCombo1"));
    m_date->setEditable(true);
    m_date->setInsertPolicy(QComboBox::NoInsert);
    m_nameCaption = caption(tr("商品名称及规格"), central);
    m_supplierCaption = caption(tr("供货单位"), central);
    m_dateCaption = caption(tr("时 间"), central);
    const struct
    {
        QWidget* caption;
        QWidget* field;
        int stretch;
    } fields[] = {
        {caption(tr("商品编号"), central), m_code, 2}, {m_nameCaption, m_name, 5},
        {caption(tr("单位"), central), m_unit, 1},     {caption(tr("数量"), central), m_quantity, 1},
        {caption(tr("进货单价"), central), m_price, 1}, {caption(tr("金额"), central), m_amount, 1},
        {m_supplierCaption, m_supplier, 3},           {m_dateCaption, m_date, 2},
    };
    int col = 0;
    for (const auto& f : fields) {
        entry->addWidget(f.caption, 0, col);
        entry->addWidget(f.field, 1, col);
        entry->setColumnStretch(col, f.stretch);
        ++col;
    }
    outer->addLayout(entry);

    auto* lineRow = new QHBoxLayout;
    m_stock = new QLabel(central);
    m_stock->setObjectName(QStringLiteral("Label17"));
    m_stock->setMinimumWidth(80);
    m_cost = new QLabel(central);
    m_cost->setObjectName(QStringLiteral("Label20"));
    m_cost->setMinimumWidth(80);
    for (QLabel* l : {m_stock, m_cost})
        l->setFrameShape(QFrame::StyledPanel);
    m_newProduct = button("Command5", tr("新商品录入"), central, tr("新增商品请按此键"));
    m_supplierInfo = button("Command4", tr("单位信息"), central, tr("供货单位信息详情"));
    m_add = button("Command11", tr("加入进货单"), central, tr("按此键之前要选好你所输的商品要存放的二级分类"));
    m_returnAdd = button("Command1", tr("加入退货单"), central);
    m_orderAdd = button("Command3", tr("加入采购单"), central);
    lineRow->addWidget(caption(tr("库存数量"), central));
    lineRow->addWidget(m_stock);
    lineRow->addWidget(caption(tr("库存均价"), central));
    lineRow->addWidget(m_cost);
    lineRow->addStretch();
    lineRow->addWidget(m_newProduct);
    lineRow->addWidget(m_supplierInfo);
    lineRow->addSpacing(24);
    lineRow->addWidget(m_add);
    lineRow->addWidget(m_returnAdd);
    lineRow->addWidget(m_orderAdd);
    outer->addLayout(lineRow);

    m_grid = new PurchaseGrid(central);
    m_model = new PurchaseLinesModel(this);
    m_grid->setModel(m_model);
    m_model->setEditHandler([this](qint64 id, const QString& q, const QString& p) { return gridEdited(id, q, p); });
    outer->addWidget(m_grid, 3);

    // Totals, number, commits, queries, print and export.
    auto* bottom = new QHBoxLayout;
    m_total = box("Text2", central);
    m_total->setReadOnly(true);
    m_total->setMaximumWidth(120);
    m_number = box("Text11", central, tr("在来货单上记下这个号可以方便事后查询此单据"));
    m_number->setReadOnly(true);
    m_number->setMaximumWidth(90);
    m_queryNumberLabel = caption(tr("查询单号："), central, tr(kConditionTip));
    m_queryNumber = box("Text12", central);
    m_queryNumber->setMaximumWidth(90);
    m_commit = button("Command12", tr("&P 入库单确认"), central, tr("确定所填的单准确无误时按下"));
    m_returnCommit = button("Command9", tr("退货单确认"), central);
    m_query = button("Command8", tr("立即查询"), central, tr("先选好了查询条件后再按“查询”"));
    m_print = button("command6", tr("打 印"), central);
    m_export = button("Command10", tr("输出数据"), central, tr("输出不带图片的Exice表格"));
    m_exportPictures = button("Command13", tr("输出数据(图)"), central, tr("输出带图片的Exice表格"));
    bottom->addWidget(caption(tr("合计金额："), central));
    bottom->addWidget(m_total);
    bottom->addWidget(caption(tr("元"), central));
    bottom->addSpacing(16);
    bottom->addWidget(caption(tr("进（退）货单号："), central, tr("在来货单上记下这个号可以方便事后查询此单据")));
    bottom->addWidget(m_number);
    bottom->addWidget(m_queryNumberLabel);
    bottom->addWidget(m_queryNumber);
    bottom->addStretch();
    for (QPushButton* b : {m_commit, m_returnCommit, m_query, m_print, m_export, m_exportPictures})
        bottom->addWidget(b);
    outer->addLayout(bottom);

    // Key rules: numbers only in quantity and price, digits in the category code and the
    // number to look for; Enter moves on.
    m_quantity->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789."), true, m_ctx.prompter, this));
    m_quantity->installEventFilter(new EnterMovesOn(m_price, this));
    m_price->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789."), true, m_ctx.prompter, this));
    m_price->installEventFilter(new EnterMovesOn(m_supplier, this));
    m_category->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789"), true, m_ctx.prompter, this));
    m_queryNumber->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789"), true, m_ctx.prompter, this));
    m_queryNumber->installEventFilter(new EnterMovesOn(m_query, this));
    // The rest of the line the same way, from the name to the button of the mode.
    m_name->installEventFilter(new EnterMovesOn(m_unit, this));
    m_unit->installEventFilter(new EnterMovesOn(m_quantity, this));
    m_supplier->installEventFilter(new EnterMovesOn(m_date, this));
    m_date->installEventFilter(new EnterMovesOn(
        [this]() -> QWidget* {
            for (QPushButton* b : {m_add, m_returnAdd, m_orderAdd, m_query})
                if (b->isVisible())
                    return b;
            return nullptr;
        },
        this));

    connect(m_picker, &ProductPicker::productChosen, this, &PurchasingWindow::chooseProduct);
    connect(m_picker, &ProductPicker::level1Chosen, this, [this](const QString& code) { chooseLevel1(code); });
    connect(m_picker, &ProductPicker::level2Chosen, this, [this](const QString& code4) { chooseLevel2(code4); });
    connect(m_picker, &ProductPicker::failed, this, &PurchasingWindow::showDatabaseError);
    connect(m_units, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { chooseUnit(i->text()); });
    connect(m_units, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) { chooseUnit(i->text()); });
    connect(m_name, &QLineEdit::textEdited, this, &PurchasingWindow::nameTyped);
    // Pasted numbers are judged by the desk's rule before the amount is worked out.
    NumberBoxes::guard(m_quantity, m_ctx.prompter, Messages::NumberKind::Quantity);
    NumberBoxes::guard(m_price, m_ctx.prompter);
    connect(m_quantity, &QLineEdit::textChanged, this, &PurchasingWindow::recomputeAmount);
    connect(m_price, &QLineEdit::textChanged, this, &PurchasingWindow::recomputeAmount);
    connect(m_add, &QPushButton::clicked, this, &PurchasingWindow::addLine);
    connect(m_commit, &QPushButton::clicked, this, &PurchasingWindow::commitStockIn);
    connect(m_returnAdd, &QPushButton::clicked, this, &PurchasingWindow::addReturnLine);
    connect(m_returnCommit, &QPushButton::clicked, this, &PurchasingWindow::commitReturn);
    connect(m_orderAdd, &QPushButton::clicked, this, &PurchasingWindow::addOrderLine);
    connect(m_query, &QPushButton::clicked, this, &PurchasingWindow::runQuery);
    connect(m_print, &QPushButton::clicked, this, &PurchasingWindow::print);
    connect(m_export, &QPushButton::clicked, this, [this] { exportRows(false); });
    connect(m_exportPictures, &QPushButton::clicked, this, [this] { exportRows(true); });
    connect(m_newProduct, &QPushButton::clicked, this, &PurchasingWindow::newProduct);
    connect(m_supplierInfo, &QPushButton::clicked, this, &PurchasingWindow::supplierDetails);
    return central;
}

// ---- modes

bool PurchasingWindow::switchMode(PurchaseDocument::Mode mode)
{
    // Lines not committed yet would be lost without a word.
    if (m_document.hasPendingLines() && m_document.mode() != PurchaseDocument::Mode::Order
        && !m_ctx.prompter.ask(tr("这张单据还没有确认，换到别的项目后它将被放弃。\n"
                                  "放弃请按“是”，不放弃请按“否”"),
                               tr("重要提示")))
        return false;
    try {
        m_document.switchTo(mode);
    } catch (const DbError& e) {
        showDatabaseError(e.text());
        return false;
    }
    m_queryMode = PurchaseQueries::NoMode;
    m_listing = {};
    m_listedMode = PurchaseQueries::NoMode;
    m_newName = false;
    clearLineFields();
    m_supplier->setEditText(QString());
    m_total->clear();
    refreshDocumentGrid();
    showModeButtons();
    setConditionHighlight();
    return true;
}

void PurchasingWindow::showModeButtons()
{
    using Mode = PurchaseDocument::Mode;
    const Mode mode = m_document.mode();
    m_add->setVisible(mode == Mode::Entry);
    m_commit->setVisible(mode == Mode::Entry);
    m_commit->setEnabled(m_document.hasPendingLines());
    m_returnAdd->setVisible(mode == Mode::Return);
    m_returnCommit->setVisible(mode == Mode::Return);
    m_returnCommit->setEnabled(m_document.hasPendingLines());
    m_orderAdd->setVisible(mode == Mode::Order);
    m_query->setVisible(mode == Mode::Query);
    m_query->setEnabled(mode == Mode::Query);
    const bool byNumber = mode == Mode::Query && m_queryMode == PurchaseQueries::ByNumber;
    m_queryNumberLabel->setVisible(byNumber);
    m_queryNumber->setVisible(byNumber);
    m_export->setEnabled(mode == Mode::Query || mode == Mode::Order);
    m_exportPictures->setEnabled(mode == Mode::Query || mode == Mode::Order);
    // A return is always of products in the catalogue: no category to choose.
    m_category->setReadOnly(mode == Mode::Return);
    m_newProduct->setEnabled(mode == Mode::Entry || mode == Mode::Order);
}

QString PurchasingWindow::titleOf(PurchaseDocument::Mode mode)
{
    switch (mode) {
    case PurchaseDocument::Mode::Return: return tr("库存退货录入");
    case PurchaseDocument::Mode::Order: return tr("采 购 单");
    default: return tr("进货录入");
    }
}

void PurchasingWindow::enterStockIn()
{
    if (!switchMode(PurchaseDocument::Mode::Entry))
        return;
    m_title->setText(titleOf(PurchaseDocument::Mode::Entry));
    m_name->setFocus();
}

void PurchasingWindow::enterReturn()
{
    if (!switchMode(PurchaseDocument::Mode::Return))
        return;
    m_title->setText(titleOf(PurchaseDocument::Mode::Return));
    m_name->setFocus();
}

void PurchasingWindow::enterOrder()
{
    if (!switchMode(PurchaseDocument::Mode::Order))
        return;
    m_title->setText(titleOf(PurchaseDocument::Mode::Order));
    m_name->setFocus();
}

void PurchasingWindow::enterQuery(int queryMode)
{
    if (m_document.mode() != PurchaseDocument::Mode::Query && !switchMode(PurchaseDocument::Mode::Query))
        return;
    m_queryMode = queryMode;
    // The rows of the last query do not belong to the new item: nothing shows, prints or
    // exports until "立即查询" runs it.
    m_listing = {};
    m_listedMode = PurchaseQueries::NoMode;
    m_total->clear();
    refreshDocumentGrid();
    m_title->setText(PurchaseQueries::isReturnMode(queryMode) ? tr("退货查询") : tr("进货查询"));
    showModeButtons();
    setConditionHighlight();
    if (queryMode == PurchaseQueries::ByNumber)
        m_queryNumber->setFocus();
}

void PurchasingWindow::setConditionHighlight()
{
    const bool query = m_document.mode() == PurchaseDocument::Mode::Query;
    const int m = m_queryMode;
    const struct
    {
        QLabel* label;
        bool on;
    } conditions[] = {
        {m_dateCaption, query && (m == PurchaseQueries::ByDate || m == PurchaseQueries::ReturnsByDate)},
        {m_nameCaption, query && (m == PurchaseQueries::ByProduct || m == PurchaseQueries::ReturnsByProduct)},
        {m_supplierCaption, query && (m == PurchaseQueries::BySupplier || m == PurchaseQueries::ReturnsBySupplier)},
        {m_queryNumberLabel, query && m == PurchaseQueries::ByNumber},
    };
    for (const auto& c : conditions) {
        c.label->setStyleSheet(c.on ? QStringLiteral("color: red") : QString());
        c.label->setToolTip(tr(kConditionTip));
    }
}

// ---- the line fields

void PurchasingWindow::chooseLevel1(const QString& shouhao)
{
    m_category->setText(shouhao);
    m_level2Code->clear();
}

void PurchasingWindow::chooseLevel2(const QString& code4)
{
    m_level2Code->setText(code4.mid(2, 2));
    m_category->setText(code4);
}

void PurchasingWindow::chooseUnit(const QString& unit)
{
    m_picker->showProducts(PurchaseProducts::productsWithUnit(unit));
}

void PurchasingWindow::chooseProduct(const QString& name)
{
    m_newName = false;
    for (QLineEdit* e : {m_code, m_category, m_unit, m_quantity, m_price, m_amount})
        e->clear();
    m_stock->clear();
    m_cost->clear();
    m_name->setText(name);
    try {
        if (const auto facts = PurchaseProducts(m_ctx.db, m_ctx.session).byName(name))
            showFacts(*facts);
        setSupplierList(Suppliers(m_ctx.db).suppliersOf(name));
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
    showPicture(name);
    m_quantity->setFocus();
}

void PurchasingWindow::nameTyped(const QString& text)
{
    if (m_newName)
        return;
    m_picker->showNameSearch(text);
    try {
        const auto facts = PurchaseProducts(m_ctx.db, m_ctx.session).uniqueMatch(text);
        if (facts) {
            m_name->setText(facts->name);
            showFacts(*facts);
            showPicture(facts->name);
        } else {
            m_unit->clear();
            m_code->clear();
            m_stock->clear();
            m_cost->clear();
            m_picture->clearPicture();
        }
        setSupplierList(Suppliers(m_ctx.db).suppliersOf(facts ? facts->name : text));
    } catch (const DbError&) {
        // The search is a convenience while typing; the add-line checks come later.
    }
}

void PurchasingWindow::showFacts(const PurchaseProductFacts& facts)
{
    m_code->setText(facts.code);
    m_category->setText(facts.category);
    m_unit->setText(facts.unit);
    m_stock->setText(facts.stock);
    m_cost->setText(facts.cost);
}

void PurchasingWindow::recomputeAmount()
{
    m_amount->setText(purchaseLineAmountText(m_quantity->text(), m_price->text()));
}

void PurchasingWindow::showPicture(const QString& name)
{
    m_picture->showFile(ProductImages::existingPathFor(m_ctx.folder.imageDir(), name));
}

PurchaseLineInput PurchasingWindow::lineInput() const
{
    return {m_code->text(),   m_name->text(),     m_unit->text(),          m_quantity->text(), m_price->text(),
            m_amount->text(), m_supplier->currentText(), m_date->currentText(), m_category->text()};
}

void PurchasingWindow::clearLineFields()
{
    for (QLineEdit* e : {m_code, m_category, m_level2Code, m_name, m_unit, m_quantity, m_price, m_amount})
        e->clear();
    m_stock->clear();
    m_cost->clear();
    m_picture->clearPicture();
}

void PurchasingWindow::setSupplierList(const QStringList& names)
{
    const QString typed = m_supplier->currentText();
    m_supplier->clear();
    m_supplier->addItems(names);
    m_supplier->setEditText(typed);
}

// ---- grid and lists

void PurchasingWindow::refreshDocumentGrid()
{
    try {
        m_model->show(ScratchTables(m_ctx.db).openDocumentLines(), PurchaseLinesModel::Layout::Document);
    } catch (const DbError& e) {
        showDatabaseError(e.text());
        return;
    }
    m_model->setEditable(m_document.linesEditable());
    m_grid->layoutColumns();
}

void PurchasingWindow::refreshTotal()
{
    try {
        m_total->setText(purchaseDocumentTotal(m_ctx.db));
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
}

void PurchasingWindow::refreshLists()
{
    try {
        setSupplierList(Suppliers(m_ctx.db).stockInSuppliers());
        const QString chosenUnit = m_units->currentItem() ? m_units->currentItem()->text() : QString();
        m_units->clear();
        m_units->addItems(PurchaseProducts(m_ctx.db, m_ctx.session).units());
        if (const QList<QListWidgetItem*> found = m_units->findItems(chosenUnit, Qt::MatchExactly);
            !chosenUnit.isEmpty() && !found.isEmpty())
            m_units->setCurrentItem(found.first());
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
}

void PurchasingWindow::shopChanged(const ShopChange& change)
{
    if (!change.touches(ShopChange::Kinds(ShopChange::Suppliers) | ShopChange::Products | ShopChange::Keywords))
        return;
    if (isVisible())
        refreshLists();
    else
        m_listsStale = true;
}

void PurchasingWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(m_listsStale, false))
        refreshLists();
}

bool PurchasingWindow::gridEdited(qint64 lineId, const QString& quantity, const QString& price)
{
    const PurchaseResult r = m_document.editLine({lineId, quantity, price});
    showNotice(r.notice);
    if (!r.done)
        return false;
    m_total->clear();
    // The model is reset after the editor has let go of it.
    QTimer::singleShot(0, this, [this] { refreshDocumentGrid(); });
    return true;
}

// ---- actions

void PurchasingWindow::showNotice(const PurchaseNotice& notice)
{
    if (!notice.isEmpty())
        m_ctx.prompter.inform(notice.text, notice.title, notice.icon);
}

void PurchasingWindow::showDatabaseError(const QString& text)
{
    informDatabaseError(m_ctx.prompter, text);
}

// Shows an add's notice; an added line shows in the grid and the line fields empty.
bool PurchasingWindow::showAdded(const PurchaseResult& result)
{
    showNotice(result.notice);
    if (!result.done)
        return false;
    refreshDocumentGrid();
    refreshTotal();
    clearLineFields();
    return true;
}

// A committed document stays on screen under its number for printing; the line fields,
// the supplier and the commit button clear and the next number is shown.
void PurchasingWindow::showCommitted(const QString& number, QPushButton* commitButton, bool productsChanged)
{
    m_committedNumber = number;
    refreshDocumentGrid();
    refreshTotal();
    // New products show in every product list at once, the desk's included.
    if (productsChanged)
        ProductPicker::reloadEverywhere();
    refreshLists();
    clearLineFields();
    m_supplier->setEditText(QString());
    commitButton->setEnabled(false);
    try {
        m_number->setText(PurchaseNumbers::next(m_ctx.db));
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
    m_print->setFocus();
}

void PurchasingWindow::addLine()
{
    m_newName = false;
    // The supplier stays: the lines of one delivery name it once.
    if (!showAdded(StockIn(m_ctx.db, m_ctx.session, m_document).addLine(lineInput())))
        return;
    m_commit->setEnabled(true);
    m_name->setFocus();
}

// Stock-in and return commit alike: the cell being edited first, then the service.
template <class Commit>
void PurchasingWindow::commitWith(Commit&& service, QPushButton* commitButton, bool productsChanged)
{
    m_grid->finishEditing();
    const PurchaseResult r = service.commit();
    showNotice(r.notice);
    if (r.done)
        showCommitted(service.committedNumber(), commitButton, productsChanged);
}

void PurchasingWindow::commitStockIn()
{
    commitWith(StockIn(m_ctx.db, m_ctx.session, m_document), m_commit, true);
}

void PurchasingWindow::addReturnLine()
{
    if (!showAdded(ReturnToSupplier(m_ctx.db, m_ctx.session, m_document).addLine(lineInput())))
        return;
    m_supplier->setEditText(QString());
    m_returnCommit->setEnabled(true);
    m_name->setFocus();
}

void PurchasingWindow::commitReturn()
{
    commitWith(ReturnToSupplier(m_ctx.db, m_ctx.session, m_document), m_returnCommit, false);
}

void PurchasingWindow::addOrderLine()
{
    if (showAdded(PurchaseOrder(m_ctx.db, m_document).addLine(lineInput())))
        m_name->setFocus();
}

void PurchasingWindow::runQuery()
{
    if (m_document.mode() != PurchaseDocument::Mode::Query)
        return;
    QString condition;
    switch (m_queryMode) {
    case PurchaseQueries::ByDate:
    case PurchaseQueries::ReturnsByDate:
        condition = m_date->currentText();
        break;
    case PurchaseQueries::ByProduct:
    case PurchaseQueries::ReturnsByProduct:
        condition = m_name->text();
        break;
    case PurchaseQueries::BySupplier:
    case PurchaseQueries::ReturnsBySupplier:
        condition = m_supplier->currentText();
        break;
    case PurchaseQueries::ByNumber:
        condition = m_queryNumber->text();
        break;
    default:
        break;
    }
    PurchaseQueries queries(m_ctx.db, m_ctx.session);
    const PurchaseQueries::Outcome out = queries.run(m_queryMode, condition);
    if (out.ran) {
        m_listing = out.listing;
        m_listedMode = m_queryMode;
        m_total->setText(out.total);
        try {
            m_model->show(queries.open(out.listing), PurchaseLinesModel::Layout::Query);
        } catch (const DbError& e) {
            showDatabaseError(e.text());
        }
        m_model->setEditable(false);
        m_grid->layoutColumns();
    }
    showNotice(out.notice);
}

PurchaseSheet PurchasingWindow::currentSheet() const
{
    PurchaseSheets sheets(m_ctx.db, m_ctx.session);
    if (m_document.mode() == PurchaseDocument::Mode::Query)
        return sheets.forQuery(m_listedMode, m_listing, {});
    // After a commit the lines on screen are that document, under its own number.
    const QString number = m_document.state() == PurchaseDocument::State::Committed ? m_committedNumber
                                                                                   : m_number->text();
    return sheets.forDocument(m_document.mode(), number, m_date->currentText());
}

void PurchasingWindow::print()
{
    PurchaseSheet sheet;
    try {
        sheet = currentSheet();
    } catch (const DbError& e) {
        showDatabaseError(e.text());
        return;
    }
    if (sheet.rows.isEmpty()) {
        m_ctx.prompter.inform(PurchaseSheets::nothingToPrint(), tr("提示"));
        return;
    }
    if (m_printHook) {
        m_printHook(sheet);
        return;
    }
    PrintService(m_ctx.prompter, this)
        .printPages(PurchasePrint::pagesLayout(sheet), PurchasePrint::paper(), PurchasePrint::pageCount(sheet),
                    sheet.title.simplified().remove(QLatin1Char(' ')));
}

void PurchasingWindow::exportRows(bool withPictures)
{
    PurchaseSheet sheet;
    try {
        sheet = currentSheet();
    } catch (const DbError& e) {
        showDatabaseError(e.text());
        return;
    }
    const ExportTable table =
        PurchaseSheets(m_ctx.db, m_ctx.session).exportTable(sheet, withPictures, m_ctx.folder.imageDir());
    ExportSaver(m_ctx.prompter, this).save(table, sheet.title.simplified().remove(QLatin1Char(' ')));
}

void PurchasingWindow::newProduct()
{
    m_newName = true;
    try {
        setSupplierList(Suppliers(m_ctx.db).stockInSuppliers());
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
    NewProductDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        m_newName = false;
        return;
    }
    const QString supplier = m_supplier->currentText();
    m_name->setText(dialog.productName());
    m_code->clear();
    m_stock->clear();
    m_cost->clear();
    m_picture->clearPicture();
    activateWindow();
    m_unit->setFocus();
    m_supplier->setEditText(supplier);
}

void PurchasingWindow::supplierDetails()
{
    const QString supplier = m_supplier->currentText().trimmed();
    if (supplier.isEmpty()) {
        m_ctx.prompter.inform(tr("  请选择供货单位简名。"), tr("提示"));
        return;
    }
    SupplierDialog dialog(m_ctx, supplier, this);
    dialog.exec();
    if (dialog.deleted()) {
        try {
            setSupplierList(Suppliers(m_ctx.db).stockInSuppliers());
        } catch (const DbError& e) {
            showDatabaseError(e.text());
        }
        m_supplier->setEditText(QString());
    }
}

void PurchasingWindow::closeEvent(QCloseEvent* event)
{
    if (m_document.hasPendingLines() && m_document.mode() != PurchaseDocument::Mode::Order
        && !m_ctx.prompter.ask(tr("这张单据还没有确认，关闭后它将被放弃。\n"
                                  "放弃请按“是”，不放弃请按“否”"),
                               tr("重要提示"))) {
        event->ignore();
        return;
    }
    try {
        m_document.clear();
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
    QMainWindow::closeEvent(event);
}
