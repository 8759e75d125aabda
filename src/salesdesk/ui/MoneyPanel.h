#pragma once

#include "common/AppContext.h"
#include "common/PaymentWays.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include <QWidget>

#include <optional>

class DeskDocumentState;
class PaymentChooser;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The money of the document: its total, the money received and owed, the cash given and
// the change, the discounts on one line and on the total, and the buttons that commit,
// confirm a deletion or cancel the document.
class MoneyPanel : public QWidget
{
    Q_OBJECT
public:
    MoneyPanel(AppContext ctx, const SalesDraft& draft, QWidget* parent);

    QLineEdit* receivedBox() const { return m_received; }
    QLineEdit* cashBox() const { return m_cash; }
    QLineEdit* totalDiscountBox() const { return m_totalDiscount; }
    QLineEdit* originalPriceBox() const { return m_originalPrice; }
    QLineEdit* discountBox() const { return m_discount; }
    QPushButton* commitButton() const { return m_commit; }
    QPushButton* deleteConfirmButton() const { return m_deleteConfirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    PaymentChooser* paymentChooser() const { return m_payment; }

    void applyState(const DeskDocumentState& state);

    QString total() const;
    QString received() const;
    // The change handed back from the cash given; nullopt when no cash was typed in.
    std::optional<Decimal> change() const;
    QString totalDiscount() const;
    QString profit() const;
    // How the amount received is paid; nullopt: all in cash.
    std::optional<Payment> payment() const;
    // The money of the document for its commit; the heading's fields are left empty.
    SalesCommit::Input commitInput() const;
    void showTotals(const SalesDraft::Totals& totals);
    // After deleted lines were confirmed: their totals, the discount on the total gone.
    void showTotalsAfterDeletion(const SalesDraft::Totals& totals);
    // A new document: nothing to pay, no discounts.
    void reset();
    // The line discount forgotten, its frame closed (a line was added).
    void closeLineDiscount();
    // The undiscounted price of the product chosen.
    void setOriginalPrice(const QString& price);
    void clearOriginalPrice();
    // Opens the line discount on `price` unless an undiscounted price is there already.
    void showLineDiscount(const QString& price);

Q_SIGNALS:
    void lineDiscountRequested();
    // The discounted unit price for the line being typed (empty: none).
    void linePriceChanged(const QString& price);
    void commitRequested();
    void deletionConfirmed();
    void cancelRequested();

private:
    void showTotalDiscount();
    void lineDiscountEdited();
    void totalDiscountEdited();
    void cashEdited();
    void wayChosen();
    bool guard(QLineEdit* box);
    void tell(const Notice& notice);

    AppContext m_ctx;
    const SalesDraft& m_draft;
    bool m_discountOpen = false; // the total may be discounted
    bool m_countedSplit = false; // "收款：" holds what a split brought in

    QLabel* m_totalCaption = nullptr;
    QLineEdit* m_total = nullptr;
    QLabel* m_receivedCaption = nullptr;
    QLineEdit* m_received = nullptr;
    QLabel* m_debtCaption = nullptr;
    QLineEdit* m_debt = nullptr;
    QLineEdit* m_cash = nullptr;
    QLineEdit* m_change = nullptr;
    QLineEdit* m_profit = nullptr;
    QPushButton* m_commit = nullptr;
    QPushButton* m_deleteConfirm = nullptr;
    QPushButton* m_cancel = nullptr;
    PaymentChooser* m_payment = nullptr;
    QGroupBox* m_lineDiscountFrame = nullptr;
    QLineEdit* m_originalPrice = nullptr;
    QLineEdit* m_discount = nullptr;
    QGroupBox* m_totalDiscountFrame = nullptr;
    QLineEdit* m_totalDiscount = nullptr;
};
