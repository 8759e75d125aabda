/*
 * Drives the extras' windows the way a user would, sending QtTest key and mouse events to widgets
 * found by object name. It checks what the windows show, what they write to the shop's database
 * and session, and what the prompter was told. Each slot builds its own TempShop, so no two tests
 * share data. Printing is caught by a PrintButtons::ScopedOutput: while it lives, its callback
 * lays each job out on a RecordingCanvas. Windows opened with showOver are held by a QPointer,
 * which turns null once the closed window has been deleted.
 */
#include "Controls.h"
#include "TempShop.h"

#include "datastore/ScratchTables.h"
#include "masterdata/PackUnits.h"
#include "extras/ui/PrintButtons.h"
#include "extras/ui/OfficeFormsWindows.h"
#include "extras/ui/PhoneBookWindow.h"
#include "extras/ui/QuotationWindow.h"
#include "widgets/ClickLabel.h"
#include "masterdata/ui/ProductPicker.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// A person's pace: a scanner types a whole code in a few milliseconds.
void typeByHand(QWidget* box, const char* text)
{
    // Each key is sent with an 80 ms delay.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(box, *c, Qt::NoModifier, 80);
}

} // namespace

class ExtrasScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Builds an order form of two lines in the window, covering title switching, entry by code and
    // by picker, the blank refusal and printing. It also checks that the desk's line is left
    // alone.
    void quotationOfTwoLinesAsAnOrderForm()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) VALUES "
                     "('10010001', '活动扳手 8寸', '把', 40, 8, 12.5), ('10010002', '尖嘴钳 6寸', '把', 12, 9.5, 15)")
            .finish();
        ScratchTables::DeskLine deskLine;
        deskLine.pinming = "电工胶带";
        // A desk line already in the scratch table must survive the quotation window.
        ScratchTables(shop.db).addDeskLine(deskLine);
        shop.session.QuoteTitle = "报 价 单";

        QuotationWindow w(contextOf(shop));
        w.show();
        // The window title drops the spaces of the session's title, while the label keeps them and
        // adds 开.
        QCOMPARE(w.windowTitle(), QStringLiteral("开报价单"));
        QCOMPARE(find<QLabel>(w, "Label1")->text(), QStringLiteral("开 报 价 单"));
        // Option2 is the order form, and the label follows it at once.
        find<QRadioButton>(w, "Option2")->click();
        QCOMPARE(find<QLabel>(w, "Label1")->text(), QStringLiteral("开 订 货 单"));

        find<QComboBox>(w, "DataCombo1")->setEditText("顺达装饰公司");
        // One product by its code typed, one picked from the list; quantity, then Enter on.
        auto* code = find<QLineEdit>(w, "Text2");
        code->setFocus();
        typeByHand(code, "10010001");
        // A code typed by hand and then Enter fill in the product's name; no line is added yet.
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(find<QLineEdit>(w, "Text3")->text(), QStringLiteral("活动扳手 8寸"));
        QTest::keyClicks(find<QLineEdit>(w, "Text5"), "3");
        // The amount follows the quantity as it is typed: 3 × 12.5 = 37.50.
        QCOMPARE(find<QLineEdit>(w, "Text7")->text(), QStringLiteral("37.50"));
        find<QPushButton>(w, "Command1")->click();
        // Emitting the picker's signal chooses the second product by name, as picking it from the
        // list would.
        Q_EMIT w.findChild<ProductPicker*>()->productChosen("尖嘴钳 6寸");
        QTest::keyClicks(find<QLineEdit>(w, "Text5"), "2");
        find<QPushButton>(w, "Command1")->click();
        QCOMPARE(find<QTableView>(w, "DataGrid1")->model()->rowCount(), 2);
        // 37.50 + 30.00.
        QCOMPARE(find<QLabel>(w, "Label_heji")->text(), QStringLiteral("67.50"));

        // The last add cleared the boxes, so a third add is refused as blank.
        find<QPushButton>(w, "Command1")->click();
        QCOMPARE(shop.prompter.last(), QStringLiteral("客户、商品名称规格、数量、单价、金额不能空白！"));

        RecordingCanvas canvas;
        // The callback records how the job was sent and lays it out on the canvas.
        PrintButtons::Way used{};
        {
            PrintButtons::ScopedOutput out([&](PrintButtons::Way way, const PrintButtons::Job& job) {
                used = way;
                job.layout(canvas);
                return true;
            });
            find<QPushButton>(w, "Command2")->click();
        }
        // The print button sends the job the printer way.
        QCOMPARE(used, PrintButtons::Way::Printer);
        QVERIFY(canvas.findText("订 货 单"));
        QVERIFY(canvas.findText("客名户称: 顺达装饰公司"));
        QVERIFY(canvas.findText("尖嘴钳 6寸"));
        QVERIFY(canvas.findText("合计金额（大写）：陆拾柒元伍角零分"));

        w.close();
        // Closing the window leaves the desk's line as it was.
        const auto desk = ScratchTables(shop.db).deskLines();
        QCOMPARE(desk.size(), 1);
        QCOMPARE(desk.first().pinming, QStringLiteral("电工胶带"));
    }

    // A scan typed at full speed and ended with Enter adds a line straight away.
    void aScanPutsOneOnTheQuotation()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, tiaoma) VALUES "
                     "('10010001', '活动扳手 8寸', '把', 40, 8, 12.5, 'AB-1001')")
            .finish();
        QuotationWindow w(contextOf(shop));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        find<QComboBox>(w, "DataCombo1")->setEditText("顺达装饰公司");
        auto* code = find<QLineEdit>(w, "Text2");
        const auto scan = [&](const char* text) {
            code->setFocus();
            QTest::keyClicks(code, text);
            QTest::keyClick(code, Qt::Key_Return);
        };
        scan("AB-1001"); // a Code 128 label
        // A known barcode gives no message, and the line is 1 × 12.5.
        QCOMPARE(shop.prompter.texts(), QStringList());
        QCOMPARE(find<QLabel>(w, "Label_heji")->text(), QStringLiteral("12.50"));
        // The product code of the same product adds to the same line: still one row, now 2 × 12.5
        // = 25.00.
        scan("10010001");
        QCOMPARE(find<QTableView>(w, "DataGrid1")->model()->rowCount(), 1);
        QCOMPARE(find<QLabel>(w, "Label_heji")->text(), QStringLiteral("25.00"));
        // Focus stays in the code box, ready for the next scan.
        QVERIFY(code->hasFocus());
        // An unknown code is named in the message and adds no row.
        scan("AB-1002");
        QCOMPARE(shop.prompter.last(), QStringLiteral("没有这个商品编号或条码：AB-1002"));
        QCOMPARE(find<QTableView>(w, "DataGrid1")->model()->rowCount(), 1);
    }

    // A product sold in boxes and cases: Down in the unit box lists its units, the one
    // picked brings its price, and a case's barcode quotes a case.
    void packsInTheUnitBox()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) VALUES "
                     "('10010001', '螺丝', '个', 1000, 0.15, 0.5)")
            .finish();
        const qint64 id = shop.db.scalar("SELECT id FROM pinming").toLongLong();
        {
            WriteTransaction tx(shop.db);
            // A box (盒) of 10 with its own price of 4.5, and a case (箱) of 200 with a barcode and
            // no price.
            PackUnits(shop.db).save(id, {PackUnit{0, id, "盒", *Decimal::parse(u"10"), {}, *Decimal::parse(u"4.5"), {}},
                                         PackUnit{0, id, "箱", *Decimal::parse(u"200"), "6901000000011", {}, {}}});
            tx.commit();
        }
        QuotationWindow w(contextOf(shop));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        find<QComboBox>(w, "DataCombo1")->setEditText("顺达装饰公司");
        auto* code = find<QLineEdit>(w, "Text2");
        code->setFocus();
        typeByHand(code, "10010001");
        auto* unit = find<QLineEdit>(w, "Text4");
        auto* price = find<QLineEdit>(w, "Text6");
        // Typing the code brings in the product's own unit and price.
        QCOMPARE(unit->text(), QStringLiteral("个"));
        QCOMPARE(price->text(), QStringLiteral("0.5"));
        unit->setFocus();
        // Down in the unit box opens the list of units as a popup.
        QTest::keyClick(unit, Qt::Key_Down);
        QWidget* list = QApplication::activePopupWidget();
        QVERIFY(list);
        for (int i = 0; i < 3; ++i) // 个, 盒, 箱
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(unit->text(), QStringLiteral("箱"));
        // The case has no price of its own, so it is quoted at 200 × 0.5 = 100.
        QCOMPARE(price->text(), QStringLiteral("100"));
        QTest::keyClicks(find<QLineEdit>(w, "Text5"), "2");
        // Adds 2 cases.
        find<QPushButton>(w, "Command1")->click();
        code->setFocus();
        QTest::keyClicks(code, "6901000000011");
        // The case's barcode adds one more case to the same line.
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(shop.prompter.texts(), QStringList());
        QStringList lines;
        for (const auto& l : ScratchTables(shop.db).deskLines(ScratchTables::Owner::Quotation))
            lines << QStringLiteral("%1 %2 %3").arg(l.danwei, l.shuliang.toString(), l.huansuan.toString());
        // One line of 3 cases of 200 pieces each, so the total is 3 × 100 = 300.00.
        QCOMPARE(lines, QStringList({"箱 3 200"}));
        QCOMPARE(find<QLabel>(w, "Label_heji")->text(), QStringLiteral("300.00"));
    }

    void quotationByTheKeyboardOnly()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) VALUES "
                     "('10010001', '活动扳手 8寸', '把', 40, 8, 12.5)")
            .finish();
        // The doubled quote stores O'Brien, and the print must show the apostrophe.
        shop.db.exec("INSERT INTO kehu(kehu) VALUES ('O''Brien')").finish();
        shop.session.QuoteTitle = "报 价 单";
        QPointer<QuotationWindow> w = QuotationWindow::showOver(contextOf(shop), nullptr);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* customer = find<QComboBox>(*w, "DataCombo1");
        // Selects the only customer; Enter on it moves to the date box.
        customer->setCurrentIndex(0);
        customer->setFocus();
        QTest::keyClick(customer, Qt::Key_Return);
        // Enter moves on from the customer and the date; it never presses "添 加".
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>(*w, "Text1"));
        // Enter on the valid date moves on and shows no message.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != find<QLineEdit>(*w, "Text1"));
        QCOMPARE(shop.prompter.texts(), QStringList());
        auto* code = find<QLineEdit>(*w, "Text2");
        code->setFocus();
        typeByHand(code, "10010001");
        // The name box leads to the product found, whose Enter takes it and goes on to the quantity.
        for (const char* next : {"Text3", "DataList3", "Text5"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
        }
        // The comma is refused as it is typed, so the amount is never worked out from "1".
        QTest::keyClicks(QApplication::focusWidget(), "1,000");
        QCOMPARE(shop.prompter.last(), QStringLiteral("不能输入字符，只能输入数字。"));
        QCOMPARE(find<QLineEdit>(*w, "Text5")->text(), QStringLiteral("1000"));
        // 1000 × 12.5 = 12500.00.
        QCOMPARE(find<QLineEdit>(*w, "Text7")->text(), QStringLiteral("12500.00"));
        // Enter moves on through Text6 and Text8 to Command1.
        for (const char* next : {"Text6", "Text8", "Command1"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
        }
        // Enter on Command1 adds the line and sends focus back to the code box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(find<QLabel>(*w, "Label_heji")->text(), QStringLiteral("12500.00"));
        QCOMPARE(QApplication::focusWidget(), code);

        RecordingCanvas canvas;
        // Lives until the end of the slot, so the print triggered by Enter below is caught.
        PrintButtons::ScopedOutput out([&](PrintButtons::Way, const PrintButtons::Job& job) {
            job.layout(canvas);
            return true;
        });
        auto* print = find<QPushButton>(*w, "Command2");
        print->setFocus();
        // Enter on the focused print button prints.
        QTest::keyClick(print, Qt::Key_Return);
        QVERIFY(canvas.findText("客名户称: O'Brien"));
        // The capitals for 12500.
        QVERIFY(canvas.findText("合计金额（大写）：壹万贰仟伍佰零拾零元零角零分"));

        // Closed mid-entry and opened again: an empty quotation.
        QTest::keyClick(w, Qt::Key_Escape);
        // The closed window is deleted, which turns the pointer null; QTRY waits for that.
        QTRY_VERIFY(!w);
        w = QuotationWindow::showOver(contextOf(shop), nullptr);
        // The reopened window shows no lines and a blank total.
        QCOMPARE(find<QTableView>(*w, "DataGrid1")->model()->rowCount(), 0);
        QCOMPARE(find<QLabel>(*w, "Label_heji")->text(), QString());
        w->close();
        QTRY_VERIFY(!w);
    }

    void quotationDateNamesLinesAndTitle()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.signInAdmin();
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, xiaoshoujia) VALUES "
                     "('10010001', '活动扳手 8寸', '把', 12.5), ('10010002', '尖嘴钳 6寸', '把', 15), "
                     "('10010003', '梅花扳手', '把', 9)")
            .finish();
        for (const char* name : {"张三", "李四", "王五", "阿明"})
            shop.db.exec("INSERT INTO kehu(kehu) VALUES (?)", {QString(name)}).finish();
        // A title that matches none of the fixed options.
        shop.session.QuoteTitle = "询 价 单";
        QPointer<QuotationWindow> w = QuotationWindow::showOver(contextOf(shop), nullptr);
        QVERIFY(QTest::qWaitForWindowActive(w));

        // A custom title in use shows as the custom option with its text.
        QVERIFY(find<QRadioButton>(*w, "Option3")->isChecked());
        QCOMPARE(find<QLineEdit>(*w, "Text9")->text(), QStringLiteral("询 价 单"));
        QCOMPARE(find<QLabel>(*w, "Label1")->text(), QStringLiteral("开 询 价 单"));

        auto* customer = find<QComboBox>(*w, "DataCombo1");
        QStringList customers;
        for (int i = 0; i < customer->count(); ++i)
            customers << customer->itemText(i);
        // The customers are listed in this order, not in the order they were inserted.
        QCOMPARE(customers, (QStringList{"阿明", "李四", "王五", "张三"}));

        // The date takes digits and dashes only, and Enter stays on a date that is none.
        auto* date = find<QLineEdit>(*w, "Text1");
        date->setFocus();
        date->selectAll();
        // The x is refused as it is typed, and the rest is kept.
        QTest::keyClicks(date, "x2026-13-01");
        QCOMPARE(date->text(), QStringLiteral("2026-13-01"));
        // With month 13, Enter shows the date message and keeps focus on the date.
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(shop.prompter.last(), QStringLiteral("日期请按“yyyy-mm-dd”输入，例如 2026-01-31。"));
        QCOMPARE(QApplication::focusWidget(), date);
        date->setText("2026-12-01");
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != date);

        // Part of a name, then Enter: on to the products found, as on the desk.
        auto* name = find<QLineEdit>(*w, "Text3");
        name->setFocus();
        name->insert("扳手");
        // insert() is an edit by the program, so textEdited is emitted by hand to run the search
        // as typing would.
        Q_EMIT name->textEdited(name->text());
        QTest::keyClick(name, Qt::Key_Return);
        auto* found = find<QListView>(*w, "DataList3");
        QCOMPARE(QApplication::focusWidget(), found);
        // Two of the three products contain 扳手.
        QCOMPARE(found->model()->rowCount(), 2);
        QTest::keyClick(found, Qt::Key_Down);
        // Down and then Enter in the list take a product; this fills the name and moves focus to
        // the quantity.
        QTest::keyClick(found, Qt::Key_Return);
        QCOMPARE(name->text(), QStringLiteral("活动扳手 8寸"));
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>(*w, "Text5"));

        // Two lines; the first deleted by Delete in the grid, the other by the button.
        customer->setEditText("阿明");
        for (const char* product : {"活动扳手 8寸", "尖嘴钳 6寸"}) {
            Q_EMIT w->findChild<ProductPicker*>()->productChosen(product);
            // Each line is 2 pieces, giving amounts of 25.00 and 30.00.
            QTest::keyClicks(find<QLineEdit>(*w, "Text5"), "2");
            find<QPushButton>(*w, "Command1")->click();
        }
        auto* grid = find<QTableView>(*w, "DataGrid1");
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->setFocus();
        grid->selectRow(0);
        // Delete in the grid removes the selected first line, leaving 30.00.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->model()->rowCount(), 1);
        // Column 3 of the grid holds the product name.
        QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("尖嘴钳 6寸"));
        QCOMPARE(find<QLabel>(*w, "Label_heji")->text(), QStringLiteral("30.00"));
        grid->selectRow(0);
        // Command5 deletes the selected line; with no lines left, the total label is blank.
        find<QPushButton>(*w, "Command5")->click();
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(find<QLabel>(*w, "Label_heji")->text(), QString());

        // "速查": its tooltip says what its double-click does, which opens the keyword editor.
        auto* sucha = w->findChild<ClickLabel*>("Label_sucha");
        QCOMPARE(sucha->toolTip(), QStringLiteral("双击可以增减商品的关键字"));
        // The double-click is emitted straight from the label.
        Q_EMIT sucha->doubleClicked();
        QWidget* editor = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("xiugaixinxi") && top->isVisible())
                editor = top;
        QVERIFY(editor);
        editor->close();
        w->close();
        QTRY_VERIFY(!w);
    }

    void blankDocumentOfTheChosenType()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        // Sets the stored format to paper 0 and the outgoing slip type.
        shop.db.exec("UPDATE geshi SET geshi = '0', leixing = '出 货 单'").finish();
        BlankFormsWindow w(contextOf(shop));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("单据类型"));
        // The window opens with the option for the stored type checked.
        QVERIFY(find<QRadioButton>(w, "Option4")->isChecked());
        find<QRadioButton>(w, "Option3")->click();
        // Choosing Option3 sets the session's default slip type at once, trailing space included.
        QCOMPARE(shop.session.DefaultSlipType, QStringLiteral("送 货 单 "));

        RecordingCanvas canvas;
        PrintButtons::ScopedOutput out([&](PrintButtons::Way, const PrintButtons::Job& job) {
            job.layout(canvas);
            return true;
        });
        auto* print = find<QPushButton>(w, "Command1");
        QCOMPARE(print->text(), QStringLiteral("打  印"));
        print->setFocus();
        QTest::keyClick(print, Qt::Key_Return);
        // The chosen type is printed as the title at y 1200.
        QCOMPARE(canvas.findText("送 货 单 ")->y, 1200);

        // A narrow sheet has no empty document: said, and nothing printed.
        shop.session.PaperFormat = "2";
        // A fresh canvas; the callback still draws on it because it captures the canvas by
        // reference.
        canvas = RecordingCanvas();
        print->click();
        QVERIFY(canvas.ops().isEmpty());
        // Only the start of the message is checked.
        QVERIFY(shop.prompter.last().startsWith("空白单据只能打印在210x90或210x140的纸上"));

        find<QPushButton>(w, "Command2")->click();
        // Command2 puts the session back to the stored type and paper format.
        QCOMPARE(shop.session.DefaultSlipType, QStringLiteral("出 货 单"));
        QCOMPARE(shop.session.PaperFormat, QStringLiteral("0"));
    }

    void phoneBookEditedInTheGrid()
    {
        TempShop shop;
        QVERIFY(shop.ok());
        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('zhang'), ('li')").finish();
        PhoneBookWindow w(contextOf(shop));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* grid = find<QTableView>(w, "DataGrid1");
        // The grid is ordered by name, so li comes before zhang.
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("li"));
        // Typed into the new row's name cell and confirmed with Enter.
        grid->setFocus();
        // Row 2, past the two stored entries, is the new row.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "an");
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY waits for the insert, and the plain check after it confirms that the count stays at
        // 3.
        QTRY_COMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 3);
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 3);
        // an now sorts first.
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("an"));
        // Enter confirms the cell only: the phone book stays open for the next entry.
        QVERIFY(w.isVisible());
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(w.isVisible());
        // Delete on a row, after the question.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete);
        // The question names one record, and zhang is gone afterwards.
        QCOMPARE(shop.prompter.last(), QStringLiteral("确定删除选中的 1 条记录吗？"));
        QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM dianhua WHERE xingming = 'zhang'").toInt(), 0);
    }

    void notepadDrawsWithTheLeftButtonAndClears()
    {
        NotepadWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(find<QLabel>(w, "Label1")->text(), QStringLiteral("临 时 便 笺"));
        auto* pad = w.findChild<Sketchpad*>("Picture1");
        QVERIFY(pad->isBlank());
        // Presses at (10,10) and moves to (80,60) with the button held; there is no release.
        const auto drag = [&](Qt::MouseButton button) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), pad->mapToGlobal(QPointF(10, 10)), button, button,
                              Qt::NoModifier);
            QApplication::sendEvent(pad, &press);
            QMouseEvent move(QEvent::MouseMove, QPointF(80, 60), pad->mapToGlobal(QPointF(80, 60)), Qt::NoButton, button,
                             Qt::NoModifier);
            QApplication::sendEvent(pad, &move);
        };
        // A drag with the right button draws nothing.
        drag(Qt::RightButton);
        QVERIFY(pad->isBlank());
        drag(Qt::LeftButton);
        QVERIFY(!pad->isBlank());
        // (45,35) is the midpoint of the drag and lies on the black line drawn.
        QCOMPARE(QColor(pad->image().pixel(45, 35)), QColor(Qt::black));
        // Command1 clears the pad.
        find<QPushButton>(w, "Command1")->click();
        QVERIFY(pad->isBlank());
    }
};

// QTEST_MAIN builds the QApplication and runs each private slot in turn.
QTEST_MAIN(ExtrasScreensTest)
#include "tst_extrasscreens.moc"
