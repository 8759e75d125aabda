#include "salesdesk/ui/MainWindow.h"

#include "common/Formats.h"
#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "common/ui/ClickLabel.h"
#include "common/ui/NumberDelegate.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ScreenFit.h"
#include "common/ui/NumberBoxes.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "masterdata/ProductImages.h"
#include "masterdata/ui/ProductPicker.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/DocumentNumbers.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/ui/SlipPrintActions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The menu bar in its order. depth 0: top-level menu, 1: item, 2: item of a submenu.
// A top-level entry without items is an action on the bar itself.
struct MenuEntry
{
    const char* name;
    const char* caption;
    int depth;
    int queryType; // 0: not a query entry
};

const MenuEntry kMenu[] = {
    {"bangzh", "工具", 0, 0},
    {"bf", "数据备份", 1, 0},
    {"hf", "数据恢复", 1, 0},
    {"biaoge", "打印表格设置", 1, 0},
    {"shuo", "修改公司名与说明", 1, 0},
    {"chxun1", "查询", 0, 0},
    {"bianhao", "按单据单号查询", 1, 35},
    {"huizong", "销售汇总查询", 1, -1},
    {"anri", "按日汇总查询", 2, 11},
    {"anyue", "按月汇总查询", 2, 12},
    {"annian", "按年汇总查询", 2, 13},
    {"shping", "按商品名称查询", 1, -1},
    {"spanri", "按日查询", 2, 21},
    {"spanyue", "按月查询", 2, 22},
    {"spannian", "按年查询", 2, 23},
    {"kehu", "按客户名称查询", 1, -1},
    {"khanri", "按日查询", 2, 31},
    {"khanyue", "按月查询", 2, 32},
    {"khannian", "按年查询", 2, 33},
    {"danjuhao", "按单据单号查询", 2, 34},
    {"fahuoren", "按发货人查询", 1, -1},
    {"fhranri", "按日查询", 2, 41},
    {"fhranyue", "按月查询", 2, 42},
    {"fhrannian", "年查询", 2, 43},
    {"shou", "按收款人查询", 1, -1},
    {"skranri", "日查询", 2, 51},
    {"skranye", "月查询", 2, 52},
    {"skrannian", "年查询", 2, 53},
    {"kehuzhang", "客户帐单", 0, 0},
    {"qiankuanbiao", "欠款客户列表", 1, 0},
    {"kehuzhangdan0", "客户欠款明细", 1, 0},
    {"buda", "重打单据", 1, 0},
    {"baojia", "打印报价单", 1, 0},
    {"tui", "销售退货", 1, 0},
    {"changyongbiaoge", "常用表格", 0, 0},
    {"xinjian", "公司信笺", 1, 0},
    {"xiaoshou", "各种空白单据", 1, 0},
    {"bangong", "办公用品申领单", 1, 0},
    {"dianhuab", "电话本", 1, 0},
    {"bianjia", "便笺", 1, 0},
    {"jisuanqi", "计算器", 1, 0},
    {"bangzu", "帮助", 0, 0},
    {"bang", "帮助", 1, 0},
    {"tuichu_0", "退出", 0, 0},
};

using FormHelpers::box;
using FormHelpers::caption;

QComboBox* combo(const char* name, QWidget* parent, const QString& tip = {})
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (!tip.isEmpty())
        c->setToolTip(tip);
    return c;
}

// The customer's box: reached with Tab or Shift+Tab it puts the cursor after the name
// instead of selecting it, so that a key typed there never replaces the customer.
class KeepTextLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
            deselect();
            end(false);
        }
    }
};

// A list whose rows are read when it is opened (the remarks of every sale ever made, the
// units of every product).
class LazyCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void setLoader(std::function<void()> loader)
    {
        m_loader = std::move(loader);
        m_stale = true;
    }
    void setStale() { m_stale = true; }
    void showPopup() override
    {
        if (m_stale && m_loader) {
            m_stale = false;
            m_loader();
        }
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_loader;
    bool m_stale = true;
};

} // namespace


