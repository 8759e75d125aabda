/*
 * Tests the print settings, company texts and about screens, and follows their saved values to the
 * sales desk, printed slips, purchase lists and the spreadsheet export. It also covers the offer
 * to resume a draft left behind by a killed run. Before every test, init replaces m_shop with a
 * fresh TempShop holding one product, with the admin logged in. Helpers read a widget's text by
 * object name, type strings as key events, sell through the desk, and capture printed text on a
 * RecordingCanvas through SlipPrintActions::ScopedOutput. linkedLibraries reads the executable's
 * dynamic section so the about screen's library list can be checked against the real link line.
 */
#include "Controls.h"
#include "TempShop.h"
#include "XlsxReader.h"

#include "common/ListPrint.h"
#include "widgets/AppSetup.h"
#include "maintenance/ui/AboutDialog.h"
#include "maintenance/ui/CompanyTextsWindow.h"
#include "maintenance/ui/PrintSettingsWindow.h"
#include "masterdata/ui/ProductPicker.h"
#include "purchasing/SupplierAccount.h"
#include "purchasing/PurchasePrint.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "reports/ExportTable.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/SlipPrintActions.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <link.h>

namespace {

// Returns "?" when no child has that name or when it is none of the four handled types, so a
// comparison fails with a readable value instead of a null dereference.
QString text(QWidget& w, const char* name)
{
    QObject* o = w.findChild<QObject*>(QString::fromLatin1(name));
    if (auto* e = qobject_cast<QLineEdit*>(o))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    if (auto* c = qobject_cast<QComboBox*>(o))
        return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(o))
        return p->toPlainText();
    return QStringLiteral("?");
}

// Digits and Latin letters as key presses, anything else as typed text.
// The shared libraries this program names on its link line (DT_NEEDED of the executable).
QStringList linkedLibraries()
{
    // dl_iterate_phdr visits each loaded object. The callback returns 1 after the first object,
    // which stops the walk, so only the executable's own entries are read.
    QStringList out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* list = static_cast<QStringList*>(data);
            // Only the PT_DYNAMIC header is used. Its address in memory is p_vaddr plus the load
            // bias dlpi_addr.
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
                    continue;
                const auto* dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                ElfW(Addr) strtab = 0;
                // The first pass finds the string table; the DT_NEEDED values are offsets into it.
                for (const auto* d = dyn; d->d_tag != DT_NULL; ++d)
                    if (d->d_tag == DT_STRTAB)
                        strtab = d->d_un.d_ptr;
                // The loader may or may not have relocated the address in place.
                if (strtab < info->dlpi_addr)
                    strtab += info->dlpi_addr;
                // The second pass reads each needed name, such as libsqlite3.so.0, at strtab plus
                // its offset.
                for (const auto* d = dyn; d->d_tag != DT_NULL; ++d)
                    if (d->d_tag == DT_NEEDED)
                        *list << QString::fromLatin1(reinterpret_cast<const char*>(strtab + d->d_un.d_val));
            }
            return 1; // the first object is the program itself
        },
        &out);
    return out;
}

// A newline becomes Return, which moves focus on from a line edit but starts a new line in a plain
// text edit. Each Chinese character becomes its own text-only event, so "零售客户" sends four.
void type(QWidget* w, const QString& s)
{
    for (const QChar ch : s) {
        if (ch.unicode() < 0x80 && ch != u'\n')
            QTest::keyClick(w, ch.toLatin1());
        else if (ch == u'\n')
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Returns the first column of the first row as an int, with 0 when there is no row or the value is
// not a number.
int scalar(TempShop& shop, const char* sql)
{
    return shop.db.scalar(QString::fromUtf8(sql)).toInt();
}

// One product on the shelf for the desk to sell.
void stock(TempShop& shop)
{
    // 40 on hand at a price of 12.5. The tests' numbers follow from this row: selling 2 and 3
    // comes to 62.50 and leaves 35, while stocking in 4 gives 44 and returning 4 gives 36.
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, by5) VALUES "
                 "('10010001', '活动扳手', '把', 40, 8, 12.5, 11)")
        .finish();
}

// Sells on the desk as an operator does and commits the document.
void sell(MainWindow& desk, const QString& customer, const QString& quantity)
{
    // Emitting productChosen does what picking in the product picker does; Command1 then adds the
    // line and Command7 commits the document.
    find<QComboBox>(desk, "DataCombo1")->setEditText(customer);
    Q_EMIT desk.picker()->productChosen(QStringLiteral("活动扳手"));
    find<QLineEdit>(desk, "Text6")->setText(quantity);
    find<QPushButton>(desk, "Command1")->click();
    find<QPushButton>(desk, "Command7")->click();
}

