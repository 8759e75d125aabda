#pragma once

#include "common/AppContext.h"
#include "common/PrintCanvas.h"
#include "purchasing/SupplierPayments.h"

#include <QDialog>

#include <functional>

class PaymentChooser;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "付款给供货商": the administrator picks a supplier from the list (each with its debt),
// types the amount, chooses the ways (F5–F9 as on the desk), may tick "预付" to pay more
// than is owed, and pays; the voucher prints now or later from the supplier's payments.
// Keyboard: Enter in the list goes to the amount, then on to the note and the button.
class SupplierPaymentWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SupplierPaymentWindow(AppContext ctx, QWidget* parent = nullptr);

    // Shows the one payment window over `parent`, raising it when it is already open.
    static SupplierPaymentWindow* showOver(AppContext ctx, QWidget* parent);

    // How a printed voucher leaves the window; tests and the gallery catch it here.
    enum class Way { Printer, Preview, Pdf };
    using Output = std::function<void(Way, const PrintLayout&, const PaperFormat&)>;
    void setOutput(Output output) { m_output = std::move(output); }

public Q_SLOTS:
    void pay();          // "付款"
    void print(Way way); // "打印", "预览", "存为PDF": the payment chosen in the list below

private:
    void rereadSuppliers();
    void showSupplier();
    void rereadPayments(const QString& choose = {});
    // The payment of the number typed, shown with its supplier for a reprint.
    void findPayment();
    QString chosenSupplier() const;
    void databaseError(const QString& text);

    AppContext m_ctx;
    SupplierPayments m_payments;
    Output m_output;

    QTableWidget* m_suppliers = nullptr;
    QLabel* m_supplier = nullptr;
    QLabel* m_debt = nullptr;
    QLineEdit* m_amount = nullptr;
    PaymentChooser* m_way = nullptr;
    QCheckBox* m_advance = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_status = nullptr;
    QLineEdit* m_number = nullptr;
    QTableWidget* m_paid = nullptr;
    QPushButton* m_printButton = nullptr;
};
