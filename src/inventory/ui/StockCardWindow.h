#pragma once

#include "common/AppContext.h"
#include "inventory/StockCard.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StockCardModel;

// "库存明细账": one product's stock movements with the balance after each, a date range,
// print, PDF and .xlsx, and the whole shop's check of balances against stock ("账实核对").
// It follows the product's sales and stock changes made anywhere while it is open.
class StockCardWindow : public QDialog
{
    Q_OBJECT
public:
    StockCardWindow(AppContext ctx, qint64 productId, QWidget* parent = nullptr);

    // Shows the one card window over `parent`, turned to the product.
    static StockCardWindow* showFor(AppContext ctx, qint64 productId, QWidget* parent);

    void setProduct(qint64 productId);
    qint64 productId() const { return m_productId; }
    const StockCard::Card& card() const { return m_card; }

public Q_SLOTS:
    void runQuery();  // "查询"
    void printCard(); // "打印"
    void savePdf();   // "存为PDF"
    void exportCard();// "导出Excel"
    void checkDrift();// "账实核对"

Q_SIGNALS:
    // The card shown was read again (a change elsewhere, or "查询").
    void cardShown();

private:
    // Reads the card over the range in the boxes; false when refused or failed (said so
    // when `tell`; a card read again on a notice only shows it under the grid).
    bool readCard(bool tell);
    bool rangeFromBoxes(QDate* from, QDate* to);
    // `keepPlace`: the card read again under the operator's eyes keeps the row and the
    // scrolling, unless the newest line was in view, which stays in view.
    void showCard(bool keepPlace);
    void showGone(const QString& text);
    bool cardReady();

    AppContext m_ctx;
    qint64 m_productId = 0;
    StockCard::Card m_card;
    bool m_gone = false;
    QDate m_from;
    QDate m_to;

    QLabel* m_product = nullptr;  // Label_shangpin
    QLineEdit* m_fromBox = nullptr; // Text_cong
    QLineEdit* m_toBox = nullptr;   // Text_dao
    QTableView* m_grid = nullptr;   // DataGrid1
    StockCardModel* m_model = nullptr;
    QLabel* m_check = nullptr;      // Label_jiecun
};
