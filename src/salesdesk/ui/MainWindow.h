#pragma once

#include "common/AppContext.h"
#include "salesdesk/DeskOpening.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QSqlQueryModel;
class QListWidget;

// The sales desk "dayin1": opened after the login, open until the program ends.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppContext ctx, QWidget* parent = nullptr);

    // Runs the opening steps; false (after a message) when the database refused.
    bool openDesk();
    const DeskStart& deskStart() const { return m_start; }

    // Screens of later parts register here; an entry without one does nothing yet.
    using Opener = std::function<void()>;
    void setOpener(const QString& entry, Opener opener);

Q_SIGNALS:
    void quitRequested();
    // The desk's scratch document was emptied to make room for another screen.
    void scratchCleared();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QWidget* buildDesk();
    void open(const QString& entry);
    void openQuery(const QString& entry, int queryType);
    bool adminCheck();
    void openGated(const QString& entry);
    void startCalculator();
    void addCustomerNote();

    AppContext m_ctx;
    DeskStart m_start;
    QHash<QString, Opener> m_openers;

    QLabel* m_company = nullptr;
    QComboBox* m_customer = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_issuer = nullptr;
    QComboBox* m_staff = nullptr;
    QLineEdit* m_total = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_ticket = nullptr;
    QPushButton* m_commit = nullptr;
    QButtonGroup* m_slipOptions = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_gridModel = nullptr;
    QLabel* m_headerUnit = nullptr;
    QLabel* m_headerAddress = nullptr;
    QLabel* m_headerPhone = nullptr;
    QLabel* m_headerTitle = nullptr;
};
