// What the shop sees of a till selling while the server is away: the desk's status line,
// the list of sales the server refused, and the offer at start.
#include "Controls.h"
#include "DeskLines.h"
#include "Notices.h"
#include "PgTestFolder.h"
#include "TempShop.h"

#include "datastore/DataFolder.h"
#include "salesdesk/OfflineTill.h"
#include "salesdesk/ui/DeskTitleRow.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/OfflineSalesDialog.h"
#include "salesdesk/ui/SalesDesk.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// A till of a shop on the server, with its desk open and its copy filled.
struct ServerTill
{
    DataFolder folder;
    Database db;
    Session session;
    RecordingPrompter prompter;
    std::unique_ptr<MainWindow> desk;
    QString error;

    // `sendAtStart`: the answer to the offer of what an earlier run left unsent.
    explicit ServerTill(const QString& home, bool sendAtStart = true) : folder(home)
    {
        prompter.defaultAnswer = sendAtStart;
        session.CurrentUser = "admin";
        session.AdminKey = session.CurrentUserKey = "admin88key";
        if (!folder.openDatabase(db, &error))
            return;
        desk = std::make_unique<MainWindow>(AppContext{db, session, folder, prompter});
        if (!desk->openDesk())
            error = "the desk did not open";
        else if (till()->ready() || till()->fillNow(&error)) {
            desk->show();
            if (!QTest::qWaitForWindowActive(desk.get()))
                error = "the desk did not come up";
        }
    }
    OfflineTill* till() const { return desk->desk()->till(); }
    QLabel* line() const { return find<QLabel>(desk.get(), "Label_offline"); }
    // One sale of `name` paid in full, on whichever side the till is.
    QString sell(const QString& name)
    {
        SalesDraft draft(db, session);
        if (draft.addLine(deskLine(name, "1", "10")).refusal)
            return {};
        const auto r = SalesCommit(db, session).commit(paidInFull(draft));
        letNoticesArrive();
        return r.refusal ? QString() : r.number;
    }
};

// The shop's database on the server as the other tills reach it (`shop`), and the server's
// own database, from which the shop's can be shut to every connection but `shop`'s: the
// server gone, as this till sees it (it can neither listen nor connect again).
struct Server
{
    Database shop;
    Database own;
    QString error;

    bool open(const PgTestFolder& folder)
    {
        ConnectionSettings s;
        s.driver = "QPSQL";
        for (const QString& part : qEnvironmentVariable("TANDREL_TEST_PG").split(' ', Qt::SkipEmptyParts)) {
            const QString key = part.section('=', 0, 0), value = part.section('=', 1);
            if (key == "host")
                s.host = value;
            else if (key == "port")
                s.port = value.toInt();
            else if (key == "dbname")
                s.database = value;
            else if (key == "user")
                s.user = value;
            else if (key == "password")
                s.password = value;
        }
        return own.open(s, &error) && folder.open(shop, &error);
    }
    void cutOff(bool cut)
    {
        const QString name = shop.scalar("SELECT current_database()").toString();
        own.exec(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2").arg(name, cut ? "false" : "true")).finish();
        if (cut)
            own.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ? AND pid <> ?",
                     {name, shop.scalar("SELECT pg_backend_pid()")})
                .finish();
    }
};

void addProduct(const Database& db, const QString& code, const QString& name)
{
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) VALUES (?, ?, '个', 50, 6, 10)",
            {code, name})
        .finish();
}

} // namespace

class OfflineScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statusWords_data();
    void statusWords();
    void offlineSalesRefusedAndSentAgainFromTheKeyboard();
    void salesLeftByAnEarlierRunAreOfferedAtStart();
};

void OfflineScreensTest::statusWords_data()
{
    QTest::addColumn<OfflineTill::State>("state");
    QTest::addColumn<int>("unsent");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("words");
    using S = OfflineTill::State;
    QTest::newRow("offline") << S::Offline << 0 << 0 << "服务器连接中断：离线销售中，恢复后自动上传";
    QTest::newRow("offline, sold 3") << S::Offline << 3 << 0 << "服务器连接中断：离线销售中，恢复后自动上传（离线单 3 张）";
    QTest::newRow("sending") << S::Sending << 12 << 0 << "正在上传离线单：还有 12 张";
    QTest::newRow("online") << S::Online << 0 << 0 << "服务器：在线";
    QTest::newRow("online, waiting") << S::Online << 2 << 0 << "服务器：在线，离线单 2 张待上传";
    QTest::newRow("online, refused") << S::Online << 0 << 1 << "服务器：在线，1 张未能上传";
    QTest::newRow("online, both") << S::Online << 2 << 1 << "服务器：在线，离线单 2 张待上传，1 张未能上传";
}

void OfflineScreensTest::statusWords()
{
    QFETCH(OfflineTill::State, state);
    QFETCH(int, unsent);
    QFETCH(int, refused);
    QFETCH(QString, words);
    QCOMPARE(DeskTitleRow::tillText(state, unsent, refused), words);
}

