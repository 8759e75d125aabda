/*
 * Builds the main window around the sales desk: a menu bar generated from a flat table, navigation
 * labels added to the desk's top row, and a till label in the menu bar's corner. Menu actions and
 * labels end in open, openQuery or openGated, which look the entry name up in m_openers, a map
 * that screens fill through setOpener. open handles a few entries itself, then lets only a short
 * list of screens through while the database is on its local copy. The till's stateChanged signal
 * drives both the refused-sales menu entry's visibility and the disabling of other top-level
 * windows.
 */
#include "salesdesk/ui/MainWindow.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/ClickLabel.h"
#include "widgets/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "salesdesk/DeskScratch.h"
#include "salesdesk/OfflineTill.h"
#include "salesdesk/ui/DeskHeading.h"
#include "salesdesk/ui/DeskTitleRow.h"
#include "salesdesk/ui/OfflineSalesDialog.h"
#include "salesdesk/ui/SalesDesk.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace {

// The menu bar in its order. depth 0: top-level menu, 1: item, 2: item of a submenu.
// A top-level entry without items is an action on the bar itself.
struct MenuEntry
{
    // Becomes the object name of the created menu or action and is the key open looks up, so it
    // has to match the name passed to setOpener for the entry to open anything.
    const char* name;
    // Passed through tr() before it is shown.
    const char* caption;
    // buildMenus tells whether an entry has items by comparing with the next entry's depth, and
    // puts a depth-2 entry into the submenu most recently opened by a queryType -1 entry, so
    // depth-2 entries must follow such a header under the same top-level menu.
    int depth;
    // -1 makes the entry a submenu header; a positive value is written into the session before the
    // entry opens.
    int queryType; // 0: not a query entry
};

// Order is meaningful: each item goes under the nearest earlier entry of lower depth, and the last
// entry, at depth 0 with nothing after it, becomes a bare action on the bar.
const MenuEntry kMenu[] = {
    {"bangzh", "工具", 0, 0},
    {"bf", "数据备份", 1, 0},
    {"hf", "数据恢复", 1, 0},
    {"biaoge", "打印表格设置", 1, 0},
    {"shuo", "修改公司名与说明", 1, 0},
    {"daoru", "导入商品/客户/供货商", 1, 0},
    {"zhongduan", "各收银机离线单", 1, 0},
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
    {"rijie", "交班日结", 1, 0},
    {"kehuzhang", "客户帐单", 0, 0},
    {"qiankuanbiao", "欠款客户列表", 1, 0},
    {"kehuzhangdan0", "客户欠款明细", 1, 0},
    {"buda", "重打单据", 1, 0},
    {"baojia", "打印报价单", 1, 0},
    {"tui", "销售退货", 1, 0},
    {"lixiandan", "未能上传的离线单", 1, 0},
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

} // namespace

// The desk is created before buildNavigation, which fills the desk's top row, and setTill runs
// after buildMenus so the refused-sales action it looks up by name already exists.
MainWindow::MainWindow(AppContext ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("dayin1"));
    setWindowTitle(tr("Tandrel进销存软件 V3.51"));
    buildMenus();
    FormHelpers::openMenusOnF10(this, menuBar());
    m_desk = new SalesDesk(m_ctx, this);
    setCentralWidget(m_desk);
    buildNavigation();
    // Which till this is, where several work on one shop: at the menu bar's end, since a
    // status bar's row would push the desk past a 1366×768 screen.
    auto* till = new QLabel(tr("终端：%1").arg(m_ctx.folder.tillName()), this);
    till->setObjectName(QStringLiteral("tillName"));
    till->setContentsMargins(0, 0, 8, 0);
    menuBar()->setCornerWidget(till, Qt::TopRightCorner);
    connect(m_desk, &SalesDesk::openRequested, this, &MainWindow::open);
    // The price editor is opened through open only after the admin check passes, so it also meets
    // the offline gate in open.
    connect(m_desk, &SalesDesk::priceEditorRequested, this, [this] {
        if (adminCheck())
            open(QStringLiteral("xiaoshoujia")); // the sale and wholesale price editor
    });
    // Every change in the desk till's state re-runs the pass that disables or re-enables the other
    // windows.
    connect(m_desk->till(), &OfflineTill::stateChanged, this, &MainWindow::showOtherWindowsUsable);
    resize(1100, 720);
    setTill(m_desk->till());
}