MainWindow::MainWindow(AppContext ctx, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_draft(ctx.db, ctx.session)
{
    setObjectName(QStringLiteral("dayin1"));
    setWindowTitle(tr("Tandrel进销存软件 V3.51"));
    buildMenus();
    FormHelpers::openMenusOnF10(this, menuBar());
    setCentralWidget(buildDesk());
    wireDesk();
    resize(1100, 720);
}

void MainWindow::buildMenus()
{
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    for (const MenuEntry& e : kMenu) {
        const QString name = QLatin1String(e.name);
        const QString text = tr(e.caption);
        const bool hasItems = (&e + 1 < std::end(kMenu)) && (&e + 1)->depth > e.depth;
        if (e.depth == 0) {
            sub = nullptr;
            if (!hasItems) {
                // "退出" sits on the bar itself.
                QAction* a = menuBar()->addAction(text);
                a->setObjectName(name);
                connect(a, &QAction::triggered, this, [this, name] { open(name); });
                top = nullptr;
                continue;
            }
            top = menuBar()->addMenu(text);
            top->setObjectName(name);
            top->menuAction()->setObjectName(name);
            continue;
        }
        QMenu* parentMenu = e.depth == 1 ? top : sub;
        if (e.queryType < 0) {
            sub = parentMenu->addMenu(text);
            sub->setObjectName(name);
            sub->menuAction()->setObjectName(name);
            continue;
        }
        QAction* a = parentMenu->addAction(text);
        a->setObjectName(name);
        if (e.queryType > 0)
            connect(a, &QAction::triggered, this, [this, name, q = e.queryType] { openQuery(name, q); });
        else
            connect(a, &QAction::triggered, this, [this, name] { open(name); });
    }
}

QWidget* MainWindow::buildDesk()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setSpacing(5); // every pixel counts on a 1366×768 screen at scale 1.5

    // Company label and the navigation captions.
    auto* topRow = new QHBoxLayout;
    m_company = new QLabel(central);
    m_company->setObjectName(QStringLiteral("Label_company"));
    m_company->setToolTip(tr("公司名字,可以在\"工具\"-->\"修改公司名称与说明\"里更换."));
    QFont cf = m_company->font();
    cf.setPointSize(18);
    cf.setBold(true);
    m_company->setFont(cf);
    topRow->addWidget(m_company);
    // The status line shares the company's row: a row of its own would not leave the desk
    // room on a small screen.
    m_status = new QStatusBar(central);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    m_status->setStyleSheet(QStringLiteral("QStatusBar { color: #b00000; font-weight: bold }"));
    topRow->addWidget(m_status, 1);

    auto navButton = [&](const char* name, QStyle::StandardPixmap pix) {
        auto* b = new QToolButton(central);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(pix));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* purchasePic = navButton("Picture_jinhuo", QStyle::SP_DriveNetIcon);
    auto* purchase = new ClickLabel(tr("进货管理"), central);
    purchase->setObjectName(QStringLiteral("Label_jinhuo"));
    auto* stockPic = navButton("Picture_kucun", QStyle::SP_DirHomeIcon);
    auto* stock = new ClickLabel(tr("库存管理"), central);
    stock->setObjectName(QStringLiteral("Label_kucun"));
    auto* sales = new QLabel(tr("销售管理"), central);
    sales->setObjectName(QStringLiteral("Label_xiaoshou"));
    QFont nf = sales->font();
    nf.setPointSize(12);
    nf.setBold(true);
    for (QLabel* l : {static_cast<QLabel*>(purchase), static_cast<QLabel*>(stock), sales})
        l->setFont(nf);
    sales->setStyleSheet(QStringLiteral("color: #b00000"));
    topRow->addWidget(purchasePic);
    topRow->addWidget(purchase);
    topRow->addSpacing(12);
    topRow->addWidget(stockPic);
    topRow->addWidget(stock);
    topRow->addSpacing(12);
    topRow->addWidget(sales);
    outer->addLayout(topRow);
    connect(purchase, &ClickLabel::clicked, this, [this] { openGated(QStringLiteral("jinhuo")); });
    connect(purchasePic, &QToolButton::clicked, this, [this] { openGated(QStringLiteral("jinhuo")); });
    connect(stock, &ClickLabel::clicked, this, [this] { openGated(QStringLiteral("kucunguanli")); });
    connect(stockPic, &QToolButton::clicked, this, [this] { openGated(QStringLiteral("kucunguanli")); });

    // Header of the document.
    auto* header = new QGridLayout;
    m_customer = combo("DataCombo1", central, tr("只要输入过一次电脑会自动记录下来."));
    m_customer->setLineEdit(new KeepTextLineEdit(m_customer));
    m_number = box("Text2", central, tr("电脑自动生成永不重复"));
    m_number->setReadOnly(true);
    m_number->setFocusPolicy(Qt::NoFocus);
    m_dateLabel = new QLabel(central);
    m_dateLabel->setObjectName(QStringLiteral("Label_date"));
    m_date = box("Text7", central);
    m_issuer = combo("DataCombo2", central, tr("谁登陆这个软件谁就是发货人"));
    m_staff = combo("DataCombo4", central, tr("此笔业务归那一个业务员"));
    auto* findCustomers = new QPushButton(tr("查找客户名单"), central);
    findCustomers->setObjectName(QStringLiteral("Command5"));
    findCustomers->setFocusPolicy(Qt::NoFocus);
    auto* customerNote = new QPushButton(tr("添加客户备注信息"), central);
    customerNote->setObjectName(QStringLiteral("Command6"));
    customerNote->setFocusPolicy(Qt::NoFocus);
    header->addWidget(caption(tr("客  户："), central, tr("只要输入过一次电脑会自动记录下来.")), 0, 0);
    header->addWidget(m_customer, 0, 1);
    header->addWidget(findCustomers, 0, 2);
    header->addWidget(customerNote, 0, 3);
    header->addWidget(caption(tr("单  号："), central, tr("电脑自动生成永不重复")), 0, 4);
    header->addWidget(m_number, 0, 5);
    header->addWidget(caption(tr("日  期："), central), 1, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dateLabel);
    dateRow->addWidget(m_date);
    header->addLayout(dateRow, 1, 1);
    header->addWidget(caption(tr("经手人:"), central, tr("谁登陆这个软件谁就是发货人")), 1, 2,
                      Qt::AlignRight);
    header->addWidget(m_issuer, 1, 3);
    header->addWidget(caption(tr("业绩归属"), central, tr("此笔业务归那一个业务员")), 1, 4);
    header->addWidget(m_staff, 1, 5);
    header->setColumnStretch(1, 2);
    header->setColumnStretch(5, 1);
    outer->addLayout(header);
    connect(customerNote, &QPushButton::clicked, this, &MainWindow::addCustomerNote);
    connect(findCustomers, &QPushButton::clicked, this, [this] { open(QStringLiteral("kehuchazhao")); });

    // Product picking: the shared lists, then the desk's stock display, wholesale price,
    // refresh and picture.
    auto* picking = new QGroupBox(central);
    auto* pickOuter = new QVBoxLayout(picking);
    ProductPicker::Names names;
    names.keywordTip = tr("双击可增减商品关键字");
    m_picker = new ProductPicker(m_ctx.db, names, picking);
    pickOuter->addWidget(m_picker);
    m_stockShown = box("Text9", picking, tr("显示的是当前所选中商品的库存数量"));
    m_stockShown->setReadOnly(true);
    m_stockShown->setFocusPolicy(Qt::NoFocus);
    m_stockShown->setMaximumWidth(110);
    m_wholesaleSwitch = new ClickLabel(tr("批"), picking);
    m_wholesaleSwitch->setObjectName(QStringLiteral("Label_pi"));
    m_wholesaleSwitch->setToolTip(tr("显示批发价开关"));
    m_wholesaleCaption = new ClickLabel(tr("发价："), picking);
    m_wholesaleCaption->setObjectName(QStringLiteral("Label_fajia"));
    m_wholesaleCaption->setToolTip(tr("双击可进入批发价、销售价修改"));
    m_wholesale = box("Text22", picking);
    m_wholesale->setReadOnly(true);
    m_wholesale->setFocusPolicy(Qt::NoFocus);
    m_wholesale->setMaximumWidth(90);
    m_wholesaleCaption->hide();
    m_wholesale->hide();
    auto* refresh = new QToolButton(picking);
    refresh->setObjectName(QStringLiteral("Picture_refresh"));
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setToolTip(tr("刷新显示"));
    refresh->setAutoRaise(true);
    refresh->setFocusPolicy(Qt::NoFocus);
    QHBoxLayout* pickRow = m_picker->bottomRow();
    pickRow->addSpacing(12);
    pickRow->addWidget(caption(tr("当前库存："), picking, tr("显示的是当前所选中商品的库存数量")));
    pickRow->addWidget(m_stockShown);
    pickRow->addSpacing(12);
    pickRow->addWidget(m_wholesaleSwitch);
    pickRow->addWidget(m_wholesaleCaption);
    pickRow->addWidget(m_wholesale);
    pickRow->addStretch();
    pickRow->addWidget(refresh);
    m_picture = new QLabel(picking);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedSize(150, 120);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picker->grid()->addWidget(m_picture, 1, 4);
    connect(refresh, &QToolButton::clicked, m_picker, &ProductPicker::reload);
    connect(m_wholesaleSwitch, &ClickLabel::clicked, this, &MainWindow::toggleWholesale);
    connect(m_wholesaleCaption, &ClickLabel::doubleClicked, this, [this] {
        if (adminCheck())
            open(QStringLiteral("xiaoshoujia")); // the sale and wholesale price editor
    });
    // On a small screen the picking lists give up their height first, and scroll.
    outer->addWidget(ScreenFit::scrolling(picking, central), 2);

    // Line entry.
    auto* entry = new QGridLayout;
    m_code = box("Text4", central);
    m_name = box("Text5", central);
    m_unit = new LazyCombo(central);
    m_unit->setObjectName(QStringLiteral("DataCombo5"));
    m_unit->setEditable(true);
    m_unit->setInsertPolicy(QComboBox::NoInsert);
    m_quantity = box("Text6", central, tr("商品库存小于设定库存量时会自动提示"));
    m_priceCaption = new ClickLabel(tr("销售单价"), central);
    m_priceCaption->setObjectName(QStringLiteral("Label_danjia"));
    m_priceCaption->setToolTip(tr("点击可显当前客户最近一笔交易情况"));
    m_price = box("Text1", central, tr("点击可显当前客户最近一笔交易情况"));
    m_amount = box("Text10", central);
    m_remark = new LazyCombo(central);
    m_remark->setObjectName(QStringLiteral("DataCombo3"));
    m_remark->setEditable(true);
    m_remark->setInsertPolicy(QComboBox::NoInsert);
    m_add = new QPushButton(tr("添 加"), central);
    m_add->setObjectName(QStringLiteral("Command1"));
    const QString heads[] = {tr("商品编号"), tr("品名及规格"), tr("单位"), tr("数量")};
    for (int i = 0; i < 4; ++i)
        entry->addWidget(caption(heads[i], central), 0, i);
    entry->addWidget(m_priceCaption, 0, 4);
    entry->addWidget(caption(tr("金额"), central), 0, 5);
    entry->addWidget(caption(tr("备注"), central), 0, 6);
    entry->addWidget(m_code, 1, 0);
    entry->addWidget(m_name, 1, 1);
    entry->addWidget(m_unit, 1, 2);
    entry->addWidget(m_quantity, 1, 3);
    entry->addWidget(m_price, 1, 4);
    entry->addWidget(m_amount, 1, 5);
    entry->addWidget(m_remark, 1, 6);
    entry->addWidget(m_add, 1, 7);
    entry->setColumnStretch(1, 3);
    outer->addLayout(entry);

    // The customer's last purchase of the product, shown by a click on "销售单价".
    m_history = new QTextEdit(central);
    m_history->setObjectName(QStringLiteral("Text24"));
    m_history->setReadOnly(true);
    m_history->setFocusPolicy(Qt::NoFocus);
    m_history->setMinimumHeight(60);
    m_history->setMaximumHeight(150);
    m_history->hide();
    outer->addWidget(m_history);

    // Hidden working boxes: purchase price, running profit, the locked customer and person.
    m_purchasePrice = box("Text19", central);
    m_runningProfit = box("Text20", central);
    m_lockedCustomer = box("Text21", central);
    m_lockedIssuer = box("Text23", central);
    for (QLineEdit* h : {m_purchasePrice, m_runningProfit, m_lockedCustomer, m_lockedIssuer})
        h->hide();

    // Line grid: a row is deleted with the Delete key while deleting is allowed.
    m_grid = new QTableView(central);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setMinimumHeight(50);
    m_gridModel = new QSqlQueryModel(this);
    m_grid->setModel(m_gridModel);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next box, as everywhere on the desk; the arrows walk the lines.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setToolTip(tr("选中一行后按 Delete 键删除，再按“删除确认”"));
    m_grid->installEventFilter(this);
    m_grid->setItemDelegateForColumn(5, new NumberDelegate(false, m_grid));
    m_grid->setItemDelegateForColumn(6, new NumberDelegate(false, m_grid));
    m_grid->setItemDelegateForColumn(7, new NumberDelegate(true, m_grid));
    outer->addWidget(m_grid, 3);

    // Discount frames, hidden until their captions are clicked.
    auto* discounts = new QHBoxLayout;
    m_lineDiscountFrame = new QGroupBox(tr("对单笔商品打折"), central);
    m_lineDiscountFrame->setObjectName(QStringLiteral("Frame_dazhe"));
    auto* ld = new QHBoxLayout(m_lineDiscountFrame);
    ld->setContentsMargins(6, 2, 6, 2); // no taller than the two rows of totals beside it
    m_originalPrice = box("Text3", m_lineDiscountFrame, tr("没有打折前的销售价"));
    m_discount = box("Text16", m_lineDiscountFrame);
    m_discount->setText(QStringLiteral("10"));
    ld->addWidget(caption(tr("原价："), m_lineDiscountFrame, tr("没有打折前的销售价")));
    ld->addWidget(m_originalPrice);
    ld->addWidget(caption(tr("折扣："), m_lineDiscountFrame));
    ld->addWidget(m_discount);
    ld->addWidget(caption(tr("折"), m_lineDiscountFrame));
    m_lineDiscountFrame->hide();
    m_totalDiscountFrame = new QGroupBox(tr("对合计进行优惠"), central);
    m_totalDiscountFrame->setObjectName(QStringLiteral("Frame_youhui"));
    auto* td = new QHBoxLayout(m_totalDiscountFrame);
    td->setContentsMargins(6, 2, 6, 2);
    m_totalDiscount = box("Text17", m_totalDiscountFrame);
    m_totalDiscount->setText(QStringLiteral("0"));
    td->addWidget(caption(tr("优惠："), m_totalDiscountFrame));
    td->addWidget(m_totalDiscount);
    td->addWidget(caption(tr("元"), m_totalDiscountFrame));
    m_totalDiscountFrame->hide();
    discounts->addWidget(m_lineDiscountFrame);
    discounts->addWidget(m_totalDiscountFrame);
    discounts->addStretch();

    // Totals, money and commit.
    auto* money = new QGridLayout;
    m_total = box("Text11", central, tr("当前单据合计"));
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_received = box("Text12", central);
    m_debt = box("Text13", central, tr("欠款明细在\"客户帐单\"查到"));
    m_debt->setReadOnly(true);
    m_debt->setFocusPolicy(Qt::NoFocus);
    m_cash = box("Text14", central, tr("应收货款,如实收不足货款将自动归入欠款项"));
    m_change = box("Text15", central, tr("在收\"收钱\"栏输入收到客户的实际票额,会自动算出找零."));
    m_change->setReadOnly(true);
    m_change->setFocusPolicy(Qt::NoFocus);
    m_commit = new QPushButton(tr("收款确认"), central);
    m_commit->setObjectName(QStringLiteral("Command7"));
    m_deleteConfirm = new QPushButton(tr("删除确认"), central);
    m_deleteConfirm->setObjectName(QStringLiteral("Command3"));
    m_deleteConfirm->hide();
    m_cancel = new QPushButton(tr("取消开单"), central);
    m_cancel->setObjectName(QStringLiteral("Command4"));
    m_cancel->setEnabled(false);
    auto* lineDiscount = new ClickLabel(tr("对单笔商品打折"), central);
    lineDiscount->setObjectName(QStringLiteral("Label_dazhe"));
    lineDiscount->setToolTip(tr("对单个商品单价进行打折"));
    auto* totalDiscount = new ClickLabel(tr("对合计进行优惠"), central);
    totalDiscount->setObjectName(QStringLiteral("Label_youhui"));
    totalDiscount->setToolTip(tr("对合计金额进行优惠"));
    for (QLabel* l : {static_cast<QLabel*>(lineDiscount), static_cast<QLabel*>(totalDiscount),
                      static_cast<QLabel*>(m_priceCaption), static_cast<QLabel*>(m_wholesaleSwitch)})
        l->setStyleSheet(QStringLiteral("color: #0040c0; text-decoration: underline"));
    m_totalCaption = caption(tr("合计："), central, tr("当前单据合计"));
    m_receivedCaption = caption(tr("收款："), central);
    m_debtCaption = caption(tr("欠款："), central, tr("欠款明细在\"客户帐单\"查到"));
    money->addWidget(m_totalCaption, 0, 0);
    money->addWidget(m_total, 0, 1);
    money->addWidget(m_receivedCaption, 0, 2);
    money->addWidget(m_received, 0, 3);
    money->addWidget(m_debtCaption, 0, 4);
    money->addWidget(m_debt, 0, 5);
    money->addWidget(m_commit, 0, 6);
    money->addWidget(caption(tr("收钱"), central, tr("应收货款,如实收不足货款将自动归入欠款项")), 1, 0);
    money->addWidget(m_cash, 1, 1);
    money->addWidget(caption(tr("找钱"), central,
                             tr("在收\"收钱\"栏输入收到客户的实际票额,会自动算出找零.")),
                     1, 2);
    money->addWidget(m_change, 1, 3);
    money->addWidget(lineDiscount, 1, 4);
    money->addWidget(totalDiscount, 1, 5);
    money->addWidget(m_deleteConfirm, 1, 6);
    money->addWidget(m_cancel, 1, 7);
    // Beside the totals, not under them: opening a discount keeps the desk's height.
    money->addLayout(discounts, 0, 8, 2, 1);
    outer->addLayout(money);
    connect(lineDiscount, &ClickLabel::clicked, this, &MainWindow::showLineDiscount);
    connect(totalDiscount, &ClickLabel::clicked, this, &MainWindow::showTotalDiscount);

    // Print options.
    auto* printFrame = new QGroupBox(tr("打印选项"), central);
    printFrame->setObjectName(QStringLiteral("Frame_print"));
    auto* printRow = new QHBoxLayout(printFrame);
    m_slipOptions = new QButtonGroup(this);
    const char* options[] = {"销售单", "收  据", "送货单", "出货单", "自 定 义"};
    int i = 0;
    for (const char* o : options) {
        auto* r = new QRadioButton(tr(o), printFrame);
        r->setObjectName(QStringLiteral("Option%1").arg(++i));
        r->setFocusPolicy(Qt::NoFocus);
        m_slipOptions->addButton(r, i);
        printRow->addWidget(r);
    }
    m_slipOptions->button(1)->setChecked(true);
    m_customTitle = box("Text18", printFrame);
    m_customTitle->setMaximumWidth(120);
    printRow->addWidget(m_customTitle);
    printRow->addStretch();
    m_print = new QPushButton(tr("打印"), printFrame);
    m_print->setObjectName(QStringLiteral("Command2"));
    m_ticket = new QPushButton(tr("打印小票"), printFrame);
    m_ticket->setObjectName(QStringLiteral("Command11"));
    // A look at the slip before it goes to paper; printing from the preview is possible too.
    m_preview = new QPushButton(tr("预览"), printFrame);
    m_preview->setObjectName(QStringLiteral("Command_preview"));
    printRow->addWidget(m_preview);
    printRow->addWidget(m_print);
    printRow->addWidget(m_ticket);
    outer->addWidget(printFrame);

    // Print heading labels, measured for centring and never shown.
    m_headerUnit = new QLabel(central);
    m_headerUnit->setObjectName(QStringLiteral("Label_unit"));
    m_headerAddress = new QLabel(central);
    m_headerAddress->setObjectName(QStringLiteral("Label_address"));
    m_headerPhone = new QLabel(central);
    m_headerPhone->setObjectName(QStringLiteral("Label_phone"));
    m_headerTitle = new QLabel(central);
    m_headerTitle->setObjectName(QStringLiteral("Label_title"));
    const int sizes[] = {16, 10, 10, 15};
    int k = 0;
    for (QLabel* l : {m_headerUnit, m_headerAddress, m_headerPhone, m_headerTitle}) {
        QFont f = l->font();
        f.setPointSize(sizes[k++]);
        f.setBold(true);
        l->setFont(f);
        l->hide();
    }
    return central;
}

