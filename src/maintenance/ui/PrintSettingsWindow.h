#pragma once

#include "common/AppContext.h"
#include "maintenance/PrintSettings.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLineEdit;
class TicketPrinterBox;

// "shezhi" ("打印表格设置"): default paper format and title, what a stock-in proposes as
// paid now, preferred customer, copies, the document-number prefix and this till's
// thermal ticket printer. An option click takes effect at once for this run; "确定"
// stores everything.
class PrintSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    // Told after "确定" stored the settings.
    using Saved = std::function<void()>;

    PrintSettingsWindow(AppContext ctx, Saved saved, QWidget* parent = nullptr);

    // Shows the one settings screen over the desk, raising it when it is already open.
    static PrintSettingsWindow* showOver(AppContext ctx, QWidget* desk, Saved saved);

public Q_SLOTS:
    void confirm(); // "确定"

private:
    void showStored();

    AppContext m_ctx;
    Saved m_saved;
    PrintSettings m_settings;
    QButtonGroup* m_papers = nullptr;
    QButtonGroup* m_types = nullptr;
    QButtonGroup* m_stockInPayment = nullptr; // Frame3: "进货默认付款方式"
    int m_storedStockInPayment = 0;
    QLineEdit* m_customer = nullptr; // Text1
    QLineEdit* m_copies = nullptr;   // Text2
    QLineEdit* m_prefix = nullptr;   // Text3
    TicketPrinterBox* m_ticketPrinter = nullptr; // "小票打印机"
};
