#pragma once

#include "inventory/StockCount.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "新建盘点": what the count covers (the whole shop, ticked categories, or products typed
// by code or barcode) and whether it is blind.
class NewCountDialog : public QDialog
{
    Q_OBJECT
public:
    NewCountDialog(const QList<StockCount::Category>& categories, QWidget* parent = nullptr);

    CountScope scope() const;
    bool blind() const;

private:
    void showScopeBoxes();

    QRadioButton* m_whole = nullptr;      // Option_quandian
    QRadioButton* m_byCategory = nullptr; // Option_fenlei
    QRadioButton* m_byProduct = nullptr;  // Option_shangpin
    QListWidget* m_categories = nullptr;  // List_fenlei
    QLineEdit* m_products = nullptr;      // Text_shangpin
    QCheckBox* m_blind = nullptr;         // Check_mangpan
};
