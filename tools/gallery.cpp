// Writes every built window to PNG, on a throwaway shop with a little demo data, so a
// developer can look at the screens without clicking through them.
// Usage: gallery [OUTPUT_DIR]   (default: ./gallery)
#include "common/ListPrint.h"
#include "common/Messages.h"
#include "common/PrintCanvas.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/ClickLabel.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "masterdata/ProductImages.h"
#include "extras/OfficeForms.h"
#include "extras/ui/OfficeFormsWindows.h"
#include "extras/ui/PhoneBookWindow.h"
#include "extras/ui/QuotationWindow.h"
#include "inventory/ui/SalesAnalysisWindow.h"
#include "inventory/AdjustmentPrint.h"
#include "inventory/ui/AdjustmentWindow.h"
#include "purchasing/PaymentVoucher.h"
#include "purchasing/ui/SupplierPaymentWindow.h"
#include "inventory/StockCount.h"
#include "inventory/ui/NewCountDialog.h"
#include "inventory/ui/StockCountWindow.h"
#include "inventory/StockPrint.h"
#include "inventory/StockQuery.h"
#include "inventory/ui/ImagesWindow.h"
#include "inventory/ui/InventoryWindow.h"
#include "inventory/ShelfLabels.h"
#include "inventory/ui/LabelDialog.h"
#include "inventory/ui/StockCardWindow.h"
#include "inventory/StockCard.h"
#include "datastore/StockJournal.h"
#include "maintenance/ui/AboutDialog.h"
#include "maintenance/ui/BackupWindows.h"
#include "maintenance/ui/CompanyTextsWindow.h"
#include "maintenance/ui/PrintSettingsWindow.h"
#include "salesdesk/SlipData.h"
#include "salesdesk/SlipLayouts.h"
#include "masterdata/PackUnits.h"
#include "ticketprinter/EscPosTicket.h"
#include "purchasing/PurchasePrint.h"
#include "purchasing/ui/NewProductDialog.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "widgets/PaymentChooser.h"
#include "purchasing/ui/SupplierDialog.h"
#include "receivables/CustomerLedger.h"
#include "receivables/Debtors.h"
#include "receivables/ReceiptQuery.h"
#include "receivables/DayClose.h"
#include "receivables/ui/DayCloseWindow.h"
#include "purchasing/Payables.h"
#include "purchasing/SupplierLedger.h"
#include "purchasing/ui/PayablesWindow.h"
#include "purchasing/ui/SupplierLedgerWindow.h"
#include "receivables/ui/DebtorListWindow.h"
#include "receivables/ui/TillStatusWindow.h"
#include "receivables/ui/LedgerWindow.h"
#include "receivables/ui/ReceiptQueryWindow.h"
#include "reports/SalesQuery.h"
#include "reports/ui/SalesQueryWindow.h"
#include "masterdata/ui/ProductPicker.h"
#include "masterdata/CustomerDetails.h"
#include "masterdata/ui/CategoryWindow.h"
#include "masterdata/ui/ListImportWindow.h"
#include "masterdata/ui/CustomerDetailsWindow.h"
#include "masterdata/ui/CustomerFinder.h"
#include "masterdata/ui/DeleteProductsWindow.h"
#include "masterdata/ui/KeywordEditor.h"
#include "masterdata/ui/PriceEditorWindow.h"
#include "masterdata/ui/RecodeWindow.h"
#include <QListView>
#include <QTableView>
#include "salesdesk/OfflineTill.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/OfflineSalesDialog.h"
#include "salesdesk/ui/SalesDesk.h"
#include "PgTestFolder.h"
#include "salesdesk/ui/ReprintDialog.h"
#include "salesdesk/ui/SlipPrintActions.h"
#include "users/LoginService.h"
#include "users/ui/LoginDialog.h"
#include "reports/ui/PerformanceWindow.h"
#include "returns/Corrections.h"
#include "returns/ui/SalesReturnWindow.h"
#include "returns/ui/SpecialProcessingDialog.h"
#include "returns/ui/WrongDocumentDialog.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "users/AuditLog.h"
#include "users/Personnel.h"
#include "users/ui/AuditLogDialog.h"
#include "users/ui/CreditsDialog.h"
#include "users/ui/PersonnelDialog.h"
#include "users/ui/SuperPasswordDialog.h"
#include "users/ui/SuperUserPanel.h"
#include <QCheckBox>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QComboBox>
#include <QAbstractItemView>
#include <QPainter>
#include <tuple>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include "masterdata/ui/PackEditorDialog.h"

namespace {

// Says on stdout whether a picture or a PDF was written; passes `ok` on.
bool reported(const QString& path, bool ok)
{
    // Every picture, PDF and thermal text the gallery writes ends up here, so stdout holds one
    // "wrote" or "FAILED" line per file, with the full path, in the order the files were made.
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << path << '\n';
    return ok;
}

// Saves one screen as <name>.png in the output folder. The widget is shown, then grabbed, then
// hidden again. The result is only whether the PNG could be written; what the screen shows is not
// checked.
bool save(QWidget& w, const QDir& out, const QString& name)
{
    w.show();
    // Lets the queued show, layout and paint events run before the grab, so the picture is not
    // taken of a half-laid-out window.
    QApplication::processEvents();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    const bool ok = reported(path, w.grab().save(path));
    // Hiding after each picture keeps one shown window from lingering behind the next screen that
    // is saved from the same function.
    w.hide();
    return ok;
}

// Prints `copies` jobs of the layout to one PDF.
bool savePdf(const QDir& out, const QString& name, const PaperFormat& paper, int copies, const PrintLayout& layout)
{
    // The PDF name follows the same rule as the pictures: the name plus an extension, inside the
    // output folder.
    const QString path = out.filePath(name + QStringLiteral(".pdf"));
    PdfCanvas canvas(path, paper);
    // Because of the && short-circuit, finish() runs only when every copy printed. A failed print
    // or a failed finish both count as FAILED.
    return reported(path, printCopies(canvas, copies, layout) && canvas.finish());
}

// A category with two subcategories, as the category screens would store them.
void addCategory(const Database& db, const QString& code, const QString& name, const QString& first,
                 const QString& second)
{
    // The category row and its two subcategory rows share the same code. For example, code "05"
    // gives one spfl row and two spfl2 rows whose yijihao is "05".
    db.exec(QStringLiteral("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES (?, ?)"), {code, name}).finish();
    // Both subcategories go in through one statement with four bound values, taken in order: code,
    // first, code, second.
    db.exec(QStringLiteral("INSERT INTO spfl2(yijihao, erjifenlei) VALUES (?, ?), (?, ?)"), {code, first, code, second})
        .finish();
}

// A plain picture of a product in the images folder.
void addPicture(const AppContext& ctx, const QString& product, const QColor& colour)
{
    // The images folder may not exist yet in a new data folder, so it is made first. Otherwise the
    // JPG save below would have nowhere to go.
    QDir().mkpath(ctx.folder.imageDir());
    QImage picture(240, 180, QImage::Format_RGB32);
    picture.fill(colour);
    // The file name comes from ProductImages::pathFor, so the image screens find the picture under
    // the product's name. The return value of save is not checked.
    picture.save(ProductImages::pathFor(ctx.folder.imageDir(), product), "JPG");
}

// The printed slips of every sheet, the reprint without prices and the ticket, as PDF.
bool saveSlips(const QDir& out)
{
    // Builds sample slip line i, from 0 to 5. Quantity is i + 2 and price is 3i + 2 plus a half.
    // For i = 2 that gives code 10010003, quantity 4 and price 8.5.
    const auto pick = [](int i) {
        static const char* const names[] = {"不锈钢合页 4寸", "十字螺丝刀 6x150", "电工胶布 黑色", "PPR水管 20mm",
                                            "LED灯泡 9W 白光", "开关插座 五孔"};
        static const char* const units[] = {"副", "把", "卷", "米", "只", "个"};
        // Decimal keeps the amounts exact. lineAmount works out quantity × price, so for i = 2 the
        // line shows 34.
        const Decimal quantity = Decimal::fromInt(i + 2);
        // The dereference relies on the text always being a valid number. Texts like "2.5" or
        // "17.5" always are.
        const Decimal price = *Decimal::parse(QStringLiteral("%1.5").arg(3 * i + 2));
        // The code is 1001 followed by i + 1 padded to four digits, giving 10010001 to 10010006.
        // Only the line with i == 1 fills its last field; every other line leaves it empty.
        return SlipLine{QStringLiteral("1001%1").arg(i + 1, 4, 10, QLatin1Char('0')), QString::fromUtf8(names[i]),
                        QString::fromUtf8(units[i]), quantity, price, Decimal::lineAmount(quantity, price),
                        i == 1 ? QStringLiteral("急") : QString()};
    };
    QList<SlipLine> lines;
    for (int i = 0; i < 6; ++i)
        lines << pick(i);
    const SlipHeading heading{QStringLiteral("顺发五金交电"), QStringLiteral("地址: 河西路88号"),
                              QStringLiteral("电话: 0371-5551234"), QStringLiteral("销 售 单"),
                              QStringLiteral("货物当面点清，过后概不负责。"), QStringLiteral("谢谢惠顾")};
    const SaleSlip sale{heading, QStringLiteral("000123"), QStringLiteral("红星装饰公司"), QStringLiteral("2024-05-06"),
                        QStringLiteral("admin"), lines};
    bool ok = true;
    const auto write = [&](const QString& name, const PaperFormat& paper, const PrintLayout& layout) {
        ok = savePdf(out, name, paper, 1, layout) && ok;
    };
    // Draws the same sale once for each of the four layout codes. Each one gets its own PDF named
    // slip-<code>, on the paper that paperFormatFor gives for that code.
    for (const char* code : {"1", "0", "2", "3"}) {
        const QString layout = QString::fromLatin1(code);
        // paperFormatFor returns something that is dereferenced here, so each of these four codes
        // must have a paper format.
        write(QStringLiteral("slip-") + layout, *paperFormatFor(layout),
              [&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, layout, sale); });
    }
    // The reprint takes the same heading, number, customer and lines as the sale. It has its own
    // date and issuer, and its last flag is false.
    ReprintSlip plain{heading, sale.number, sale.customer, QStringLiteral("2019-03-05"), QStringLiteral("王师傅"),
                      lines, false};
    // Only the copy's title changes. The heading of the original sale, used by the slips above,
    // stays as it was.
    plain.heading.title = QStringLiteral("送 货 单");
    write(QStringLiteral("reprint-plain-2"), *paperFormatFor(QStringLiteral("2")),
          [&](PrintCanvas& c) { SlipLayouts::drawReprint(c, QStringLiteral("2"), plain); });
    // The ticket's time is the sale date followed by a time of day, so the ticket shows both. Its
    // paper length comes from ticketBottom, worked out from the ticket's own content.
    const Ticket ticket{QStringLiteral("顺发 五金交电"), sale.number, sale.date + QStringLiteral(" 10:35:20"),
                        QStringLiteral("admin"), lines};
    write(QStringLiteral("ticket"), ticketPaper(SlipLayouts::ticketBottom(ticket)),
          [&](PrintCanvas& c) { SlipLayouts::drawTicket(c, ticket); });

    // The thermal printer's ticket: the picture its picture mode prints, and its text rows.
    Ticket thermal = ticket;
    // The thermal ticket is a copy of the paper ticket with the shop address, phone, money handed
    // over and change added. The change is 7.5 on 330 handed.
    thermal.address = heading.address;
    thermal.phone = heading.phone;
    thermal.handed = *Decimal::parse(QStringLiteral("330"));
    thermal.change = *Decimal::parse(QStringLiteral("7.5"));
    // One run for each paper width in millimetres. The settings object turns the width into a
    // column count and a dot width, and both the rows and the picture use them.
    for (const int paper : {58, 80}) {
        TicketPrinterSettings s;
        s.paperMm = paper;
        // The text rows are made once and used twice: drawn into the PNG and written out as the
        // .txt file, so the two always agree.
        const auto rows = EscPosTicket::rows(SlipData::thermalTicket(thermal), s.columns());
        const QString name = QStringLiteral("ticket-thermal-%1").arg(paper);
        // Each file's result is folded into ok. The loop goes on after a failure, and the whole
        // function reports false if any file failed.
        ok = EscPosTicket::picture(rows, s.dots(), s.columns()).save(out.filePath(name + QStringLiteral(".png"))) && ok;
        QFile text(out.filePath(name + QStringLiteral(".txt")));
        ok = text.open(QIODevice::WriteOnly) && ok;
        // Each row's text is written as UTF-8 with a newline, one line per printer row.
        for (const auto& row : rows)
            text.write(row.text.toUtf8() + '\n');
    }
    // Returns false if any slip, ticket or thermal file failed. Each PDF already reported its own
    // line through savePdf.
    return ok;
}

// The print settings, notes and about screens, and a sale committed on the desk and printed
// under the shop's own texts (the document an earlier page left on the desk is taken back).
int saveSettings(const AppContext& ctx, const QDir& out)
{
    // The desk stays open for the whole function. The settings windows below get a callback into
    // this same desk, so the desk is told when the print settings change.
    int failures = 0;
    MainWindow desk(ctx);
    // openDesk must be called before the desk's child widgets are looked up by name below.
    desk.openDesk();
    {
        // The block scope destroys the three settings windows before the desk is used again, so
        // only the desk is left when its buttons are clicked.
        PrintSettingsWindow settings(ctx, [&] { desk.settingsChanged(); });
        // Text3 is filled in before the picture, so the settings screen shows a value typed into
        // it.
        settings.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("XS"));
        failures += !save(settings, out, QStringLiteral("shezhi"));
        CompanyTextsWindow notes(ctx, [&] { desk.settingsChanged(); });
        failures += !save(notes, out, QStringLiteral("shuoming"));
        AboutDialog about(ctx);
        failures += !save(about, out, QStringLiteral("guanyu"));
    }
    // Text12 is filled in and then Command7 is clicked, through the desk's own handlers, as an
    // operator would do it.
    desk.findChild<QLineEdit*>(QStringLiteral("Text12"))->setText(QStringLiteral("50"));
    desk.findChild<QPushButton*>(QStringLiteral("Command7"))->click();
    const QString path = out.filePath(QStringLiteral("slip-company-texts.pdf"));
    // printed stays false unless a print reaches the PDF lambda below. If nothing is printed, the
    // file is therefore reported as FAILED.
    bool printed = false;
    {
        // While this ScopedOutput exists, prints are handed to the lambda instead. The lambda
        // writes every copy to one PDF at the fixed path and returns whether that worked.
        SlipPrintActions::ScopedOutput toPdf([&](const PrintLayout& layout, const PaperFormat& paper, int copies,
                                                 const QString&) {
            PdfCanvas canvas(path, paper);
            printed = printCopies(canvas, copies, layout) && canvas.finish();
            return printed;
        });
        // The Command2 click runs inside the block, so its print meets the PDF output above. The
        // block then ends before the result is reported.
        desk.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    }
    failures += !reported(path, printed);
    // Returns the number of failed files: three screens plus the printed slip.
    return failures;
}

