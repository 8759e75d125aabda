#include "salesdesk/ui/MainWindow.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "common/ui/ClickLabel.h"
#include "datastore/Database.h"
#include "datastore/DataFolder.h"
#include "datastore/ScratchTables.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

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

QLabel* caption(const QString& text, QWidget* parent, const QString& tip = {})
{
    auto* l = new QLabel(text, parent);
    if (!tip.isEmpty())
        l->setToolTip(tip);
    return l;
}

QLineEdit* box(const char* name, QWidget* parent, const QString& tip = {})
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (!tip.isEmpty())
        e->setToolTip(tip);
    return e;
}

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

} // namespace

MainWindow::MainWindow(AppContext ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("dayin1"));
    setWindowTitle(tr("Tandrel进销存软件 V3.51"));
    buildMenus();
    setCentralWidget(buildDesk());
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

    // Company label and the navigation captions.
    auto* topRow = new QHBoxLayout;
    m_company = new QLabel(central);
    m_company->setObjectName(QStringLiteral("Label_company"));
    m_company->setToolTip(tr("公司名字,可以在\"工具\"-->\"修改公司名称与说明\"里更换."));
    QFont cf = m_company->font();
    cf.setPointSize(18);
    cf.setBold(true);
    m_company->setFont(cf);
    topRow->addWidget(m_company, 1);

    auto navButton = [&](const char* name, QStyle::StandardPixmap pix) {
        auto* b = new QToolButton(central);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(pix));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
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
    m_number = box("Text2", central, tr("电脑自动生成永不重复"));
    m_number->setReadOnly(true);
    m_dateLabel = new QLabel(central);
    m_dateLabel->setObjectName(QStringLiteral("Label_date"));
    m_date = box("Text7", central);
    m_issuer = combo("DataCombo2", central, tr("谁登陆这个软件谁就是发货人"));
    m_staff = combo("DataCombo4", central, tr("此笔业务归那一个业务员"));
    auto* findCustomers = new QPushButton(tr("查找客户名单"), central);
    findCustomers->setObjectName(QStringLiteral("Command5"));
    auto* customerNote = new QPushButton(tr("添加客户备注信息"), central);
    customerNote->setObjectName(QStringLiteral("Command6"));
    header->addWidget(caption(tr("客  户："), central, tr("只要输入过一次电脑会自动记录下来.")), 0, 0);
    header->addWidget(m_customer, 0, 1);
    header->addWidget(findCustomers, 0, 2);
    header->addWidget(customerNote, 0, 3);
    header->addWidget(caption(tr("单  号："), central), 0, 4);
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

    // Product picking.
    auto* picking = new QGroupBox(central);
    auto* pickLayout = new QGridLayout(picking);
    auto list = [&](const char* name, const QString& tip) {
        auto* l = new QListWidget(picking);
        l->setObjectName(QLatin1String(name));
        l->setToolTip(tip);
        return l;
    };
    auto* level1 = list("DataList1", tr("是指商品的最大分类"));
    auto* level2 = list("DataList2", tr("是在一级分类下边的二级分类,每一个一级分类下边可以分99个二级分类"));
    level2->setEnabled(false);
    auto* products = list("DataList3", {});
    auto* keywords = list("DataList4", {});
    auto* prefix = box("Text8", picking, tr("输入编号前一、二位可快速查找"));
    prefix->setMaxLength(2);
    auto* stockShown = box("Text9", picking, tr("显示的是当前所选中商品的库存数量"));
    stockShown->setReadOnly(true);
    auto* keywordLabel = new ClickLabel(tr("速查"), picking);
    keywordLabel->setObjectName(QStringLiteral("Label_sucha"));
    keywordLabel->setToolTip(tr("双击可增减商品关键字"));
    auto* picture = new QLabel(picking);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedSize(150, 120);
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setAlignment(Qt::AlignCenter);
    auto* refresh = new QToolButton(picking);
    refresh->setObjectName(QStringLiteral("Picture_refresh"));
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setToolTip(tr("刷新显示"));
    refresh->setAutoRaise(true);
    pickLayout->addWidget(caption(tr("一级分类"), picking, tr("是指商品的最大分类")), 0, 0);
    pickLayout->addWidget(caption(tr("二级分类"), picking), 0, 1);
    pickLayout->addWidget(caption(tr("商品名称"), picking), 0, 2);
    pickLayout->addWidget(keywordLabel, 0, 3);
    pickLayout->addWidget(level1, 1, 0);
    pickLayout->addWidget(level2, 1, 1);
    pickLayout->addWidget(products, 1, 2);
    pickLayout->addWidget(keywords, 1, 3);
    pickLayout->addWidget(picture, 1, 4);
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(caption(tr("商品首号"), picking, tr("输入编号前一、二位可快速查找")));
    pickRow->addWidget(prefix);
    pickRow->addWidget(caption(tr("当前库存："), picking, tr("显示的是当前所选中商品的库存数量")));
    pickRow->addWidget(stockShown);
    pickRow->addStretch();
    pickRow->addWidget(refresh);
    pickLayout->addLayout(pickRow, 2, 0, 1, 5);
    for (int c : {0, 1, 3})
        pickLayout->setColumnStretch(c, 2);
    pickLayout->setColumnStretch(2, 4);
    connect(keywordLabel, &ClickLabel::doubleClicked, this, [this] { open(QStringLiteral("guanjian")); });
    outer->addWidget(picking, 2);

    // Line entry.
    auto* entry = new QGridLayout;
    auto* code = box("Text4", central);
    auto* name = box("Text5", central);
    auto* unit = combo("DataCombo5", central);
    auto* quantity = box("Text6", central, tr("商品库存小于设定库存量时会自动提示"));
    auto* priceCaption = new ClickLabel(tr("销售单价"), central);
    priceCaption->setObjectName(QStringLiteral("Label_danjia"));
    priceCaption->setToolTip(tr("点击可显当前客户最近一笔交易情况"));
    auto* price = box("Text1", central, tr("点击可显当前客户最近一笔交易情况"));
    auto* amount = box("Text10", central);
    auto* remark = combo("DataCombo3", central);
    auto* add = new QPushButton(tr("添 加"), central);
    add->setObjectName(QStringLiteral("Command1"));
    const QString heads[] = {tr("商品编号"), tr("品名及规格"), tr("单位"), tr("数量")};
    for (int i = 0; i < 4; ++i)
        entry->addWidget(caption(heads[i], central), 0, i);
    entry->addWidget(priceCaption, 0, 4);
    entry->addWidget(caption(tr("金额"), central), 0, 5);
    entry->addWidget(caption(tr("备注"), central), 0, 6);
    entry->addWidget(code, 1, 0);
    entry->addWidget(name, 1, 1);
    entry->addWidget(unit, 1, 2);
    entry->addWidget(quantity, 1, 3);
    entry->addWidget(price, 1, 4);
    entry->addWidget(amount, 1, 5);
    entry->addWidget(remark, 1, 6);
    entry->addWidget(add, 1, 7);
    entry->setColumnStretch(1, 3);
    outer->addLayout(entry);

    // Hidden working boxes: purchase price, running profit, the locked customer and person,
    // the wholesale price and the customer history.
    for (const char* hidden : {"Text19", "Text20", "Text21", "Text23"}) {
        auto* h = box(hidden, central);
        h->hide();
    }
    auto* wholesale = box("Text22", central);
    wholesale->hide();

    // Line grid.
    m_grid = new QTableView(central);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_gridModel = new QSqlQueryModel(this);
    m_grid->setModel(m_gridModel);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    outer->addWidget(m_grid, 3);

    // Totals, money and commit.
    auto* money = new QGridLayout;
    m_total = box("Text11", central, tr("当前单据合计"));
    m_total->setReadOnly(true);
    auto* received = box("Text12", central);
    auto* debt = box("Text13", central, tr("欠款明细在\"客户帐单\"查到"));
    auto* cash = box("Text14", central, tr("应收货款,如实收不足货款将自动归入欠款项"));
    auto* change = box("Text15", central, tr("在收\"收钱\"栏输入收到客户的实际票额,会自动算出找零."));
    m_commit = new QPushButton(tr("收款确认"), central);
    m_commit->setObjectName(QStringLiteral("Command7"));
    auto* deleteLine = new QPushButton(tr("删除确认"), central);
    deleteLine->setObjectName(QStringLiteral("Command3"));
    deleteLine->hide();
    auto* cancel = new QPushButton(tr("取消开单"), central);
    cancel->setObjectName(QStringLiteral("Command4"));
    cancel->setEnabled(false);
    auto* lineDiscount = new ClickLabel(tr("对单笔商品打折"), central);
    lineDiscount->setObjectName(QStringLiteral("Label_dazhe"));
    lineDiscount->setToolTip(tr("对单个商品单价进行打折"));
    auto* totalDiscount = new ClickLabel(tr("对合计进行优惠"), central);
    totalDiscount->setObjectName(QStringLiteral("Label_youhui"));
    totalDiscount->setToolTip(tr("对合计金额进行优惠"));
    for (QLabel* l : {static_cast<QLabel*>(lineDiscount), static_cast<QLabel*>(totalDiscount),
                      static_cast<QLabel*>(priceCaption)})
        l->setStyleSheet(QStringLiteral("color: #0040c0; text-decoration: underline"));
    money->addWidget(caption(tr("合计："), central, tr("当前单据合计")), 0, 0);
    money->addWidget(m_total, 0, 1);
    money->addWidget(caption(tr("收款："), central), 0, 2);
    money->addWidget(received, 0, 3);
    money->addWidget(caption(tr("欠款："), central, tr("欠款明细在\"客户帐单\"查到")), 0, 4);
    money->addWidget(debt, 0, 5);
    money->addWidget(m_commit, 0, 6);
    money->addWidget(caption(tr("收钱"), central), 1, 0);
    money->addWidget(cash, 1, 1);
    money->addWidget(caption(tr("找钱"), central), 1, 2);
    money->addWidget(change, 1, 3);
    money->addWidget(lineDiscount, 1, 4);
    money->addWidget(totalDiscount, 1, 5);
    money->addWidget(deleteLine, 1, 6);
    money->addWidget(cancel, 1, 7);
    outer->addLayout(money);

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
        m_slipOptions->addButton(r, i);
        printRow->addWidget(r);
    }
    m_slipOptions->button(1)->setChecked(true);
    auto* customTitle = box("Text18", printFrame);
    customTitle->setMaximumWidth(120);
    printRow->addWidget(customTitle);
    printRow->addStretch();
    m_print = new QPushButton(tr("打印"), printFrame);
    m_print->setObjectName(QStringLiteral("Command2"));
    m_ticket = new QPushButton(tr("打印小票"), printFrame);
    m_ticket->setObjectName(QStringLiteral("Command11"));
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