// Everything the print actions send, on a recorder.
struct Capture
{
    // Collects every text the print actions draw.
    RecordingCanvas canvas;
    // The returned function prints n copies of the layout onto canvas and ignores the paper and
    // the last argument. It captures this, so the Capture must outlive the ScopedOutput that holds
    // the function; each test declares the Capture first for that reason.
    SlipPrintActions::Output output()
    {
        return [this](const PrintLayout& layout, const PaperFormat&, int n, const QString&) {
            return printCopies(canvas, n, layout);
        };
    }
    // The three heading lines of the first slip: the first texts it prints.
    QStringList heading() const
    {
        const QList<PrintOp> t = canvas.texts();
        // With fewer than three texts the heading is empty, so a comparison against three lines
        // fails.
        return t.size() < 3 ? QStringList() : QStringList{t[0].text, t[1].text, t[2].text};
    }
};

QStringList questions(const RecordingPrompter& p)
{
    // Keeps only the questions, each as "title|text", in the order they were asked.
    QStringList out;
    for (const auto& e : p.entries)
        if (e.kind == RecordingPrompter::Entry::Question)
            out << e.title + u'|' + e.text;
    return out;
}

// The question both draft tests expect exactly once when a window finds lines left over.
const QString kResumeQuestion = QStringLiteral("提示|上次有未完成的单据，是否恢复？");

} // namespace

class SettingsScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void printSettingsScreen();
    void copiesBoxTakesAWholeNumberOnly();
    void stockInPaymentIsAnAdministratorsChoice();
    void savedSettingsReachTheDesk();
    void notesScreen();
    void headingOnSlipReprintListAndExport();
    void aNamelessShopPrintsAnEmptyFirstLine();
    void killedDeskDraftIsOfferedBack_data();
    void killedDeskDraftIsOfferedBack();
    void killedPurchaseDraftIsOfferedBack_data();
    void killedPurchaseDraftIsOfferedBack();
    void aboutScreen();
    // Last: it sets the program's style and font for the whole process.
    void everyWindowShowsTheProgramIcon();

private:
    // Held through a pointer so init can swap in a new shop before each test, which destroys the
    // previous one.
    std::unique_ptr<TempShop> m_shop;
};

// A shop with one product on the shelf, the first account logged in.
void SettingsScreensTest::init()
{
    m_shop = std::make_unique<TempShop>();
    QVERIFY(m_shop->ok());
    stock(*m_shop);
    QVERIFY(m_shop->logIn("admin", "888888"));
}

// Checks the window's captions and stored defaults. It then checks that "关闭" keeps changes only in
// the session, and that a keyboard-only pass through the boxes saves the whole row.
void SettingsScreensTest::printSettingsScreen()
{
    TempShop& shop = *m_shop;
    int saved = 0;
    PrintSettingsWindow w(contextOf(shop), [&] { ++saved; });
    w.show();
    QCOMPARE(w.objectName(), QString("shezhi"));
    QCOMPARE(w.windowTitle(), QString("打印表格设置"));
    QCOMPARE(find<QGroupBox>(w, "Frame1")->title(), QString("选择默认打印纸张大小格式"));
    QCOMPARE(find<QGroupBox>(w, "Frame2")->title(), QString("选择默认表单类型"));
    const char* const options[][2] = {{"Option1", "210x90"}, {"Option2", "210x140"}, {"Option8", "140x90"},
                                      {"Option9", "105x90"}, {"Option3", "销售单"},  {"Option4", "送货单"},
                                      {"Option5", "出货单"}, {"Option6", "退货单"},  {"Option7", "收据"}};
    for (const auto& o : options)
        QCOMPARE(find<QRadioButton>(w, o[0])->text(), QString::fromUtf8(o[1]));
    QStringList labels;
    for (QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"首选客户名称：", "单据打印份数：", "单号前缀："})
        QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
    QCOMPARE(find<QPushButton>(w, "Command1")->text(), QString("确定"));
    QCOMPARE(find<QPushButton>(w, "Command2")->text(), QString("关闭"));
    // The stored settings: 140x90, 销售单, one copy.
    QVERIFY(find<QRadioButton>(w, "Option8")->isChecked());
    QVERIFY(find<QRadioButton>(w, "Option3")->isChecked());
    QCOMPARE(text(w, "Text2"), QString("1"));

    // Options count at once; "关闭" keeps them for the run and stores nothing.
    find<QRadioButton>(w, "Option9")->click();
    // Clicking an option updates the session at once: Option9 gives PaperFormat "3", and Option6
    // gives the spaced slip type.
    find<QRadioButton>(w, "Option6")->click();
    QCOMPARE(shop.session.PaperFormat, QString("3"));
    QCOMPARE(shop.session.DefaultSlipType, QString("退 货 单"));
    find<QPushButton>(w, "Command2")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(shop.session.PaperFormat, QString("3"));
    // The stored code is still 2, the 140x90 the window opened with, while the session holds 3.
    QCOMPARE(shop.db.scalar("SELECT geshi FROM geshi").toString(), QString("2"));
    QCOMPARE(saved, 0);

    // Keys only: Enter moves through the boxes and presses "确定".
    PrintSettingsWindow again(contextOf(shop), [&] { ++saved; });
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    find<QRadioButton>(again, "Option2")->click();
    find<QRadioButton>(again, "Option5")->click();
    // The customer box gets focus before typing, and Enter hands focus to the copies box.
    QLineEdit* customer = find<QLineEdit>(again, "Text1");
    customer->setFocus();
    type(customer, QStringLiteral("零售客户"));
    QTest::keyClick(customer, Qt::Key_Return);
    QVERIFY(find<QLineEdit>(again, "Text2")->hasFocus());
    // Selecting all lets the typed 3 replace the stored 1 instead of making it 13.
    find<QLineEdit>(again, "Text2")->selectAll();
    type(find<QLineEdit>(again, "Text2"), QStringLiteral("3\n"));
    QVERIFY(find<QLineEdit>(again, "Text3")->hasFocus());
    type(find<QLineEdit>(again, "Text3"), QStringLiteral("XS\n"));
    QVERIFY(find<QPushButton>(again, "Command1")->hasFocus());
    QTest::keyClick(find<QPushButton>(again, "Command1"), Qt::Key_Return);
    QCOMPARE(saved, 1);
    QVERIFY(!again.isVisible());
    QCOMPARE(shop.prompter.texts(), QStringList());
    QSqlQuery q = shop.db.exec("SELECT geshi, leixing, kehu, kucun1, qianzhui FROM geshi");
    QVERIFY(q.next());
    // The stored row holds format code 0 for Option2, the spaced slip type, the customer, 3 copies
    // and the prefix.
    QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString()}),
             QStringList({"0", "出 货 单", "零售客户", "3", "XS"}));
    QCOMPARE(shop.session.PrintCopies, QString("3"));
    QCOMPARE(shop.session.DocNumberPrefix, QString("XS"));
}

