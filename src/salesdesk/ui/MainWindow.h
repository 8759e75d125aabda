#pragma once

#include "common/AppContext.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class OfflineTill;
class ProductPicker;
class SalesDesk;

// The main window "dayin1": opened after the login, open until the program ends. It holds
// the menu bar, the navigation to purchasing and stock, and the screens registered to open
// from them; the sales desk is its central widget.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppContext ctx, QWidget* parent = nullptr);

    // Runs the desk's opening steps; false (after a message) when the database refused.
    bool openDesk();

    // Screens register here as they are built; an entry without one does nothing yet.
    using Opener = std::function<void()>;
    void setOpener(const QString& entry, Opener opener);

    SalesDesk* desk() const { return m_desk; }
    ProductPicker* picker() const;

    // The settings or the company texts were stored: the desk shows them at once.
    void settingsChanged();
    // The customer box, for the customer finder and the customer details screen.
    QString customerText() const;
    void setCustomerText(const QString& name);
    // The shipper box, the return's starting shipper.
    QString issuerText() const;
    // Reads the customer list again.
    void reloadCustomers();
    // The till whose offline selling the window shows (the desk's own from the start): its
    // state in the status line, its refused sales from the menu.
    void setTill(OfflineTill* till);

Q_SIGNALS:
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildNavigation();
    void open(const QString& entry);
    void openQuery(const QString& entry, int queryType);
    bool adminCheck();
    void openGated(const QString& entry);
    void startCalculator();
    void showOtherWindowsUsable();

    AppContext m_ctx;
    QHash<QString, Opener> m_openers;
    SalesDesk* m_desk = nullptr;
    QPointer<OfflineTill> m_till;
};
