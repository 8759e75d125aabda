// A till on a server database whose server restarts, whose listening connection is cut, and
// which is stopped in the middle of sales: run on a cluster of the test's own. The till has
// its copy, so while the server is away it sells from there and sends the sales after.
#include "Controls.h"
#include "DeskLines.h"
#include "OwnCluster.h"
#include "PgTestFolder.h"

#include "common/Decimal.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "receivables/ui/DebtorListWindow.h"
#include "reports/ui/SalesQueryWindow.h"
#include "salesdesk/OfflineTill.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/SalesDesk.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <random>
#include <thread>

namespace {

// A till of the shop: its own connection to the server, a signed-in administrator.
struct Till
{
    DataFolder folder;
    Database db;
    Session session;
    RecordingPrompter prompter;
    QString error;

    explicit Till(const QString& home) : folder(home)
    {
        folder.openDatabase(db, &error);
        session.CurrentUser = "admin";
        session.AdminKey = session.CurrentUserKey = "admin88key";
    }
    AppContext context() { return AppContext{db, session, folder, prompter}; }
};

void seed(const Database& db)
{
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
            "VALUES ('01010001', '活动扳手', '把', 1000, 8, 8000, 12.5)")
        .finish();
    db.exec("INSERT INTO kehu(kehu) VALUES ('张三'), ('李四')").finish();
    db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, y1) VALUES "
            "('000001', '张三', '发货', 100, 20, 80, 'admin', '2025-12-01', 0)")
        .finish();
    db.exec("INSERT INTO songhuodan(bianhao, kehu, pinming, danwei, shuliang, danjia, jine, shijian, fahuoren) VALUES "
            "('000001', '张三', '活动扳手', '把', 8, 12.5, 100, '2025-12-01', 'admin')")
        .finish();
    db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
}

void type(QWidget* w, const QString& text)
{
    w->setFocus();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The spanner picked by name, `quantity` typed, the line added.
void addLine(QWidget* desk, const QString& quantity)
{
    QComboBox* customer = find<QComboBox>(desk, "DataCombo1");
    if (customer->currentText().isEmpty())
        customer->setEditText("张三");
    type(find<QLineEdit>(desk, "Text5"), "活动扳手");
    QTest::keyClick(find<QLineEdit>(desk, "Text5"), Qt::Key_Return);
    QTest::keyClick(find<QListView>(desk, "DataList3"), Qt::Key_Return);
    type(find<QLineEdit>(desk, "Text6"), quantity);
    find<QPushButton>(desk, "Command1")->click();
}

// A cluster of the test's own with a seeded shop on it, and this till's desk open.
struct ServerShop
{
    OwnCluster cluster;
    std::unique_ptr<PgTestFolder> server;
    std::unique_ptr<Till> here;
    std::unique_ptr<MainWindow> desk;

    // Empty when all is open, else why not.
    QString open(const QString& name)
    {
        server = std::make_unique<PgTestFolder>(name, cluster.server);
        if (!server->ready())
            return server->error;
        here = std::make_unique<Till>(server->path());
        if (!here->error.isEmpty())
            return here->error;
        seed(here->db);
        desk = std::make_unique<MainWindow>(here->context());
        if (!desk->openDesk())
            return QStringLiteral("the desk did not open");
        desk->show();
        return {};
    }
    OfflineTill& till() const { return *desk->desk()->till(); }
    // Back on the server with every sale made meanwhile sent.
    bool allSent() const
    {
        return QTest::qWaitFor([&] { return !here->db.onLocalCopy() && till().unsent() == 0; }, 30000);
    }
};

} // namespace

class ServerLinkTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screensLiveThroughARestartAndACutListener();
    void aFrozenServerEndsTheSaleWithoutFreezingTheDesk();
    void aSaleCutAtRandomPointsIsStoredWholeAndShownAsStored();
};

