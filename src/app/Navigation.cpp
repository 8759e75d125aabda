/*
 * Connects the sales desk's named entries and the super-user panel's command names to the screens
 * they open. registerScreens stores one opener per entry name on the MainWindow through setOpener,
 * and one callback per command name through the static SuperUserPanel::registerScreen. Desk
 * openers capture the AppContext by value and the desk by reference, while panel callbacks capture
 * nothing and are handed a context and parent when run. Several entry names share one screen, and
 * some screens are reachable from both the desk and the panel. The picking panel's stock-card
 * request is wired here too, through a lookup from product name to id.
 */
#include "app/Navigation.h"

#include "extras/ui/OfficeFormsWindows.h"
#include "extras/ui/PhoneBookWindow.h"
#include "extras/ui/QuotationWindow.h"
#include "inventory/ui/InventoryWindow.h"
#include "inventory/ui/SalesAnalysisWindow.h"
#include "inventory/ui/StockCardWindow.h"
#include "maintenance/ui/AboutDialog.h"
#include "maintenance/ui/BackupWindows.h"
#include "maintenance/ui/CompanyTextsWindow.h"
#include "maintenance/ui/PrintSettingsWindow.h"
#include "masterdata/ui/CategoryWindow.h"
#include "masterdata/ui/CustomerDetailsWindow.h"
#include "masterdata/ui/CustomerFinder.h"
#include "masterdata/ui/DeleteProductsWindow.h"
#include "masterdata/ui/ListImportWindow.h"
#include "masterdata/ui/MasterDataLinks.h"
#include "masterdata/ui/PriceEditorWindow.h"
#include "masterdata/ui/RecodeWindow.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "returns/ui/SalesReturnWindow.h"
#include "receivables/ui/DayCloseWindow.h"
#include "receivables/ui/DebtorListWindow.h"
#include "receivables/ui/LedgerWindow.h"
#include "receivables/ui/ReceiptQueryWindow.h"
#include "receivables/ui/TillStatusWindow.h"
#include "reports/ui/SalesQueryWindow.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/PickingPanel.h"
#include "salesdesk/ui/ReprintDialog.h"
#include "users/ui/SuperUserPanel.h"
#include "common/Prompter.h"
#include "datastore/Database.h"
#include "datastore/StockJournal.h"

#include <QCoreApplication>

namespace {

// Looks up the product id by name; a database error is reported through the prompter and no stock
// card opens.
void openStockCardByName(AppContext ctx, const QString& name, QWidget* over)
{
    qint64 id = 0;
    try {
        id = StockJournal::productIdByName(ctx.db, name);
    } catch (const DbError& e) {
        informDatabaseError(ctx.prompter, e.text());
        return;
    }
    StockCardWindow::showFor(ctx, id, over);
}

} // namespace