void MainWindow::wireDesk()
{
    // Keys: the numeric rule with Enter moving on; the discount takes digits and the point.
    auto* numeric = new NumericKeyFilter(m_ctx.prompter, this);
    for (QLineEdit* e : {m_quantity, m_price, m_amount, m_received, m_totalDiscount, m_cash})
        e->installEventFilter(numeric);
    connect(numeric, &NumericKeyFilter::moveOn, this, &MainWindow::moveOn);
    m_discount->installEventFilter(
        new AllowedCharsFilter(QStringLiteral("0123456789."), true, m_ctx.prompter, this));
    // An editable combo box keeps the focus itself and hands keys to its line edit
    // directly, so the box is watched as well as its line edit.
    for (QObject* o : std::initializer_list<QObject*>{m_customer, m_customer->lineEdit(), m_code, m_name, m_unit,
                                                      m_unit->lineEdit(), m_remark, m_remark->lineEdit(),
                                                      m_originalPrice, m_discount, m_add, m_commit,
                                                      m_deleteConfirm, m_cancel, m_print, m_ticket})
        o->installEventFilter(this);
    // Keyboard-only selling: customer, name, quantity, price, amount, remark, add; then the
    // money received and the commit.
    // Shift+Tab from the name goes back along the line-entry row (to the code), not up
    // to the customer.
    setTabOrder(m_customer, m_code);
    setTabOrder(m_code, m_name);
    setTabOrder(m_name, m_picker->productView());
    setTabOrder(m_picker->productView(), m_quantity);
    setTabOrder(m_quantity, m_price);
    setTabOrder(m_price, m_amount);
    setTabOrder(m_amount, m_remark);
    setTabOrder(m_remark, m_add);
    setTabOrder(m_add, m_cash);
    setTabOrder(m_cash, m_received);
    setTabOrder(m_received, m_commit);
    setTabOrder(m_commit, m_print);
    setTabOrder(m_print, m_ticket);

    connect(m_picker, &ProductPicker::productChosen, this, &MainWindow::chooseProduct);
    connect(m_picker, &ProductPicker::level1Chosen, this, [this] { clearLineFields(); });
    connect(m_picker, &ProductPicker::keywordChosen, this, [this] { clearLineFields(); });
    connect(m_picker, &ProductPicker::keywordEditRequested, this, [this] { open(QStringLiteral("guanjian")); });
    connect(m_picker, &ProductPicker::failed, this, &MainWindow::tellDatabase);

    connect(m_name, &QLineEdit::textEdited, m_picker, &ProductPicker::showNameSearch);
    connect(m_code, &QLineEdit::textEdited, this, &MainWindow::lookUpCode);
    connect(m_quantity, &QLineEdit::textChanged, this, [this] {
        if (guardNumber(m_quantity))
            recomputeAmount();
    });
    connect(m_quantity, &QLineEdit::textEdited, this, &MainWindow::quantityEdited);
    connect(m_price, &QLineEdit::textChanged, this, [this] {
        if (guardNumber(m_price))
            recomputeAmount();
    });
    connect(m_amount, &QLineEdit::textChanged, this, [this] { guardNumber(m_amount); });
    connect(m_priceCaption, &ClickLabel::clicked, this, &MainWindow::toggleHistory);
    // A pasted "1,000" or "０.５" would read as 1 or 0 and set the price without a word.
    for (QLineEdit* e : {m_discount, m_originalPrice}) {
        connect(e, &QLineEdit::textChanged, this, [this, e] { guardNumber(e); });
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (guardNumber(e))
                lineDiscountEdited();
        });
    }
    // What each number box holds now is what a refused paste goes back to.
    for (QLineEdit* e : {m_quantity, m_price, m_amount, m_received, m_totalDiscount, m_cash, m_discount, m_originalPrice})
        guardNumber(e);
    connect(m_totalDiscount, &QLineEdit::textEdited, this, [this] {
        if (guardNumber(m_totalDiscount))
            totalDiscountEdited();
    });
    connect(m_cash, &QLineEdit::textEdited, this, [this] {
        if (guardNumber(m_cash))
            cashEdited();
    });
    connect(m_received, &QLineEdit::textChanged, this, [this] {
        if (guardNumber(m_received))
            m_debt->setText(SalesDraft::debtText(m_total->text(), m_received->text()));
    });
    connect(m_add, &QPushButton::clicked, this, &MainWindow::addLine);
    connect(m_grid, &QTableView::clicked, this, &MainWindow::gridRowClicked);
    connect(m_deleteConfirm, &QPushButton::clicked, this, &MainWindow::confirmDeletion);
    connect(m_cancel, &QPushButton::clicked, this, &MainWindow::cancelDocument);
    connect(m_commit, &QPushButton::clicked, this, &MainWindow::commitDocument);
    connect(m_print, &QPushButton::clicked, this, [this] { printClicked(false); });
    connect(m_ticket, &QPushButton::clicked, this, [this] { printClicked(true); });
    connect(m_preview, &QPushButton::clicked, this, [this] { SlipPrintActions::previewSlip(m_ctx, this); });
    connect(m_slipOptions, &QButtonGroup::idClicked, this, &MainWindow::slipOptionChosen);
    connect(m_customTitle, &QLineEdit::textEdited, this, [this] {
        if (m_slipOptions->checkedId() == 5)
            slipOptionChosen(5);
    });
}