void SettingsScreensTest::stockInPaymentIsAnAdministratorsChoice()
{
    TempShop& shop = *m_shop;
    shop.signInAdmin();
    // Opens a window, picks the option and confirms. It returns true when the window closed,
    // meaning the save went through; a refusal leaves the window open.
    const auto choose = [&](const char* option) {
        PrintSettingsWindow w(contextOf(shop), {});
        w.show();
        find<QRadioButton>(w, option)->click();
        find<QPushButton>(w, "Command1")->click();
        return !w.isVisible();
    };
    {
        PrintSettingsWindow w(contextOf(shop), {});
        QCOMPARE(find<QGroupBox>(w, "Frame3")->title(), QString("进货默认付款方式"));
        QCOMPARE(find<QRadioButton>(w, "Option10")->text(), QString("全部现金付清"));
        QCOMPARE(find<QRadioButton>(w, "Option11")->text(), QString("全部赊账"));
        // A new shop pays in full in cash.
        QVERIFY(find<QRadioButton>(w, "Option10")->isChecked());
    }
    QVERIFY2(choose("Option11"), qPrintable(shop.prompter.texts().join('\n')));
    // The choice is stored in the database, not just kept in the session.
    QCOMPARE(SupplierAccount::stockInDefault(shop.db), SupplierAccount::StockInDefault::OnCredit);
    QCOMPARE(shop.prompter.texts(), QStringList());

    // An operator stores the rest as before, but cannot change the shop's choice.
    shop.signInAdmin(false);
    // A non-administrator may confirm the choice already stored, but a change is refused with a
    // prompt and the stored choice stays on credit.
    QVERIFY(choose("Option11"));
    QCOMPARE(shop.prompter.texts(), QStringList());
    QVERIFY(!choose("Option10"));
    QCOMPARE(shop.prompter.texts(), QStringList({"权限不够！只有管理员可以处理。"}));
    QCOMPARE(SupplierAccount::stockInDefault(shop.db), SupplierAccount::StockInDefault::OnCredit);
}

