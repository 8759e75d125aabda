#pragma once

#include "common/AppContext.h"
#include "datastore/ShopChange.h"
#include "returns/SalesReturn.h"

#include <QDialog>

class PaymentChooser;

class ChangeFollower;
class ProductPicker;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

// "tuihuo" (销售退货): the return document, with the desk's pickers, the bought-quantity
// check, the split of the return between debt and cash, "退货确认" and the print choice.
class SalesReturnWindow : public QDialog
{
    Q_OBJECT
public:
    // `shipper` is the desk's current one, the return's shipper until another is chosen.
    explicit SalesReturnWindow(AppContext ctx, const QString& shipper = {}, QWidget* parent = nullptr);
    static SalesReturnWindow* showOver(AppContext ctx, QWidget* desk, const QString& shipper = {});

public Q_SLOTS:
    void addLine();      // Command1
    void commitReturn(); // "退货确认"
    void printReturn();  // "打印"
    void skipPrint();    // "不打印"
    void cancelReturn(); // "取消退单"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void productChosen(const QString& name);
    void codeTyped();
    void scanCode(const QString& code);
    void recomputeAmount();
    void showHistory();
    void showTotals(const SalesReturn::Totals& t);
    // A line is on the return: its totals shown, the entry boxes emptied for the next.
    void lineTaken(const SalesReturn::Totals& t);
    void rebindGrid(const QString& committedNumber = {});
    // The lists of the kinds that changed: customers, shippers and staff, units.
    void reloadLists(ShopChange::Kinds kinds);
    void resetForNext();
    void setCommitted(bool committed);
    void tell(const Notice& n);

    AppContext m_ctx;
    SalesReturn m_return;
    ProductPicker* m_picker = nullptr;
    QComboBox* m_customer = nullptr; // DataCombo1
    QLineEdit* m_number = nullptr;   // Text9
    QLineEdit* m_date = nullptr;     // Text10
    QComboBox* m_shipper = nullptr;  // DataCombo4
    QComboBox* m_staff = nullptr;    // DataCombo6
    QLineEdit* m_code = nullptr;     // Text1
    QLineEdit* m_name = nullptr;     // Text18
    QComboBox* m_unit = nullptr;     // DataCombo3
    QLineEdit* m_quantity = nullptr; // Text4
    QLineEdit* m_price = nullptr;    // Text5
    QLineEdit* m_amount = nullptr;   // Text6
    QLineEdit* m_total = nullptr;    // Text2
    QLineEdit* m_debt = nullptr;     // Text11
    QLineEdit* m_left = nullptr;     // Text12
    QLineEdit* m_cash = nullptr;     // Text3
    QPushButton* m_add = nullptr;
    QPushButton* m_commit = nullptr;
    PaymentChooser* m_refundWay = nullptr; // how the cash refunded goes back
    QPushButton* m_print = nullptr;
    QPushButton* m_noPrint = nullptr;
    QPushButton* m_cancel = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_model = nullptr;
    ChangeFollower* m_follower = nullptr;
};
