/*
 * Opens every window of the program on a simulated small screen at scale 1.5 and checks that each
 * one fits there. The check covers the window's minimum size, its opening size, its size in
 * physical pixels, and whether each of its own buttons lies fully on screen and unclipped. A
 * second test opens the big windows over an opener placed high and low on each screen and requires
 * the whole framed window to stay within that screen's free area. Each window comes from a factory
 * that gets a fresh signed-in shop. main writes an offscreen platform config with a small screen
 * and a tall one, forces that platform, and sets a default scale before starting the tests.
 */
#include "TempShop.h"

#include "widgets/AppSetup.h"
#include "widgets/ScreenFit.h"
#include "extras/ui/OfficeFormsWindows.h"
#include "extras/ui/PhoneBookWindow.h"
#include "extras/ui/QuotationWindow.h"
#include "inventory/ui/AdjustmentWindow.h"
#include "purchasing/ui/SupplierPaymentWindow.h"
#include "inventory/ui/ImagesWindow.h"
#include "inventory/ui/InventoryWindow.h"
#include "inventory/ui/LabelDialog.h"
#include "inventory/ui/SalesAnalysisWindow.h"
#include "inventory/ui/NewCountDialog.h"
#include "inventory/ui/StockCountWindow.h"
#include "inventory/ui/StockCardWindow.h"
#include "maintenance/ui/AboutDialog.h"
#include "maintenance/ui/BackupWindows.h"
#include "maintenance/ui/CompanyTextsWindow.h"
#include "maintenance/ui/PrintSettingsWindow.h"
#include "masterdata/ui/CategoryWindow.h"
#include "masterdata/ui/ListImportWindow.h"
#include "masterdata/ui/CustomerDetailsWindow.h"
#include "masterdata/ui/CustomerFinder.h"
#include "masterdata/ui/DeleteProductsWindow.h"
#include "masterdata/ui/KeywordEditor.h"
#include "masterdata/ui/PackEditorDialog.h"
#include "masterdata/ui/PriceEditorWindow.h"
#include "masterdata/ui/RecodeWindow.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "purchasing/ui/SupplierDialog.h"
#include "receivables/ui/DebtorListWindow.h"
#include "receivables/ui/TillStatusWindow.h"
#include "purchasing/ui/PayablesWindow.h"
#include "purchasing/ui/SupplierLedgerWindow.h"
#include "receivables/ui/LedgerWindow.h"
#include "receivables/ui/ReceiptQueryWindow.h"
#include "reports/ui/PerformanceWindow.h"
#include "reports/ui/SalesQueryWindow.h"
#include "returns/ui/SalesReturnWindow.h"
#include "returns/ui/SpecialProcessingDialog.h"
#include "returns/ui/WrongDocumentDialog.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/OfflineTill.h"
#include "salesdesk/ui/DeskTitleRow.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/OfflineSalesDialog.h"
#include "salesdesk/ui/ReprintDialog.h"
#include "users/ui/AuditLogDialog.h"
#include "users/ui/CreditsDialog.h"
#include "users/ui/LoginDialog.h"
#include "users/ui/PersonnelDialog.h"
#include "users/ui/SuperPasswordDialog.h"
#include "users/ui/SuperUserPanel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <functional>

// Every window of the program on a 1366×768 screen with a 40-pixel task bar, at scale 1.5
// (the smaller case: 911×485 logical pixels free): it opens inside the free area, and
// every button it shows can be seen and pressed without scrolling.
class ScreenFitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theScreenIsTheSmallOne();
    void everyWindowFits_data();
    void everyWindowFits();
    void aWindowOpensWhereAllOfItFits_data();
    void aWindowOpensWhereAllOfItFits();
};

using Make = std::function<QWidget*(AppContext)>;
// Lets the factory type be stored in a QTest data column.
Q_DECLARE_METATYPE(Make)

// The administrator at the desk, and every question a window may ask answered "no".
bool signIn(TempShop& shop)
{
    // A failed login makes every data row fail at its QVERIFY, before any window is built.
    if (!shop.logIn("admin", "888888"))
        return false;
    shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
    // Eight queued answers; every prompt a window raises while opening or being measured is
    // declined.
    shop.prompter.answers = QList<bool>(8, false);
    return true;
}

QWidget* makeStockCard(AppContext c)
{
    // A long product name with zero stock, so the stock card opens with wide content.
    c.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang) VALUES ('01020001', '不锈钢置物架三层', '个', 0)")
        .finish();
    // Takes the largest id, which is the row just inserted when ids grow with each insert.
    return new StockCardWindow(c, c.db.scalar("SELECT max(id) FROM pinming").toLongLong());
}