// One line per screen: entry name of the desk → how the screen opens.
void registerScreens(MainWindow& desk, AppContext ctx)
{
    // The inventory window also gets the super-user panel as a modal opener and the master-data
    // links.
    desk.setOpener(QStringLiteral("kucunguanli"), [ctx, &desk] { InventoryWindow* w = InventoryWindow::showOver(ctx, &desk); w->setSuperUserPanel([ctx](QWidget* p) { SuperUserPanel::openModal(ctx, p); }); linkMasterData(ctx, w); });
    // Unlike the other windows, the purchasing window is linked with the extra argument set to
    // true.
    desk.setOpener(QStringLiteral("jinhuo"), [ctx, &desk] { linkMasterData(ctx, PurchasingWindow::showOver(ctx, &desk), true); });
    desk.setOpener(QStringLiteral("buda"), [ctx, &desk] { ReprintDialog::showOver(ctx, &desk); });
    // The desk follows stored settings and company texts through the change notices.
    desk.setOpener(QStringLiteral("biaoge"), [ctx, &desk] { PrintSettingsWindow::showOver(ctx, &desk, {}); });
    desk.setOpener(QStringLiteral("shuo"), [ctx, &desk] { CompanyTextsWindow::showOver(ctx, &desk, {}); });
    desk.setOpener(QStringLiteral("daoru"), [ctx, &desk] { ListImportWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("bf"), [ctx, &desk] { BackupWindow::showOver(ctx, &desk); });
    // On completion the restore window ends the event loop with RestoreWindow::restartCode,
    // leaving what follows to whatever handles that exit code.
    desk.setOpener(QStringLiteral("hf"), [ctx, &desk] { RestoreWindow::showOver(ctx, RestoreWindow::Kind::Data, &desk, [] { QCoreApplication::exit(RestoreWindow::restartCode); }); });
    desk.setOpener(QStringLiteral("baojia"), [ctx, &desk] { QuotationWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("xiaoshou"), [ctx, &desk] { BlankFormsWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("xinjian"), [ctx, &desk] { LetterheadWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("bangong"), [ctx, &desk] { RequisitionWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("dianhuab"), [ctx, &desk] { PhoneBookWindow::showOver(ctx, &desk); });
    // The notepad takes no context, so only the desk is captured.
    desk.setOpener(QStringLiteral("bianjia"), [&desk] { NotepadWindow::showOver(&desk); });
    // Sales analysis runs as a stack dialog through exec(), so the panel waits until it closes,
    // unlike the showOver screens.
    SuperUserPanel::registerScreen(QStringLiteral("Command12"), [](AppContext c, QWidget* panel) { SalesAnalysisWindow(c, panel).exec(); });
    desk.setOpener(QStringLiteral("bang"), [ctx, &desk] { AboutDialog::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("kehuzhangdan0"), [ctx, &desk] { LedgerWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("qiankuanbiao"), [ctx, &desk] { DebtorListWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("rijie"), [ctx, &desk] { DayCloseWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("zhongduan"), [ctx, &desk] { TillStatusWindow::showOver(ctx, &desk); });
    // All fourteen names open the same SalesQueryWindow; the opener does not pass on which entry
    // was used.
    for (const char* entry : {"bianhao", "anri", "anyue", "annian", "spanri", "spanyue", "spannian", "khanri", "khanyue",
                              "khannian", "danjuhao", "fhranri", "fhranyue", "fhrannian"})
        desk.setOpener(QLatin1String(entry), [ctx, &desk] { SalesQueryWindow::showOver(ctx, &desk); });
    // The three names share one ReceiptQueryWindow opener in the same way.
    for (const char* entry : {"skranri", "skranye", "skrannian"})
        desk.setOpener(QLatin1String(entry), [ctx, &desk] { ReceiptQueryWindow::showOver(ctx, &desk); });
    // Panel callbacks capture nothing and receive the context and parent at call time.
    SuperUserPanel::registerScreen(QStringLiteral("Command8"), [](AppContext c, QWidget* panel) { CategoryWindow::showOver(c, panel); });
    SuperUserPanel::registerScreen(QStringLiteral("Command3"), [](AppContext c, QWidget* panel) { PriceEditorWindow::showOver(c, PriceEditorWindow::Kind::SalePrices, panel); });
    SuperUserPanel::registerScreen(QStringLiteral("Command2"), [](AppContext c, QWidget* panel) { PriceEditorWindow::showOver(c, PriceEditorWindow::Kind::PurchasePrices, panel); });
    SuperUserPanel::registerScreen(QStringLiteral("Command10"), [](AppContext c, QWidget* panel) { RecodeWindow::showOver(c, panel); });
    SuperUserPanel::registerScreen(QStringLiteral("Command11"), [](AppContext c, QWidget* panel) { DeleteProductsWindow::showOver(c, panel); });
    // Sale prices open from this desk entry as well as from panel command Command3.
    desk.setOpener(QStringLiteral("xiaoshoujia"), [ctx, &desk] { PriceEditorWindow::showOver(ctx, PriceEditorWindow::Kind::SalePrices, &desk); });
    // The keyword editor is reachable from both the panel and the desk entry below.
    SuperUserPanel::registerScreen(QStringLiteral("Command9"), [](AppContext c, QWidget* panel) { openKeywordEditor(c, panel); });
    desk.setOpener(QStringLiteral("guanjian"), [ctx, &desk] { openKeywordEditor(ctx, &desk); });
    // UniqueConnection keeps a repeated opening from adding a second connection when showOver
    // returns the same finder, so a choice sets the desk's customer text once.
    desk.setOpener(QStringLiteral("kehuchazhao"), [ctx, &desk] { QObject::connect(CustomerFinder::showOver(ctx, &desk), &CustomerFinder::customerChosen, &desk, &MainWindow::setCustomerText, Qt::UniqueConnection); });
    // The desk's customer text is read at the moment of opening and passed to the details window.
    desk.setOpener(QStringLiteral("kehuxinxi"), [ctx, &desk] { CustomerDetailsWindow::showOver(ctx, desk.customerText(), &desk); });
    // Without a PickingPanel child no connection is made, and stock cards are not opened from the
    // picking panel.
    if (PickingPanel* picking = desk.findChild<PickingPanel*>())
        QObject::connect(picking, &PickingPanel::stockCardRequested, &desk, [ctx, &desk](const QString& name) { openStockCardByName(ctx, name, &desk); });
    // The issuer text is taken from the desk when the return window opens, and the window is
    // linked to master data.
    desk.setOpener(QStringLiteral("tui"), [ctx, &desk] { linkMasterData(ctx, SalesReturnWindow::showOver(ctx, &desk, desk.issuerText())); });
}
