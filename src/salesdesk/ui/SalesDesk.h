#pragma once

#include "common/AppContext.h"
#include "salesdesk/DeskDocumentState.h"
#include "salesdesk/SalesDraft.h"

#include <QWidget>

#include <optional>

class DeskHeading;
class DeskTitleRow;
class LineEntry;
class LinesGrid;
class MoneyPanel;
class OfflineTill;
class PickingPanel;
class PrintOptions;
class ProductPicker;
class QHBoxLayout;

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
    QHBoxLayout* topRow() const;
    ProductPicker* picker() const;

    // The stored settings and company texts, shown at once.
    void showSettings();
    // The customer, person in charge and their lists, for the window's other screens.
    DeskHeading* heading() const { return m_heading; }
    // The desk's lines were given up for a window that reuses its scratch table.
    void documentGivenUp();

    // One line as the operator adds it: "添 加" pressed on what the line boxes hold.
    void addLine();
    // Selling on while the server is away, and sending what was sold then.
    OfflineTill* till() const { return m_till; }

Q_SIGNALS:
    // A screen the desk opens from one of its controls ("kehuchazhao", "kehuxinxi", ...).
    void openRequested(const QString& entry);
    // The price editor, which needs the administrator.
    void priceEditorRequested();

private:
    void wire();
    void showState();
    void offerLeftoverDraft();
    void chooseProduct(const QString& name);
    void lookUpCode(const QString& code);
    // What a scanner typed into the code box: the product's line added, or raised by 1.
    void scanCode(const QString& code);
    // The heading's and the money's fields for a line the draft takes.
    SalesDraft::LineInput withHeading(SalesDraft::LineInput in) const;
    // A line is on the document (typed, or scanned and perhaps raised on a line it had).
    void lineTaken(const QString& name, const SalesDraft::Totals& totals, bool scanned, bool raised = false);
    void showChosen(const SalesDraft::Chosen& chosen, bool withName);
    void toggleHistory();
    void pickForDeletion();
    void deleteSelectedLines();
    void confirmDeletion();
    void cancelDocument();
    void resetDocument();
    void commitDocument();
    void print(bool ticket);
    void clearAfterPrint();
    void tell(const Notice& notice);
    // After an action the server may or may not have carried out: the lines and totals as
    // the database holds them, or, while it cannot be read, a word that they come later.
    void showStoredDocument();
    // The draft's lines, totals and locks as it now holds them.
    void showDraft(const SalesDraft::Totals& totals);
    void tellDatabase(const QString& error);
    // The server is away: the desk goes on from the till's copy, when it has one.
    void sellOffline();
    void tillChanged();

    AppContext m_ctx;
    SalesDraft m_draft;
    DeskDocumentState m_state;

    DeskTitleRow* m_title = nullptr;
    DeskHeading* m_heading = nullptr;
    PickingPanel* m_picking = nullptr;
    LineEntry* m_entry = nullptr;
    LinesGrid* m_grid = nullptr;
    MoneyPanel* m_money = nullptr;
    PrintOptions* m_print = nullptr;
    OfflineTill* m_till = nullptr;
    bool m_wasOffline = false;
    // The identity of the document's sale, made at its first try: a sale tried again
    // (its answer lost, then sold offline) is stored once.
    QString m_identity;
    bool m_storedUnread = false; // the stored lines are to be shown once they can be read
};