// Going offline, each visible non-modal window or dialog other than this one is tagged with the
// waitingForServer property, disabled and given the notice at its title's end; coming back, only
// tagged windows are re-enabled and lose the notice. The tag keeps a second offline signal from
// appending the notice twice, and a window hidden when the server went away is never tagged.
void MainWindow::showOtherWindowsUsable()
{
    // The screens open when the server went away read and write what the till cannot reach
    // now: they wait, with what was typed in them kept, until it answers again.
    const bool offline = m_ctx.db.onLocalCopy();
    const QString away = tr("（服务器连接中断，恢复后可用）");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const bool screen = w->windowType() == Qt::Window || w->windowType() == Qt::Dialog;
        // Modal dialogs, popups, tooltips and other non-window types are left as they are.
        if (w == this || w->isModal() || !screen)
            continue;
        const bool waiting = w->property("waitingForServer").toBool();
        if (offline && !waiting && w->isVisible()) {
            w->setProperty("waitingForServer", true);
            w->setEnabled(false);
            w->setWindowTitle(w->windowTitle() + away);
        } else if (!offline && waiting) {
            w->setProperty("waitingForServer", false);
            w->setEnabled(true);
            QString title = w->windowTitle();
            // Only the exact notice at the end is removed; a title the window changed meanwhile
            // keeps its text.
            if (title.endsWith(away))
                title.chop(away.size());
            w->setWindowTitle(title);
        }
    }
}

// Walks kMenu once, keeping the current top-level menu and submenu. Example: "huizong" at depth 1
// with queryType -1 becomes a submenu of the "chxun1" menu, "anri", "anyue" and "annian" at depth
// 2 go into it, and the next depth-1 header "shping" replaces sub with a new submenu.
void MainWindow::buildMenus()
{
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    for (const MenuEntry& e : kMenu) {
        const QString name = QLatin1String(e.name);
        const QString text = tr(e.caption);
        // The bounds check keeps the last entry from reading past the table; for "tuichu_0", last
        // and at depth 0, hasItems is false.
        const bool hasItems = (&e + 1 < std::end(kMenu)) && (&e + 1)->depth > e.depth;
        if (e.depth == 0) {
            // A submenu from the previous top-level menu is not carried into the next one.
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
        // Depth 1 goes under the current top-level menu, depth 2 under the current submenu.
        QMenu* parentMenu = e.depth == 1 ? top : sub;
        if (e.queryType < 0) {
            sub = parentMenu->addMenu(text);
            sub->setObjectName(name);
            sub->menuAction()->setObjectName(name);
            continue;
        }
        QAction* a = parentMenu->addAction(text);
        a->setObjectName(name);
        // A positive queryType goes through openQuery, which stores it in the session first; 0
        // calls open directly.
        if (e.queryType > 0)
            connect(a, &QAction::triggered, this, [this, name, q = e.queryType] { openQuery(name, q); });
        else
            connect(a, &QAction::triggered, this, [this, name] { open(name); });
    }
}

// Purchasing and stock, beside the company's name.
void MainWindow::buildNavigation()
{
    // The buttons belong to the desk and take no focus, so Tab through the desk's boxes passes
    // them by.
    auto navButton = [this](const char* name, QStyle::StandardPixmap pix) {
        auto* b = new QToolButton(m_desk);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(pix));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* purchasePic = navButton("Picture_jinhuo", QStyle::SP_DriveNetIcon);
    auto* purchase = new ClickLabel(tr("进货管理"), m_desk);
    purchase->setObjectName(QStringLiteral("Label_jinhuo"));
    auto* stockPic = navButton("Picture_kucun", QStyle::SP_DirHomeIcon);
    auto* stock = new ClickLabel(tr("库存管理"), m_desk);
    stock->setObjectName(QStringLiteral("Label_kucun"));
    auto* sales = new QLabel(tr("销售管理"), m_desk);
    sales->setObjectName(QStringLiteral("Label_xiaoshou"));
    QFont nf = sales->font();
    nf.setPointSize(12);
    nf.setBold(true);
    for (QLabel* l : {static_cast<QLabel*>(purchase), static_cast<QLabel*>(stock), sales})
        l->setFont(nf);
    sales->setStyleSheet(QStringLiteral("color: #b00000"));
    QHBoxLayout* topRow = m_desk->topRow();
    topRow->addWidget(purchasePic);
    topRow->addWidget(purchase);
    topRow->addSpacing(12);
    topRow->addWidget(stockPic);
    topRow->addWidget(stock);
    topRow->addSpacing(12);
    topRow->addWidget(sales);
    topRow->addSpacing(12);
    // The operator on duty closes the shift from the desk.
    auto* dayClose = new ClickLabel(tr("交班日结"), m_desk);
    dayClose->setObjectName(QStringLiteral("Label_rijie"));
    dayClose->setFont(nf);
    dayClose->setToolTip(tr("按付款方式合计这一班的收款，与钱箱里的现金核对"));
    topRow->addWidget(dayClose);
    // The shift close goes through open without the admin check, while purchasing and stock below
    // pass through openGated.
    connect(dayClose, &ClickLabel::clicked, this, [this] { open(QStringLiteral("rijie")); });
    // Purchasing and stock take over the desk's scratch table, so they need the admin check and
    // the operator's consent in openGated.
    connect(purchase, &ClickLabel::clicked, this, [this] { openGated(QStringLiteral("jinhuo")); });
    connect(purchasePic, &QToolButton::clicked, this, [this] { openGated(QStringLiteral("jinhuo")); });
    connect(stock, &ClickLabel::clicked, this, [this] { openGated(QStringLiteral("kucunguanli")); });
    connect(stockPic, &QToolButton::clicked, this, [this] { openGated(QStringLiteral("kucunguanli")); });
}

// Unsent offline sales are offered only after the desk has opened, and not at all when its open
// failed or no till is set.
bool MainWindow::openDesk()
{
    if (!m_desk->open())
        return false;
    // What an earlier run sold offline and did not send (a power cut, the program closed).
    if (m_till)
        offerUnsentSales(m_ctx.prompter, *m_till, this);
    return true;
}

ProductPicker* MainWindow::picker() const
{
    return m_desk->picker();
}

void MainWindow::settingsChanged()
{
    m_desk->showSettings();
}

QString MainWindow::customerText() const
{
    return m_desk->heading()->customer();
}

void MainWindow::setCustomerText(const QString& name)
{
    m_desk->heading()->setCustomer(name);
}

QString MainWindow::issuerText() const
{
    return m_desk->heading()->issuer().trimmed();
}

void MainWindow::reloadCustomers()
{
    m_desk->heading()->reloadCustomers();
}

// The disconnect drops every link from the old till to this window; when the old till is the
// desk's own, that includes the constructor's link to showOtherWindowsUsable. m_till is a
// QPointer, so showEntry finds it null once the till is destroyed.
void MainWindow::setTill(OfflineTill* till)
{
    if (m_till)
        disconnect(m_till, nullptr, this, nullptr);
    m_till = till;
    // Only a till that can sell offline has sales the server may refuse.
    const auto showEntry = [this] {
        // The action is found by the object name buildMenus gave it; if no action carries that
        // name, nothing is hidden.
        if (QAction* refused = menuBar()->findChild<QAction*>(QStringLiteral("lixiandan")))
            refused->setVisible(m_till && m_till->ready());
    };
    if (till)
        connect(till, &OfflineTill::stateChanged, this, showEntry);
    showEntry();
}

// A second registration for the same entry replaces the first, as QHash::insert does.
void MainWindow::setOpener(const QString& entry, Opener opener)
{
    m_openers.insert(entry, std::move(opener));
}

// Quitting, the calculator and the refused-sales list are handled before the offline check, so
// they stay available offline; "daoru" is refused to non-admins before any opener is looked up.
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
    if (entry == QLatin1String("lixiandan")) {
        if (m_till)
            OfflineSalesDialog::showOver(m_ctx.prompter, *m_till, this);
        return;
    }
    // Bringing a list in rewrites the catalogue or the address books.
    if (entry == QLatin1String("daoru") && !adminCheck())
        return;
    // Away from the server the till holds only what it sells with and its own offline
    // sales: any other screen would show, or try to change, what it cannot see.
    static const QStringList offline{QStringLiteral("kehuchazhao"), QStringLiteral("kehuxinxi"),
                                     QStringLiteral("bang")};
    // While on the local copy only the three listed entries reach their openers; every other one
    // gets the message and stops here.
    if (m_ctx.db.onLocalCopy() && !offline.contains(entry)) {
        m_ctx.prompter.inform(tr("服务器连接中断：离线时只能在销售台销售，这个窗口要等服务器恢复后才能打开。"),
                              tr("提示"), Prompter::Icon::Information);
        return;
    }
    const auto it = m_openers.constFind(entry);
    // An empty std::function registered for an entry counts as no opener.
    if (it != m_openers.constEnd() && *it)
        (*it)();
}

