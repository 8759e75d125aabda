#include "widgets/CachedFrames.h"

#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QStandardItemModel>
#include <QTableView>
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
    void gridCellsLookAsTheStyleDrawsThem();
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

// Drawn twice, so the second time every plain cell comes from its kept image: alternate rows,
// alignments, an elided text, a colour of its own, and a selected row drawn as usual.
void CachedFramesTest::gridCellsLookAsTheStyleDrawsThem()
{
    QStandardItemModel model(5, 3);
    const QStringList texts = {QStringLiteral("2025-06-30"), QStringLiteral("客户还款"),
                               QStringLiteral("1234567.89"),
                               QStringLiteral("一个很长很长很长很长很长很长的客户名称")};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QStandardItem(texts[(r + c) % texts.size()]);
            if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r == 4 && c == 0) // the text of row 0, in red
                item->setForeground(QColor(200, 0, 0));
            model.setItem(r, c, item);
        }
    QWidget window;
    window.resize(700, 200);
    auto* plain = new QTableView(&window);
    auto* cached = new QTableView(&window);
    for (QTableView* v : {plain, cached}) {
        v->setModel(&model);
        v->setAlternatingRowColors(true);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setColumnWidth(1, 90);
        v->selectRow(2);
    }
    plain->setGeometry(0, 0, 340, 200);
    cached->setGeometry(350, 0, 340, 200);
    CachedFrames::useForCells(cached);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setFocusPolicy(Qt::StrongFocus);
    window.setFocus(); // neither grid shows a focused cell

    const auto shot = [&](QTableView* v) {
        QImage image(window.size(), QImage::Format_RGB32);
        window.render(&image);
        return image.copy(v->geometry());
    };
    const QImage drawn = shot(plain);
    QCOMPARE(shot(cached), drawn);
    QCOMPARE(shot(cached), drawn);
}

QTEST_MAIN(CachedFramesTest)
#include "tst_cachedframes.moc"
