#pragma once

#include "common/AppContext.h"
#include "returns/SalesReturn.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

// The line being returned: product code and name, unit, quantity, price and amount, and
// "退货" that adds it. The amount follows quantity × price as they are typed.
class ReturnLineEntry : public QWidget
{
    Q_OBJECT
public:
    ReturnLineEntry(AppContext ctx, QWidget* parent);

    // The line's boxes as typed; the heading's fields are left empty.
    SalesReturn::LineInput input() const;
    QString code() const;
    QString name() const;
    void showChosen(const SalesDraft::Chosen& chosen);
    void setQuantity(const QString& quantity);
    void showUnits(const QStringList& entries);
    // A product with packs: the unit box offers its units only (empty: the shop's list again).
    void showProductUnits(const QStringList& units);
    void setPrice(const QString& price);
    // The boxes emptied for the next line.
    void clearLine();
    void setAddEnabled(bool enabled);
    bool typing() const;

    QLineEdit* codeBox() const { return m_code; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* quantityBox() const { return m_quantity; }

Q_SIGNALS:
    void nameTyped(const QString& text);
    void codeTyped();
    void historyRequested(); // "单价" clicked
    void addRequested();     // "退货"
    // Another of the product's units chosen: its price is wanted.
    void unitChosen(const QString& unit);

private:
    void recomputeAmount();

    QLineEdit* m_code = nullptr;     // Text1
    QLineEdit* m_name = nullptr;     // Text18
    QComboBox* m_unit = nullptr;     // DataCombo3
    QLineEdit* m_quantity = nullptr; // Text4
    QLineEdit* m_price = nullptr;    // Text5
    QLineEdit* m_amount = nullptr;   // Text6
    QPushButton* m_add = nullptr;    // Command1
    QStringList m_shopUnits;         // the shop's list, while a product's units stand in for it
    bool m_productUnits = false;
};
