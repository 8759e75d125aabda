#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQuery;
class QSqlQueryModel;

// The condition row of the inventory window: the buttons that choose how products are
// found, the supplier box, the condition box and "立即查询".
class StockConditionBar : public QWidget
{
    Q_OBJECT
public:
    explicit StockConditionBar(QWidget* parent);

    QString condition() const;
    void setCondition(const QString& text);
    // The condition box takes the focus with its text selected.
    void focusCondition();
    QString supplier() const;
    // A supplier added elsewhere joins the list; the chosen one stays chosen.
    void showSuppliers(QSqlQuery&& suppliers);
    // The query controls are shown on the query screens, hidden on the limits screens.
    void showQueryControls(bool shown);

Q_SIGNALS:
    // A button asking for a mode: the query mode, or the limits mode on a limits screen.
    void modeRequested(int queryMode, int limitsMode);
    void supplierChosen(const QString& supplier);
    void queryRequested();

private:
    QComboBox* m_supplier = nullptr;  // DataCombo1
    QSqlQueryModel* m_supplierModel = nullptr;
    QLabel* m_supplierCaption = nullptr;
    QLineEdit* m_condition = nullptr; // Text1
    QPushButton* m_bySupplier = nullptr;
    QPushButton* m_query = nullptr;   // Command1
};
