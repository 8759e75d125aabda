#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// Under the grids: the total of what is listed and the buttons that export, print and
// label it; on the limits screens only "保存退出".
class StockActions : public QWidget
{
    Q_OBJECT
public:
    explicit StockActions(QWidget* parent);

    void showTotal(const QString& total);
    // The query screens' total and buttons, or the limits screens' "保存退出".
    void showQueryActions(bool query);
    // "库存调整" is an administrator's: an operator sees it greyed.
    void allowAdjustment(bool allowed);

Q_SIGNALS:
    void exportRequested(bool withPictures);
    void printRequested();
    void labelsRequested();
    void adjustmentRequested();
    void countRequested();
    void cardRequested(); // "库存明细账" of the current row
    void saveRequested();

private:
    QLineEdit* m_total = nullptr; // Text2
    QWidget* m_totalRow = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_exportPictures = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_labels = nullptr; // Command_biaoqian
    QPushButton* m_adjust = nullptr; // Command_tiaozheng
    QPushButton* m_count = nullptr;  // Command_pandian
    QPushButton* m_card = nullptr;   // Command_mingxi
    QPushButton* m_save = nullptr;   // Command2
};