void ScreenFitTest::theScreenIsTheSmallOne()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect free = screen->availableGeometry();
    const qreal scale = screen->devicePixelRatio();
    // Compared against whatever scale is in effect, this shows that the config file was read and
    // that the primary screen is the 1366×728 one, whose height is 768 less the 40-pixel task bar.
    QCOMPARE(free.width(), qRound(1366 / scale));
    QCOMPARE(free.height(), qRound(728 / scale));
}

void ScreenFitTest::everyWindowFits_data()
{
    QTest::addColumn<Make>("make");
    // Each row's name is the test's row tag; the factory runs only in everyWindowFits, once for
    // each row.
    const auto row = [](const char* name, Make make) { QTest::newRow(name) << make; };
    row("dayin1", [](AppContext c) { return new MainWindow(c); });
    row("dayin1 with a line discount", [](AppContext c) {
        auto* w = new MainWindow(c);
        w->openDesk();
        // Emits the label's clicked signal by name, so that the window is measured with its
        // discount part open.
        QMetaObject::invokeMethod(w->findChild<QLabel*>("Label_dazhe"), "clicked");
        return w;
    });
    // The longest words of a till selling from its copy, in the company's row.
    row("dayin1 offline", [](AppContext c) {
        auto* w = new MainWindow(c);
        w->openDesk();
        auto* offline = w->findChild<QLabel*>("Label_offline");
        // The widest text the title row can show, put into the label so its width counts.
        offline->setText(DeskTitleRow::tillText(OfflineTill::State::Offline, 9999, 0));
        offline->show();
        return w;
    });
    row("jinhuo", [](AppContext c) { return new PurchasingWindow(c); });
    row("kucunguanli", [](AppContext c) { return new InventoryWindow(c); });
    row("tiaozheng", [](AppContext c) { return new AdjustmentWindow(c); });
    row("fukuan", [](AppContext c) { return new SupplierPaymentWindow(c); });
    row("tuihuo", [](AppContext c) { return new SalesReturnWindow(c); });
    row("tebiechuli", [](AppContext c) { return new SpecialProcessingDialog(c); });
    row("cuodanchuli", [](AppContext c) { return new WrongDocumentDialog(c); });
    row("chaxun2", [](AppContext c) { return new SalesQueryWindow(c, 21); });
    row("skr", [](AppContext c) { return new ReceiptQueryWindow(c, 51); });
    row("yejitongji", [](AppContext c) { return new PerformanceWindow(c); });
    row("kehuzhangdan", [](AppContext c) { return new LedgerWindow(c); });
    row("qiankuanbiao", [](AppContext c) { return new DebtorListWindow(c); });
    row("zhongduan", [](AppContext c) { return new TillStatusWindow(c); });
    row("lixiandan", [](AppContext c) {
        // The till is created outside the dialog and then given the dialog as parent, so deleting
        // the window also deletes the till.
        auto* till = new OfflineTill(c.db, c.session, c.folder.home());
        auto* w = new OfflineSalesDialog(c.prompter, *till);
        till->setParent(w);
        return w;
    });
    row("gonghuowanglai", [](AppContext c) { return new SupplierLedgerWindow(c); });
    row("yingfukuan", [](AppContext c) { return new PayablesWindow(c); });
    row("biaoqian", [](AppContext c) {
        QList<LabelItem> items;
        // Forty labels with codes made from the counter: for example i = 7 pads to "0007" and
        // gives "01020007". Forty rows fill the grid.
        for (int i = 0; i < 40; ++i)
            items << LabelItem{QStringLiteral("0102%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("不锈钢置物架三层"),
                               QStringLiteral("个"), Decimal::fromInt(12), QStringLiteral("6901234567892"), 1};
        return new LabelDialog(c, items, nullptr, ShelfLabels::cappedNote());
    });
    row("fenxi", [](AppContext c) { return new SalesAnalysisWindow(c); });
    row("kucunpandian", [](AppContext c) { return new StockCountWindow(c); });
    row("xinjianpandian", [](AppContext c) {
        QList<StockCount::Category> categories;
        // Twenty-nine categories, "01" to "29", so the new-count dialog has a long list.
        for (int i = 1; i < 30; ++i)
            categories << StockCount::Category{QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                                               QStringLiteral("%1、五金工具").arg(i, 2, 10, QLatin1Char('0'))};
        return new NewCountDialog(categories);
    });
    row("kucunmingxizhang", makeStockCard);
    row("tupian", [](AppContext c) { return new ImagesWindow(c); });
    row("gonghuo", [](AppContext c) { return new SupplierDialog(c, QString()); });
    row("fenlei", [](AppContext c) { return new CategoryWindow(c); });
    row("xiaoshoujia", [](AppContext c) { return new PriceEditorWindow(c, PriceEditorWindow::Kind::SalePrices); });
    row("jinhuojia", [](AppContext c) { return new PriceEditorWindow(c, PriceEditorWindow::Kind::PurchasePrices); });
    row("baozhuang", [](AppContext c) {
        Product p;
        p.name = QStringLiteral("不锈钢内六角螺丝 M6x20 全牙 A2-70");
        p.code = QStringLiteral("05010001");
        p.unit = QStringLiteral("个");
        return new PackEditorDialog(c, p);
    });
    row("gaima", [](AppContext c) { return new RecodeWindow(c); });
    row("shanchu", [](AppContext c) { return new DeleteProductsWindow(c); });
    row("guanjian", [](AppContext c) { return new KeywordEditor(c); });
    row("kehuchazhao", [](AppContext c) { return new CustomerFinder(c); });
    row("kehuxinxi", [](AppContext c) { return new CustomerDetailsWindow(c, QString()); });
    row("daoru", [](AppContext c) { return new ListImportWindow(c); });
    row("chongda", [](AppContext c) { return new ReprintDialog(c); });
    row("denglu", [](AppContext c) { return new LoginDialog(c); });
    row("chaoji", [](AppContext c) { return new SuperUserPanel(c); });
    row("mima", [](AppContext c) { return new SuperPasswordDialog(c); });
    row("renyuan", [](AppContext c) { return new PersonnelDialog(c); });
    row("renyuan with its lists", [](AppContext c) {
        auto* d = new PersonnelDialog(c);
        d->findChild<QPushButton*>("Command8")->click();
        return d;
    });
    row("jilu", [](AppContext c) { return new AuditLogDialog(c); });
    row("credits", [](AppContext c) { return new CreditsDialog(c); });
    row("beifen", [](AppContext c) { return new BackupWindow(c); });
    row("huifu", [](AppContext c) { return new RestoreWindow(c, RestoreWindow::Kind::Data, {}); });
    row("geshi", [](AppContext c) { return new PrintSettingsWindow(c, {}); });
    row("A", [](AppContext c) { return new CompanyTextsWindow(c, {}); });
    row("baojia", [](AppContext c) { return new QuotationWindow(c); });
    row("kongbai", [](AppContext c) { return new BlankFormsWindow(c); });
    row("xinjian", [](AppContext c) { return new LetterheadWindow(c); });
    row("bangong", [](AppContext c) { return new RequisitionWindow(c); });
    row("dianhuab", [](AppContext c) { return new PhoneBookWindow(c); });
    row("bianjia", [](AppContext) { return new NotepadWindow; });
    row("bang", [](AppContext c) { return new AboutDialog(c); });
}

void ScreenFitTest::everyWindowFits()
{
    // Each row builds its own shop and window, and unique_ptr deletes the window when the row
    // ends.
    QFETCH(Make, make);
    TempShop shop;
    QVERIFY(signIn(shop));
    std::unique_ptr<QWidget> w(make({shop.db, shop.session, *shop.folder, shop.prompter}));
    // The room left once the frame allowance is taken off, so that a window this big still fits
    // with its frame.
    const QRect free = ScreenFit::availableFor(w.get());
    const QSize room = free.size() - ScreenFit::frameAllowance();

    // expandedTo takes the larger of each dimension, so both the hint and any fixed minimum must
    // fit.
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
             qPrintable(QStringLiteral("needs at least %1×%2").arg(least.width()).arg(least.height())));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QSize size = w->size();
    QVERIFY2(size.width() <= room.width() && size.height() <= room.height(),
             qPrintable(QStringLiteral("opens %1×%2").arg(size.width()).arg(size.height())));
    // On the screen as the scale makes it, within 1366×768.
    const qreal scale = w->devicePixelRatioF();
    // Logical size times the scale gives device pixels; for example 911×485 at 1.5 is about
    // 1366×728.
    QVERIFY(size.width() * scale <= 1366 && size.height() * scale <= 768);

    // Placing the window at the free area's corner makes its buttons' global positions comparable
    // with free; processEvents lets the move take effect first.
    w->move(free.topLeft());
    QCoreApplication::processEvents();
    // Buttons that are hidden, that belong to another top-level window, that are tool buttons, or
    // whose parent is an item view are not counted.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        // The corner button of a grid is part of the grid, not a button of the window.
        if (!b->isVisibleTo(w.get()) || b->window() != w.get() || b->inherits("QToolButton")
            || qobject_cast<QAbstractItemView*>(b->parentWidget()))
            continue;
        // The button's rectangle in global coordinates, taken from its top-left corner.
        const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
        QVERIFY2(free.contains(onScreen),
                 qPrintable(b->objectName() + " " + b->text() + QStringLiteral(" lies outside the screen")));
        // Not cut off by a scroll area either: all of it shows.
        QVERIFY2(b->visibleRegion().boundingRect() == b->rect(),
                 qPrintable(b->objectName() + " " + b->text() + QStringLiteral(" is hidden in a scrolled area")));
    }
}