// Letters and signs are dropped as they are typed, and confirming with 0, an empty box, 00 or a
// pasted 1.5 is refused with focus back in the box. 99 is accepted.
void SettingsScreensTest::copiesBoxTakesAWholeNumberOnly()
{
    TempShop& shop = *m_shop;
    int saved = 0;
    PrintSettingsWindow w(contextOf(shop), [&] { ++saved; });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLineEdit* copies = find<QLineEdit>(w, "Text2");
    copies->clear();
    // The key filter drops a, '.' and '-' and beeps once for each, three beeps and an empty box.
    type(copies, QStringLiteral("a.-"));
    QCOMPARE(copies->text(), QString());
    QCOMPARE(shop.prompter.beeps(), 3);

    const char* const refused[] = {"0", "", "00"};
    for (const char* value : refused) {
        shop.prompter.clear();
        copies->setText(QString::fromLatin1(value));
        find<QPushButton>(w, "Command1")->click();
        QCOMPARE(shop.prompter.entries.size(), 1);
        QCOMPARE(shop.prompter.entries[0].title, QString("提示"));
        QCOMPARE(shop.prompter.entries[0].text, QString("单据打印份数要填1到99之间的整数。"));
        // After each refusal the box has focus with its whole text selected, ready to be typed
        // over.
        QVERIFY(copies->hasFocus());
        QCOMPARE(copies->selectedText(), copies->text());
    }
    // A pasted text passes no key filter; the service still refuses it.
    copies->setText(QStringLiteral("1.5"));
    find<QPushButton>(w, "Command1")->click();
    QCOMPARE(shop.prompter.last(), QString("单据打印份数要填1到99之间的整数。"));
    QCOMPARE(saved, 0);
    QCOMPARE(shop.db.scalar("SELECT kucun1 FROM geshi").toString(), QString("1"));
    // Two characters at most, so 99 is the largest value that can be typed.
    QCOMPARE(copies->maxLength(), 2);
    copies->setText(QStringLiteral("99"));
    find<QPushButton>(w, "Command1")->click();
    QCOMPARE(saved, 1);
    QCOMPARE(shop.db.scalar("SELECT kucun1 FROM geshi").toString(), QString("99"));
}

void SettingsScreensTest::savedSettingsReachTheDesk()
{
    TempShop& shop = *m_shop;
    MainWindow desk(contextOf(shop));
    QVERIFY(desk.openDesk());
    // A fresh desk numbers its first document 000001, with no prefix.
    QCOMPARE(text(desk, "Text2"), QString("000001"));

    // The save callback calls settingsChanged so the open desk rereads the settings at once.
    PrintSettingsWindow w(contextOf(shop), [&] { desk.settingsChanged(); });
    find<QLineEdit>(w, "Text1")->setText(QStringLiteral("零售客户"));
    find<QLineEdit>(w, "Text3")->setText(QStringLiteral("XS"));
    find<QRadioButton>(w, "Option4")->click();
    find<QPushButton>(w, "Command1")->click();
    QCOMPARE(shop.prompter.texts(), QStringList());
    // The document not begun yet takes the preferred customer, the prefix and the title.
    QCOMPARE(text(desk, "DataCombo1"), QString("零售客户"));
    QCOMPARE(text(desk, "Text2"), QString("XS000001"));
    QVERIFY(find<QRadioButton>(desk, "Option3")->isChecked()); // the desk's 送货单

    // The sale uses another customer but is committed under the prefixed number.
    sell(desk, QStringLiteral("红星装饰"), QStringLiteral("2"));
    QCOMPARE(shop.session.SlipNumber, QString("XS000001"));
    QCOMPARE(shop.db.scalar("SELECT bianhao FROM xianjin").toString(), QString("XS000001"));
    // The next document starts with the preferred customer and the next number.
    QCOMPARE(text(desk, "DataCombo1"), QString("零售客户"));
    QCOMPARE(text(desk, "Text2"), QString("XS000002"));

    // A customer typed for the next document is not overwritten by a later save.
    find<QComboBox>(desk, "DataCombo1")->setEditText(QStringLiteral("张三"));
    // A window that is never shown can still be confirmed; the customer already typed for the next
    // document stays.
    PrintSettingsWindow(contextOf(shop), [&] { desk.settingsChanged(); }).confirm();
    QCOMPARE(text(desk, "DataCombo1"), QString("张三"));
}