bool MainWindow::openDesk()
{
    DeskStart start;
    try {
        start = DeskOpening::open(m_ctx.db, m_ctx.session, QDate::currentDate());
    } catch (const DbError& e) {
        tellDatabase(e.text());
        return false;
    }
    m_draft.startNew();
    m_deletable = false;
    m_total->clear();
    setPrintable(false);
    m_commit->setEnabled(false);
    m_dateLabel->setText(start.date);
    m_date->setText(start.date);
    m_picker->level2View()->setEnabled(false);
    m_purchasePrice->clear();
    m_runningProfit->clear();
    m_received->setText(QStringLiteral("0"));
    m_debt->clear();
    m_change->setText(QStringLiteral("0"));
    preselectSlipOption(start.slipOption);
    rebindCombo(m_customer, SalesDraft::customerList());
    rebindCombo(m_issuer, SalesDraft::issuerList());
    rebindCombo(m_staff, SalesDraft::staffList());
    // The units of 100,000 products take a scan: read when the list is opened.
    static_cast<LazyCombo*>(m_unit)->setLoader([this] {
        rebindCombo(m_unit, SalesDraft::productUnitList());
    });
    // Remarks come from every sale ever made: read when the list is opened.
    static_cast<LazyCombo*>(m_remark)->setLoader([this] {
        rebindCombo(m_remark, SalesDraft::remarkList());
    });
    showPreferredCustomer();
    m_issuer->setEditText(start.issuer);
    m_staff->setEditText(start.staff);
    m_unit->setEditText(QString());
    m_remark->setEditText(QString());
    rebindGrid();
    m_number->setText(start.documentNumber);
    showCompanyTexts();
    m_picker->reload();
    connect(&m_ctx.db.changes(), &ChangeNotifier::changed, this, &MainWindow::shopChanged, Qt::UniqueConnection);
    if (start.draftLeftOver)
        offerLeftoverDraft();
    // Selling starts with the customer.
    m_customer->setFocus(Qt::OtherFocusReason);
    return true;
}

