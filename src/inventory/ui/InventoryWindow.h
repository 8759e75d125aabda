#pragma once

#include "common/AppContext.h"
#include "inventory/StockQuery.h"

#include <QMainWindow>
#include <QVariantList>

#include <functional>

class ProductPicker;
class PicturePreview;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class StockLimitsModel;
class StockListModel;
struct ListClick;
struct ShopChange;

// "kucunguanli" (库存管理): what is in stock and what it is worth, by category, product,
// code, supplier or the whole store; the stock limits and the products beyond them;
// export and print of the listed rows.
class InventoryWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit InventoryWindow(AppContext ctx, QWidget* parent = nullptr);

    // Shows the one inventory window over the desk, raising it when it is already open.
    static InventoryWindow* showOver(AppContext ctx, QWidget* desk);

    // The super-user panel behind the menu "管理员" (shown modally). Until it is set the
    // menu shows an empty panel.
    using PanelOpener = std::function<void(QWidget* parent)>;
    void setSuperUserPanel(PanelOpener opener) { m_superUserPanel = std::move(opener); }
    // What the caption "进货管理" opens after this window has closed.
    void setPurchasingOpener(std::function<void()> opener) { m_openPurchasing = std::move(opener); }

    int mode() const { return m_mode; }

public Q_SLOTS:
    void setMode(int mode);       // menu items and mode buttons
    void runQuery();              // "立即查询"
    void exportRows(bool withPictures); // "输出数据" / "输出数据(图)"
    void printRows();             // "打印"
    void printLabels();           // "打印标签": labels of the selected rows
    void saveLimitsAndClose();    // "保存退出"
    void openSuperUserPanel();    // "管理员"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the limits screens say about changing a limit.
    static QString limitsHint(int mode);
    void buildMenus();
    QWidget* buildBody();
    void level1Chosen(const QString& shouhao, const QString& entry);
    void level2Chosen(const QString& code4, const QString& entry);
    void productChosen(const QString& name);
    void showResultGrid(bool results);
    void bindLimits(const ListQuery& list);
    void refreshSuppliers();
    StockCondition condition() const;
    void finishLimitEditing();
    bool saveLimits();
    void refuse(const QString& text);
    bool takeClick(const ListClick& click);
    void databaseError(const QString& text);
    // Read again what the grids show: the last listing as it was asked for, and the limits
    // list unless one of its cells is being typed in.
    void rereadListing();
    void rereadLimits();

    AppContext m_ctx;
    int m_mode = 0;
    QString m_category4;
    PanelOpener m_superUserPanel;
    std::function<void()> m_openPurchasing;

    ProductPicker* m_picker = nullptr;
    QLabel* m_title = nullptr;     // Label1
    QLabel* m_subtitle = nullptr;  // Label14
    QLineEdit* m_search = nullptr; // Text3
    QLineEdit* m_condition = nullptr; // Text1
    QComboBox* m_supplier = nullptr;  // DataCombo1
    QLabel* m_supplierCaption = nullptr;
    QLabel* m_limitsHint = nullptr; // how a limit is changed, in the limits modes
    QPushButton* m_bySupplier = nullptr;
    QSqlQueryModel* m_supplierModel = nullptr;
    QLineEdit* m_total = nullptr;  // Text2
    QWidget* m_totalRow = nullptr;
    PicturePreview* m_picture = nullptr; // Image5
    QTableView* m_results = nullptr;     // DataGrid1
    QTableView* m_limits = nullptr;      // DataGrid2
    StockListModel* m_resultModel = nullptr;
    StockLimitsModel* m_limitsModel = nullptr;
    QString m_limitsSql; // the list the limits grid shows, read again after a save
    QVariantList m_limitsParams;
    QPushButton* m_query = nullptr;      // Command1
    QPushButton* m_save = nullptr;       // Command2
    QPushButton* m_export = nullptr;
    QPushButton* m_exportPictures = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_labels = nullptr;     // Command_biaoqian
    // What the result grid lists (the boxes may have changed since).
    bool m_listed = false;
    int m_listedMode = 0;
    StockCondition m_listedCondition;
};