void SettingsScreensTest::notesScreen()
{
    TempShop& shop = *m_shop;
    // Seeds A with a name, a note, an empty third line and an address. The notes box shows the
    // non-empty lines A1 and A2 joined by a newline.
    shop.db.exec("UPDATE A SET A1 = ?, A2 = ?, A3 = ?, dizhi = ?", {"旧名", "旧说明", "", "旧地址"}).finish();
    MainWindow desk(contextOf(shop));
    QVERIFY(desk.openDesk());
    int saved = 0;
    CompanyTextsWindow w(contextOf(shop), [&] {
        ++saved;
        desk.settingsChanged();
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QString("shuoming"));
    QCOMPARE(w.windowTitle(), QString("公司名称"));
    QCOMPARE(text(w, "Label1"), QString("修改发货单说明"));
    QCOMPARE(text(w, "Label2"), QString("说明:(文字说明最多可写3行,每行不超过50个汉字,用回车键换行.)"));
    QCOMPARE(find<QPushButton>(w, "Command1")->text(), QString("确 定"));
    QCOMPARE(find<QPushButton>(w, "Command2")->text(), QString("关 闭"));
    QStringList labels;
    for (QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    QVERIFY(labels.contains("地址："));
    QVERIFY(labels.contains("电话："));
    QCOMPARE(text(w, "Text2"), QString("旧名\n旧说明"));
    QCOMPARE(text(w, "Text3"), QString("旧地址"));

    // Enter makes a new line in the notes box; in the address box it moves on.
    auto* notes = find<QPlainTextEdit>(w, "Text2");
    notes->clear();
    notes->setFocus();
    type(notes, QStringLiteral("顺发五金交电\n货物当面点清"));
    QCOMPARE(notes->toPlainText(), QString("顺发五金交电\n货物当面点清"));
    auto* address = find<QLineEdit>(w, "Text3");
    address->clear();
    address->setFocus();
    type(address, QStringLiteral("地址：河西路88号\n"));
    QVERIFY(find<QLineEdit>(w, "Text4")->hasFocus());
    type(find<QLineEdit>(w, "Text4"), QStringLiteral("0371-5551234"));
    find<QPushButton>(w, "Command1")->click();
    QCOMPARE(saved, 1);
    QCOMPARE(shop.prompter.texts(), QStringList());
    // The notes box's lines are split into A1 to A3. The first line is the company name the desk
    // shows in Label_company.
    QSqlQuery q = shop.db.exec("SELECT A1, A2, A3, dizhi, dianhua FROM A");
    QVERIFY(q.next());
    QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString()}),
             QStringList({"顺发五金交电", "货物当面点清", "", "地址：河西路88号", "0371-5551234"}));
    // The settings live in a single row of A.
    QVERIFY(!q.next());
    QCOMPARE(text(desk, "Label_company"), QString("顺发五金交电"));
    QCOMPARE(text(desk, "Label_address"), QString("地址：河西路88号"));
    find<QPushButton>(w, "Command2")->click();
    QVERIFY(!w.isVisible());
}

void SettingsScreensTest::headingOnSlipReprintListAndExport()
{
    TempShop& shop = *m_shop;
    MainWindow desk(contextOf(shop));
    QVERIFY(desk.openDesk());
    CompanyTextsWindow notes(contextOf(shop), [&] { desk.settingsChanged(); });
    // Three note lines. The printed heading uses the first one with the address and telephone, and
    // the note's second line is printed separately.
    find<QPlainTextEdit>(notes, "Text2")->setPlainText(QStringLiteral("顺发五金交电\n货物当面点清\n谢谢惠顾"));
    find<QLineEdit>(notes, "Text3")->setText(QStringLiteral("地址：河西路88号"));
    find<QLineEdit>(notes, "Text4")->setText(QStringLiteral("电话：0371-5551234"));
    find<QPushButton>(notes, "Command1")->click();
    const QStringList heading{"顺发五金交电", "地址：河西路88号", "电话：0371-5551234"};

    sell(desk, QStringLiteral("红星装饰"), QStringLiteral("3"));
    QCOMPARE(shop.session.SlipNumber, QString("000001"));
    {
        Capture slip;
        SlipPrintActions::ScopedOutput to(slip.output());
        find<QPushButton>(desk, "Command2")->click();
        QCOMPARE(slip.heading(), heading);
        // The note's second line is accepted either alone or after the "说明:" label.
        QVERIFY(slip.canvas.findText("货物当面点清") || slip.canvas.findText("说明: 货物当面点清"));
    }
    // A reprint heads the same way with and without prices.
    for (bool withPrices : {true, false}) {
        Capture reprint;
        SlipPrintActions::ScopedOutput to(reprint.output());
        QVERIFY(SlipPrintActions::printReprint(contextOf(shop), &desk, QStringLiteral("000001"), withPrices));
        QCOMPARE(reprint.heading(), heading);
    }

    // The purchase and stock lists head with the same texts, the address and telephone
    // on one line under the name.
    shop.session.CurrentUser = "admin";
    PurchaseDocument document(shop.db);
    document.switchTo(PurchaseDocument::Mode::Entry);
    // Ten units at 8 for 80.00, so the stock-in has one line to print.
    PurchaseLineInput line{{}, "活动扳手", "把", "10", "8", "80.00", "甲公司", "2026-12-13", "1001"};
    QVERIFY(StockIn(shop.db, shop.session, document).addLine(line).done);
    const PurchaseSheets sheets(shop.db, shop.session);
    const PurchaseSheet sheet = sheets.forDocument(PurchaseDocument::Mode::Entry, "000001", "2026-12-13");
    RecordingCanvas list;
    QVERIFY(printCopies(list, PurchasePrint::pageCount(sheet), PurchasePrint::pagesLayout(sheet)));
    QVERIFY(list.findText("顺发五金交电"));
    QVERIFY(list.findText("地址：河西路88号    电话：0371-5551234"));
    // A smaller y means higher on the page, so the shop's name is printed above the document
    // title.
    QVERIFY(list.findText("顺发五金交电")->y < list.findText("进 货 单")->y);

    // The spreadsheet export's first three rows.
    if (!xlsxReaderAvailable())
        QSKIP("reading .xlsx back needs the program unzip");
    QTemporaryDir dir;
    const QString path = dir.filePath("jinhuo.xlsx");
    QString error;
    QVERIFY2(XlsxWriter::write(sheets.exportTable(sheet, false, {}), path, &error), qPrintable(error));
    const XlsxContents xlsx = readXlsx(path);
    QVERIFY2(xlsx.ok, qPrintable(xlsx.error));
    // The export's first three cells in column A hold the same three heading lines.
    QCOMPARE(QStringList({xlsx.text("A1"), xlsx.text("A2"), xlsx.text("A3")}), heading);
}