// The purchasing window in each of its modes, its two dialogs and its printed lists.
int savePurchasing(const AppContext& ctx, const QDir& out)
{
    // The rows added here stay in the shared database, so the functions that run after this one
    // see the stationery products too.
    const Database& db = ctx.db;
    addCategory(db, QStringLiteral("03"), QStringLiteral("03、文具"), QStringLiteral("01、笔类"),
                QStringLiteral("02、纸类"));
    // Each stock value is quantity × purchase price, for example 120 × 1.2 = 144 and 30 × 18.5 =
    // 555.
    db.exec(QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                           "VALUES ('03010001', ?, '支', 120, 1.2, 144, 2), ('03020001', ?, '包', 30, 18.5, 555, 25)"),
            {QStringLiteral("蓝色圆珠笔 0.7mm"), QStringLiteral("A4复印纸 70g 500张")})
        .finish();
    // Only the first product gets a picture, so its image can appear when it is chosen.
    addPicture(ctx, QStringLiteral("蓝色圆珠笔 0.7mm"), QColor(40, 90, 200));

    int failures = 0;
    PurchasingWindow w(ctx);
    // Fills in a field by its object name, whether it is a line edit or an editable combo box. A
    // name that matches neither is passed over without any error.
    auto set = [&](const char* name, const QString& text) {
        QObject* o = w.findChild<QObject*>(QLatin1String(name));
        if (auto* e = qobject_cast<QLineEdit*>(o))
            e->setText(text);
        else if (auto* c = qobject_cast<QComboBox*>(o))
            c->setEditText(text);
    };
    // press dereferences findChild directly, so each button name used below must exist in the
    // window.
    auto press = [&](const char* name) { w.findChild<QPushButton*>(QLatin1String(name))->click(); };
    // Emits the picker's productChosen signal, the same one a user's choice would send, so the
    // window fills in the line as it would for an operator.
    auto choose = [&](const QString& name) { Q_EMIT w.findChild<ProductPicker*>()->productChosen(name); };
    // A delivery: one known product, one new one, then the known one chosen again.
    set("DataCombo5", QStringLiteral("晨光文具批发"));
    choose(QStringLiteral("蓝色圆珠笔 0.7mm"));
    set("Text4", QStringLiteral("200"));
    set("Text5", QStringLiteral("1.05"));
    // Order matters. The first product is chosen before its quantity and price are typed, because
    // choosing a product can overwrite those fields.
    press("Command11");
    set("Text8", QStringLiteral("黑色中性笔 0.5mm"));
    set("Text10", QStringLiteral("0301"));
    set("Text7", QStringLiteral("支"));
    set("Text4", QStringLiteral("100"));
    set("Text5", QStringLiteral("0.85"));
    // The second line is typed by hand with a name, category code and unit, not chosen from the
    // picker.
    press("Command11");
    choose(QStringLiteral("蓝色圆珠笔 0.7mm"));
    // The first product is chosen again after the two lines are added, so the picture shows the
    // entry fields holding a product.
    failures += !save(w, out, QStringLiteral("jinhuo-entry"));
    // Paid in part, by WeChat: the rest is owed to the supplier.
    set("fukuan", QStringLiteral("100.00"));
    // The payment method is set through the PaymentChooser's choose(), not by clicking, and the
    // partly paid state is saved as a second picture.
    w.findChild<PaymentChooser*>(QStringLiteral("fukuanfangshi"))->choose(Payment::WeChat);
    failures += !save(w, out, QStringLiteral("jinhuo-entry-payment"));
    // Command12 is pressed only after both entry pictures are saved.
    press("Command12");

    // Each enter* call switches the same window to another mode, so one PurchasingWindow provides
    // all the mode pictures.
    w.enterReturn();
    choose(QStringLiteral("A4复印纸 70g 500张"));
    set("Text4", QStringLiteral("5"));
    set("Text5", QStringLiteral("18.5"));
    set("DataCombo5", QStringLiteral("晨光文具批发"));
    press("Command1");
    failures += !save(w, out, QStringLiteral("jinhuo-return"));
    // The supplier pays the return back by card.
    w.findChild<QComboBox*>(QStringLiteral("tuihuojiesuan"))->setCurrentIndex(1);
    w.findChild<PaymentChooser*>(QStringLiteral("tuikuanfangshi"))->choose(Payment::Card);
    failures += !save(w, out, QStringLiteral("jinhuo-return-refund"));
    w.findChild<QComboBox*>(QStringLiteral("tuihuojiesuan"))->setCurrentIndex(0);
    press("Command9");

    w.enterOrder();
    choose(QStringLiteral("A4复印纸 70g 500张"));
    set("Text4", QStringLiteral("50"));
    set("Text5", QStringLiteral("18"));
    // After Command3 the order picture is taken. The same order is then printed from the database
    // through PurchaseSheets, for the session's date.
    press("Command3");
    failures += !save(w, out, QStringLiteral("jinhuo-order"));
    PurchaseSheets sheets(db, ctx.session);
    // The page count comes from PurchasePrint::pageCount for the same sheet, so every page of the
    // sheet is printed to the PDF.
    const auto writePdf = [&](const QString& name, const PurchaseSheet& sheet) {
        failures += !savePdf(out, name, PurchasePrint::paper(), PurchasePrint::pageCount(sheet),
                             PurchasePrint::pagesLayout(sheet));
    };
    writePdf(QStringLiteral("purchase-order"),
             sheets.forDocument(PurchaseDocument::Mode::Order, {}, ctx.session.TodayText));

    // The query picture is filtered by supplier. The printed query that follows runs its own
    // by-date query for the session's date, without using the window.
    w.enterQuery(PurchaseQueries::BySupplier);
    set("DataCombo5", QStringLiteral("晨光文具批发"));
    press("Command8");
    failures += !save(w, out, QStringLiteral("jinhuo-query"));
    const auto query = PurchaseQueries(db, ctx.session).run(PurchaseQueries::ByDate, ctx.session.TodayText);
    writePdf(QStringLiteral("purchase-query"), sheets.forQuery(PurchaseQueries::ByDate, query.listing, {}));

    // Both dialogs are built on their own, without the purchasing window, and saved as they first
    // appear.
    SupplierDialog supplier(ctx, QStringLiteral("晨光文具批发"));
    failures += !save(supplier, out, QStringLiteral("gonghuodanwei"));
    NewProductDialog newProduct;
    failures += !save(newProduct, out, QStringLiteral("xinshangpin"));
    // The window is closed at the end. It is a local variable and is destroyed when the function
    // returns.
    w.close();
    return failures;
}

// The inventory window (whole store, limits), its print and the images window.
// Price and barcode labels: an A4 sheet and a roll label as PDF, and the dialog.
int saveLabels(const AppContext& ctx, const QDir& out)
{
    // Builds one label item. The dereference relies on every price text here being a valid number.
    const auto label = [](const char* code, const char* name, const char* unit, const char* price,
                          const char* barcode, int count) {
        return LabelItem{QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(unit),
                         *Decimal::parse(QString::fromUtf8(price)), QString::fromUtf8(barcode), count};
    };
    // The items cover a plain barcode, no barcode at all, a long name, and barcode texts of
    // different lengths, including one with letters.
    const QList<LabelItem> items{
        label("05010001", "不锈钢螺丝 M6x20", "个", "0.15", "6901234567892", 4),
        label("05020001", "活动扳手 10寸 铬钒钢 防滑手柄 加长型", "把", "38.5", "", 3),
        label("05020002", "十字螺丝刀 PH2", "把", "9.8", "96385074", 2),
        label("05020003", "电工胶布 黑色", "卷", "3", "036000291452", 2),
        label("05020004", "LED灯泡 9W 白光", "只", "12.5", "LED-9W-6500K", 3),
    };
    int failures = 0;
    // Goes through every known label format but prints only two of them. A format is picked when
    // its name contains "3×8" (sheet) or "50×30" (roll); these use the multiplication sign, not
    // the letter x.
    for (const LabelFormat& format : ShelfLabels::formats()) {
        const bool a4 = format.name.contains(QStringLiteral("3×8"));
        const bool roll = format.name.contains(QStringLiteral("50×30"));
        // A format that matches neither name is passed over. If neither is found, no PDF is
        // written and no failure is counted.
        if (!a4 && !roll)
            continue;
        // The roll prints only the first item, from mid(0, 1). The A4 sheet prints all five.
        const QList<LabelItem> printed = roll ? items.mid(0, 1) : items;
        failures += !savePdf(out, a4 ? QStringLiteral("labels-a4-3x8") : QStringLiteral("labels-roll-50x30"),
                             format.paper, ShelfLabels::pageCount(printed, format, 2),
                             ShelfLabels::pagesLayout(printed, format, 2));
    }
    // The dialog is opened on the same five items that were printed.
    LabelDialog dialog(ctx, items);
    failures += !save(dialog, out, QStringLiteral("labels-dialog"));
    return failures;
}

// Declared here because saveStockCard, just below, uses it before its definition further down.
bool savePrintPng(const QDir& out, const QString& name, const PaperFormat& paper, const PrintLayout& layout);

// The wrench's movements over a month, each after its product row as the writers do; the
// nut's stock later changed behind the journal, so the drift check has something to show.
int saveStockCard(const AppContext& ctx, const QDir& out)
{
    // Expects product 05020001 to be in the database already. saveInventory inserts it just before
    // calling this function.
    const Database& db = ctx.db;
    // The product's id is looked up once and used both for the stock row updates and for the
    // journal entries.
    const qint64 wrench = StockJournal::productIdByCode(db, QStringLiteral("05020001"));
    using Kind = StockJournal::Kind;
    // Each move gives the change in stock and a time. A running sum of the changes is the stock
    // after that move: 10, 24, 22, 19, 18, 19, 17 and then 18.
    const struct { Kind kind; const char* number; int change; const char* when; } moves[] = {
        {Kind::Opening, "", 10, "2025-05-01 08:00:00"},          {Kind::Purchase, "000012", 14, "2025-05-10 09:12:00"},
        {Kind::SupplierReturn, "000013", -2, "2025-05-12 14:20:00"},
        {Kind::Sale, "000231", -3, "2025-05-20 10:40:00"},       {Kind::Sale, "000236", -1, "2025-05-21 15:02:00"},
        {Kind::SalesReturn, "000231", 1, "2025-05-22 11:30:00"}, {Kind::WriteOff, "BS000001", -2, "2025-05-28 17:45:00"},
        {Kind::CountAdjust, "PD000001", 1, "2025-06-01 18:00:00"},
    };
    // Starts at zero, so the first move, an opening of 10, sets the stock to 10 and not to the
    // inserted 18. After all eight moves the balance is 18 again.
    int balance = 0;
    for (const auto& m : moves) {
        balance += m.change;
        // The stock row is updated before the journal entry, the same order the writers use. The
        // value follows the quantity, so after the purchase it is 24 × 22.5 = 540.
        db.exec(QStringLiteral("UPDATE pinming SET shuliang = ?, jine = ? * jinhuojia WHERE id = ?"),
                {balance, balance, wrench})
            .finish();
        // The journal entry carries the signed change, so a return of 2 is recorded as −2.
        StockJournal::record(db, {wrench, m.kind, QString::fromLatin1(m.number), Decimal::fromInt(m.change),
                                  QStringLiteral("admin"), {}});
        // Backdates the entry just recorded to the move's own time. The newest journal row is
        // taken to be the one with the largest id.
        db.exec(QStringLiteral("UPDATE kucunmingxi SET shijian = ? WHERE id = (SELECT max(id) FROM kucunmingxi)"),
                {QString::fromLatin1(m.when)})
            .finish();
    }
    int failures = 0;
    StockCardWindow w(ctx, wrench);
    failures += !save(w, out, QStringLiteral("kucunmingxizhang-all"));
    // Text_cong is given a later from-date and the query is run again, so the second picture shows
    // fewer moves than the first.
    w.findChild<QLineEdit*>(QStringLiteral("Text_cong"))->setText(QStringLiteral("2025-05-15"));
    w.runQuery();
    failures += !save(w, out, QStringLiteral("kucunmingxizhang"));
    // The print is built from the card the window holds after the filtered query, with the same
    // from-date as a QDate.
    const ListSheet sheet = StockCard::printSheet(w.card(), ctx.session, QDate(2025, 5, 15), {});
    failures += !savePrintPng(out, QStringLiteral("kucunmingxizhang-print"), ListPrint::paper(),
                              ListPrint::pagesLayout(sheet));
    // The window is shown before checkDrift, and the check's dialog is then looked for by object
    // name among the window's children.
    w.show();
    w.checkDrift();
    // If no dialog named zhangshihedui is found, one failure is counted instead of a picture.
    if (auto* drift = w.findChild<QDialog*>(QStringLiteral("zhangshihedui")))
        failures += !save(*drift, out, QStringLiteral("kucunmingxizhang-hedui"));
    else
        ++failures;
    w.hide();
    return failures;
}

