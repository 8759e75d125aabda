// What the shop sees of a till selling while the server is away: the desk's status line,
// the list of sales the server refused, and the offer at start.
#include "Controls.h"
#include "TempShop.h"

#include "salesdesk/OfflineTill.h"
#include "salesdesk/ui/DeskTitleRow.h"

#include <QtTest>

class OfflineScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statusWords_data();
    void statusWords();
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

QTEST_MAIN(OfflineScreensTest)
#include "tst_offline.moc"