// The query type is left as text in the shared session for the opened screen; "anri", for
// instance, leaves "11" there before open runs.
void MainWindow::openQuery(const QString& entry, int queryType)
{
    m_ctx.session.QueryType = QString::number(queryType);
    open(entry);
}

// Passes only when the admin key is non-empty and equals the current user's key, so an empty
// AdminKey refuses everyone, even a user whose key is empty too.
bool MainWindow::adminCheck()
{
    if (m_ctx.session.CurrentUserKey != m_ctx.session.AdminKey || m_ctx.session.AdminKey.isEmpty()) {
        m_ctx.prompter.inform(tr("权限不够  无法打开"));
        return false;
    }
    return true;
}

// The opener is looked up before anything is asked, so nothing is handed over for an entry that
// has no screen.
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
        // The question is asked only when the scratch table holds lines; answering no leaves the
        // document as it is.
        if (DeskScratch::hasLines(m_ctx.db)
            && !m_ctx.prompter.ask(tr("销售单还没有收款确认，打开后这张单据将被放弃。\n"
                                      "放弃请按“是”，不放弃请按“否”"),
                                   tr("重要提示")))
            return;
        // Runs on every path that gets this far, with or without lines; a database error here or
        // in hasLines stops before the desk is told anything.
        DeskScratch::handOver(m_ctx.db);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // The desk is told only after the hand-over succeeded, and the screen opens last.
    m_desk->documentGivenUp();
    (*it)();
}

// Tries the programs in order and stops at the first one found on the path that starts; the
// message appears only when none starts.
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

// Closing the window is accepted and ends in the same signal as the "tuichu_0" entry; what
// quitting does is for the receiver.
void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    Q_EMIT quitRequested();
}