int saveInventory(const AppContext& ctx, const QDir& out)
{
    // The category rows, products, barcode and picture added here stay in the database. The
    // labels, stock card, adjustment, count and catalogue packs that run later all use these
    // codes.
    const Database& db = ctx.db;
    addCategory(db, QStringLiteral("05"), QStringLiteral("05、五金"), QStringLiteral("01、螺丝螺母"),
                QStringLiteral("02、手动工具"));
    // Quantities, costs and values are passed as text. Each value is quantity × cost, for example
    // 1200 × 0.085 = 102 and −4 × 3.5 = −14.
    const struct { const char* code; const char* name; const char* unit; const char* qty; const char* cost;
                   const char* value; const char* upper; const char* lower; } products[] = {
        {"05010001", "不锈钢螺丝 M6x20", "个", "1200", "0.085", "102.00", "1000", "200"},
        {"05010002", "镀锌螺母 M6", "个", "150", "0.04", "6.00", "2000", "300"},
        {"05010003", "弹簧垫片 6mm,镀锌", "包", "-4", "3.5", "-14.00", "", "5"},
        {"05020001", "活动扳手 10寸", "把", "18", "22.5", "405.00", "30", "5"},
        {"05020002", "十字螺丝刀 PH2", "把", "36", "6.8", "244.80", "", ""},
    };
    for (const auto& p : products) {
        // An empty limit becomes a null QVariant, so the shangxian or xiaxian column is left NULL
        // and not set to empty text.
        auto limit = [](const char* v) { return *v ? QVariant(QString::fromUtf8(v)) : QVariant(); };
        db.exec(QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, shangxian, "
                               "xiaxian) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(p.code), QString::fromUtf8(p.name), QString::fromUtf8(p.unit),
                 QString::fromUtf8(p.qty), QString::fromUtf8(p.cost), QString::fromUtf8(p.value), limit(p.upper),
                 limit(p.lower)})
            .finish();
    }
    // Packs carry barcodes; the stock list and the price grids show them.
    db.exec(QStringLiteral("UPDATE pinming SET tiaoma = '6901234567892' WHERE bianma = '05020001'")).finish();
    // The picture is added under the wrench's name, so the image window further down finds it when
    // that product is chosen.
    addPicture(ctx, QStringLiteral("活动扳手 10寸"), QColor(160, 160, 170));

    int failures = 0;
    {
        InventoryWindow w(ctx);
        // The window is put into single-product mode and the wrench is chosen in it before the
        // mode changes to the whole store and the query runs.
        w.setMode(StockMode::Product);
        Q_EMIT w.findChild<ProductPicker*>()->productChosen(QStringLiteral("活动扳手 10寸"));
        w.setMode(StockMode::WholeStore);
        w.runQuery();
        failures += !save(w, out, QStringLiteral("kucunguanli"));
        // The limits picture is taken right after the mode switch, without a new runQuery.
        w.setMode(StockMode::BelowLower);
        failures += !save(w, out, QStringLiteral("kucunguanli-limits"));
    }
    {
        // The printout is built straight from the query without opening a window. It uses level
        // one, category "05", with the other filters empty.
        StockExport e = StockQuery(ctx.db, ctx.session).exportRows(StockMode::Level1, {QStringLiteral("05"), {}, {}, {}},
                                                                    false, {});
        // The sheet is made from the exported table and total. Its company, contact line, title
        // and date are then filled from the session.
        StockSheet sheet = StockSheet::fromExport(e.table, e.total);
        sheet.company = ctx.session.PrintUnitName;
        sheet.contact = ListPrint::contactLine(ctx.session);
        sheet.title = QStringLiteral("按一级分类查询");
        sheet.date = ctx.session.TodayText;
        // Only page 0 is drawn. value(0) gives an empty image when there are no pages, and saving
        // an empty image fails, so it is reported as FAILED.
        ImageCanvas canvas(StockPrint::paper(), 80);
        canvas.beginJob();
        StockPrint::drawPage(canvas, sheet, 0);
        canvas.endJob();
        const QString path = out.filePath(QStringLiteral("kucunguanli-print.png"));
        failures += !reported(path, canvas.pages().value(0).save(path));
    }
    {
        ImagesWindow w(ctx);
        Q_EMIT w.picker()->productChosen(QStringLiteral("活动扳手 10寸"));
        // Swaps in a file chooser that always returns the wrench's picture written above, so
        // browse() is given that file.
        w.setFileChooser([&ctx](QWidget*) {
            return ProductImages::pathFor(ctx.folder.imageDir(), QStringLiteral("活动扳手 10寸"));
        });
        w.browse();
        failures += !save(w, out, QStringLiteral("tuxiang"));
    }
    // The stock card must come after the inserts above, because it looks up product 05020001 by
    // its code.
    failures += saveStockCard(ctx, out);
    return failures;
}

// Renders the first page of a print into a PNG.
bool savePrintPng(const QDir& out, const QString& name, const PaperFormat& paper, const PrintLayout& layout)
{
    // The image canvas and its job are opened and closed around one call to the layout. Only the
    // first page becomes the PNG.
    ImageCanvas canvas(paper, 80);
    canvas.beginJob();
    layout(canvas);
    canvas.endJob();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    // Checks for an empty page list first, so a layout that drew nothing is reported as FAILED and
    // first() is never called on an empty list.
    return reported(path, !canvas.pages().isEmpty() && canvas.pages().first().save(path));
}

// A committed sale on the desk's services.
void sellForGallery(AppContext& ctx, const QString& customer, const QString& product, const QString& quantity,
                    const QString& received, const QString& staff, const QString& date)
{
    // The sale is built from a single line. The product's unit and price come from what the
    // draft's choose() finds.
    SalesDraft draft(ctx.db, ctx.session);
    SalesDraft::LineInput in;
    in.customer = customer;
    in.issuer = ctx.session.CurrentUser;
    in.name = product;
    const auto chosen = draft.choose(product);
    // If the product is not found, the unit is left empty and the price becomes "1".
    in.unit = chosen ? chosen->unit : QString();
    in.quantity = quantity;
    in.price = chosen ? chosen->price : QStringLiteral("1");
    in.amount = SalesDraft::amountText(in.quantity, in.price);
    in.date = date;
    // The line itself records nothing received. What the customer paid is set only on the commit
    // input below.
    in.received = QStringLiteral("0");
    draft.addLine(in);
    SalesCommit::Input c;
    c.customer = customer;
    c.issuer = ctx.session.CurrentUser;
    c.staff = staff;
    c.date = date;
    c.total = draft.runningTotal().toFixed(2);
    // An empty received text means the sale is paid in full: received equals the draft's total.
    c.received = received.isEmpty() ? c.total : received;
    c.profit = draft.runningProfit().toFixed(2);
    // The commit's result is not checked.
    SalesCommit(ctx.db, ctx.session).commit(c);
}

// Returns, corrections, the super-user panel, personnel, statistics and the audit log.
int saveCorrections(AppContext ctx, const QDir& out)
{
    // The admin key and today's date are set before anything else, so the sales, corrections and
    // windows below all use them.
    ctx.session.AdminKey = DeskOpening::adminKeyFor(ctx.db, ctx.session.CurrentUser);
    ctx.session.TodayText = QStringLiteral("2026-12-13");
    const Personnel people(ctx.db, ctx.session);
    // Three staff members and one operator with a password are added before the sales, so the
    // sales and the personnel and credits screens can name them.
    for (const char* staff : {"张敏", "李强", "王芳"})
        people.addStaff(QString::fromUtf8(staff));
    people.addOperator(QStringLiteral("小刘"), QStringLiteral("1234"));
    // Each sale names a customer, product, quantity, amount paid, staff member and date. An empty
    // paid text means paid in full through sellForGallery.
    const struct { const char* customer; const char* product; const char* qty; const char* paid; const char* staff;
                   const char* date; } sales[] = {
        {"顺达装饰公司", "活动扳手 8寸", "10", "60", "张敏", "2026-12-02"},
        {"顺达装饰公司", "电工胶带", "40", "", "张敏", "2026-12-05"},
        {"宏图建材", "尖嘴钳 6寸", "6", "", "李强", "2026-12-06"},
        {"宏图建材", "活动扳手 8寸", "4", "20", "王芳", "2026-12-08"},
        {"零售客户", "电工胶带", "12", "", "李强", "2026-12-10"},
        {"零售客户", "尖嘴钳 6寸", "2", "", "王芳", "2026-11-28"},
    };
    for (const auto& s : sales)
        sellForGallery(ctx, QString::fromUtf8(s.customer), QString::fromUtf8(s.product), QString::fromUtf8(s.qty),
                       QString::fromUtf8(s.paid), QString::fromUtf8(s.staff), QString::fromUtf8(s.date));
    const Corrections corrections(ctx.db, ctx.session);
    // Voids sale 000006 and writes off one line of sale 000005, so the screens below have
    // corrections to show.
    corrections.voidSale(QStringLiteral("000006"), QStringLiteral("开错客户"));
    corrections.writeOff({QStringLiteral("000005"), QStringLiteral("10010003"), QStringLiteral("电工胶带"),
                          QStringLiteral("礼品"), false});

    int failures = 0;
    // This ScopedOutput lasts for the whole rest of the function. Any print in that time is saved
    // as the PNG of its first page, and the lambda always returns true.
    SlipPrintActions::ScopedOutput capture([&](const PrintLayout& layout, const PaperFormat& paper, int, const QString&) {
        failures += !savePrintPng(out, QStringLiteral("tuihuo-print"), paper, layout);
        return true;
    });
    {
        SalesReturnWindow w(ctx);
        // The customer, issuer and staff are filled in on the return window before any product is
        // chosen.
        w.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("顺达装饰公司"));
        w.findChild<QComboBox*>(QStringLiteral("DataCombo4"))->setEditText(ctx.session.CurrentUser);
        w.findChild<QComboBox*>(QStringLiteral("DataCombo6"))->setEditText(QStringLiteral("张敏"));
        Q_EMIT w.findChild<ProductPicker*>()->productChosen(QStringLiteral("活动扳手 8寸"));
        w.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("2"));
        w.findChild<QLineEdit*>(QStringLiteral("Text6"))->setText(QStringLiteral("25.00"));
        // Each product is chosen, then its quantity and price are typed, then addLine is called,
        // so the window holds two return lines when it is saved.
        w.addLine();
        Q_EMIT w.findChild<ProductPicker*>()->productChosen(QStringLiteral("电工胶带"));
        w.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("5"));
        w.findChild<QLineEdit*>(QStringLiteral("Text6"))->setText(QStringLiteral("12.50"));
        w.addLine();
        failures += !save(w, out, QStringLiteral("tuihuo"));
        // ctx.prompter is known to be a RecordingPrompter because main builds it that way. Its
        // next answer is set to true before commitReturn.
        static_cast<RecordingPrompter&>(ctx.prompter).answers = {true};
        w.commitReturn();
    }
    {
        SuperUserPanel panel(ctx);
        failures += !save(panel, out, QStringLiteral("chaojiguanli"));
        SuperPasswordDialog password(ctx);
        failures += !save(password, out, QStringLiteral("xiugaichaomi"));
    }
    {
        // Three fields of the dialog are filled with document and product codes before the
        // picture.
        SpecialProcessingDialog special(ctx);
        special.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("000004"));
        special.findChild<QLineEdit*>(QStringLiteral("Text13"))->setText(QStringLiteral("000003"));
        special.findChild<QLineEdit*>(QStringLiteral("Text14"))->setText(QStringLiteral("10010002"));
        failures += !save(special, out, QStringLiteral("tebiechuli"));
        WrongDocumentDialog wrong(ctx);
        failures += !save(wrong, out, QStringLiteral("cuodanchuli"));
    }
    {
        PersonnelDialog personnel(ctx);
        // Command8 is clicked before the picture, so the personnel dialog is shown after that
        // button's action.
        personnel.findChild<QPushButton*>(QStringLiteral("Command8"))->click();
        failures += !save(personnel, out, QStringLiteral("renyuanguanli"));
        CreditsDialog credits(ctx);
        failures += !save(credits, out, QStringLiteral("yejiguanli"));
    }
    {
        PerformanceWindow stats(ctx);
        // The month is chosen, the checkbox ticked and Text4 filled in before compute(). The month
        // totals are then worked out for the same month.
        stats.findChild<QComboBox*>(QStringLiteral("DataCombo2"))->setCurrentText(QStringLiteral("2026-12"));
        stats.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
        stats.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("5"));
        stats.compute();
        stats.findChild<QComboBox*>(QStringLiteral("DataCombo3"))->setCurrentText(QStringLiteral("2026-12"));
        stats.monthTotals();
        failures += !save(stats, out, QStringLiteral("yejitongji"));
    }
    {
        AuditLogDialog log(ctx);
        // The from-date is set far back, so every audit entry made so far is listed.
        log.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("2000-01-01"));
        log.query();
        failures += !save(log, out, QStringLiteral("caozuojilu"));
        // The print uses the same entries as the window, read again from AuditLog with the same
        // from-date and an empty to-date.
        const auto rows = AuditLog(ctx.db, ctx.session).entries(QStringLiteral("2000-01-01"), QString());
        const ListSheet sheet = AuditLog::printSheet(ctx.session, rows, QStringLiteral("2000-01-01"), QString());
        failures += !savePrintPng(out, QStringLiteral("caozuojilu-print"), ListPrint::paper(),
                                  [&sheet](PrintCanvas& canvas) { ListPrint::drawPage(canvas, sheet, 0); });
    }
    return failures;
}

// The first page of a printed list, as a picture.
bool saveListPage(const QDir& out, const QString& name, const ListSheet& sheet)
{
    // Same steps as savePrintPng, but for one ListSheet on list paper: only page 0 is drawn.
    ImageCanvas canvas(ListPrint::paper(), 80);
    canvas.beginJob();
    ListPrint::drawPage(canvas, sheet, 0);
    canvas.endJob();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    // value(0) gives an empty image when no page was drawn, so saving fails and is reported as
    // FAILED.
    return reported(path, canvas.pages().value(0).save(path));
}

