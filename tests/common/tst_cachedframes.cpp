#include "common/ui/CachedFrames.h"

#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QtTest>

#include <functional>

// A box whose frame comes from the kept image looks exactly as the style draws it, in every
// state the image was not first drawn in.
class CachedFramesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void looksAsTheStyleDrawsIt_data();
    void looksAsTheStyleDrawsIt();
};

using Change = std::function<void(QLineEdit*)>;
Q_DECLARE_METATYPE(Change)

void CachedFramesTest::looksAsTheStyleDrawsIt_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("as made") << Change([](QLineEdit*) {});
    QTest::newRow("text") << Change([](QLineEdit* e) { e->setText(QStringLiteral("12.50")); });
    QTest::newRow("focus") << Change([](QLineEdit* e) { e->setFocus(); });
    QTest::newRow("read-only") << Change([](QLineEdit* e) { e->setReadOnly(true); });
    QTest::newRow("disabled") << Change([](QLineEdit* e) { e->setEnabled(false); });
    QTest::newRow("wider") << Change([](QLineEdit* e) { e->resize(e->width() + 37, e->height()); });
    QTest::newRow("own base colour") << Change([](QLineEdit* e) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 200));
        e->setPalette(p);
    });
}

void CachedFramesTest::looksAsTheStyleDrawsIt()
{
    QFETCH(Change, change);
    QWidget window;
    window.resize(400, 100);
    auto* plain = new QLineEdit(&window);
    auto* cached = new QLineEdit(&window);
    plain->setGeometry(10, 10, 120, 23);
    cached->setGeometry(200, 10, 120, 23);
    CachedFrames::use({cached});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setFocusPolicy(Qt::StrongFocus);
    window.setFocus(); // neither box has it until a case gives it

    const auto box = [&](QLineEdit* e) {
        QImage shot(window.size(), QImage::Format_RGB32);
        window.render(&shot);
        return shot.copy(e->geometry());
    };
    box(cached); // the image of the state as made is kept first
    // One at a time, since only one box holds the focus.
    change(plain);
    const QImage drawn = box(plain);
    change(cached);
    QCOMPARE(box(cached), drawn);
}

QTEST_MAIN(CachedFramesTest)
#include "tst_cachedframes.moc"