void MainWindow::preselectSlipOption(const QString& caption)
{
    if (caption.isEmpty())
        return;
    for (QAbstractButton* b : m_slipOptions->buttons())
        if (b->text() == caption)
            b->setChecked(true);
}

void MainWindow::showPreferredCustomer()
{
    m_preferredShown = m_ctx.session.PreferredCustomer;
    m_customer->setEditText(m_preferredShown);
}

void MainWindow::showCompanyTexts()
{
    m_company->setText(m_ctx.session.CompanyName);
    m_headerUnit->setText(m_ctx.session.PrintUnitName);
    m_headerAddress->setText(m_ctx.session.PrintAddress);
    m_headerPhone->setText(m_ctx.session.PrintPhone);
}

void MainWindow::offerLeftoverDraft()
{
    DeskNotice notice;
    if (!askToResumeDraft(m_ctx.prompter)) {
        if (!m_draft.cancel(&notice))
            tell(notice);
        rebindGrid();
        return;
    }
    const auto totals = m_draft.resume(m_date->text(), m_received->text(), &notice);
    if (!totals) {
        tell(notice);
        return;
    }
    rebindGrid();
    m_customer->setEditText(m_draft.lockedCustomer());
    m_issuer->setEditText(m_draft.lockedIssuer());
    m_lockedCustomer->setText(m_draft.lockedCustomer());
    m_lockedIssuer->setText(m_draft.lockedIssuer());
    m_total->setText(totals->total);
    m_debt->setText(totals->debt);
    m_runningProfit->setText(totals->profit);
    m_commit->setEnabled(true);
    m_cancel->setEnabled(true);
    m_deletable = true;
}

void MainWindow::settingsChanged()
{
    showCompanyTexts();
    preselectSlipOption(DeskOpening::optionForSlipType(m_ctx.session.DefaultSlipType));
    // A document not begun yet takes the new preferred customer, unless another was typed.
    if (!m_draft.hasLines() && m_customer->currentText() == m_preferredShown)
        showPreferredCustomer();
    try {
        m_number->setText(DocumentNumbers::next(m_ctx.db, m_ctx.session.DocNumberPrefix));
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
}

void MainWindow::shopChanged(const ShopChange& change)
{
    if (isVisible())
        showChange(change);
    else
        m_unseen.add(change.kinds, change.productCodes);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_unseen.kinds) {
        const ShopChange unseen = std::exchange(m_unseen, ShopChange());
        showChange(unseen);
    }
}