// Receivables and sales queries: a few documents, debts, a repayment and a customer in
// credit; each screen after its query and each print's first page.
int saveReceivables(const AppContext& ctx, const QDir& out)
{
    // Document lines and cash rows are inserted directly, so the receivables screens have
    // documents to list without going through the desk.
    const Database& db = ctx.db;
    const struct
    {
        const char* number;
        const char* customer;
        const char* product;
        const char* quantity;
        const char* price;
        const char* amount;
        const char* date;
    } lines[] = {
        {"000201", "红星装饰公司", "活动扳手 8寸", "3", "12.5", "37.5", "2024-05-06"},
        {"000201", "红星装饰公司", "电工胶带", "10", "2.5", "25", "2024-05-06"},
        {"000202", "顺达装饰公司", "尖嘴钳 6寸", "2", "15", "30", "2024-05-07"},
        {"000203", "红星装饰公司", "尖嘴钳 6寸", "4", "15", "60", "2024-06-01"},
    };
    // Document 000201 has two lines, 37.5 + 25 = 62.5. That is its receivable in the xianjin row
    // below, where 20 is paid and 42.5 is owed.
    for (const auto& l : lines)
        db.exec(QStringLiteral("INSERT INTO songhuodan(bianhao, kehu, pinming, danwei, shuliang, danjia, jine, shijian, "
                               "fahuoren) VALUES (?, ?, ?, '个', ?, ?, ?, ?, 'admin')"),
                {QString::fromUtf8(l.number), QString::fromUtf8(l.customer), QString::fromUtf8(l.product),
                 QString::fromUtf8(l.quantity), QString::fromUtf8(l.price), QString::fromUtf8(l.amount),
                 QString::fromUtf8(l.date)})
            .finish();
    // The four xianjin rows come with amounts already worked out: 62.5 − 20 = 42.5, 30 − 30 = 0
    // and 60 − 0 = 60, plus a return of −45.
    db.exec(QStringLiteral("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, "
                           "y1) VALUES ('000201', ?, '发货', 62.5, 20, 42.5, 'admin', '2024-05-06', 0), "
                           "('000202', ?, '发货', 30, 30, 0, 'admin', '2024-05-07', 0), "
                           "('000203', ?, '发货', 60, 0, 60, 'admin', '2024-06-01', 2), "
                           "('000204', ?, '退货', -45, 0, -45, 'admin', '2024-06-02', 0)"),
            {QStringLiteral("红星装饰公司"), QStringLiteral("顺达装饰公司"), QStringLiteral("红星装饰公司"),
             QStringLiteral("顺达装饰公司")})
        .finish();
    // Each document number is also written into bianhao.
    for (const char* n : {"000201", "000202", "000203", "000204"})
        db.exec(QStringLiteral("INSERT INTO bianhao(bianhao) VALUES (?)"), {QString::fromLatin1(n)}).finish();
    // The print address and phone are set on the session before any printout below takes its
    // heading from it.
    ctx.session.PrintAddress = QStringLiteral("地址: 河西路88号");
    ctx.session.PrintPhone = QStringLiteral("电话: 0371-5551234");
    // A repayment of 12.5 goes through CustomerLedger itself, so it is recorded as the program
    // records one.
    CustomerLedger(db, ctx.session)
        .repay({QStringLiteral("红星装饰公司"), QStringLiteral("客户还款"), QStringLiteral("12.5"),
                QStringLiteral("admin"), QStringLiteral("2024-06-10")});

    int failures = 0;
    const QString red = QStringLiteral("红星装饰公司");
    {
        // The ledger picture shows the first customer's account after the search.
        LedgerWindow w(ctx);
        w.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(red);
        w.search();
        failures += !save(w, out, QStringLiteral("kehuzhangdan"));
        // The statement is printed straight from CustomerLedger for the same customer, not taken
        // from the window.
        failures += !saveListPage(out, QStringLiteral("dayinzhangdan"), CustomerLedger(db, ctx.session).statement(red));
        // A long statement runs over two pages.
        for (int i = 0; i < 60; ++i)
            db.exec(QStringLiteral("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, shoukuanren, shijian) "
                                   "VALUES (?, ?, '发货', 10, 0, 'admin', '2024-07-01')"),
                    {QStringLiteral("3%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("长期客户")})
                .finish();
        // This statement covers 60 rows of 10 each, numbered 300000 to 300059, for a separate
        // customer. pageCount tells how many pages the PDF gets.
        const ListSheet longSheet = CustomerLedger(db, ctx.session).statement(QStringLiteral("长期客户"));
        failures += !savePdf(out, QStringLiteral("dayinzhangdan-long"), ListPrint::paper(),
                             ListPrint::pageCount(longSheet), ListPrint::pagesLayout(longSheet));
    }
    {
        // A shift paid several ways, closed with the drawer 5 short.
        db.exec(QStringLiteral("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, "
                               "shijian, weixin, zhifubao, yinhangka) VALUES "
                               "('900001', '甲', '发货', 320, 320, 0, ?1, ?2, 120, 50, 0), "
                               "('900002', '乙', '客户还款', NULL, 200, -200, ?1, ?2, 0, 0, 200), "
                               "('900003', '丙', '退货', -35, -35, 0, ?1, ?2, 0, 0, 0)")
                    .replace(QStringLiteral("?1"), QStringLiteral("'%1'").arg(ctx.session.CurrentUser))
                    .replace(QStringLiteral("?2"), QStringLiteral("'%1'").arg(ctx.session.TodayText)))
            .finish();
        // The float is typed and count() is run before the counted cash is typed, so the picture
        // shows the count with the counted cash filled in.
        DayCloseWindow w(ctx);
        w.findChild<QLineEdit*>(QStringLiteral("Text_beiyongjin"))->setText(QStringLiteral("200"));
        w.count();
        w.findChild<QLineEdit*>(QStringLiteral("Text_shidian"))->setText(QStringLiteral("510"));
        failures += !save(w, out, QStringLiteral("rijie"));
        // The close is run through DayClose with the same float and counted cash as the window.
        // The window itself does not close the day.
        const DayClose::Outcome closed =
            DayClose(db, ctx.session).close(ctx.session.TodayText, ctx.session.CurrentUser, QStringLiteral("200"), QStringLiteral("510"));
        // If the close is refused, no print is made and no failure is counted.
        if (!closed.refusal)
            failures += !saveListPage(out, QStringLiteral("rijie-dayin"), DayClose::printSheet(ctx.session, closed.close));
    }
    {
        DebtorListWindow w(ctx);
        failures += !save(w, out, QStringLiteral("qiankuan"));
        failures += !saveListPage(out, QStringLiteral("dayin5"), Debtors(db, ctx.session).printSheet());
    }
    {
        // Three tills on a server as they last reported; the rows go again after the picture.
        db.exec(QStringLiteral("INSERT INTO zhongduan(jiqi, mingcheng, weishangchuan, shibai, gengxin) VALUES "
                               "('till-a', '前台1号', 0, 0, '2024-05-06 17:40:12'), "
                               "('till-b', '前台2号', 3, 1, '2024-05-06 16:05:47'), "
                               "('till-c', '仓库', 0, 0, '2024-05-06 17:38:02')"))
            .finish();
        // The till rows are deleted right after the picture, so no later screen shows them.
        TillStatusWindow w(ctx);
        failures += !save(w, out, QStringLiteral("zhongduan"));
        db.exec(QStringLiteral("DELETE FROM zhongduan")).finish();
    }
    {
        // The window is filtered to the first customer and one month before runQuery.
        SalesQueryWindow w(ctx, 32);
        w.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(red);
        w.findChild<QComboBox*>(QStringLiteral("DataCombo2"))->setEditText(QStringLiteral("2024-05"));
        w.runQuery();
        // The total under the grid is added up aside; the picture shows it.
        while (w.totalPending())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Saved only once the total has been worked out.
        failures += !save(w, out, QStringLiteral("chaxun2"));
        // The printed statement is built separately by SalesQuery with the same number, customer
        // and month as the window.
        failures += !saveListPage(out, QStringLiteral("chaxun3"),
                                  SalesQuery(db, ctx.session).statement(32, red, QStringLiteral("2024-05"),
                                                                        QStringLiteral("客户按月份查询")));
        // A second window with a different number is filled in but not queried before its picture.
        SalesQueryWindow product(ctx, 21);
        product.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("钳"));
        failures += !save(product, out, QStringLiteral("chaxun2-product"));
    }
    {
        // Both filters are set and runQuery is called. The print then uses the same number and
        // filters through ReceiptQuery.
        ReceiptQueryWindow w(ctx, 52);
        w.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("admin"));
        w.findChild<QComboBox*>(QStringLiteral("DataCombo2"))->setEditText(QStringLiteral("2024-06"));
        w.runQuery();
        failures += !save(w, out, QStringLiteral("shoukuanchaxun"));
        failures += !saveListPage(out, QStringLiteral("chaxun4"),
                                  ReceiptQuery(db, ctx.session).printSheet(52, QStringLiteral("admin"),
                                                                           QStringLiteral("2024-06")));
    }
    return failures;
}

// What the shop owes its suppliers: a supplier's ledger over a month with the balance
// brought forward, the payables aged, their prints, and a shift that paid a supplier in
// cash out of the drawer with its close slip.
int savePayables(const AppContext& ctx, const QDir& out)
{
    // Every row's date is counted back from the session's date, so the ages in the payables
    // screens stay the same whatever day the gallery runs.
    const Database& db = ctx.db;
    const QDate today = QDate::fromString(ctx.session.TodayText, QStringLiteral("yyyy-MM-dd"));
    // day(n) is the date n days before today. For example, day(60) is the ledger's start date
    // below.
    const auto day = [&](int back) { return today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")); };
    const struct
    {
        const char* supplier;
        int back;
        const char* kind;
        const char* number;
        const char* owed;
        const char* paid;
    } rows[] = {
        {"宏达五金批发部", 120, "进货", "JH000101", "1860", "500"}, {"宏达五金批发部", 95, "付款", "FK000101", "0", "800"},
        {"宏达五金批发部", 70, "进货", "JH000102", "2400", "0"},    {"宏达五金批发部", 52, "退货", "TH000101", "-180", "0"},
        {"宏达五金批发部", 40, "付款", "FK000102", "0", "1500"},    {"宏达五金批发部", 20, "进货", "JH000103", "960", "300"},
        {"宏达五金批发部", 8, "预付", "YF000101", "0", "200"},      {"宏达五金批发部", 3, "进货", "JH000104", "645.5", "0"},
        {"利民文具", 100, "进货", "JH000201", "420", "0"},           {"利民文具", 33, "进货", "JH000202", "318", "100"},
        {"诚信电料行", 15, "预付", "YF000301", "0", "500"},
    };
    // Each row's paid amount goes into both yifu and xianjin, so every payment here counts as
    // cash.
    for (const auto& r : rows)
        db.exec(QStringLiteral("INSERT INTO fukuan(gonghuo, riqi, shijian, zhaiyao, bianhao, yingfu, yifu, xianjin, "
                               "jingshouren) VALUES (?, ?, '10:00:00', ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(r.supplier), day(r.back), QString::fromUtf8(r.kind), QString::fromLatin1(r.number),
                 QString::fromLatin1(r.owed), QString::fromLatin1(r.paid), QString::fromLatin1(r.paid),
                 ctx.session.CurrentUser})
            .finish();

    int failures = 0;
    {
        // The supplier is chosen by finding its text in the combo box. The start date is set to
        // day(60) before search().
        SupplierLedgerWindow w(ctx);
        auto* supplier = w.findChild<QComboBox*>(QStringLiteral("DataCombo1"));
        // If the supplier were not in the list, findText would give −1 and the combo box would be
        // left with no choice.
        supplier->setCurrentIndex(supplier->findText(QStringLiteral("宏达五金批发部")));
        w.findChild<QLineEdit*>(QStringLiteral("Text_qishi"))->setText(day(60));
        w.search();
        failures += !save(w, out, QStringLiteral("gonghuowanglai"));
        // The ledger is printed for the same supplier and period as the window. Rows older than
        // day(60) fall before the start: for the first supplier that is 1860 + 2400 owed and 500 +
        // 800 paid.
        const SupplierLedger ledger(db, ctx.session);
        const ListSheet sheet = ledger.printSheet(ledger.ledger(QStringLiteral("宏达五金批发部"), day(60), ctx.session.TodayText));
        failures += !saveListPage(out, QStringLiteral("gonghuowanglai-dayin"), sheet);
        // The same sheet is written twice: as a PNG of its first page and as a PDF with all its
        // pages.
        failures += !savePdf(out, QStringLiteral("gonghuowanglai-dayin"), ListPrint::paper(), ListPrint::pageCount(sheet),
                             ListPrint::pagesLayout(sheet));
    }
    {
        // The payables picture and print both come from the rows inserted above. The print is made
        // from payables.load().
        PayablesWindow w(ctx);
        failures += !save(w, out, QStringLiteral("yingfukuan"));
        const Payables payables(db, ctx.session);
        failures += !saveListPage(out, QStringLiteral("yingfukuan-dayin"), payables.printSheet(payables.load()));
    }
    {
        // The next shift: a supplier paid in cash and by card at the counter, another's
        // refund taken back in cash.
        db.exec(QStringLiteral("INSERT INTO fukuan(gonghuo, riqi, shijian, zhaiyao, bianhao, yingfu, yifu, xianjin, "
                               "weixin, zhifubao, yinhangka, jingshouren) VALUES "
                               "('利民文具', ?1, '15:00:00', '付款', 'FK000203', 0, 380, 300, 0, 0, 80, ?2), "
                               "('宏达五金批发部', ?1, '16:00:00', '退货', 'TH000102', -45, -45, -45, 0, 0, 0, ?2)")
                    .replace(QStringLiteral("?1"), QStringLiteral("'%1'").arg(ctx.session.TodayText))
                    .replace(QStringLiteral("?2"), QStringLiteral("'%1'").arg(ctx.session.CurrentUser)))
            .finish();
        // This close runs after the two counter payments. Unlike the receivables close, a refusal
        // here counts as a failure.
        DayCloseWindow w(ctx);
        w.findChild<QLineEdit*>(QStringLiteral("Text_beiyongjin"))->setText(QStringLiteral("500"));
        w.count();
        w.findChild<QLineEdit*>(QStringLiteral("Text_shidian"))->setText(QStringLiteral("245"));
        failures += !save(w, out, QStringLiteral("rijie-fukuan"));
        const DayClose::Outcome closed = DayClose(db, ctx.session)
                                             .close(ctx.session.TodayText, ctx.session.CurrentUser, QStringLiteral("500"),
                                                    QStringLiteral("245"));
        if (!closed.refusal)
            failures += !saveListPage(out, QStringLiteral("rijie-fukuan-dayin"), DayClose::printSheet(ctx.session, closed.close));
        else
            ++failures;
    }
    return failures;
}

// The backup, restore and program restore screens, each with its path chosen.
int saveBackupScreens(const AppContext& ctx, const QDir& out)
{
    // Each screen gets its path through its own choose call, so the picture shows a path. The
    // paths point into the home folder and are not created here.
    int failures = 0;
    BackupWindow backup(ctx);
    backup.chooseFolder(QDir::home().filePath(QStringLiteral("shop-backup")));
    failures += !save(backup, out, QStringLiteral("beifen"));
    RestoreWindow restore(ctx, RestoreWindow::Kind::Data, {});
    restore.chooseFile(QDir::home().filePath(QStringLiteral("shop-backup/shd.db")));
    failures += !save(restore, out, QStringLiteral("huifu"));
    RestoreWindow program(ctx, RestoreWindow::Kind::Program, {});
    program.chooseFile(QDir::home().filePath(QStringLiteral("shop-backup/tdr")));
    failures += !save(program, out, QStringLiteral("chengxuhuifu"));
    return failures;
}

// The quotation screen with two lines as an order form, and its print "dayin4".
int saveQuotation(const AppContext& ctx, const QDir& out)
{
    // Option2 is clicked first, so the quotation is filled in as an order form.
    int failures = 0;
    QuotationWindow quote(ctx);
    // The lines are added with the same steps as on the desk: choose the product, type the
    // quantity, click Command1.
    quote.findChild<QRadioButton*>(QStringLiteral("Option2"))->click();
    quote.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("顺达装饰公司"));
    const std::pair<const char*, const char*> lines[] = {{"活动扳手 8寸", "3"}, {"尖嘴钳 6寸", "2"}};
    for (const auto& [product, quantity] : lines) {
        Q_EMIT quote.findChild<ProductPicker*>()->productChosen(QString::fromUtf8(product));
        quote.findChild<QLineEdit*>(QStringLiteral("Text5"))->setText(QString::fromLatin1(quantity));
        quote.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    }
    failures += !save(quote, out, QStringLiteral("baojiadan"));
    // The sheet is taken from the window after both lines are in, and drawn on the paper of layout
    // code "0".
    const Quotation::Sheet sheet = quote.sheet();
    failures += !savePdf(out, QStringLiteral("dayin4"), *paperFormatFor(QStringLiteral("0")), 1,
                         [&](PrintCanvas& c) { Quotation::draw(c, sheet); });
    return failures;
}

// The blank document, letterhead and requisition screens and their prints.
int saveOfficeForms(const AppContext& ctx, const QDir& out)
{
    // The three windows are saved in a block and destroyed before the prints, which need only the
    // heading taken from the session.
    int failures = 0;
    {
        BlankFormsWindow blank(ctx);
        failures += !save(blank, out, QStringLiteral("yingyong"));
        LetterheadWindow letter(ctx);
        failures += !save(letter, out, QStringLiteral("dayin7"));
        RequisitionWindow form(ctx);
        failures += !save(form, out, QStringLiteral("dayin8"));
    }
    // The heading is built once from the session and shared by every print below.
    const OfficeForms::Heading heading = OfficeForms::Heading::of(ctx.session);
    // The blank document is printed once for each of the two paper codes, as yingyong-1 and
    // yingyong-0.
    for (const char* paper : {"1", "0"}) {
        const QString code = QString::fromLatin1(paper);
        failures += !savePdf(out, QStringLiteral("yingyong-") + code, *paperFormatFor(code), 1, [&](PrintCanvas& c) {
            OfficeForms::drawBlankDocument(c, code, heading, QStringLiteral("送 货 单 "), ctx.session.NoteLine2);
        });
    }
    failures += !savePdf(out, QStringLiteral("dayin7-letterhead"), OfficeForms::letterheadPaper(), 1,
                         [&](PrintCanvas& c) { OfficeForms::drawLetterhead(c, heading); });
    failures += !savePdf(out, QStringLiteral("dayin8-requisition"), OfficeForms::requisitionPaper(), 1,
                         [&](PrintCanvas& c) { OfficeForms::drawRequisition(c, heading.unitName); });
    return failures;
}

// The phone book with a few entries, and the notepad with a note and a drawing.
int savePhoneBookAndNotepad(const AppContext& ctx, const QDir& out)
{
    // The third entry has only a mobile number, so the phone book shows rows with gaps.
    int failures = 0;
    ctx.db.exec(QStringLiteral("INSERT INTO dianhua(xingming, danwei, dianhua, shouji, QQ, E_Mail, dizhi, beizhu) VALUES "
                               "(?, ?, '0371-5550101', '13900001111', '80012345', 'wang@example.com', ?, ''), "
                               "(?, ?, '0371-5550202', '13800002222', '', '', ?, ?), "
                               "(?, ?, '', '13700003333', '', '', '', '')"),
                {QStringLiteral("王建国"), QStringLiteral("顺达装饰公司"), QStringLiteral("河西路12号"),
                 QStringLiteral("李明"), QStringLiteral("宏发建材"), QStringLiteral("东关大街3号"), QStringLiteral("周一送货"),
                 QStringLiteral("赵师傅"), QStringLiteral("水电维修")})
        .finish();
    PhoneBookWindow book(ctx);
    failures += !save(book, out, QStringLiteral("dianhuaben"));
    // The notepad is built without a context.
    NotepadWindow note;
    note.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("下午三点给顺达送胶带10卷"));
    // Shown and given a round of events before the mouse events, so the sketchpad has its place on
    // screen and mapToGlobal gives real positions.
    note.show();
    QApplication::processEvents();
    // The drawing goes straight to Picture1 as synthetic mouse events: a press at the first point,
    // then one move for each point with the left button held.
    auto* pad = note.findChild<Sketchpad*>(QStringLiteral("Picture1"));
    const QPointF stroke[] = {{40, 40}, {120, 90}, {200, 50}, {260, 120}};
    QMouseEvent press(QEvent::MouseButtonPress, stroke[0], pad->mapToGlobal(stroke[0]), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pad, &press);
    for (const QPointF& p : stroke) {
        QMouseEvent move(QEvent::MouseMove, p, pad->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pad, &move);
    }
    failures += !save(note, out, QStringLiteral("bianjian"));
    return failures;
}

