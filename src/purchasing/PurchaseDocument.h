#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"
#include "purchasing/PurchaseDocState.h"

#include <QString>

#include <optional>

class Database;

// The line fields of the purchasing window, as typed.
struct PurchaseLineInput
{
    QString code;     // Text1
    QString name;     // Text8
    QString unit;     // Text7
    QString quantity; // Text4
    QString price;    // Text5
    QString amount;   // Text6
    QString supplier; // DataCombo5
    QString date;     // DataCombo1
    QString category; // Text10, four digits
    QString barcode;  // the barcode of a new product ("新商品录入"); empty for none
};

// A grid cell edit of the current line: its quantity and unit price as they stand.
struct PurchaseGridEdit
{
    qint64 lineId = 0;
    QString quantity;
    QString price;
};

// The document of the purchasing window and its state, held in one place. The lines live
// in the scratch table; this object knows which kind of document they are and whether
// they still wait for their commit.
class PurchaseDocument
{
public:
    using Mode = PurchaseDocState::Mode;
    using State = PurchaseDocState::State;

    explicit PurchaseDocument(const Database& db);

    Mode mode() const { return m_state.mode(); }
    State state() const { return m_state.state(); }
    // What the user may do with the document now.
    const PurchaseDocState& docState() const { return m_state; }
    // The pending-lines flag: lines were added and are not committed yet.
    bool hasPendingLines() const { return state() == State::Entering; }

    // Switches the window to another mode; the scratch document is emptied.
    void switchTo(Mode mode);
    // The mode of a document an earlier run left uncommitted; nullopt when there is none.
    std::optional<Mode> leftoverDraft() const;
    // Takes that document over: its lines wait for their commit again.
    void resume(Mode mode);
    // How the scratch lines name the document they belong to.
    static QString kindOf(Mode mode);
    // Empties the scratch document (the window closes, a new document starts).
    void clear();

    // Called by the services.
    void linesAdded() { m_state.linesAdded(); }
    void committed() { m_state.committed(); }
    // A line that starts a new document first empties the scratch table (the committed
    // lines stayed for printing until now).
    void startIfNew();

    // Why a grid edit cannot be taken over (not a plain number, or broken text); nullopt when it can.
    std::optional<ActionResult> editProblem(const PurchaseGridEdit& edit) const;
    // A cell of the grid was edited: the line takes the quantity and price as they stand,
    // a return's positive quantity turns negative, the amount is quantity × price to two
    // decimals. Only while the lines wait for their commit (or make up an order).
    ActionResult editLine(const PurchaseGridEdit& edit);
    // A scan of a product the document already has a line of (by name, in the unit of
    // `factor`: a box scanned raises the line of boxes): that line's quantity goes up by 1,
    // as a grid edit would put it. nullopt when there is no such line to raise, and the
    // scan adds one.
    std::optional<ActionResult> raiseLineOf(const QString& name, const Decimal& factor = Decimal::fromInt(1));
    // Removes a line of the document while it waits for its commit (or makes up an order);
    // the last line gone, there is nothing left to commit.
    ActionResult deleteLine(qint64 lineId);
    // The same inside the caller's transaction (a commit takes the current row over).
    void takeOver(const PurchaseGridEdit& edit) const;
    bool linesEditable() const { return m_state.allows(PurchaseDocState::EditLines); }

private:
    const Database& m_db;
    PurchaseDocState m_state;
};

// Line amount as the window shows it: Int(q × p × 1000 + 0.5) / 1000 with two decimals.
QString purchaseLineAmountText(const QString& quantity, const QString& price);