bool MainWindow::openDesk()
{
    try {
        m_start = DeskOpening::open(m_ctx.db, m_ctx.session, QDate::currentDate());
    } catch (const DbError& e) {
        m_ctx.prompter.inform(tr("数据库错误：%1").arg(e.text()), tr("警告"), Prompter::Icon::Exclamation);
        return false;
    }
    m_headerUnit->setText(m_start.headerUnit);
    m_headerAddress->setText(m_start.headerAddress);
    m_headerPhone->setText(m_start.headerPhone);
    m_staff->setEditText(m_start.staff);
    m_total->clear();
    m_print->setEnabled(false);
    m_ticket->setEnabled(false);
    m_commit->setEnabled(false);
    m_dateLabel->setText(m_start.date);
    m_date->setText(m_start.date);
    m_customer->setEditText(m_start.customer);
    if (!m_start.slipOption.isEmpty()) {
        for (QAbstractButton* b : m_slipOptions->buttons())
            if (b->text() == m_start.slipOption)
                b->setChecked(true);
    }
    m_issuer->setEditText(m_start.issuer);
    m_gridModel->setQuery(QStringLiteral("SELECT kehu, bianma, pinming, danwei, shuliang, danjia, "
                                         "jine, beizhu FROM songhuodantmp ORDER BY id"),
                          m_ctx.db.handle());
    const char* heads[] = {"客户", "商品编号", "品名及规格", "单位", "数量", "单价", "金额", "备注"};
    for (int c = 0; c < 8; ++c)
        m_gridModel->setHeaderData(c, Qt::Horizontal, tr(heads[c]));
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_number->setText(m_start.documentNumber);
    m_company->setText(m_start.companyLabel);
    return true;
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
        scratch.clearAll();
        tx.commit();
    } catch (const DbError& e) {
        m_ctx.prompter.inform(tr("数据库错误：%1").arg(e.text()), tr("警告"), Prompter::Icon::Exclamation);
        return;
    }
    Q_EMIT scratchCleared();
    (*it)();
}

void MainWindow::startCalculator()
{
    for (const char* program : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {});
            return;
        }
    }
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