// The analysis window with the week's best sellers charted and one product's estimate.
int saveSalesAnalysis(const AppContext& ctx, const QDir& out)
{
    // If the session's date is not valid, the sales below are dated from the real current date.
    QDate today = QDate::fromString(ctx.session.TodayText, QStringLiteral("yyyy-MM-dd"));
    if (!today.isValid())
        today = QDate::currentDate();
    // Each sale is dated daysAgo days before that date. Five of them fall within the last week;
    // the last one is 8 days back.
    const struct
    {
        const char* product;
        int quantity;
        int daysAgo;
    } sales[] = {{"活动扳手 8寸", 6, 1}, {"活动扳手 8寸", 8, 4}, {"尖嘴钳 6寸", 5, 2}, {"电工胶带", 30, 3},
                 {"电工胶带", 12, 6}, {"尖嘴钳 6寸", 3, 8}};
    // The price and amount come from the product row itself: the amount is xiaoshoujia × quantity.
    // A name with no pinming row inserts nothing.
    for (const auto& sale : sales)
        ctx.db.exec(QStringLiteral("INSERT INTO songhuodan(pinming, shuliang, danjia, jine, shijian, bianhao) "
                                   "SELECT pinming, ?, xiaoshoujia, xiaoshoujia * ?, ?, '900001' FROM pinming WHERE pinming = ?"),
                    {sale.quantity, sale.quantity, today.addDays(-sale.daysAgo).toString(QStringLiteral("yyyy-MM-dd")),
                     QString::fromUtf8(sale.product)})
            .finish();
    SalesAnalysisWindow analysis(ctx);
    // Ranking 0 is chosen and then one product, so the picture has both the chart and that
    // product's figures.
    analysis.chooseSalesRanking(0);
    analysis.chooseProduct(QStringLiteral("活动扳手 8寸"));
    int failures = !save(analysis, out, QStringLiteral("fenxi"));

    // The same screws also sold and bought by the box of 100: the figures count pieces. The
    // box (unless the shop had it) and the lines go again afterwards, so the later screens
    // show the shop as before.
    const QString screws = QStringLiteral("不锈钢螺丝 M6x20");
    // The pack sales and purchases are dated the day before, so they fall inside the analysed
    // period.
    const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // The same FROM ... WHERE text serves both to check whether a box already exists and to delete
    // it later. It always looks at the first product of that name.
    const QString box = QStringLiteral("FROM baozhuang WHERE mingcheng = '盒' AND spid = (SELECT id FROM pinming "
                                       "WHERE pinming = ? LIMIT 1)");
    // Only a box added here is deleted again. If the shop already had one, it is kept as it was.
    const bool hadBox = ctx.db.exists(QStringLiteral("SELECT 1 ") + box, {screws});
    if (!hadBox)
        ctx.db.exec(QStringLiteral("INSERT INTO baozhuang(spid, mingcheng, huansuan, xuhao) SELECT id, '盒', 100, 1 "
                                   "FROM pinming WHERE pinming = ?"),
                    {screws})
            .finish();
    // Three boxes of 100 at 12 make 36, and 40 pieces at 0.15 make 6. In pieces that is 3 × 100 +
    // 40 = 340 sold.
    ctx.db.exec(QStringLiteral("INSERT INTO songhuodan(pinming, danwei, shuliang, huansuan, danjia, jine, shijian, bianhao) "
                               "VALUES (?, '盒', 3, 100, 12, 36, ?, '900002'), (?, '个', 40, 1, 0.15, 6, ?, '900002')"),
                {screws, yesterday, screws, yesterday})
        .finish();
    // Ten boxes of 100 at 8 make 80, and 200 pieces at 0.085 make 17. In pieces that is 10 × 100 +
    // 200 = 1200 bought.
    ctx.db.exec(QStringLiteral("INSERT INTO jinhuo(pinming, danwei, shuliang, huansuan, danjia, jine, beizhu, shijian, b) "
                               "VALUES (?, '盒', 10, 100, 8, 80, '甲五金', ?, '900101'), "
                               "(?, '个', 200, 1, 0.085, 17, '乙标准件', ?, '900102')"),
                {screws, yesterday, screws, yesterday})
        .finish();
    {
        // A new window is opened after the inserts, so it reads the pack rows. The first window
        // above was built before they existed.
        SalesAnalysisWindow packs(ctx);
        packs.chooseSalesRanking(0);
        packs.chooseProduct(screws);
        failures += !save(packs, out, QStringLiteral("fenxi-baozhuang"));
    }
    if (!hadBox)
        ctx.db.exec(QStringLiteral("DELETE ") + box, {screws}).finish();
    // The inserted sales and purchases are removed by their document numbers, 900002 for sales and
    // 900101 and 900102 for purchases, so later screens do not count them.
    ctx.db.exec(QStringLiteral("DELETE FROM songhuodan WHERE bianhao = '900002'")).finish();
    ctx.db.exec(QStringLiteral("DELETE FROM jinhuo WHERE b IN ('900101', '900102')")).finish();
    return failures;
}

} // namespace

// How the program tells a database error and a damaged database: the message boxes as the
// operator sees them, the engine's text behind "Show Details".
int saveFaultMessages(const QDir& out)
{
    // Uses no shared data. Both message boxes and the broken data folder are made here and live
    // only inside this function.
    int failures = 0;
    const auto box = [&](const QString& name, const QString& title, const QString& text) {
        // Each box starts with no text. The main text and the details are then set from the split
        // message.
        QMessageBox b(QMessageBox::Warning, title, QString(), QMessageBox::Ok);
        // A message may carry a detail marker. Text before it becomes the main text and text after
        // it the details. With the marker at position 12, left(12) is shown and the details start
        // at 12 plus the marker's length.
        const qsizetype at = text.indexOf(Messages::detailMarker());
        b.setText(at < 0 ? text : text.left(at));
        // With no marker, the whole text is the main text and no details are set.
        if (at >= 0)
            b.setDetailedText(text.mid(at + Messages::detailMarker().size()));
        failures += !save(b, out, name);
    };
    // The error text uses Messages::databaseError, so the picture shows the message as that
    // function builds it, with an engine error text as the details.
    box(QStringLiteral("message-database-error"), QStringLiteral("警告"),
        Messages::databaseError(QStringLiteral("入库没有完成。"),
                                QStringLiteral("database or disk is full Unable to fetch row [INSERT INTO jinhuo ...]")));
    // A second, throwaway data folder, so damaging it leaves the gallery's own database untouched.
    QTemporaryDir broken;
    DataFolder folder(broken.path());
    QString message;
    // The new folder is prepared and registered the same way as main's, so it gets a database file
    // that can then be damaged.
    folder.prepare(&message);
    folder.registerIfMarked();
    QFile f(folder.databasePath());
    // QFile::resize works on the file by its name without opening it. Cutting the database to 2048
    // bytes leaves a file that opening fails on.
    f.resize(2048);
    Database db;
    // The open fails, and its message is what the second box shows. The return value is not needed
    // for that.
    folder.openDatabase(db, &message);
    box(QStringLiteral("message-damaged-database"), QStringLiteral("警告"), message);
    return failures;
}

