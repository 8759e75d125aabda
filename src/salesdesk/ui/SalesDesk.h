#pragma once

#include "common/AppContext.h"
#include "salesdesk/DeskDocumentState.h"
#include "salesdesk/SalesDraft.h"

#include <QWidget>

#include <optional>

class DeskHeading;
class LineEntry;
class LinesGrid;
class MoneyPanel;
class PickingPanel;
class PrintOptions;
class ProductPicker;
class QHBoxLayout;
class QLabel;
class QStatusBar;

// The sales desk: one sales document entered line by line, committed with the money
// received, and printed. Built from its parts (heading, product chooser, line entry, lines
// grid, money, print options); it carries each user action to the draft or the commit and
// the result back to the parts, and keeps the document's state in one place.
class SalesDesk : public QWidget
{
    Q_OBJECT
public:
    SalesDesk(AppContext ctx, QWidget* parent);

    // Runs the opening steps; false (after a message) when the database refused.
    bool open();
    // The row the company's name heads; the window adds its navigation to it.
    QHBoxLayout* topRow() const { return m_topRow; }
    ProductPicker* picker() const;

    // The stored settings and company texts, shown at once.
    void showSettings();
    QString customerText() const;
    void setCustomerText(const QString& name);
    QString issuerText() const;
    void reloadCustomers();
    // The desk's lines were given up for a window that reuses its scratch table.
    void documentGivenUp();

    // One line as the operator adds it: "添 加" pressed on what the line boxes hold.
    void addLine();

Q_SIGNALS:
    // A screen the desk opens from one of its controls ("kehuchazhao", "kehuxinxi", ...).
    void openRequested(const QString& entry);
    // The price editor, which needs the administrator.
    void priceEditorRequested();

private:
    void wire();
    void showState();
    void offerLeftoverDraft();
    void showCompanyTexts();
    void chooseProduct(const QString& name);
    void lookUpCode(const QString& code);
    // What a scanner typed into the code box: the product's line added, or raised by 1.
    void scanCode(const QString& code);
    void showChosen(const SalesDraft::Chosen& chosen, bool withName);
    void showStockWarning(const QString& name);
    void toggleHistory();
    void pickForDeletion();
    void deleteSelectedLines();
    void confirmDeletion();
    void cancelDocument();
    void resetDocument();
    void commitDocument();
    void openDrawer();
    void print(bool ticket);
    void clearAfterPrint();
    void addCustomerNote();
    void tell(const Notice& notice);
    // After an action the server may or may not have carried out: the lines and totals as
    // the database holds them, or, while it cannot be read, a word that they come later.
    void showStoredDocument();
    void tellDatabase(const QString& error);

    AppContext m_ctx;
    SalesDraft m_draft;
    DeskDocumentState m_state;

    QHBoxLayout* m_topRow = nullptr;
    QLabel* m_company = nullptr;
    QStatusBar* m_status = nullptr;
    DeskHeading* m_heading = nullptr;
    PickingPanel* m_picking = nullptr;
    LineEntry* m_entry = nullptr;
    LinesGrid* m_grid = nullptr;
    MoneyPanel* m_money = nullptr;
    PrintOptions* m_print = nullptr;
    QLabel* m_headerUnit = nullptr;
    QLabel* m_headerAddress = nullptr;
    QLabel* m_headerPhone = nullptr;
    QLabel* m_headerTitle = nullptr;
    bool m_storedUnread = false; // the stored lines are to be shown once they can be read
};