void SettingsScreensTest::aNamelessShopPrintsAnEmptyFirstLine()
{
    TempShop& shop = *m_shop;
    MainWindow desk(contextOf(shop));
    QVERIFY(desk.openDesk());
    QCOMPARE(text(desk, "Label_company"), QString());
    sell(desk, QStringLiteral("红星装饰"), QStringLiteral("1"));
    Capture slip;
    SlipPrintActions::ScopedOutput to(slip.output());
    find<QPushButton>(desk, "Command2")->click();
    // With no name, address or telephone, the first three printed texts are empty strings instead
    // of being left out.
    QCOMPARE(slip.heading(), QStringList({"", "", ""}));
    for (const PrintOp& op : slip.canvas.texts())
        QVERIFY2(!op.text.contains("123456789"), qPrintable(op.text));
    // The reprint draws onto the same canvas as the slip, so the loop below checks the texts of
    // both.
    QVERIFY(SlipPrintActions::printReprint(contextOf(shop), &desk, QStringLiteral("000001"), false));
    for (const PrintOp& op : slip.canvas.texts())
        QVERIFY2(!op.text.contains("123456789"), qPrintable(op.text));
}

void SettingsScreensTest::killedDeskDraftIsOfferedBack_data()
{
    QTest::addColumn<bool>("takeBack");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void SettingsScreensTest::killedDeskDraftIsOfferedBack()
{
    QFETCH(bool, takeBack);
    TempShop& shop = *m_shop;
    // A shop name is set so the session's PrintUnitName can be checked after the resume.
    shop.db.exec("UPDATE A SET A1 = '顺发五金'").finish();
    // Numbers 000001 to 000044 are taken, so the next document must be 000045.
    for (int i = 1; i <= 44; ++i)
        shop.db.exec("INSERT INTO bianhao(bianhao) VALUES (?)", {QString::asprintf("%06d", i)}).finish();
    {
        // The first run enters two lines and is killed: the window is never closed, so
        // nothing clears its lines.
        auto killed = std::make_unique<MainWindow>(contextOf(shop));
        QVERIFY(killed->openDesk());
        find<QComboBox>(*killed, "DataCombo1")->setEditText(QStringLiteral("老主顾"));
        for (const char* quantity : {"2", "3"}) {
            Q_EMIT killed->picker()->productChosen(QStringLiteral("活动扳手"));
            find<QLineEdit>(*killed, "Text6")->setText(QString::fromLatin1(quantity));
            find<QPushButton>(*killed, "Command1")->click();
        }
        // Two lines of 2 and 3 at 12.5 come to 62.50.
        QCOMPARE(text(*killed, "Text11"), QString("62.50"));
    }
    // The lines of the killed run remain in songhuodantmp.
    QCOMPARE(scalar(shop, "SELECT COUNT(*) FROM songhuodantmp"), 2);
    // The leftover lines are dated an earlier day, so the check at the end shows that a resumed
    // document takes today's time.
    shop.db.exec("UPDATE songhuodantmp SET shijian = '2026-01-01'").finish();

    // The recording prompter answers the resume question with the test row's choice.
    shop.prompter.answers = {takeBack};
    MainWindow desk(contextOf(shop));
    QVERIFY(desk.openDesk());
    QCOMPARE(questions(shop.prompter), QStringList{kResumeQuestion});
    // Never a heading or a prefix: the number stays six digits, the heading the shop's.
    QCOMPARE(text(desk, "Text2"), QString("000045"));
    QCOMPARE(shop.session.PrintUnitName, QString("顺发五金"));
    QCOMPARE(shop.session.DocNumberPrefix, QString());
    auto* grid = find<QTableView>(desk, "DataGrid1");
    // Declining clears the leftover table, and an empty grid leaves nothing to commit.
    if (!takeBack) {
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(scalar(shop, "SELECT COUNT(*) FROM songhuodantmp"), 0);
        QVERIFY(!find<QPushButton>(desk, "Command7")->isEnabled());
        return;
    }
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(text(desk, "Text11"), QString("62.50"));
    QCOMPARE(text(desk, "Text13"), QString("62.50"));
    QCOMPARE(text(desk, "DataCombo1"), QString("老主顾"));
    QVERIFY(find<QPushButton>(desk, "Command7")->isEnabled());
    QVERIFY(find<QPushButton>(desk, "Command4")->isEnabled());
    // The lines are the document of today, and it commits under the next six-digit number.
    find<QLineEdit>(desk, "Text12")->setText(QStringLiteral("62.50"));
    find<QPushButton>(desk, "Command7")->click();
    QCOMPARE(shop.session.SlipNumber, QString("000045"));
    QCOMPARE(scalar(shop, "SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000045'"), 2);
    QCOMPARE(shop.db.scalar("SELECT MIN(shijian) FROM songhuodan").toString(), text(desk, "Text7"));
    // Selling 5 of 40 leaves 35.
    QCOMPARE(shop.db.scalar("SELECT shuliang FROM pinming").toInt(), 35);
    QCOMPARE(text(desk, "Text2"), QString("000046"));
}

void SettingsScreensTest::killedPurchaseDraftIsOfferedBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("takeBack");
    QTest::newRow("stock-in, yes") << int(PurchaseDocument::Mode::Entry) << true;
    QTest::newRow("stock-in, no") << int(PurchaseDocument::Mode::Entry) << false;
    QTest::newRow("return, yes") << int(PurchaseDocument::Mode::Return) << true;
}

