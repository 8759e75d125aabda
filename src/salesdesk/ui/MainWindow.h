#pragma once

#include "common/AppContext.h"
#include "datastore/ShopChange.h"
#include "salesdesk/SalesDraft.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class ClickLabel;
class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class QTextEdit;
class QSqlQueryModel;
class ProductPicker;

// The sales desk "dayin1": opened after the login, open until the program ends. It holds
// the entry of one sales document, its commit with the money received, and its printing.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppContext ctx, QWidget* parent = nullptr);

    // Runs the opening steps; false (after a message) when the database refused.
    bool openDesk();

    // Screens of later parts register here; an entry without one does nothing yet.
    using Opener = std::function<void()>;
    void setOpener(const QString& entry, Opener opener);

    ProductPicker* picker() const { return m_picker; }

    // The settings or the company texts were stored: the desk shows them at once.
    void settingsChanged();
    // The customer box, for the customer finder and the customer details screen.
    QString customerText() const;
    void setCustomerText(const QString& name);
    // The shipper box, the return's starting shipper.
    QString issuerText() const;
    // Reads the customer list again after a customer was added or deleted elsewhere.
    void reloadCustomers();

Q_SIGNALS:
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QWidget* buildDesk();
    void wireDesk();
    void open(const QString& entry);
    void openQuery(const QString& entry, int queryType);
    bool adminCheck();
    void openGated(const QString& entry);
    void startCalculator();
    void addCustomerNote();
    void preselectSlipOption(const QString& caption);
    void showCompanyTexts();
    void showPreferredCustomer();
    // Lines an earlier run left on the desk: taken back or discarded, as the user says.
    void offerLeftoverDraft();
    // Another action stored a change: what the desk shows of it is read again, at once or
    // when the desk is shown again; what is being typed is left as typed.
    void shopChanged(const ShopChange& change);
    void showChange(const ShopChange& change);

    // Entry
    void chooseProduct(const QString& name);
    void lookUpCode(const QString& code);
    void showChosen(const SalesDraft::Chosen& c, bool withName);
    void showPicture(const QString& name);
    void quantityEdited();
    void showStockWarning(const QString& name);
    void recomputeAmount();
    void lineDiscountEdited();
    void totalDiscountEdited();
    void cashEdited();
    void toggleWholesale();
    void toggleHistory();
    void showLineDiscount();
    void showTotalDiscount();
    void addLine();
    void gridRowClicked();
    void deleteSelectedLines();
    void confirmDeletion();
    void cancelDocument();
    // The document's boxes, totals and buttons as for a new document.
    void resetDocumentFields();
    // Totals, money boxes, line discount and the locks back to an empty document.
    void resetTotalsAndLocks();
    void clearLineFields();
    // Commit and print
    void commitDocument();
    void resetAfterCommit();
    void printClicked(bool ticket);
    void clearAfterPrint();
    void slipOptionChosen(int id);
    void setPrintable(bool printable);

    // Helpers
    void tell(const DeskNotice& n);
    void tellDatabase(const QString& error);
    void moveOn(QObject* from);
    void rebindGrid();
    void rebindCombo(QComboBox* box, const ListQuery& list);
    // Refuses a pasted or programmatic text the numeric rule forbids; false when refused.
    bool guardNumber(QLineEdit* box);

    AppContext m_ctx;
    QHash<QString, Opener> m_openers;
    SalesDraft m_draft;
    bool m_deletable = false;
    QString m_preferredShown; // the preferred customer the desk last put in the customer box
    ShopChange m_unseen;      // changes stored while the desk was hidden

    QStatusBar* m_status = nullptr;
    QLabel* m_company = nullptr;
    QComboBox* m_customer = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_issuer = nullptr;
    QComboBox* m_staff = nullptr;

    ProductPicker* m_picker = nullptr;
    QLineEdit* m_stockShown = nullptr;
    QLabel* m_picture = nullptr;
    ClickLabel* m_wholesaleSwitch = nullptr;
    ClickLabel* m_wholesaleCaption = nullptr;
    QLineEdit* m_wholesale = nullptr;

    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_quantity = nullptr;
    ClickLabel* m_priceCaption = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_remark = nullptr;
    QPushButton* m_add = nullptr;
    QTextEdit* m_history = nullptr;

    QGroupBox* m_lineDiscountFrame = nullptr;
    QLineEdit* m_originalPrice = nullptr;
    QLineEdit* m_discount = nullptr;
    QGroupBox* m_totalDiscountFrame = nullptr;
    QLineEdit* m_totalDiscount = nullptr;

    QLineEdit* m_purchasePrice = nullptr;
    QLineEdit* m_runningProfit = nullptr;
    QLineEdit* m_lockedCustomer = nullptr;
    QLineEdit* m_lockedIssuer = nullptr;

    QLabel* m_totalCaption = nullptr;
    QLineEdit* m_total = nullptr;
    QLabel* m_receivedCaption = nullptr;
    QLineEdit* m_received = nullptr;
    QLabel* m_debtCaption = nullptr;
    QLineEdit* m_debt = nullptr;
    QLineEdit* m_cash = nullptr;
    QLineEdit* m_change = nullptr;
    QPushButton* m_commit = nullptr;
    QPushButton* m_deleteConfirm = nullptr;
    QPushButton* m_cancel = nullptr;

    QButtonGroup* m_slipOptions = nullptr;
    QLineEdit* m_customTitle = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_ticket = nullptr;
    QPushButton* m_preview = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_gridModel = nullptr;
    QLabel* m_headerUnit = nullptr;
    QLabel* m_headerAddress = nullptr;
    QLabel* m_headerPhone = nullptr;
    QLabel* m_headerTitle = nullptr;
};
