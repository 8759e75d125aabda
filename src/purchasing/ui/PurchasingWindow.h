#pragma once

#include "common/AppContext.h"
#include "datastore/ShopChange.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/PurchasePrint.h"
#include "purchasing/PurchaseQueries.h"

#include <QMainWindow>

#include <functional>

class ChangeFollower;
class DocumentLines;
class OrderPart;
class PurchaseDocumentBar;
class PurchaseGrid;
class PurchaseLineEntry;
class PurchaseLinesModel;
class PurchaseModePart;
class QLabel;
class QueryPart;
class StockInPart;
class SupplierPart;
class SupplierReturnPart;

// The purchasing window `jinhuo` ("进货管理"): stock-in, returns to suppliers, purchase
// orders and purchase queries over one grid. Opened from the desk for administrators.
// It holds the menus and the switching between modes; the line entry, the suppliers, the
// document's lines, each mode and the bottom row are parts of their own.
class PurchasingWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PurchasingWindow(AppContext ctx, QWidget* parent = nullptr);
    ~PurchasingWindow() override;

    // Shows the one purchasing window over `parent` (non-modal), raising it when it is open.
    static PurchasingWindow* showOver(AppContext ctx, QWidget* parent);

    PurchaseDocument::Mode mode() const { return m_document.mode(); }
    int queryMode() const;

    // Replaces sending the sheet to the printer (tests, the gallery). Returns whether it printed.
    using PrintHook = std::function<bool(const PurchaseSheet& sheet)>;
    void setPrintHook(PrintHook hook);

public Q_SLOTS:
    void enterStockIn();           // menu "进货录入"
    void enterReturn();            // menu "退货录入"
    void enterOrder();             // menu "采购单"
    void enterQuery(int queryMode); // the items of "进货查询" and "退货查询"

    void addLine();        // Command11
    void commitStockIn();  // Command12
    void addReturnLine();  // Command1
    void commitReturn();   // Command9
    void addOrderLine();   // Command3
    void runQuery();       // Command8 "立即查询"
    void print();          // command6 "打 印"
    void exportRows(bool withPictures); // "输出数据", "输出数据(图)"
    void newProduct();     // Command5 "新商品录入"
    void supplierDetails(); // Command4 "单位信息"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QWidget* buildBody();
    void enterMode(PurchaseDocument::Mode mode);
    bool switchMode(PurchaseDocument::Mode mode);
    static QString titleOf(PurchaseDocument::Mode mode);
    void applyState();
    PurchaseModePart* currentPart() const;
    void showDatabaseError(const QString& text);
    void lineAdded();
    // A scan filled the line: it goes on the document of the mode, or raises its line.
    void takeScan(const QString& name);
    void unknownCode(const QString& code);
    void committed(const QString& number);
    // Suppliers and units stored elsewhere are read again; after this window's own commit,
    // only the units of what it named (its suppliers joined the list on committing).
    void readChanges(const ShopChange& change);

    PurchaseSheet currentSheet() const;

    AppContext m_ctx;
    PurchaseDocument m_document;
    QString m_committedNumber;

    QLabel* m_title = nullptr;     // Label1
    QLabel* m_dateTitle = nullptr; // Label3
    SupplierPart* m_suppliers = nullptr;
    PurchaseLineEntry* m_entry = nullptr;
    PurchaseGrid* m_grid = nullptr; // DataGrid1
    PurchaseLinesModel* m_model = nullptr;
    DocumentLines* m_lines = nullptr;
    StockInPart* m_stockIn = nullptr;
    SupplierReturnPart* m_return = nullptr;
    OrderPart* m_order = nullptr;
    QueryPart* m_query = nullptr;
    PurchaseDocumentBar* m_documentBar = nullptr;
    ChangeFollower* m_follower = nullptr;
    bool m_lineWentIn = false; // set by every line added, for a scan to see its own
};