// Clicks row `row` of a list as a user would.
void clickRow(QListView* view, int row)
{
    // Column 0 of the given row. The row must exist in the model.
    const QModelIndex i = view->model()->index(row, 0);
    view->setCurrentIndex(i);
    // setCurrentIndex does not emit clicked, and windows that react to a click only hear it from
    // this signal, so the code emits it as a mouse click would.
    Q_EMIT view->clicked(i);
}

// The master-data windows: categories, both price editors, recoding, deletion, keywords,
// the customer finder, customer details and the shipping label.
int saveMasterData(AppContext& ctx, const QDir& out)
{
    // The stationery category and products here are added beside the earlier ones. The rows stay,
    // so later screens see them too.
    const Database& db = ctx.db;
    addCategory(db, QStringLiteral("12"), QStringLiteral("12、文具"), QStringLiteral("01、圆珠笔"),
                QStringLiteral("02、铅笔"));
    // The third product has negative stock and zero prices, which gives the grids an odd row to
    // show.
    db.exec(QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5) "
                           "VALUES ('12010001', '红色圆珠笔 0.5mm', '支', 120, 1.2, 144, 2.5, 2), "
                           "('12010002', '蓝色圆珠笔 0.5mm', '支', 80, 1.2, 96, 2.5, 2), "
                           "('12010003', '黑色圆珠笔 0.7mm', '支', -4, 1.3, 0, 0, 0), "
                           "('12020001', 'HB铅笔', '盒', 30, 6, 180, 9, 8)"))
        .finish();
    for (const char* k : {"圆珠笔", "铅笔", "扳手"})
        db.exec(QStringLiteral("INSERT INTO guanjian(guanjian) VALUES (?)"), {QString::fromUtf8(k)}).finish();
    for (const char* c : {"东方五金店", "西城文具", "东方文具", "顺达装饰公司"})
        db.exec(QStringLiteral("INSERT INTO kehu(kehu) VALUES (?)"), {QString::fromUtf8(c)}).finish();
    db.exec(QStringLiteral("INSERT INTO guanjian2(guanjian2) VALUES ('东方'), ('文具')")).finish();
    db.exec(QStringLiteral("UPDATE kehu SET quanming = ?, dianhua = ?, lianxiren = ?, dizhi = ?, yinhang = ?, "
                           "zhanghao = ? WHERE kehu = ?"),
            {QStringLiteral("东方五金交电有限公司"), QStringLiteral("0571-87654321"), QStringLiteral("王建国"),
             QStringLiteral("杭州市西湖区文三路 188 号"), QStringLiteral("中国工商银行"),
             QStringLiteral("6222 0212 3456 7890"), QStringLiteral("东方五金店")})
        .finish();
    // CompanyName is set on the shared session, so every screen and print from here on uses it.
    ctx.session.CompanyName = QStringLiteral("顺发五金交电");

    int failures = 0;
    {
        CategoryWindow w(ctx);
        // Row 1 of DataList1 is clicked, so the window shows a chosen category and not an empty
        // state.
        clickRow(w.findChild<QListView*>(QStringLiteral("DataList1")), 1);
        failures += !save(w, out, QStringLiteral("categories"));
    }
    // Both price editors are opened one after the other. Each is destroyed at the end of its loop
    // round.
    for (const auto kind : {PriceEditorWindow::Kind::SalePrices, PriceEditorWindow::Kind::PurchasePrices}) {
        PriceEditorWindow w(ctx, kind);
        clickRow(w.findChild<QListView*>(QStringLiteral("DataList6")), 1);
        const bool sales = kind == PriceEditorWindow::Kind::SalePrices;
        // The grid column edited depends on the kind: 7 for sale prices, 5 for purchase prices. In
        // both, row 0 is set to 2.8 through the model.
        const int column = sales ? 7 : 5;
        // The grid's model is changed directly, as an edit would change it, before the picture.
        w.grid()->model()->setData(w.grid()->model()->index(0, column), QStringLiteral("2.8"));
        failures += !save(w, out, sales ? QStringLiteral("price-editor-sales") : QStringLiteral("price-editor-purchase"));
    }
    {
        RecodeWindow w(ctx);
        w.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("12010003"));
        // The product code is typed, then row 1 is clicked in both lists, before the picture.
        clickRow(w.findChild<QListView*>(QStringLiteral("DataList1")), 1);
        clickRow(w.findChild<QListView*>(QStringLiteral("DataList2")), 1);
        failures += !save(w, out, QStringLiteral("recode"));
    }
    {
        DeleteProductsWindow w(ctx);
        // One row is clicked in each of the three lists, top down, so each list is filtered by the
        // choice above it.
        clickRow(w.findChild<QListView*>(QStringLiteral("DataList1")), 1);
        clickRow(w.findChild<QListView*>(QStringLiteral("DataList2")), 0);
        clickRow(w.findChild<QListView*>(QStringLiteral("DataList3")), 0);
        failures += !save(w, out, QStringLiteral("delete-products"));
    }
    {
        KeywordEditor w(ctx);
        failures += !save(w, out, QStringLiteral("keyword-editor"));
        CustomerFinder f(ctx);
        failures += !save(f, out, QStringLiteral("customer-finder"));
        CustomerDetailsWindow d(ctx, QStringLiteral("东方五金店"));
        failures += !save(d, out, QStringLiteral("customer-details"));
        // The label is taken from the details window and captured by value in the layout, so the
        // PDF and the PNG draw the same label.
        const ShippingLabel label = d.label();
        const PrintLayout layout = [label](PrintCanvas& c) { CustomerDetails::drawLabel(c, label); };
        failures += !savePdf(out, QStringLiteral("shipping-label"), CustomerDetails::labelPaper(), 1, layout);
        failures += !savePrintPng(out, QStringLiteral("shipping-label"), CustomerDetails::labelPaper(), layout);
    }
    {
        // A shop's own list, as a spreadsheet program saves it in China.
        QTemporaryDir dir;
        QFile list(dir.filePath(QStringLiteral("商品清单.csv")));
        // The file starts with the UTF-8 byte order mark. Its third row holds "abc" where a
        // purchase price should be, so the import screen has a bad value to show.
        if (list.open(QIODevice::WriteOnly))
            list.write("\xEF\xBB\xBF品名,规格,单位,进价,零售价,库存,条形码,大类,小类\n"
                       "不锈钢合页,4寸,个,3.2,5.5,120,,12、五金,合页\n"
                       "十字螺丝刀,6x100,把,4.8,8,30,6901234567892,五金,工具\n"
                       "电工胶布,,卷,abc,3,200,,五金,\n");
        // Closed before loadFile, so everything written is on disk when the window reads it.
        list.close();
        ListImportWindow w(ctx);
        w.loadFile(list.fileName());
        failures += !save(w, out, QStringLiteral("list-import"));
    }
    return failures;
}

// A stock adjustment saved and printed, and the window with two lines typed. Last of all:
// it moves the stock the other pictures show.
int saveAdjustment(const AppContext& ctx, const QDir& out)
{
    // The adjustment is saved through StockAdjustment, not the window, so the stock really
    // changes: the wrench drops 1, the nuts gain 50 and the screws lose 20.
    int failures = 0;
    const StockAdjustment adjust(ctx.db, ctx.session);
    // Products are named by code or by name. Each line holds a quantity text, a reason and an
    // optional note.
    const ActionResult saved = adjust.save({{QStringLiteral("05020001"), QStringLiteral("-1"), QStringLiteral("损坏"),
                                             QStringLiteral("手柄开裂")},
                                            {QStringLiteral("镀锌螺母 M6"), QStringLiteral("50"), QStringLiteral("盘盈"), {}},
                                            {QStringLiteral("05010001"), QStringLiteral("-20"), QStringLiteral("其他"),
                                             QStringLiteral("装修借用未还")}});
    // The saved document number is written with the report line. done tells whether the save
    // worked.
    failures += !reported(QStringLiteral("adjustment ") + saved.value, saved.done);
    // The print is made only if the saved document can be found again by its number. If not,
    // nothing is printed and no failure is added.
    if (const auto doc = adjust.find(saved.value)) {
        const ListSheet sheet = AdjustmentPrint::sheet(*doc, ctx.session);
        // The same sheet becomes a PDF of every page and a PNG of its first page.
        failures += !savePdf(out, QStringLiteral("tiaozheng-print"), ListPrint::paper(), ListPrint::pageCount(sheet),
                             ListPrint::pagesLayout(sheet));
        failures += !savePrintPng(out, QStringLiteral("tiaozheng-print"), ListPrint::paper(),
                                  ListPrint::pagesLayout(sheet));
    }
    AdjustmentWindow w(ctx);
    const struct { const char* product; const char* quantity; int reason; const char* note; } lines[] = {
        {"05010003", "4", 3, ""}, {"十字螺丝刀 PH2", "-2", 4, "店内维修用"}};
    for (const auto& l : lines) {
        // A line whose product starts with a digit is typed into the code field; any other goes
        // into the name field. "05010003" goes by code and the screwdriver by name.
        const bool byCode = QChar::fromLatin1(l.product[0]).isDigit();
        w.findChild<QLineEdit*>(byCode ? QStringLiteral("Text_bianma") : QStringLiteral("Text_pinming"))
            ->setText(QString::fromUtf8(l.product));
        w.findChild<QLineEdit*>(QStringLiteral("Text_shuliang"))->setText(QString::fromLatin1(l.quantity));
        // The reason is chosen by index in Combo_yuanyin.
        w.findChild<QComboBox*>(QStringLiteral("Combo_yuanyin"))->setCurrentIndex(l.reason);
        w.findChild<QLineEdit*>(QStringLiteral("Text_beizhu"))->setText(QString::fromUtf8(l.note));
        // Each line is added with addLine, so the window holds both lines, not yet saved, when its
        // picture is taken.
        w.addLine();
    }
    failures += !save(w, out, QStringLiteral("tiaozheng"));
    return failures;
}

// Paying suppliers: two suppliers owing from purchases on credit, a part payment split over
// two ways, the window with the supplier chosen, and the printed voucher.
int saveSupplierPayments(const AppContext& ctx, const QDir& out)
{
    // Works on a copy of the session with the admin user and a fixed key. Only this function sees
    // these changes; the shared session stays as it was.
    Session session = ctx.session;
    session.CurrentUser = QStringLiteral("admin");
    session.CurrentUserKey = session.AdminKey = QStringLiteral("gallery");
    // The window gets a context built on the copied session. The database, folder and prompter are
    // shared.
    AppContext admin{ctx.db, session, ctx.folder, ctx.prompter};
    ctx.db.exec(QStringLiteral("INSERT INTO gonghuodanwei(jianming) VALUES (?), (?)"),
                {QStringLiteral("顺达五金批发"), QStringLiteral("宏图建材")})
        .finish();
    // Both purchases are on credit, with nothing paid, dated the session's day: 3860.5 owed to the
    // first supplier and 1200 to the second.
    ctx.db.exec(QStringLiteral("INSERT INTO fukuan(bianhao, gonghuo, zhaiyao, yingfu, yifu, jingshouren, riqi, shijian) "
                               "VALUES ('JH900001', ?, '进货', 3860.5, 0, 'admin', ?, '09:30:00'), "
                               "('JH900002', ?, '进货', 1200, 0, 'admin', ?, '10:15:00')"),
                {QStringLiteral("顺达五金批发"), session.TodayText, QStringLiteral("宏图建材"), session.TodayText})
        .finish();
    int failures = 0;
    const SupplierPayments payments(ctx.db, session);
    // The payment of 2000 is split 500 in cash and 1500 by card. The two parts add up to the
    // amount, leaving 3860.5 − 2000 = 1860.5 owed.
    Payment ways;
    ways.cash = Decimal::fromInt(500);
    ways.card = Decimal::fromInt(1500);
    const ActionResult paid =
        payments.pay({QStringLiteral("顺达五金批发"), QStringLiteral("2000"), ways, false, QStringLiteral("十一月货款")});
    failures += !reported(QStringLiteral("supplier payment ") + paid.value, paid.done);
    // The voucher is printed only if it can be loaded by the payment's number. It becomes one PDF
    // copy and a PNG.
    if (const auto voucher = payments.voucher(paid.value)) {
        const PrintLayout layout = PaymentVoucher::layout(*voucher, session);
        failures += !savePdf(out, QStringLiteral("fukuan-print"), PaymentVoucher::paper(), 1, layout);
        failures += !savePrintPng(out, QStringLiteral("fukuan-print"), PaymentVoucher::paper(), layout);
    }
    SupplierPaymentWindow w(admin);
    auto* list = w.findChild<QTableWidget*>(QStringLiteral("Grid_gonghuo"));
    // The supplier's row is found by its exact text. first() relies on the supplier being in the
    // grid.
    list->selectRow(list->findItems(QStringLiteral("顺达五金批发"), Qt::MatchExactly).first()->row());
    // An amount is typed but not paid, so the picture shows the window before any payment.
    w.findChild<QLineEdit*>(QStringLiteral("Text_jine"))->setText(QStringLiteral("1000"));
    failures += !save(w, out, QStringLiteral("fukuan"));
    return failures;
}

// A count of the hardware category by two counters: the count window with everybody's
// lines, its review, the printed count sheet and the posted result.
// The session of the administrator counting stock.
Session countingAdmin(const Session& from)
{
    // A copy of the given session, so the caller's session is never changed.
    Session session = from;
    session.CurrentUser = QStringLiteral("admin");
    // The key and the admin key are the same fixed text on this copy.
    session.CurrentUserKey = session.AdminKey = QStringLiteral("gallery");
    return session;
}

