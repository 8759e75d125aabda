#pragma once

#include "common/AppContext.h"
#include "salesdesk/SalesDraft.h"

#include <QWidget>

class ClickLabel;
class DeskDocumentState;
class LazyCombo;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The row a sales line is typed into: code, name, unit, quantity, price, amount, remark
// and "添 加", with the customer's last purchase of the product under it.
class LineEntry : public QWidget
{
    Q_OBJECT
public:
    LineEntry(AppContext ctx, QWidget* parent);

    QLineEdit* codeBox() const { return m_code; }
    QLineEdit* nameBox() const { return m_name; }
    QComboBox* unitBox() const;
    QLineEdit* quantityBox() const { return m_quantity; }
    QLineEdit* priceBox() const { return m_price; }
    QLineEdit* amountBox() const { return m_amount; }
    QComboBox* remarkBox() const;
    QPushButton* addButton() const { return m_add; }

    // The lists read when opened: the units of the products (or, once a line is in, the
    // registered units) and the remarks of the sales. No purchase price shows yet.
    void open();
    void applyState(const DeskDocumentState& state);
    // Something is typed in the row: what the shop changed waits, nothing typed is replaced.
    bool typing() const;
    // The unit box offers the units of the product on the line (it has packs).
    bool offersPacks() const { return !m_units.isEmpty(); }

    void showChosen(const SalesDraft::Chosen& chosen, bool withName);
    void setName(const QString& name);
    void setPrice(const QString& price);
    // The line as typed, for the draft; the heading's fields are the desk's to add.
    SalesDraft::LineInput input() const;
    QString code() const;
    // Code, name, unit, quantity, price and amount emptied.
    void clearLine();
    // The whole row emptied, the remark too.
    void clearAll();
    void clearPurchasePrice();
    void toggleHistory(const QString& history);
    // The remarks stored with the committed document are listed when the list next opens.
    void remarksChanged();

Q_SIGNALS:
    void codeTyped(const QString& code);
    void nameTyped(const QString& text);
    void quantityTyped();
    // A unit of the product's own list was chosen in the unit box: the price is that unit's.
    void unitPriceChosen(const QString& price);
    void historyRequested();
    void addRequested();

private:
    void recomputeAmount();
    // The unit box named one of the product's units: its price goes into the price box.
    void unitTyped(const QString& text);
    bool guard(QLineEdit* box);
    void rebind(QComboBox* box, const ListQuery& list);

    AppContext m_ctx;
    bool m_registeredUnits = false;
    bool m_clearing = false; // the row is being emptied: nothing to recompute or refuse

    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    LazyCombo* m_unit = nullptr;
    QLineEdit* m_quantity = nullptr;
    ClickLabel* m_priceCaption = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_amount = nullptr;
    LazyCombo* m_remark = nullptr;
    QPushButton* m_add = nullptr;
    QTextEdit* m_history = nullptr;
    QLineEdit* m_purchasePrice = nullptr;
    // The units of the product on the line when it has packs; empty otherwise.
    QList<LineUnit> m_units;
    QString m_unitPriced; // the unit whose price the price box was given
};