void SettingsScreensTest::killedPurchaseDraftIsOfferedBack()
{
    QFETCH(int, kind);
    QFETCH(bool, takeBack);
    // The mode comes in as an int through the data table and is turned back into the enum here.
    const auto mode = PurchaseDocument::Mode(kind);
    TempShop& shop = *m_shop;
    shop.signInAdmin(); // purchasing is the administrators'
    const auto ctx = contextOf(shop);
    {
        // A run stops in the middle of the document.
        PurchaseDocument killed(shop.db);
        killed.switchTo(mode);
        // Four units at 8 for 32.00. A return shows -32.00 and leaves 36 in stock, while a
        // stock-in leaves 44.
        const PurchaseLineInput line{{}, "活动扳手", "把", "4", "8", "32.00", "甲公司", "2026-12-13", "1001"};
        const ActionResult added = mode == PurchaseDocument::Mode::Return
                                         ? ReturnToSupplier(shop.db, shop.session, killed).addLine(line)
                                         : StockIn(shop.db, shop.session, killed).addLine(line);
        QVERIFY2(added.done, qPrintable(added.notice.text));
    }
    shop.prompter.answers = {takeBack};
    PurchasingWindow w(ctx);
    w.show();
    QCOMPARE(questions(shop.prompter), QStringList{kResumeQuestion});
    auto* grid = find<QTableView>(w, "DataGrid1");
    if (!takeBack) {
        // Declining returns the window to stock-in mode with an empty grid and an empty leftover
        // table, even after a return was interrupted.
        QCOMPARE(w.mode(), PurchaseDocument::Mode::Entry);
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(scalar(shop, "SELECT COUNT(*) FROM songhuodantmp"), 0);
        return;
    }
    QCOMPARE(w.mode(), mode);
    QCOMPARE(grid->model()->rowCount(), 1);
    const bool isReturn = mode == PurchaseDocument::Mode::Return;
    QCOMPARE(text(w, "Label1"), isReturn ? QString("库存退货录入") : QString("进货录入"));
    QCOMPARE(text(w, "Text2"), isReturn ? QString("-32.00") : QString("32.00"));
    // The commit button differs by mode: Command9 for a return and Command12 for a stock-in.
    auto* commit = find<QPushButton>(w, isReturn ? "Command9" : "Command12");
    QVERIFY(commit->isVisible());
    QVERIFY(commit->isEnabled());
    commit->click();
    QCOMPARE(shop.db.scalar("SELECT shuliang FROM pinming").toInt(), isReturn ? 36 : 44);
    // The committed document is numbered 000001 in jinhuo.
    QCOMPARE(shop.db.scalar("SELECT b FROM jinhuo").toString(), QString("000001"));

    // The committed lines stay for printing; a kill now leaves nothing to offer back.
    shop.prompter.clear();
    // The new window asks nothing, because committing emptied the leftover table.
    PurchasingWindow next(ctx);
    QCOMPARE(questions(shop.prompter), QStringList());
    QCOMPARE(scalar(shop, "SELECT COUNT(*) FROM songhuodantmp"), 0);
}