void MainWindow::showChange(const ShopChange& change)
{
    using K = ShopChange;
    // The product lists follow on their own (ProductPicker).
    if (change.touches(K::Settings)) {
        try {
            DeskOpening::applySettings(m_ctx.db, m_ctx.session);
        } catch (const DbError& e) {
            tellDatabase(e.text());
        }
        settingsChanged(); // shows the next number too
    } else if (change.touches(K::Documents)) {
        try {
            m_number->setText(DocumentNumbers::next(m_ctx.db, m_ctx.session.DocNumberPrefix));
        } catch (const DbError& e) {
            tellDatabase(e.text());
        }
    }
    // Both lists keep the text in their boxes.
    if (change.touches(K::Staff)) {
        rebindCombo(m_issuer, SalesDraft::issuerList());
        rebindCombo(m_staff, SalesDraft::staffList());
    }
    if (change.touches(K::Customers))
        reloadCustomers();
    // Units and remarks are read when their list is next opened.
    if (change.touches(K::Kinds(K::Products) | K::Keywords))
        static_cast<LazyCombo*>(m_unit)->setStale();
    if (change.touches(K::Documents))
        static_cast<LazyCombo*>(m_remark)->setStale();
    const QString chosenCode = m_code->text().trimmed();
    if (change.touches(K::Kinds(K::Stock) | K::Products) && !m_stockShown->text().isEmpty()
        && (change.allProducts() || change.productCodes.contains(chosenCode))) {
        try {
            // The code box names the product whose stock is shown.
            const auto c = chosenCode.isEmpty() ? m_draft.choose(m_name->text()) : m_draft.chooseByCode(chosenCode);
            if (c)
                m_stockShown->setText(c->stock);
        } catch (const DbError& e) {
            tellDatabase(e.text());
        }
    }
}

// ---------------------------------------------------------------------------------------
// Entry

void MainWindow::tell(const DeskNotice& n)
{
    m_ctx.prompter.inform(n.text, n.title, n.icon);
}

void MainWindow::tellDatabase(const QString& error)
{
    informDatabaseError(m_ctx.prompter, error);
}

bool MainWindow::guardNumber(QLineEdit* box)
{
    using Kind = Messages::NumberKind;
    Kind kind = Kind::Plain;
    if (box == m_quantity)
        kind = Kind::Quantity;
    else if (box == m_amount || box == m_received || box == m_cash || box == m_totalDiscount)
        kind = Kind::Money;
    // A pasted amount received below zero is left for the commit to refuse in its own words.
    return NumberBoxes::keep(box, m_ctx.prompter, kind, box == m_received);
}