void ServerLinkTest::screensLiveThroughARestartAndACutListener()
{
    ServerShop shop;
    QSKIP_WITHOUT_PG(shop.cluster);
    const QString failed = shop.open(QStringLiteral("screens"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    OwnCluster& cluster = shop.cluster;
    Till& here = *shop.here;
    MainWindow& desk = *shop.desk;
    Till other(shop.server->path());
    QVERIFY2(other.error.isEmpty(), qPrintable(other.error));

    DebtorListWindow debtors(here.context());
    debtors.show();
    SalesQueryWindow month(here.context(), 12);
    month.show();
    find<QComboBox>(&month, "DataCombo1")->setEditText("2025-12");
    month.runQuery();
    QTRY_VERIFY(!month.totalPending());
    QCOMPARE(find<QLabel>(&month, "Label4")->text(), QString("100.00 元"));
    QSignalSpy hearing(&here.db.changes(), &ChangeNotifier::hearingOtherTills);
    QTRY_VERIFY_WITH_TIMEOUT(here.db.hearsOtherTills(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(shop.till().ready(), 10000);
    QLabel* link = find<QLabel>(&desk, "Label_link");
    QVERIFY(link->isHidden());

    int sales = 1;     // documents stored
    int elsewhere = 0; // of them, the other till's in 2025-12
    const auto sellElsewhere = [&] {
        SalesDraft draft(other.db, other.session);
        auto line = deskLine("活动扳手", "1", "12.5", "李四");
        line.date = "2025-12-20";
        const auto added = draft.addLine(line);
        if (added.refusal)
            qWarning() << added.refusal->text;
        const auto r = SalesCommit(other.db, other.session)
                           .commit({"李四", "admin", "", "2025-12-20", "12.50", "0", "0", "0"});
        if (r.refusal)
            qWarning() << r.refusal->text;
        return !added.refusal && !r.refusal;
    };

    for (const char* cut : {"restart", "terminate"}) {
        hearing.clear();
        if (QByteArray(cut) == "restart") {
            QVERIFY(cluster.restart("fast"));
        } else {
            // Only the listening connections: the working ones stay as they were.
            other.db.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = ?",
                          {QString::fromLatin1(ServerLink::kListenerName)})
                .finish();
        }
        // Said on the desk while it cannot hear the others, then heard again by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!hearing.isEmpty(), 10000);
        QCOMPARE(hearing.first().first().toBool(), false);
        // The listening connection alone cut: the till's own still answers, it stays online.
        if (QByteArray(cut) == "terminate")
            QVERIFY(!here.db.onLocalCopy());
        QTRY_VERIFY_WITH_TIMEOUT(here.db.hearsOtherTills(), 15000);
        // A restarted server sent the till to its copy for a moment: it is back by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!here.db.onLocalCopy(), 15000);
        QVERIFY(month.isEnabled());
        QVERIFY(link->isHidden());

        // Another till's sale reaches the open screens with nothing done on this one.
        const QString debtsBefore = find<QLabel>(&debtors, "Label2")->text();
        QVERIFY(sellElsewhere());
        ++sales;
        ++elsewhere;
        QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(&debtors, "Label2")->text() != debtsBefore, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>(&month, "Label4")->text(),
                                  QString::number(100 + 12.5 * elsewhere, 'f', 2) + " 元", 10000);

        // Every screen and the desk are used again: a customer chosen, a line sold.
        debtors.load();
        month.runQuery();
        QComboBox* customer = find<QComboBox>(&desk, "DataCombo1");
        const int zhang = customer->findText("张三");
        QVERIFY(zhang >= 0);
        customer->setCurrentIndex(zhang);
        QCOMPARE(customer->currentText(), QString("张三"));
        here.prompter.clear();
        addLine(&desk, "2");
        find<QPushButton>(&desk, "Command7")->click();
        QCOMPARE(here.prompter.texts(), QStringList());
        ++sales;
        QCOMPARE(here.db.scalar("SELECT COUNT(*) FROM xianjin").toInt(), sales);
        QCOMPARE(find<QTableView>(&desk, "DataGrid1")->model()->rowCount(), 0);
    }
}

// The server frozen (every process stopped): the sale waits for it with the desk still drawn
// and saying so, then ends with a clear word and the document still on the desk, which now
// sells from the till's copy; the other screens wait for the server. Pressed again, the sale
// is kept offline and reaches the server once it thaws.
void ServerLinkTest::aFrozenServerEndsTheSaleWithoutFreezingTheDesk()
{
    ServerShop shop;
    QSKIP_WITHOUT_PG(shop.cluster);
    const QString failed = shop.open(QStringLiteral("frozen"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    OwnCluster& cluster = shop.cluster;
    Till& here = *shop.here;
    MainWindow& desk = *shop.desk;
    SalesQueryWindow month(here.context(), 12);
    month.show();
    find<QComboBox>(&month, "DataCombo1")->setEditText("2025-12");
    QTRY_VERIFY_WITH_TIMEOUT(here.db.hearsOtherTills(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(shop.till().ready(), 10000);
    addLine(&desk, "2");
    QCOMPARE(find<QTableView>(&desk, "DataGrid1")->model()->rowCount(), 1);

    QVERIFY(cluster.signalAll(SIGSTOP));
    // However the till behaves, the server thaws in the end: a hung till fails, not hangs.
    struct Thaw
    {
        OwnCluster& cluster;
        std::atomic<bool> now = false;
        std::thread thread{[this] {
            for (int i = 0; i < 300 && !now; ++i)
                QThread::msleep(100);
            cluster.signalAll(SIGCONT);
        }};
        ~Thaw()
        {
            now = true;
            thread.join();
        }
    } thaw{cluster};
    int ticks = 0;
    bool waitShown = false;
    QTimer tick;
    tick.setInterval(100);
    connect(&tick, &QTimer::timeout, this, [&] {
        ++ticks;
        waitShown = waitShown || find<QLabel>(&desk, "Label_wait")->isVisible();
    });
    tick.start();
    here.prompter.clear();
    find<QPushButton>(&desk, "Command7")->click();
    const int ticksDuringSale = ticks;
    QVERIFY(waitShown);
    QVERIFY2(ticksDuringSale >= 10, qPrintable(QString::number(ticksDuringSale)));
    QVERIFY(!find<QLabel>(&desk, "Label_wait")->isVisible());
    QCOMPARE(here.prompter.texts().size(), 1);
    QVERIFY2(here.prompter.last().contains("没有响应") && here.prompter.last().contains("没有保存"),
             qPrintable(here.prompter.last()));
    QCOMPARE(find<QTableView>(&desk, "DataGrid1")->model()->rowCount(), 1);
    QVERIFY(find<QPushButton>(&desk, "Command7")->isEnabled());
    QVERIFY(here.db.onLocalCopy());
    QVERIFY(find<QLabel>(&desk, "Label_offline")->text().startsWith("服务器连接中断：离线销售中，恢复后自动上传"));
    QVERIFY(!month.isEnabled());

    here.prompter.clear();
    find<QPushButton>(&desk, "Command7")->click();
    QCOMPARE(here.prompter.texts(), QStringList());
    QCOMPARE(shop.till().unsent(), 1);
    thaw.now = true;
    QVERIFY(shop.allSent());
    QVERIFY(month.isEnabled());
    QCOMPARE(here.db.scalar("SELECT COUNT(*) FROM xianjin").toInt(), 2);
    QCOMPARE(here.db.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 2);
    QCOMPARE(here.db.scalar("SELECT shuliang FROM pinming").toString().toDouble(), 998.0);
}

// The server stopped at random points of "收款确认" and of the "取消开单" after it: every
// stored document holds exactly the lines whose total it charges, and once the server is
// back the desk shows exactly the lines stored for it.
void ServerLinkTest::aSaleCutAtRandomPointsIsStoredWholeAndShownAsStored()
{
    ServerShop shop;
    QSKIP_WITHOUT_PG(shop.cluster);
    const QString failed = shop.open(QStringLiteral("cutsale"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    OwnCluster& cluster = shop.cluster;
    Till& here = *shop.here;
    MainWindow& desk = *shop.desk;
    QTRY_VERIFY_WITH_TIMEOUT(here.db.hearsOtherTills(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(shop.till().ready(), 10000);
    QAbstractItemModel* grid = find<QTableView>(&desk, "DataGrid1")->model();
    const auto storedLines = [&] {
        return here.db.scalar("SELECT COUNT(*) FROM songhuodantmp WHERE yongtu LIKE 'xiaoshou%'").toInt();
    };
    const auto storedTotal = [&] {
        const Decimal sum = Decimal::fromVariant(
            here.db.scalar("SELECT SUM(jine) FROM songhuodantmp WHERE yongtu LIKE 'xiaoshou%'"));
        return storedLines() ? sum.toFixed(2) : QString();
    };

    std::mt19937 random(20261213);
    for (int round = 0; round < 10; ++round) {
        if (grid->rowCount() == 0)
            addLine(&desk, QString::number(1 + round % 3));
        QCOMPARE(grid->rowCount(), storedLines());
        const int delayMs = int(random() % 40);
        std::atomic<bool> restarted = false;
        std::thread stopper([&] {
            QThread::msleep(delayMs);
            restarted = cluster.restart("immediate");
        });
        if (round % 2 == 0)
            find<QPushButton>(&desk, "Command7")->click();
        if (find<QPushButton>(&desk, "Command4")->isEnabled())
            find<QPushButton>(&desk, "Command4")->click();
        stopper.join();
        QVERIFY(restarted);
        QTRY_VERIFY_WITH_TIMEOUT(here.db.hearsOtherTills(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), storedLines(), 10000);
        QCOMPARE(find<QLineEdit>(&desk, "Text11")->text(), storedTotal());
    }
    // Whatever was sold from the copy meanwhile is on the server now, whole.
    if (grid->rowCount() > 0)
        find<QPushButton>(&desk, "Command4")->click();
    QVERIFY(shop.allSent());
    QCOMPARE(here.db.scalar("SELECT COUNT(*) FROM xianjin x WHERE COALESCE((SELECT SUM(jine) FROM songhuodan s "
                            "WHERE s.bianhao = x.bianhao), 0) - COALESCE(x.y1, 0) <> x.yingshou")
                 .toInt(),
             0);
}

QTEST_MAIN(ServerLinkTest)
#include "tst_serverlink.moc"