int saveStockCount(const AppContext& ctx, const QDir& out)
{
    // The counting admin's session must outlive the StockCount and the window below, which are
    // both built on it.
    Session session = countingAdmin(ctx.session);
    AppContext admin{ctx.db, session, ctx.folder, ctx.prompter};
    const StockCount counts(ctx.db, session);
    // Starts a count of category "05". The count's number comes back in value and every later call
    // uses it.
    const QString pd = counts.start({CountScope::Kind::Categories, {QStringLiteral("05")}, {}}, false).value;
    counts.enter(pd, QStringLiteral("05010001"), QStringLiteral("1180"), StockCount::Entry::Add);
    counts.enter(pd, QStringLiteral("05010002"), QStringLiteral("150"), StockCount::Entry::Add);
    // Seventeen scans of the barcode that saveInventory gave to product 05020001.
    for (int i = 0; i < 17; ++i)
        counts.scan(pd, QStringLiteral("6901234567892"));
    // A second session with only a user name enters 15 more for the same screw product, so the
    // count has lines from two counters.
    Session clerk;
    clerk.CurrentUser = QStringLiteral("小王");
    StockCount(ctx.db, clerk).enter(pd, QStringLiteral("05010001"), QStringLiteral("15"), StockCount::Entry::Add);

    int failures = 0;
    {
        // The new-count dialog is opened on the count's category list, only for its picture.
        NewCountDialog dialog(counts.categories());
        failures += !save(dialog, out, QStringLiteral("xinjianpandian"));
    }
    {
        StockCountWindow w(admin);
        w.choose(pd);
        // Option_quanbu is set before the picture. The review tab, index 1 of Tab_pandian, is then
        // shown for a second picture.
        w.findChild<QRadioButton*>(QStringLiteral("Option_quanbu"))->setChecked(true);
        failures += !save(w, out, QStringLiteral("kucunpandian"));
        w.findChild<QTabWidget*>(QStringLiteral("Tab_pandian"))->setCurrentIndex(1);
        failures += !save(w, out, QStringLiteral("kucunpandian-review"));
    }
    // The count sheet is printed before the count is posted.
    failures += !saveListPage(out, QStringLiteral("kucunpandian-sheet"), counts.countSheet(pd));
    // Posted with Uncounted::Keep. The result sheet is then read back.
    counts.post(pd, StockCount::Uncounted::Keep);
    QString refusal;
    const std::optional<ListSheet> result = counts.resultSheet(pd, &refusal);
    // A missing result sheet counts as a failure in the same way as a failed picture.
    failures += !result || !saveListPage(out, QStringLiteral("kucunpandian-result"), *result);
    return failures;
}

// Screws bought by the box of 1000, counted in boxes, small boxes and pieces. Last of all, so
// that every picture before it shows a shop without packs.
int savePacks(const AppContext& ctx, const QDir& out)
{
    // The fastener product and its packs stay in the database. They are added after the pictures
    // that must show a shop without packs.
    const Database& db = ctx.db;
    addCategory(db, QStringLiteral("06"), QStringLiteral("06、紧固件"), QStringLiteral("01、螺丝"),
                QStringLiteral("02、螺母"));
    // The stock value is 1240 × 0.15 = 186.
    db.exec(QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, tiaoma) "
                           "VALUES ('06010001', ?, '个', 1240, 0.15, 186, 0.3, '6920000000012')"),
            {QStringLiteral("自攻螺丝 M4×20")})
        .finish();
    // Two packs for the product: one of 100 pieces without a barcode, and one of 1000 pieces with
    // a barcode.
    db.exec(QStringLiteral("INSERT INTO baozhuang(spid, mingcheng, huansuan, tiaoma, xuhao) SELECT id, ?, 100, NULL, 1 "
                           "FROM pinming WHERE bianma = '06010001'"),
            {QStringLiteral("盒")})
        .finish();
    db.exec(QStringLiteral("INSERT INTO baozhuang(spid, mingcheng, huansuan, tiaoma, xuhao) SELECT id, ?, 1000, "
                           "'6920000000029', 2 FROM pinming WHERE bianma = '06010001'"),
            {QStringLiteral("箱")})
        .finish();
    // One purchase of a single pack of 1000 at 148, so huansuan is 1000.
    db.exec(QStringLiteral("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, b, "
                           "huansuan) VALUES ('06010001', ?, ?, 1, 148, 148, ?, '2026-12-01', '000090', 1000)"),
            {QStringLiteral("自攻螺丝 M4×20"), QStringLiteral("箱"), QStringLiteral("永固五金")})
        .finish();

    int failures = 0;
    {
        PurchasingWindow w(ctx);
        w.findChild<QComboBox*>(QStringLiteral("DataCombo5"))->setEditText(QStringLiteral("永固五金"));
        Q_EMIT w.findChild<ProductPicker*>()->productChosen(QStringLiteral("自攻螺丝 M4×20"));
        // Index 2 of DataCombo7 is chosen once the product is chosen, because its entries are
        // filled in only after that choice.
        w.findChild<QComboBox*>(QStringLiteral("DataCombo7"))->setCurrentIndex(2);
        w.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("3"));
        failures += !save(w, out, QStringLiteral("jinhuo-entry-packs"));
    }

    Session session = countingAdmin(ctx.session);
    AppContext admin{ctx.db, session, ctx.folder, ctx.prompter};
    const StockCount counts(ctx.db, session);
    // This count covers only product 06010001, by code, not a category.
    const QString pd = counts.start({CountScope::Kind::Products, {}, {QStringLiteral("06010001")}}, false).value;
    // One scan of the 1000-piece pack's barcode, then two packs named by name, then 35 pieces. If
    // each pack counts by its huansuan, that is 1000 + 200 + 35 = 1235 pieces.
    counts.scan(pd, QStringLiteral("6920000000029"));
    counts.enter(pd, QStringLiteral("06010001"), QStringLiteral("2"), StockCount::Entry::Add, QStringLiteral("盒"));
    counts.enter(pd, QStringLiteral("06010001"), QStringLiteral("35"), StockCount::Entry::Add);
    {
        StockCountWindow w(admin);
        w.choose(pd);
        failures += !save(w, out, QStringLiteral("kucunpandian-packs"));
        w.findChild<QTabWidget*>(QStringLiteral("Tab_pandian"))->setCurrentIndex(1);
        failures += !save(w, out, QStringLiteral("kucunpandian-packs-review"));
    }
    // Count sheet only. This count is not posted.
    failures += !saveListPage(out, QStringLiteral("kucunpandian-packs-sheet"), counts.countSheet(pd));

    // A box sold to a customer comes back by the piece, at what the box cost per piece.
    db.exec(QStringLiteral("INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, bianhao, "
                           "shijian, beiyong1, huansuan) VALUES (?, '06010001', ?, ?, 1, 260, 260, '000090', "
                           "'2026-12-10', 110, 1000)"),
            {QStringLiteral("顺达装饰公司"), QStringLiteral("自攻螺丝 M4×20"), QStringLiteral("箱")})
        .finish();
    {
        // The sale inserted above is one pack of 1000 for 260. Returning 150 pieces at 260 / 1000
        // = 0.26 each comes to 39.00, the price typed below.
        SalesReturnWindow w(ctx);
        w.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("顺达装饰公司"));
        w.findChild<QComboBox*>(QStringLiteral("DataCombo4"))->setEditText(ctx.session.CurrentUser);
        Q_EMIT w.findChild<ProductPicker*>()->productChosen(QStringLiteral("自攻螺丝 M4×20"));
        auto* unit = w.findChild<QComboBox*>(QStringLiteral("DataCombo3"));
        // setCurrentIndex does not emit textActivated, so the signal is sent by hand as a user's
        // choice would send it.
        unit->setCurrentIndex(0);
        Q_EMIT unit->textActivated(unit->currentText());
        w.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("150"));
        w.findChild<QLineEdit*>(QStringLiteral("Text6"))->setText(QStringLiteral("39.00"));
        failures += !save(w, out, QStringLiteral("tuihuo-packs"));
    }
    return failures;
}

// Screws sold by the piece, the box and the case: the desk's unit box open on their units,
// and a sale of pieces and cases printed on the slip, the ticket and the thermal ticket.
// Last of all, so that no screen before it has a product with packs.
int savePackSales(AppContext& ctx, const QDir& out)
{
    // The product, with 5000 pieces, is inserted with a fixed code so its id can be read back
    // right after.
    const Database& db = ctx.db;
    db.exec(QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, by5) "
                           "VALUES ('10010901', ?, '个', 5000, 0.15, 0.5, 0.4)"),
            {QStringLiteral("十字螺丝 M6x20")})
        .finish();
    const qint64 id = db.scalar(QStringLiteral("SELECT id FROM pinming WHERE bianma = '10010901'")).toLongLong();
    {
        // Both packs are saved inside one WriteTransaction and committed together: a box of 10
        // with its own barcode and price 4.5, and a case of 200.
        WriteTransaction tx(db);
        PackUnits(db).save(id, {PackUnit{0, id, QStringLiteral("盒"), Decimal::fromInt(10), QStringLiteral("6901000000011"),
                                         *Decimal::parse(QStringLiteral("4.5")), {}},
                                PackUnit{0, id, QStringLiteral("箱"), Decimal::fromInt(200), {}, {}, {}}});
        tx.commit();
    }
    int failures = 0;
    {
        MainWindow desk(ctx);
        // The desk is opened, a customer and the product are chosen, and the window is shown
        // before the unit list is opened, so the popup has somewhere to appear.
        desk.openDesk();
        desk.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("顺达装饰公司"));
        Q_EMIT desk.picker()->productChosen(QStringLiteral("十字螺丝 M6x20"));
        auto* unit = desk.findChild<QComboBox*>(QStringLiteral("DataCombo5"));
        desk.show();
        QApplication::processEvents();
        unit->setFocus();
        // Focus first, then the popup, then a round of events so the list is drawn before it is
        // grabbed.
        unit->showPopup();
        QApplication::processEvents();
        // The list is a window of its own: drawn onto the desk where it stands.
        QPixmap shot = desk.grab();
        // The popup list is its own top-level window, so desk.grab() does not contain it.
        QWidget* popup = unit->view()->window();
        {
            QPainter painter(&shot);
            // The popup's picture is drawn at its offset from the desk's top-left corner, both
            // taken in global coordinates.
            painter.drawPixmap(popup->mapToGlobal(QPoint()) - desk.mapToGlobal(QPoint()), popup->grab());
        }
        // The popup is closed again before the desk is hidden.
        unit->hidePopup();
        const QString path = out.filePath(QStringLiteral("sales-desk-packs.png"));
        failures += !reported(path, shot.save(path));
        desk.hide();
    }

    // Three pieces and two cases, committed, then printed from the stored document.
    SalesDraft draft(db, ctx.session);
    // Two lines: 3 pieces at 0.5 make 1.5, and 2 cases at 95 make 190, so the total is 191.50.
    for (const auto& [unitName, quantity, price] : {std::tuple{"个", "3", "0.5"}, std::tuple{"箱", "2", "95"}}) {
        SalesDraft::LineInput in;
        in.customer = QStringLiteral("顺达装饰公司");
        in.issuer = ctx.session.CurrentUser;
        in.name = QStringLiteral("十字螺丝 M6x20");
        in.unit = QString::fromUtf8(unitName);
        in.quantity = QString::fromLatin1(quantity);
        in.price = QString::fromLatin1(price);
        in.amount = SalesDraft::amountText(in.quantity, in.price);
        in.date = QStringLiteral("2024-05-06");
        in.received = QStringLiteral("0");
        // A line the draft refuses adds one failure.
        failures += bool(draft.addLine(in).refusal);
    }
    SalesCommit::Input in;
    in.customer = QStringLiteral("顺达装饰公司");
    in.issuer = ctx.session.CurrentUser;
    in.date = QStringLiteral("2024-05-06");
    in.total = draft.runningTotal().toFixed(2);
    // Received equals the total, so the sale is paid in full.
    in.received = in.total;
    in.profit = draft.runningProfit().toFixed(2);
    const auto sold = SalesCommit(db, ctx.session).commit(in);
    // The document is loaded back from the database only if the commit was not refused. If either
    // step fails, the prints are skipped and one failure is added.
    const auto doc = sold.refusal ? std::nullopt : SlipData::load(db, sold.number);
    if (!doc)
        return failures + 1;
    const SlipHeading heading = SlipData::headingFrom(ctx.session);
    // The slip is built from the stored document's own number, customer, date, shipper and lines,
    // not from the draft.
    const SaleSlip slip{heading, doc->number, doc->customer, doc->date, doc->shipper, doc->lines, {}};
    failures += !savePdf(out, QStringLiteral("slip-packs"), *paperFormatFor(QStringLiteral("2")), 1,
                         [&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, QStringLiteral("2"), slip); });
    // The ticket's payment is read back from the database for the stored document.
    const Ticket ticket = SlipData::ticket(ctx.session, QStringLiteral("顺发五金交电"), doc->number, doc->date, doc->lines,
                                           SlipData::payment(db, doc->number));
    failures += !savePdf(out, QStringLiteral("ticket-packs"), ticketPaper(SlipLayouts::ticketBottom(ticket)), 1,
                         [&](PrintCanvas& c) { SlipLayouts::drawTicket(c, ticket); });
    TicketPrinterSettings s;
    s.paperMm = 58;
    // The thermal picture for 58 mm paper, made the same way as in saveSlips.
    const auto rows = EscPosTicket::rows(SlipData::thermalTicket(ticket), s.columns());
    const QString path = out.filePath(QStringLiteral("ticket-packs-thermal-58.png"));
    failures += !reported(path, EscPosTicket::picture(rows, s.dots(), s.columns()).save(path));
    return failures;
}

