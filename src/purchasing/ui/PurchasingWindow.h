#pragma once

#include "datastore/ShopChange.h"

#include "common/AppContext.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/PurchasePrint.h"
#include "purchasing/PurchaseQueries.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class ClickLabel;
class PicturePreview;
class ProductPicker;
class PurchaseGrid;
class PurchaseLinesModel;
struct PurchaseProductFacts;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The purchasing window `jinhuo` ("进货管理"): stock-in, returns to suppliers, purchase
// orders and purchase queries over one grid. Opened from the desk for administrators.
class PurchasingWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PurchasingWindow(AppContext ctx, QWidget* parent = nullptr);
    ~PurchasingWindow() override;

    // Shows the one purchasing window over `parent` (non-modal), raising it when it is open.
    static PurchasingWindow* showOver(AppContext ctx, QWidget* parent);

    PurchaseDocument::Mode mode() const { return m_document.mode(); }
    int queryMode() const { return m_queryMode; }

    // Replaces sending the sheet to the printer (tests, the gallery). Returns whether it printed.
    using PrintHook = std::function<bool(const PurchaseSheet& sheet)>;
    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }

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
    void showEvent(QShowEvent* event) override;

private:
    // Suppliers, units or products stored elsewhere: the supplier and unit lists read again,
    // at once or when the window is shown again (the product lists follow on their own).
    void shopChanged(const ShopChange& change);
    void buildMenus();
    QWidget* buildBody();
    bool switchMode(PurchaseDocument::Mode mode);
    static QString titleOf(PurchaseDocument::Mode mode);
    void showModeButtons();
    void showNotice(const PurchaseNotice& notice);
    void showDatabaseError(const QString& text);
    bool showAdded(const PurchaseResult& result);
    void showCommitted(const QString& number, QPushButton* commitButton, bool productsChanged);
    template <class Commit>
    void commitWith(Commit&& service, QPushButton* commitButton, bool productsChanged);

    void chooseProduct(const QString& name);
    void nameTyped(const QString& text);
    void chooseLevel1(const QString& shouhao);
    void chooseLevel2(const QString& code4);
    void chooseUnit(const QString& unit);
    void showFacts(const PurchaseProductFacts& facts);
    void recomputeAmount();
    void showPicture(const QString& name);

    PurchaseLineInput lineInput() const;
    void refreshDocumentGrid();
    void refreshTotal();
    void refreshLists();
    void setSupplierList(const QStringList& names);
    void clearLineFields();
    bool gridEdited(qint64 lineId, const QString& quantity, const QString& price);
    void setConditionHighlight();
    PurchaseSheet currentSheet() const;
    void deleteCurrentLine();
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext m_ctx;
    PurchaseDocument m_document;
    int m_queryMode = PurchaseQueries::NoMode;
    QString m_committedNumber;
    PurchaseListing m_listing; // the rows the grid shows in a query mode
    int m_listedMode = PurchaseQueries::NoMode; // the query that made them
    bool m_newName = false;    // a name from "新商品录入" is in the name box: no search
    PrintHook m_printHook;

    QLabel* m_title = nullptr;        // Label1
    QLabel* m_dateTitle = nullptr;    // Label3
    ProductPicker* m_picker = nullptr; // DataList7, DataList2, DataList1, DataList6, Text9
    QLineEdit* m_level2Code = nullptr; // Text3
    QLineEdit* m_category = nullptr;   // Text10
    QListWidget* m_units = nullptr;    // DataList5
    PicturePreview* m_picture = nullptr; // Image5
    QLineEdit* m_code = nullptr;     // Text1
    QLineEdit* m_name = nullptr;     // Text8
    QLineEdit* m_unit = nullptr;     // Text7
    QLineEdit* m_quantity = nullptr; // Text4
    QLineEdit* m_price = nullptr;    // Text5
    QLineEdit* m_amount = nullptr;   // Text6
    QComboBox* m_supplier = nullptr; // DataCombo5
    QComboBox* m_date = nullptr;     // DataCombo1
    QLabel* m_stock = nullptr;       // Label17
    QLabel* m_cost = nullptr;        // Label20
    QLineEdit* m_total = nullptr;    // Text2
    QLineEdit* m_number = nullptr;   // Text11
    QLabel* m_queryNumberLabel = nullptr;
    QLineEdit* m_queryNumber = nullptr; // Text12
    QLabel* m_dateCaption = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLabel* m_supplierCaption = nullptr;
    PurchaseGrid* m_grid = nullptr;  // DataGrid1
    PurchaseLinesModel* m_model = nullptr;
    QPushButton* m_add = nullptr;          // Command11
    QPushButton* m_commit = nullptr;       // Command12
    QPushButton* m_returnAdd = nullptr;    // Command1
    QPushButton* m_returnCommit = nullptr; // Command9
    QPushButton* m_orderAdd = nullptr;     // Command3
    QPushButton* m_query = nullptr;        // Command8
    QPushButton* m_print = nullptr;        // command6
    QPushButton* m_export = nullptr;       // Command10 "输出数据"
    QPushButton* m_exportPictures = nullptr; // Command13 "输出数据(图)"
    QPushButton* m_newProduct = nullptr;   // Command5
    QPushButton* m_supplierInfo = nullptr; // Command4
    bool m_listsStale = false;
};
