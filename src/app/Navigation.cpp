#include "app/Navigation.h"

#include "inventory/ui/InventoryWindow.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "receivables/ui/DebtorListWindow.h"
#include "receivables/ui/LedgerWindow.h"
#include "receivables/ui/ReceiptQueryWindow.h"
#include "reports/ui/SalesQueryWindow.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/ReprintDialog.h"

// One line per screen: entry name of the desk → how the screen opens.
void registerScreens(MainWindow& desk, AppContext ctx)
{
    desk.setOpener(QStringLiteral("kucunguanli"), [ctx, &desk] { InventoryWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("jinhuo"), [ctx, &desk] { PurchasingWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("buda"), [ctx, &desk] { ReprintDialog::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("kehuzhangdan0"), [ctx, &desk] { LedgerWindow::showOver(ctx, &desk); });
    desk.setOpener(QStringLiteral("qiankuanbiao"), [ctx, &desk] { DebtorListWindow::showOver(ctx, &desk); });
    for (const char* entry : {"bianhao", "anri", "anyue", "annian", "spanri", "spanyue", "spannian", "khanri", "khanyue",
                              "khannian", "danjuhao", "fhranri", "fhranyue", "fhrannian"})
        desk.setOpener(QLatin1String(entry), [ctx, &desk] { SalesQueryWindow::showOver(ctx, &desk); });
    for (const char* entry : {"skranri", "skranye", "skrannian"})
        desk.setOpener(QLatin1String(entry), [ctx, &desk] { ReceiptQueryWindow::showOver(ctx, &desk); });
}