// The server goes away: the line says so in place of the lost link; two sales are made from
// the copy; back online the server refuses the one whose product it lost, which is listed
// with its reason and sent again, by Enter, once the product is back.
void OfflineScreensTest::offlineSalesRefusedAndSentAgainFromTheKeyboard()
{
    PgTestFolder server("offline_screens");
    QNEED_PG_DATABASE(server);
    Server away;
    QVERIFY2(away.open(server), qPrintable(away.error));
    const Database& other = away.shop;
    addProduct(other, "01010001", "活动扳手");
    addProduct(other, "01010002", "尖嘴钳");
    ServerTill here(server.path());
    QVERIFY2(here.error.isEmpty(), qPrintable(here.error));
    QVERIFY(here.line()->isVisible());
    QCOMPARE(here.line()->text(), QString("服务器：在线"));
    QVERIFY(here.desk->findChild<QAction*>("lixiandan")->isVisible());

    away.cutOff(true);
    QTRY_COMPARE_WITH_TIMEOUT(here.till()->state(), OfflineTill::State::Offline, 15000);
    QCOMPARE(here.line()->text(), QString("服务器连接中断：离线销售中，恢复后自动上传"));
    QVERIFY(!find<QLabel>(here.desk.get(), "Label_link")->isVisible()); // said once, by the offline line
    const QString kept = here.sell("活动扳手");
    const QString lost = here.sell("尖嘴钳");
    const QString series = "L" + here.till()->tillNumber() + "-";
    QCOMPARE((QStringList{kept, lost}), (QStringList{series + "000001", series + "000002"}));
    QCOMPARE(here.line()->text(), QString("服务器连接中断：离线销售中，恢复后自动上传（离线单 2 张）"));

    other.exec("DELETE FROM pinming WHERE pinming = '尖嘴钳'").finish();
    away.cutOff(false);
    QTRY_COMPARE_WITH_TIMEOUT(here.till()->unsent(), 0, 15000);
    QCOMPARE(here.till()->refused(), 1);
    QTRY_COMPARE(here.line()->text(), QString("服务器：在线，1 张未能上传"));
    QVERIFY(!find<QLabel>(here.desk.get(), "Label_link")->isVisible());
    QCOMPARE(other.scalar("SELECT COUNT(*) FROM xianjin WHERE bianhao = ?", {kept}).toInt(), 1);

    here.desk->findChild<QAction*>("lixiandan")->trigger();
    auto* dialog = here.desk->findChild<OfflineSalesDialog*>();
    QVERIFY(dialog);
    // A modal dialog over the active desk counts as active before it is.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    QCOMPARE(dialog->windowTitle(), QString("未能上传的离线单"));
    auto* grid = find<QTableWidget>(dialog, "DataGrid1");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), lost);
    QCOMPARE(grid->item(0, 3)->text(), QString("10.00"));
    const QString reason = "原因：商品“尖嘴钳”（编码 01010002）在服务器的商品库中已找不到（可能已被删除）。";
    QCOMPARE(find<QLabel>(dialog, "Label_yuanyin")->text(), reason);
    QCOMPARE(find<QLabel>(dialog, "Label_daishangchuan")->text(), QString("待上传 0 张，未能上传 1 张"));

    addProduct(other, "01010002", "尖嘴钳");
    QVERIFY(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Down); // the only row stays chosen
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(find<QPushButton>(dialog, "Command_chongchuan")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(grid->rowCount(), 0);
    QTRY_COMPARE(here.line()->text(), QString("服务器：在线"));
    QCOMPARE(other.scalar("SELECT COUNT(*) FROM xianjin WHERE bianhao = ?", {lost}).toInt(), 1);
    QVERIFY(!find<QPushButton>(dialog, "Command_chongchuan")->isEnabled());
    QVERIFY2(here.prompter.texts().isEmpty(), qPrintable(here.prompter.texts().join("|")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!here.desk->findChild<OfflineSalesDialog*>());
}

// Sales an earlier run kept (the program closed, or the power cut, before they were sent)
// are offered at the next start; on No they wait and the line says so.
void OfflineScreensTest::salesLeftByAnEarlierRunAreOfferedAtStart()
{
    PgTestFolder server("offline_restart");
    QNEED_PG_DATABASE(server);
    Server away;
    QVERIFY2(away.open(server), qPrintable(away.error));
    addProduct(away.shop, "01010001", "活动扳手");
    {
        ServerTill first(server.path());
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        away.cutOff(true);
        QTRY_COMPARE_WITH_TIMEOUT(first.till()->state(), OfflineTill::State::Offline, 15000);
        QVERIFY(!first.sell("活动扳手").isEmpty());
        QVERIFY(!first.sell("活动扳手").isEmpty());
    }
    away.cutOff(false);
    ServerTill here(server.path(), false);
    QVERIFY2(here.error.isEmpty(), qPrintable(here.error));
    QCOMPARE(here.prompter.texts(), QStringList{"这台收银机有 2 张离线单还没有上传到服务器。现在上传吗？"});
    QCOMPARE(here.till()->unsent(), 2);
    QCOMPARE(here.line()->text(), QString("服务器：在线，离线单 2 张待上传"));

    here.prompter.defaultAnswer = true;
    offerUnsentSales(here.prompter, *here.till(), here.desk.get());
    QTRY_COMPARE(here.till()->unsent(), 0);
    QTRY_COMPARE(here.line()->text(), QString("服务器：在线"));
    QCOMPARE(here.db.scalar("SELECT COUNT(*) FROM xianjin WHERE bianhao LIKE 'L%'").toInt(), 2);
}

QTEST_MAIN(OfflineScreensTest)
#include "tst_offline.moc"
