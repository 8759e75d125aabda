/*
 * Drives the sales analysis window against a throwaway shop database, with the session's today set
 * so that every seeded sale falls inside the default ten-day window. The first test checks three
 * things in turn: that ranking needs a chosen category first, that the rankings, chart and
 * selection work on one seeded category, and that typing a day count renames the captions and the
 * chart. The second test checks that sales made in packs are counted in the product's base unit.
 */
#include "TempShop.h"

#include "datastore/ScratchTables.h"
#include "inventory/ui/SalesAnalysisWindow.h"

#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QtTest>

class SalesAnalysisScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rankingsChartAndEstimate()
    {
        // Each test builds its own shop, so the rows seeded below are the only data the window
        // sees.
        TempShop shop;
        QVERIFY(shop.ok());
        shop.session.TodayText = "2026-12-13";
        shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('1', '1、五金')").finish();
        shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang) VALUES ('01010001', '扳手', 35), "
                     "('01010002', '钳子', 4)")
            .finish();
        shop.db.exec("INSERT INTO songhuodan(pinming, shuliang, jine, shijian) VALUES ('扳手', 14, 175, '2026-12-10'), "
                     "('钳子', 2, 30, '2026-12-11')")
            .finish();
        // A pending desk line is seeded so that a later step can show that picking a product for
        // an estimate leaves the desk lines as they are.
        ScratchTables::DeskLine line;
        line.pinming = "胶带";
        ScratchTables(shop.db).addDeskLine(line);

        SalesAnalysisWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("分析与研究"));
        auto* grid = w.findChild<QTableWidget*>("DataGrid1");
        // With no category chosen yet, asking for a stock ranking only prompts for a category and
        // fills nothing.
        w.chooseStockRanking(0);
        QCOMPARE(shop.prompter.last(), QStringLiteral("     请选择商品类别    "));

        auto* categories = w.findChild<QListWidget*>("List2");
        const auto found = categories->findItems("1、五金", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        categories->setCurrentItem(found.first());
        // The code field shows "01", the prefix that both seeded product codes begin with.
        QCOMPARE(w.findChild<QLineEdit*>("Text1")->text(), QStringLiteral("01"));
        QCOMPARE(w.findChild<QLabel*>("Label7")->text(), QStringLiteral("1、五金 类"));
        auto* products = w.findChild<QListView*>("List3");
        QCOMPARE(products->model()->rowCount(), 2);
        w.chooseStockRanking(0);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("扳手"));

        // Sales ranking 2 ranks by amount: 175 for the wrenches is ahead of 30 for the pliers.
        w.chooseSalesRanking(2);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("175.00"));
        auto* chart = w.findChild<QChartView*>("Chart1")->chart();
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(chart->title(), QStringLiteral("近10日销售金额最大10名"));
        // The heading still names the category whose products are listed.
        QCOMPARE(w.findChild<QLabel*>("Label7")->text(), QStringLiteral("1、五金 类"));
        QCOMPARE(products->model()->rowCount(), 2);
        // 175 and 30 on round ticks: 0, 50 … 200.
        const auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        QCOMPARE(y->min(), 0.0);
        QCOMPARE(y->max(), 200.0);
        QCOMPARE(y->tickCount(), 5);
        QCOMPARE(y->labelFormat(), QStringLiteral("%.0f"));

        // Estimate for the first product: 14 sold over 10 days gives 1.4 a day, and the 35 in
        // stock divided by 1.4 lasts 25 days.
        products->selectionModel()->select(products->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(w.findChild<QLabel*>("Label_name")->text(), QStringLiteral("扳手"));
        QCOMPARE(w.findChild<QLabel*>("Label_average")->text(), QStringLiteral("1.4"));
        QCOMPARE(w.findChild<QLabel*>("Label_days")->text(), QStringLiteral("25"));
        QCOMPARE(ScratchTables(shop.db).deskLines().size(), 1);

        // Seven days typed: the captions and the chart's title say so.
        auto* days = w.findChild<QLineEdit*>("Text2");
        days->setFocus();
        days->selectAll();
        // Typing replaces the selected default, so the window now counts 7 days.
        QTest::keyClicks(days, "7");
        auto* sales = w.findChild<QListWidget*>("List4");
        QCOMPARE(sales->item(0)->text(), QStringLiteral("近7日销售数量最大10名"));
        // Ranking 0 is the quantity ranking named by the list's first caption, so its chart
        // carries the same 7-day title.
        w.chooseSalesRanking(0);
        QCOMPARE(w.findChild<QChartView*>("Chart1")->chart()->title(), QStringLiteral("近7日销售数量最大10名"));
    }

    // A product kept by the piece and sold by the box of 200 as well: its sales count in
    // pieces and its figures say so.
    void packsCountInBaseUnits()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.session.TodayText = "2026-12-13";
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang) VALUES ('01010001', '螺丝', '个', 900)")
            .finish();
        // Every product gets a box of 200; here that is just the one screw product.
        shop.db.exec("INSERT INTO baozhuang(spid, mingcheng, huansuan, xuhao) SELECT id, '箱', 200, 1 FROM pinming")
            .finish();
        // Two boxes at 200 make 400 pieces, plus 50 loose pieces, for 450 in all.
        shop.db.exec("INSERT INTO songhuodan(pinming, danwei, shuliang, huansuan, jine, shijian) VALUES "
                     "('螺丝', '箱', 2, 200, 72, '2026-12-10'), ('螺丝', '个', 50, 1, 10, '2026-12-11')")
            .finish();

        SalesAnalysisWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* sales = w.findChild<QListWidget*>("List4");
        sales->setFocus();
        // With no current row, one Down key selects row 0, which is the quantity ranking, and
        // Return runs it as a user would.
        sales->setCurrentRow(-1);
        QTest::keyClick(sales, Qt::Key_Down);
        QTest::keyClick(sales, Qt::Key_Return);
        auto* grid = w.findChild<QTableWidget*>("DataGrid1");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("销售数量（按基本单位）"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("450"));

        auto* products = w.findChild<QListView*>("List3");
        products->setFocus();
        // Down selects the first listed product. Its estimate: 450 over 10 days is 45 a day, and
        // 900 in stock lasts 20 days.
        QTest::keyClick(products, Qt::Key_Down);
        QCOMPARE(w.findChild<QLabel*>("Label_name")->text(), QStringLiteral("螺丝"));
        QCOMPARE(w.findChild<QLabel*>("Label_stock")->text(), QStringLiteral("900个"));
        QCOMPARE(w.findChild<QLabel*>("Label_average")->text(), QStringLiteral("45个"));
        QCOMPARE(w.findChild<QLabel*>("Label_days")->text(), QStringLiteral("20"));
    }
};

QTEST_MAIN(SalesAnalysisScreenTest)
#include "tst_salesanalysis.moc"