void ScreenFitTest::aWindowOpensWhereAllOfItFits_data()
{
    QTest::addColumn<Make>("make");
    // Only the big windows are tried here, including the stock card with its long product.
    QTest::newRow("dayin1") << Make([](AppContext c) { return new MainWindow(c); });
    QTest::newRow("jinhuo") << Make([](AppContext c) { return new PurchasingWindow(c); });
    QTest::newRow("kucunguanli") << Make([](AppContext c) { return new InventoryWindow(c); });
    QTest::newRow("kucunpandian") << Make([](AppContext c) { return new StockCountWindow(c); });
    QTest::newRow("kucunmingxizhang") << Make(makeStockCard);
}

// The big windows open with all of their frame on the screen of the window they open from,
// whether that one stands at the top or low on the screen, on the small screen or the tall one.
void ScreenFitTest::aWindowOpensWhereAllOfItFits()
{
    QFETCH(Make, make);
    TempShop shop;
    QVERIFY(signIn(shop));
    // Runs on both configured screens, the small one and the tall one.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect free = screen->availableGeometry();
        // One opener at the top of the free area and one 300 pixels above its bottom, where a
        // window opened below it has the least room.
        for (const int from : {free.top(), free.bottom() - 300}) {
            QWidget opener;
            opener.setScreen(screen);
            // Moved down by the frame allowance so that the opener's own frame stays on screen.
            opener.setGeometry(free.left() + 40, from + ScreenFit::frameAllowance().height(), 400, 240);
            opener.show();
            QVERIFY(QTest::qWaitForWindowExposed(&opener));
            std::unique_ptr<QWidget> w(make({shop.db, shop.session, *shop.folder, shop.prompter}));
            // setParent clears the window flags, so Qt::Window is added back; this keeps w a
            // top-level window that opens from the opener.
            w->setParent(&opener, w->windowFlags() | Qt::Window);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QCoreApplication::processEvents();
            // The outer rectangle adds the frame to the client size.
            const QRect outer(w->pos(), w->size() + ScreenFit::frameOf(w.get()));
            QVERIFY2(free.contains(outer), qPrintable(QStringLiteral("%1: opens at %2,%3 %4×%5 outside %6,%7 %8×%9")
                                                          .arg(screen->name())
                                                          .arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())
                                                          .arg(free.x()).arg(free.y()).arg(free.width()).arg(free.height())));
            // Deletes the window while its opener still exists, before the next screen or
            // position.
            w.reset();
        }
    }
}

