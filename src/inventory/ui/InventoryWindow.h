#pragma once

#include "common/AppContext.h"
#include "inventory/StockQuery.h"

#include <QMainWindow>

#include <functional>

class StockActions;
class StockConditionBar;
class StockHeading;
class StockLimitsGrid;
class StockPicking;
class StockResultsGrid;
struct ListClick;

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
    void openStockCard();         // "库存明细账" / double click: the current row's card
    void saveLimitsAndClose();    // "保存退出"
    void openSuperUserPanel();    // "管理员"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QWidget* buildBody();
    void wire();
    void level1Chosen(const QString& shouhao, const QString& entry);
    void level2Chosen(const QString& code4, const QString& entry);
    void productChosen(const QString& name);
    void openPurchasing();
    void showResultGrid(bool results);
    void refreshSuppliers();
    StockCondition condition() const;
    bool saveLimits();
    void refuse(const QString& text);
    bool takeClick(const ListClick& click);
    void databaseError(const QString& text);
    // Read again what the result grid lists: the last listing as it was asked for.
    void rereadListing();

    AppContext m_ctx;
    int m_mode = 0;
    QString m_category4;
    PanelOpener m_superUserPanel;
    std::function<void()> m_openPurchasing;

    StockHeading* m_heading = nullptr;
    StockPicking* m_picking = nullptr;
    StockConditionBar* m_conditionBar = nullptr;
    StockResultsGrid* m_results = nullptr;
    StockLimitsGrid* m_limits = nullptr;
    StockActions* m_actions = nullptr;
    // What the result grid lists (the boxes may have changed since).
    bool m_listed = false;
    int m_listedMode = 0;
    StockCondition m_listedCondition;
};