// The catalogue's packs last, so that every picture before shows the products without them.
int saveCatalogPacks(const AppContext& ctx, const QDir& out)
{
    // Both products were added by saveInventory and are looked up by their codes.
    const Database& db = ctx.db;
    const qint64 screw = StockJournal::productIdByCode(db, QStringLiteral("05010001"));
    const qint64 wrench = StockJournal::productIdByCode(db, QStringLiteral("05020001"));
    // The screw gets new price values before its packs are saved.
    db.exec(QStringLiteral("UPDATE pinming SET xiaoshoujia = 0.15, by5 = 0.12 WHERE id = ?"), {screw}).finish();
    // The dereference relies on each text given here being a valid number.
    const auto d = [](const char* text) { return *Decimal::parse(QString::fromLatin1(text)); };
    {
        WriteTransaction tx(db);
        // Both products' packs are saved inside one WriteTransaction. The screw gets a box of 100
        // and a case of 1000; the wrench gets a case of 10.
        PackUnits(db).save(screw, {{0, screw, QStringLiteral("盒"), d("100"), QStringLiteral("4006381333931"), d("13.5"), {}},
                                   {0, screw, QStringLiteral("箱"), d("1000"), {}, {}, d("110")}});
        PackUnits(db).save(wrench, {{0, wrench, QStringLiteral("箱"), d("10"), {}, {}, {}}});
        tx.commit();
    }
    int failures = 0;
    {
        // The dialog opens on the screw as the catalogue reads it back. byId is dereferenced, so
        // the screw must exist.
        PackEditorDialog dialog(ctx, *ProductCatalog(db).byId(screw));
        failures += !save(dialog, out, QStringLiteral("baozhuang"));
    }
    {
        InventoryWindow w(ctx);
        w.setMode(StockMode::WholeStore);
        w.runQuery();
        failures += !save(w, out, QStringLiteral("kucunguanli-baozhuang"));
    }
    {
        // Same level-one printout of category "05" as in saveInventory, now built by printout(),
        // so the packs show.
        const StockPrintout printed = StockQuery(ctx.db, ctx.session)
                                          .printout(StockMode::Level1, {QStringLiteral("05"), {}, {}, {}},
                                                    QStringLiteral("按一级分类查询"));
        ImageCanvas canvas(StockPrint::paper(), 80);
        canvas.beginJob();
        StockPrint::drawPage(canvas, printed.sheet, 0);
        canvas.endJob();
        const QString path = out.filePath(QStringLiteral("kucunguanli-baozhuang-print.png"));
        failures += !reported(path, canvas.pages().value(0).save(path));
    }
    {
        StockCardWindow w(ctx, screw);
        failures += !save(w, out, QStringLiteral("kucunmingxizhang-baozhuang"));
    }
    return failures;
}

// A till on a server selling from its copy, and the sales the server then refused: only
// where a server is at hand (TANDREL_TEST_PG, as the tests have it).
int saveOffline(const QDir& out)
{
    // Without a server the function says why on stdout and returns 0: a missing server is not
    // counted as a failure.
    PgTestFolder server(QStringLiteral("gallery_offline"));
    if (!server.skipReason.isEmpty()) {
        QTextStream(stdout) << "skipped the offline till: " << server.skipReason << '\n';
        return 0;
    }
    DataFolder folder(server.path());
    Database db;
    QString message;
    // A server that cannot be prepared or opened counts as one failure. The error goes to stderr.
    if (!server.ready() || !folder.openDatabase(db, &message)) {
        QTextStream(stderr) << server.error << message << '\n';
        return 1;
    }
    // The shop and the three products are set up on the server's database, away from the gallery's
    // own SQLite data.
    db.exec(QStringLiteral("UPDATE A SET A1 = ?"), {QStringLiteral("顺发五金交电")}).finish();
    db.exec(QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) VALUES "
                           "('10010001', ?, '把', 40, 8, 12.5), ('10010002', ?, '把', 12, 9.5, 15), "
                           "('10010003', ?, '卷', 200, 1.2, 2.5)"),
            {QStringLiteral("活动扳手 8寸"), QStringLiteral("尖嘴钳 6寸"), QStringLiteral("电工胶带")})
        .finish();
    Session session;
    RecordingPrompter prompter;
    // This function builds its own session, prompter and context, so nothing from the earlier
    // screens comes along.
    AppContext ctx{db, session, folder, prompter};
    // The till's desk needs a logged-in session, the same as in main.
    LoginService(db, session).check(folder.initialAccount().name, folder.initialAccount().password);
    MainWindow desk(ctx);
    desk.openDesk();
    // The till is taken from the opened desk's sales desk.
    OfflineTill& till = *desk.desk()->till();
    // The copy is filled before going offline, so the offline sales have products to sell.
    if (!till.fillNow(&message)) {
        QTextStream(stderr) << message << '\n';
        return 1;
    }
    // The server goes away: the desk sells on from the copy.
    if (!till.goOffline({}, &message)) {
        QTextStream(stderr) << message << '\n';
        return 1;
    }
    // A round of events after going offline, so the desk can show its offline state before the
    // sales.
    QApplication::processEvents();
    const std::tuple<const char*, const char*, const char*, const char*> sales[] = {
        {"活动扳手 8寸", "把", "12.5", "红星装饰公司"}, {"尖嘴钳 6寸", "把", "15", "顺达装饰公司"},
        {"电工胶带", "卷", "2.5", "零售客户"}};
    // Each sale has one line of quantity 2, so the totals are 25, 30 and 5. Each is committed in
    // full.
    for (const auto& [product, unit, price, customer] : sales) {
        SalesDraft draft(db, session);
        SalesDraft::LineInput line;
        line.customer = QString::fromUtf8(customer);
        line.issuer = session.CurrentUser;
        line.name = QString::fromUtf8(product);
        line.unit = QString::fromUtf8(unit);
        line.quantity = QStringLiteral("2");
        line.price = QString::fromLatin1(price);
        line.amount = SalesDraft::amountText(line.quantity, line.price);
        line.date = session.TodayText;
        line.received = QStringLiteral("0");
        draft.addLine(line);
        SalesCommit::Input in;
        in.customer = line.customer;
        in.issuer = line.issuer;
        in.date = line.date;
        in.total = draft.runningTotal().toFixed(2);
        in.received = in.total;
        in.profit = draft.runningProfit().toFixed(2);
        SalesCommit(db, session).commit(in);
        // Events run after each commit, so the desk can pick up each offline sale as it is made.
        QApplication::processEvents();
    }
    desk.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("顺达装饰公司"));
    int failures = !save(desk, out, QStringLiteral("lixian-desk"));
    // The last offline sale's slip, printed from the copy with its offline number.
    const QString slip = out.filePath(QStringLiteral("lixian-slip.pdf"));
    bool printed = false;
    {
        SlipPrintActions::ScopedOutput toPdf([&](const PrintLayout& layout, const PaperFormat& paper, int copies,
                                                 const QString&) {
            PdfCanvas canvas(slip, paper);
            printed = printCopies(canvas, copies, layout) && canvas.finish();
            return printed;
        });
        // printSlip is called while the PDF output is in place. printed stays false if nothing
        // reaches the lambda.
        SlipPrintActions::printSlip(ctx, &desk);
    }
    failures += !reported(slip, printed);

    // Meanwhile two of the products went from the server: back online, those sales stay.
    {
        // A second, separate connection deletes two of the products on the server behind the
        // till's back.
        Database other;
        if (!folder.openDatabase(other, &message))
            return failures + 1;
        other.exec(QStringLiteral("DELETE FROM pinming WHERE bianma IN ('10010002', '10010003')")).finish();
    }
    // After comeBack, events run in rounds until no sale is left unsent, for at most 500 rounds,
    // so the pictures show the state after sending.
    till.comeBack();
    for (int i = 0; i < 500 && till.unsent() > 0; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    failures += !save(desk, out, QStringLiteral("lixian-desk-back"));
    // The dialog is given the prompter and the till after the sending, so it shows the sales the
    // server refused.
    OfflineSalesDialog refused(prompter, till);
    failures += !save(refused, out, QStringLiteral("lixiandan"));
    return failures;
}

int main(int argc, char** argv)
{
    // Without a platform chosen, Qt is told to draw offscreen, so the gallery also runs with no
    // display. A platform set outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString family = QStringLiteral("WenQuanYi Micro Hei");
    // The font is used only if it is installed. Otherwise the default font stays, and the pictures
    // may show the text differently.
    if (QFontDatabase::families().contains(family)) {
        QFont f(family);
        f.setPointSize(10);
        app.setFont(f);
    }
    // The output folder comes from the first argument, or is "gallery" beside the working folder.
    // It is created if missing.
    QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    QDir().mkpath(out.absolutePath());

    // The shop lives in a temporary folder that is removed when main ends. Each run starts from a
    // new, empty shop.
    QTemporaryDir home;
    DataFolder folder(home.path());
    QString message;
    // The folder must be newly created. Any other result of prepare stops the gallery with exit
    // code 1.
    if (folder.prepare(&message) != DataFolder::Prepared::Created) {
        QTextStream(stderr) << message << '\n';
        return 1;
    }
    folder.registerIfMarked();
    Database db;
    if (!folder.openDatabase(db, &message)) {
        QTextStream(stderr) << message << '\n';
        return 1;
    }
    // The shop's name, notes, address and phone are written into table A, so every heading printed
    // later uses them.
    db.exec(QStringLiteral("UPDATE A SET A1 = ?, A2 = ?, A3 = ?, dizhi = ?, dianhua = ?"),
            {QStringLiteral("顺发五金交电"), QStringLiteral("货物当面点清，过后概不负责。"), QStringLiteral("谢谢惠顾"),
             QStringLiteral("地址：河西路88号"), QStringLiteral("电话：0371-5551234")})
        .finish();
    db.exec(QStringLiteral("UPDATE geshi SET kehu = ?"), {QStringLiteral("零售客户")}).finish();

    Session session;
    RecordingPrompter prompter;
    // The single context shared by most of the save functions below. The prompter is a
    // RecordingPrompter, which saveCorrections relies on.
    AppContext ctx{db, session, folder, prompter};

    int failures = 0;
    {
        // The login screen is saved before anyone logs in.
        LoginDialog login(ctx);
        failures += !save(login, out, QStringLiteral("login"));
    }
    // Logs in with the folder's first account. Every screen after this one runs as that user.
    LoginService(db, session).check(folder.initialAccount().name, folder.initialAccount().password);
    {
        MainWindow desk(ctx);
        // The empty desk is saved before any products exist.
        desk.openDesk();
        failures += !save(desk, out, QStringLiteral("main-window"));
    }
    {
        // The desk in the middle of a document: three lines, a discount on the total.
        db.exec(QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, "
                               "by5, xiaxian) VALUES ('10010001', ?, '把', 40, 8, 12.5, 11, 5), "
                               "('10010002', ?, '把', 12, 9.5, 15, 13.5, 5), "
                               "('10010003', ?, '卷', 200, 1.2, 2.5, 2.2, 20)"),
                {QStringLiteral("活动扳手 8寸"), QStringLiteral("尖嘴钳 6寸"), QStringLiteral("电工胶带")})
            .finish();
        MainWindow desk(ctx);
        desk.openDesk();
        desk.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("顺达装饰公司"));
        const std::pair<const char*, const char*> lines[] = {
            {"活动扳手 8寸", "3"}, {"尖嘴钳 6寸", "2"}, {"电工胶带", "10"}};
        // Each line is added by choosing a product, typing its quantity into Text6 and clicking
        // Command1.
        for (const auto& [product, quantity] : lines) {
            Q_EMIT desk.picker()->productChosen(QString::fromUtf8(product));
            desk.findChild<QLineEdit*>(QStringLiteral("Text6"))->setText(QString::fromLatin1(quantity));
            desk.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        }
        // A fourth product is chosen and Text12 filled in without adding a line, so the picture
        // shows the fields in mid-entry.
        Q_EMIT desk.picker()->productChosen(QStringLiteral("尖嘴钳 6寸"));
        desk.findChild<QLineEdit*>(QStringLiteral("Text12"))->setText(QStringLiteral("50"));
        // The wholesale price and the single-line discount frame opened.
        Q_EMIT desk.findChild<ClickLabel*>(QStringLiteral("Label_pi"))->clicked();
        Q_EMIT desk.findChild<ClickLabel*>(QStringLiteral("Label_dazhe"))->clicked();
        failures += !save(desk, out, QStringLiteral("sales-desk"));
    }
    {
        ReprintDialog reprint(ctx);
        failures += !save(reprint, out, QStringLiteral("reprint"));
        // The printing notice is built with a print name and saved on its own. Nothing is printed.
        SlipPrintActions::PrintingNotice notice(QStringLiteral("dayin2"));
        failures += !save(notice, out, QStringLiteral("printing-notice"));
        failures += !saveSlips(out);
    }
    // The order of these calls matters. saveInventory adds the products that the labels,
    // adjustment, count and catalogue packs use, and savePacks, savePackSales and saveCatalogPacks
    // come late so the earlier screens show no packs.
    failures += saveSettings(ctx, out);
    failures += saveInventory(ctx, out);
    failures += saveLabels(ctx, out);
    failures += savePurchasing(ctx, out);
    failures += saveCorrections(ctx, out);
    failures += saveFaultMessages(out);
    failures += saveReceivables(ctx, out);
    failures += saveMasterData(ctx, out);
    failures += saveBackupScreens(ctx, out);
    failures += saveQuotation(ctx, out);
    failures += saveOfficeForms(ctx, out);
    failures += savePhoneBookAndNotepad(ctx, out);
    failures += saveSalesAnalysis(ctx, out);
    // saveAdjustment changes stock before saveStockCount, which counts against those new amounts:
    // for example, the wrench goes from 18 to 17.
    failures += saveAdjustment(ctx, out);
    failures += saveStockCount(ctx, out);
    failures += saveSupplierPayments(ctx, out);
    failures += savePayables(ctx, out);
    failures += savePacks(ctx, out);
    failures += savePackSales(ctx, out);
    failures += saveCatalogPacks(ctx, out);
    // The offline till runs last, on its own server database.
    failures += saveOffline(out);
    // The exit code is 0 only if no file failed, and 1 however many did.
    return failures == 0 ? 0 : 1;
}
