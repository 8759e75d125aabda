#pragma once

#include "common/AppContext.h"
#include "inventory/SalesAnalysis.h"

#include <QDialog>

class QChartView;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QSqlQueryModel;
class QTableWidget;

// "fenxi" ("分析与研究"): stock and sales rankings with a bar chart of the one shown, and
// for one product its daily sales, the days its stock lasts and its cheapest suppliers.
class SalesAnalysisWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SalesAnalysisWindow(AppContext ctx, QWidget* parent = nullptr);

    void chooseCategory(int row);       // List2
    void chooseStockRanking(int row);   // List1
    void chooseSalesRanking(int row);   // List4
    void chooseProduct(const QString& name); // List3

private:
    void listProducts(const QString& prefix);
    int days() const;
    void showRanking(const SalesAnalysis::Ranking& r, const QString& title);
    void showEstimate();
    SalesAnalysis analysis() const;

    AppContext m_ctx;
    QList<SalesAnalysis::Category> m_categories;
    QString m_product;
    QListWidget* m_categoryList = nullptr; // List2
    QListView* m_productList = nullptr;    // List3
    QSqlQueryModel* m_products = nullptr;
    QListWidget* m_stockList = nullptr;    // List1
    QListWidget* m_salesList = nullptr;    // List4
    QLineEdit* m_prefix = nullptr;         // Text1
    QLineEdit* m_days = nullptr;           // Text2
    QLabel* m_categoryHeading = nullptr;   // Label7
    QTableWidget* m_grid = nullptr;        // DataGrid1
    QTableWidget* m_suppliers = nullptr;   // DataGrid2
    QChartView* m_chart = nullptr;         // Chart1
    QLabel* m_name = nullptr;              // Label_name
    QLabel* m_stock = nullptr;             // Label_stock
    QLabel* m_average = nullptr;           // Label_average
    QLabel* m_daysLeft = nullptr;          // Label_days
};