void SettingsScreensTest::aboutScreen()
{
    TempShop& shop = *m_shop;
    AboutDialog w(contextOf(shop));
    w.show();
    QCOMPARE(w.objectName(), QString("guanyu"));
    QCOMPARE(text(w, "Label_name"), QString("Tandrel进销存软件  V3.51"));
    QVERIFY(text(w, "Label_licence").contains("GPL-3.0-or-later"));
    QCOMPARE(text(w, "Label_folder"), QDir::toNativeSeparators(shop.home()));
    QVERIFY(text(w, "Label_database").contains(QDir::toNativeSeparators(shop.folder->databasePath())));
    auto* table = find<QTableWidget>(w, "Grid_libraries");
    QHash<QString, QString> licences;
    for (int r = 0; r < table->rowCount(); ++r) {
        licences.insert(table->item(r, 0)->text(), table->item(r, 2)->text());
        // These entries may leave column 1 empty; every other library must fill it.
        if (table->item(r, 0)->text() != "PostgreSQL libpq" && table->item(r, 0)->text() != "minizip"
            && table->item(r, 0)->text() != "bzip2 (libbz2)"
            && !table->item(r, 0)->text().startsWith("WenQuanYi"))
            QVERIFY2(!table->item(r, 1)->text().isEmpty(), qPrintable(table->item(r, 0)->text()));
    }
    QCOMPARE(licences.value("Qt"), QString("LGPL-3.0 / GPL-2.0"));
    QCOMPARE(licences.value("SQLite"), QString("公有领域 (public domain)"));
    QCOMPARE(licences.value("libxlsxwriter"), QString("BSD-2-Clause"));
    QCOMPARE(licences.value("libsodium"), QString("ISC"));
    QCOMPARE(licences.value("libzint"), QString("BSD-3-Clause"));
    QCOMPARE(licences.value("PostgreSQL libpq"), QString("PostgreSQL License"));
    QCOMPARE(licences.value("WenQuanYi Micro Hei (文泉驿微米黑)"), QString("Apache-2.0 或 GPL-3.0+（附字体例外）"));
    QCOMPARE(licences.value("Qt Charts"), QString("GPL-3.0"));
    QCOMPARE(licences.value("CUPS (libcups)"), QString("Apache-2.0（附 GPL-2.0 链接例外）"));

    // Every library this program is linked with (the screens' own link line) is named.
    const struct { const char* soname; const char* listed; } known[] = {
        {"libQt6Charts", "Qt Charts"}, {"libQt6", "Qt"},        {"libcups", "CUPS (libcups)"},
        {"libsqlite3", "SQLite"},      {"libsodium", "libsodium"}, {"libxlsxwriter", "libxlsxwriter"},
        {"libz.", "zlib"},             {"libminizip", "minizip"}, {"libcrypto", "OpenSSL libcrypto"},
        {"libicu", "ICU"},             {"libpq", "PostgreSQL libpq"}, {"libzint", "libzint"},
        {"libzip", "libzip"},
    };
    // The C and C++ runtimes, and what only the tests link.
    const QStringList runtime = {"libc.", "libm.", "libstdc++", "libgcc_s", "ld-linux", "libgtest", "libQt6Test"};
    // Each needed library must match a runtime or test prefix, or a known prefix whose listed name
    // appears on the screen. More than three entries confirms the dynamic section was actually
    // found.
    const QStringList needed = linkedLibraries();
    QVERIFY(needed.size() > 3);
    for (const QString& lib : needed) {
        if (std::any_of(runtime.begin(), runtime.end(), [&](const QString& r) { return lib.startsWith(r); }))
            continue;
        // find_if takes the first prefix that matches, so libQt6Charts must come before libQt6.
        // The dot in "libz." keeps libzint and libzip from being taken for zlib.
        const auto k = std::find_if(std::begin(known), std::end(known),
                                    [&](const auto& entry) { return lib.startsWith(QLatin1String(entry.soname)); });
        QVERIFY2(k != std::end(known), qPrintable("not named on the about screen: " + lib));
        QVERIFY2(licences.contains(QString::fromUtf8(k->listed)), k->listed);
    }

    // Where the screen is too small for the whole list it scrolls, and the keyboard alone
    // reaches its last line.
    w.resize(w.width(), w.minimumSizeHint().height());
    // At the minimum height the table cannot show every row, so its scroll bar has a range.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(table->verticalScrollBar()->maximum() > 0);
    // Command1 holds the first focus, one Tab reaches the table, and Ctrl+End scrolls to the last
    // row.
    QVERIFY(find<QPushButton>(w, "Command1")->hasFocus());
    QTest::keyClick(&w, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
}

void SettingsScreensTest::everyWindowShowsTheProgramIcon()
{
    // The icon is drawn at 64×64 before setUpApplication runs, so the comparison below checks the
    // window icon against this drawing.
    const QImage drawn = programIcon().pixmap(64, 64).toImage();
    QCOMPARE(drawn.size(), QSize(64, 64));
    // The awning's first stripe is red and the corner below the pavement is left clear.
    QCOMPARE(drawn.pixelColor(10, 16).name(), QString("#d9412b"));
    QCOMPARE(drawn.pixelColor(1, 62).alpha(), 0);

    // setUpApplication gives the application its icon, which the dialog then inherits as its
    // window icon.
    setUpApplication(*qApp);
    AboutDialog w(contextOf(*m_shop));
    QCOMPARE(w.windowIcon().pixmap(64, 64).toImage(), drawn);
}

QTEST_MAIN(SettingsScreensTest)
#include "tst_settings.moc"