int main(int argc, char** argv)
{
    // The small case: scale 1.5 on a 1366×768 screen whose bottom 40 pixels hold a task bar.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1.5");
    // The process id in the name keeps concurrent runs from sharing one config file.
    const QString config = QDir::temp().filePath(QStringLiteral("screenfit-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(config);
    // Exit code 2 means the screen config could not be written, so no test ran.
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    // Beside it a taller screen, where a window opened low over its opener used to hang off
    // the bottom.
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1366, "height": 728, "logicalDpi": 96, "dpr": 1},
                               {"name": "tall", "x": 1366, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "dpr": 1}]})");
    file.close();
    const QByteArray platform = "offscreen:configfile=" + config.toUtf8();
    // Any -platform option passed in is dropped together with its value, so the offscreen one
    // appended below is the only one.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (QByteArray(argv[i]) == "-platform" && i + 1 < argc) {
            ++i;
            continue;
        }
        args.push_back(argv[i]);
    }
    // A writable array, because QApplication takes char* arguments.
    char platformFlag[] = "-platform";
    args.push_back(platformFlag);
    args.push_back(const_cast<char*>(platform.constData()));
    int count = int(args.size());
    int result = 0;
    {
        QApplication app(count, args.data());
        setUpApplication(app);
        ScreenFitTest test;
        // qExec gets the same rewritten arguments, so test options passed in still apply.
        result = QTest::qExec(&test, count, args.data());
    }
    QFile::remove(config);
    return result;
}

#include "tst_screenfit.moc"
