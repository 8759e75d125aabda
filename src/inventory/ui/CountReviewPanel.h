#pragma once

#include "inventory/StockCount.h"

#include <QWidget>

class QLabel;
class QRadioButton;
class CountRowsModel;
class QTableView;

// The review part of "库存盘点": every counted product with its book and counted figures,
// the difference and its value; the products nobody counted apart, with what posting does
// with them ("保持不变" or "按零计"); the totals of gains and losses.
class CountReviewPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CountReviewPanel(QWidget* parent);

    StockCount::Uncounted policy() const;
    void showReview(const CountReview& review, bool posted, const QString& postedPolicy);
    void clear();

Q_SIGNALS:
    void policyChanged();

private:
    QRadioButton* m_keep = nullptr;   // Option_baochi
    QRadioButton* m_zero = nullptr;   // Option_lingji
    CountRowsModel* m_countedRows = nullptr;
    CountRowsModel* m_uncountedRows = nullptr;
    QTableView* m_counted = nullptr;   // Grid_shenhe
    QTableView* m_uncounted = nullptr; // Grid_weipan
    QLabel* m_totals = nullptr;          // Label_heji
};