void MainWindow::moveOn(QObject* from)
{
    QWidget* next = nullptr;
    if (from == m_quantity)
        next = m_price;
    else if (from == m_price)
        next = m_amount;
    else if (from == m_amount)
        next = m_remark;
    else if (from == m_cash)
        next = m_received;
    else if (from == m_totalDiscount)
        next = m_cash; // the money is counted against the discounted total
    else if (from == m_received)
        next = m_commit->isEnabled() && m_commit->isVisible() ? static_cast<QWidget*>(m_commit) : m_name;
    else if (from == m_originalPrice)
        next = m_discount;
    else if (from == m_discount)
        next = m_quantity;
    if (next)
        next->setFocus(Qt::TabFocusReason);
    else if (auto* w = qobject_cast<QWidget*>(from))
        w->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_grid && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
        deleteSelectedLines();
        return true;
    }
    if (!enter)
        return QMainWindow::eventFilter(watched, event);
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        // Enter presses the focused button, as it does on the desk's dialogs.
        if (button->isEnabled())
            button->click();
        if (button == m_commit)
            m_name->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_name) {
        // Enter in an empty name box ends the lines: on to the money.
        if (m_name->text().isEmpty() && m_draft.hasLines()) {
            m_cash->setFocus(Qt::TabFocusReason);
            return true;
        }
        // After a commit it leads on to printing the document just committed.
        if (m_name->text().isEmpty() && m_print->isEnabled()) {
            m_print->setFocus(Qt::TabFocusReason);
            return true;
        }
        QListView* list = m_picker->productView();
        if (list->model() && list->model()->rowCount() > 0) {
            list->setFocus(Qt::TabFocusReason);
            list->setCurrentIndex(list->model()->index(0, 0));
        } else {
            m_quantity->setFocus(Qt::TabFocusReason); // a product typed by hand
        }
        return true;
    }
    if (watched == m_code) {
        m_quantity->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_customer || watched == m_customer->lineEdit()) {
        m_name->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_remark || watched == m_remark->lineEdit()) {
        m_add->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_unit || watched == m_unit->lineEdit()) {
        m_quantity->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_originalPrice || watched == m_discount) {
        moveOn(watched);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::rebindCombo(QComboBox* box, const ListQuery& list)
{
    auto* model = qobject_cast<QSqlQueryModel*>(box->model());
    if (!model) {
        model = new QSqlQueryModel(box);
        const QString text = box->currentText();
        box->setModel(model);
        box->setEditText(text);
    }
    const QString text = box->currentText();
    try {
        model->setQuery(ProductCatalog(m_ctx.db).open(list));
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
    box->setEditText(text);
}

void MainWindow::rebindGrid()
{
    try {
        m_gridModel->setQuery(ScratchTables(m_ctx.db).openDeskGrid());
    } catch (const DbError& e) {
        tellDatabase(e.text());
        return;
    }
    while (m_gridModel->canFetchMore())
        m_gridModel->fetchMore();
    const char* heads[] = {"", "客户", "商品编号", "品名及规格", "单位", "数量", "单价", "金额", "备注"};
    for (int c = 1; c < 9; ++c)
        m_gridModel->setHeaderData(c, Qt::Horizontal, tr(heads[c]));
    m_grid->setColumnHidden(0, true);
    m_grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

void MainWindow::clearLineFields()
{
    for (QLineEdit* e : {m_code, m_name, m_quantity, m_price, m_amount})
        e->clear();
    m_unit->setEditText(QString());
}

void MainWindow::showChosen(const SalesDraft::Chosen& c, bool withName)
{
    if (withName)
        m_name->setText(c.name);
    m_unit->setEditText(c.unit);
    m_price->setText(c.price);
    m_originalPrice->setText(c.originalPrice);
    m_stockShown->setText(c.stock);
    if (withName)
        m_code->setText(c.code);
    m_purchasePrice->setText(c.purchasePrice);
    m_wholesale->setText(c.wholesalePrice);
}

void MainWindow::chooseProduct(const QString& name)
{
    m_status->clearMessage();
    m_name->setText(name);
    try {
        if (const auto c = m_draft.choose(name))
            showChosen(*c, true);
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
    m_quantity->setFocus(Qt::OtherFocusReason);
    showPicture(name);
}

void MainWindow::lookUpCode(const QString& code)
{
    try {
        if (const auto c = m_draft.chooseByCode(code)) {
            m_name->setText(c->name);
            showChosen(*c, false);
            showPicture(c->name);
        }
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
}

void MainWindow::showPicture(const QString& name)
{
    const QString path = ProductImages::existingPathFor(m_ctx.folder.imageDir(), name);
    QPixmap pixmap;
    if (!path.isEmpty() && pixmap.load(path)) {
        m_picture->setPixmap(pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        m_picture->clear();
    }
}

void MainWindow::quantityEdited()
{
    if (m_quantity->text().isEmpty() || m_name->text().isEmpty())
        return;
    showStockWarning(m_name->text());
}

void MainWindow::showStockWarning(const QString& name)
{
    // In the status line, never in a box: a box would take the keys typed after the first
    // digit of the quantity.
    std::optional<DeskNotice> warning;
    try {
        warning = m_draft.lowStockWarning(name);
    } catch (const DbError&) {
        // Only a hint: the line itself is checked when it is added.
    }
    if (warning)
        m_status->showMessage(warning->text.simplified());
    else
        m_status->clearMessage();
}

void MainWindow::recomputeAmount()
{
    const QString amount = SalesDraft::amountText(m_quantity->text(), m_price->text());
    if (amount.isEmpty()) {
        tell({tr("数字太大，请重新输入。"), tr("提示"), Prompter::Icon::Stop});
        QLineEdit* changed = qobject_cast<QLineEdit*>(sender());
        if (!changed)
            changed = m_quantity;
        {
            const QSignalBlocker block(changed);
            changed->clear();
        }
        guardNumber(changed); // an empty box is the one to go back to
        m_amount->setText(SalesDraft::amountText(m_quantity->text(), m_price->text()));
        return;
    }
    m_amount->setText(amount);
}

void MainWindow::lineDiscountEdited()
{
    const auto r = SalesDraft::lineDiscount(m_originalPrice->text(), m_discount->text());
    if (r.refusal) {
        tell(*r.refusal);
        m_discount->setText(r.discount);
    }
    m_price->setText(r.price);
}

void MainWindow::showLineDiscount()
{
    if (m_originalPrice->text().isEmpty())
        m_originalPrice->setText(m_price->text());
    m_discount->setText(QStringLiteral("10"));
    m_lineDiscountFrame->show();
    m_discount->setFocus(Qt::OtherFocusReason);
    m_discount->selectAll();
}

void MainWindow::showTotalDiscount()
{
    if (!m_draft.hasLines()) {
        m_ctx.prompter.inform(tr("  请先输入商品后再行优惠!  "), tr("提示"), Prompter::Icon::Exclamation);
        return;
    }
    m_totalDiscountFrame->show();
    m_totalDiscount->setFocus(Qt::OtherFocusReason);
    m_totalDiscount->selectAll();
}

void MainWindow::totalDiscountEdited()
{
    const auto r = SalesDraft::totalDiscount(m_draft.runningTotal(), m_totalDiscount->text(),
                                             m_received->text(), m_cash->text());
    if (r.refusal) {
        tell(*r.refusal);
        m_totalDiscount->setText(r.discount);
    }
    m_total->setText(r.total);
    m_received->setText(r.received);
    m_change->setText(r.change);
    m_debt->setText(r.debt);
}

void MainWindow::cashEdited()
{
    const auto r = SalesDraft::cashGiven(m_cash->text(), m_total->text());
    m_received->setText(r.received);
    m_change->setText(r.change);
}

void MainWindow::toggleWholesale()
{
    const bool show = m_wholesaleCaption->isHidden();
    m_wholesaleCaption->setVisible(show);
    m_wholesale->setVisible(show);
}

void MainWindow::toggleHistory()
{
    try {
        m_history->setPlainText(m_draft.customerHistory(m_code->text().trimmed(), m_customer->currentText()));
    } catch (const DbError& e) {
        tellDatabase(e.text());
        return;
    }
    if (m_history->isHidden()) {
        m_history->show();
        m_priceCaption->setText(tr("关闭"));
    } else {
        m_history->hide();
        m_priceCaption->setText(tr("销售单价"));
    }
}

void MainWindow::addLine()
{
    SalesDraft::LineInput in;
    in.customer = m_customer->currentText();
    in.issuer = m_issuer->currentText();
    in.name = m_name->text();
    in.unit = m_unit->currentText();
    in.quantity = m_quantity->text();
    in.price = m_price->text();
    in.amount = m_amount->text();
    in.remark = m_remark->currentText();
    in.documentNumber = m_number->text();
    in.date = m_date->text();
    in.received = m_received->text();
    const auto r = m_draft.addLine(in);
    if (r.refusal) {
        tell(*r.refusal);
        return;
    }
    // The warning stays in sight for the line just added.
    showStockWarning(in.name);
    m_cancel->setEnabled(true);
    m_commit->setEnabled(true);
    m_total->setText(r.totals.total);
    m_debt->setText(r.totals.debt);
    m_runningProfit->setText(r.totals.profit);
    rebindGrid();
    m_picker->showAllProducts();
    // After the first line the list is the registered units.
    static_cast<LazyCombo*>(m_unit)->setLoader([this] {
        rebindCombo(m_unit, SalesDraft::registeredUnitList());
    });
    rebindCombo(m_issuer, SalesDraft::issuerList());
    clearLineFields();
    m_remark->setEditText(QString());
    m_originalPrice->clear();
    m_discount->setText(QStringLiteral("10"));
    m_lineDiscountFrame->hide();
    m_lockedCustomer->setText(m_draft.lockedCustomer());
    m_lockedIssuer->setText(m_draft.lockedIssuer());
    m_deletable = true;
    m_name->setFocus(Qt::OtherFocusReason);
}

void MainWindow::gridRowClicked()
{
    if (!m_deletable)
        return;
    m_add->hide();
    m_commit->hide();
    m_deleteConfirm->show();
}

void MainWindow::deleteSelectedLines()
{
    if (!m_deletable)
        return;
    QList<qint64> ids;
    for (const QModelIndex& row : m_grid->selectionModel()->selectedRows(0))
        ids << m_gridModel->data(row).toLongLong();
    if (ids.isEmpty())
        return;
    gridRowClicked();
    for (qint64 id : ids) {
        DeskNotice notice;
        if (!m_draft.deleteLine(id, &notice)) {
            tell(notice);
            break;
        }
    }
    rebindGrid();
}

void MainWindow::confirmDeletion()
{
    DeskNotice notice;
    const auto t = m_draft.recompute(m_received->text(), &notice);
    if (!t) {
        tell(notice);
        return;
    }
    m_total->setText(t->total);
    m_debt->setText(t->debt);
    m_runningProfit->setText(t->profit);
    if (!m_draft.hasLines()) {
        m_lockedCustomer->clear();
        m_lockedIssuer->clear();
    }
    m_add->show();
    m_commit->show();
    m_deleteConfirm->hide();
    m_totalDiscount->clear();
    m_name->setFocus(Qt::OtherFocusReason);
}

void MainWindow::cancelDocument()
{
    DeskNotice notice;
    if (!m_draft.cancel(&notice)) {
        tell(notice);
        return;
    }
    resetDocumentFields();
    setPrintable(false);
    m_name->setFocus(Qt::OtherFocusReason);
}

void MainWindow::resetDocumentFields()
{
    rebindGrid();
    clearLineFields();
    m_remark->setEditText(QString());
    resetTotalsAndLocks();
    m_add->show();
    m_commit->show();
    m_deleteConfirm->hide();
    m_totalCaption->setText(tr("合计："));
}

void MainWindow::resetTotalsAndLocks()
{
    // The debt is cleared after the received box, whose change recomputes it.
    m_total->clear();
    m_received->setText(QStringLiteral("0"));
    m_debt->clear();
    m_debt->show();
    m_debtCaption->show();
    m_receivedCaption->setText(tr("收款："));
    m_cash->clear();
    m_change->setText(QStringLiteral("0"));
    m_totalDiscount->setText(QStringLiteral("0"));
    m_totalDiscountFrame->hide();
    m_lockedCustomer->clear();
    m_lockedIssuer->clear();
    m_runningProfit->clear();
    m_commit->setEnabled(false);
    m_cancel->setEnabled(false);
    m_deletable = false;
    m_discount->setText(QStringLiteral("10"));
    m_originalPrice->clear();
    m_lineDiscountFrame->hide();
}

// ---------------------------------------------------------------------------------------
// Commit and print

void MainWindow::commitDocument()
{
    // A customer typed over after the lines were added would get this document's debt.
    if (const auto other = m_draft.otherCustomer(m_customer->currentText())) {
        tell(*other);
        return;
    }
    SalesCommit::Input in;
    in.customer = m_customer->currentText();
    in.issuer = m_issuer->currentText();
    in.staff = m_staff->currentText();
    in.date = m_date->text();
    in.total = m_total->text();
    in.received = m_received->text();
    in.totalDiscount = m_totalDiscount->text();
    in.profit = m_runningProfit->text();
    const auto r = SalesCommit(m_ctx.db, m_ctx.session).commit(in);
    if (r.refusal) {
        tell(*r.refusal);
        return;
    }
    m_number->setText(r.nextNumber);
    resetAfterCommit();
}

void MainWindow::resetAfterCommit()
{
    m_draft.startNew();
    setPrintable(true);
    m_staff->setEditText(DefaultStaffName());
    rebindCombo(m_customer, SalesDraft::customerList());
    static_cast<LazyCombo*>(m_remark)->setStale();
    rebindGrid();
    resetTotalsAndLocks();
    showPreferredCustomer();
    m_purchasePrice->clear();
    m_name->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setPrintable(bool printable)
{
    // The preview is there exactly while the committed document may be printed.
    for (QPushButton* b : {m_print, m_ticket, m_preview})
        b->setEnabled(printable);
}

void MainWindow::slipOptionChosen(int id)
{
    static const char* const types[] = {"", "销 售 单", "收  据", "送 货 单", "出 货 单"};
    m_ctx.session.DefaultSlipType = id == 5 ? m_customTitle->text() : tr(types[id]);
}

void MainWindow::printClicked(bool ticket)
{
    const bool printed = ticket ? SlipPrintActions::printTicket(m_ctx, this, m_company->text())
                                : SlipPrintActions::printSlip(m_ctx, this);
    // A failure was shown; the buttons stay for another try.
    if (!printed)
        return;
    setPrintable(false);
    clearAfterPrint();
}

void MainWindow::clearAfterPrint()
{
    // Lines of the next document, entered before printing this one, are kept.
    if (m_draft.hasLines())
        return;
    try {
        WriteTransaction tx(m_ctx.db);
        ScratchTables(m_ctx.db).clearDesk();
        tx.commit();
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
    rebindGrid();
    for (QLineEdit* e : {m_code, m_name, m_quantity, m_price, m_amount, m_originalPrice})
        e->clear();
    m_unit->setEditText(QString());
    m_remark->setEditText(QString());
}

void MainWindow::setOpener(const QString& entry, Opener opener)
{
    m_openers.insert(entry, std::move(opener));
}

void MainWindow::open(const QString& entry)
{
    if (entry == QLatin1String("tuichu_0")) {
        Q_EMIT quitRequested();
        return;
    }
    if (entry == QLatin1String("jisuanqi")) {
        startCalculator();
        return;
    }
    const auto it = m_openers.constFind(entry);
    if (it != m_openers.constEnd() && *it)
        (*it)();
}

void MainWindow::openQuery(const QString& entry, int queryType)
{
    m_ctx.session.QueryType = QString::number(queryType);
    open(entry);
}

bool MainWindow::adminCheck()
{
    if (m_ctx.session.CurrentUserKey != m_ctx.session.AdminKey || m_ctx.session.AdminKey.isEmpty()) {
        m_ctx.prompter.inform(tr("权限不够  无法打开"));
        return false;
    }
    return true;
}

void MainWindow::openGated(const QString& entry)
{
    if (!adminCheck())
        return;
    const auto it = m_openers.constFind(entry);
    if (it == m_openers.constEnd() || !*it)
        return;
    // Purchasing and inventory reuse the desk's scratch table: a document still being
    // entered would be lost, so the operator decides.
    try {
        ScratchTables scratch(m_ctx.db);
        if (scratch.deskHasLines()
            && !m_ctx.prompter.ask(tr("销售单还没有收款确认，打开后这张单据将被放弃。\n"
                                      "放弃请按“是”，不放弃请按“否”"),
                                   tr("重要提示")))
            return;
        WriteTransaction tx(m_ctx.db);
        scratch.clearDesk();
        scratch.clearAnalyses();
        tx.commit();
    } catch (const DbError& e) {
        tellDatabase(e.text());
        return;
    }
    m_draft.startNew();
    resetDocumentFields();
    (*it)();
}

void MainWindow::startCalculator()
{
    for (const char* program : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    m_ctx.prompter.inform(tr("没有找到计算器程序。请安装一个计算器（例如 gnome-calculator）后再试。"), tr("提示"),
                          Prompter::Icon::Information);
}

QString MainWindow::customerText() const
{
    return m_customer->currentText();
}

QString MainWindow::issuerText() const
{
    return m_issuer->currentText().trimmed();
}

void MainWindow::setCustomerText(const QString& name)
{
    m_customer->setEditText(name);
}

void MainWindow::reloadCustomers()
{
    const QString shown = m_customer->currentText();
    rebindCombo(m_customer, SalesDraft::customerList());
    m_customer->setEditText(shown);
}

void MainWindow::addCustomerNote()
{
    if (m_customer->currentText().isEmpty()) {
        m_ctx.prompter.inform(tr("  请选择客户名称。"));
        return;
    }
    open(QStringLiteral("kehuxinxi"));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    Q_EMIT quitRequested();
}
