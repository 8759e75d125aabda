#pragma once

#include <QFlags>

#include <optional>

// The purchasing document's mode and state, and what they let the user do. The window's
// parts enable their controls from allows() alone, so no rule hides in a button's flag.
// What may follow what is one table of moves (in the .cpp): an event a state has no move
// for leaves the state as it is.
class PurchaseDocState
{
public:
    enum class Mode { Entry, Return, Order, Query };
    // No lines / lines waiting for their commit / committed, on screen for printing.
    enum class State { Empty, Entering, Committed };
    enum Action : unsigned {
        AddLine = 1u << 0,        // the mode's "加入…单"
        Commit = 1u << 1,         // "入库单确认", "退货单确认"
        EditLines = 1u << 2,      // grid cells and Delete on a line
        NewProduct = 1u << 3,     // "新商品录入"
        ChooseCategory = 1u << 4, // a new product's four-digit category
        RunQuery = 1u << 5,       // "立即查询"
        Export = 1u << 6,         // "输出数据", "输出数据(图)"
        PrintCommitted = 1u << 7, // the printed sheet carries the committed number
        AskBeforeLeaving = 1u << 8, // typed lines would be lost by a mode switch or closing
    };
    Q_DECLARE_FLAGS(Actions, Action)
    // What happens to the document.
    enum class Event {
        Switched,    // another mode chosen: its document starts with no lines
        Resumed,     // a document an earlier run left is taken back
        LinesAdded,
        Committed,
        Emptied,     // its last line deleted, or its lines dropped
    };

    // Where an event takes a state; nullopt when the table has no such move.
    static std::optional<State> next(State from, Event event);
    static bool canMove(State from, Event event) { return next(from, event).has_value(); }

    Mode mode() const { return m_mode; }
    State state() const { return m_state; }
    bool allows(Action action) const { return actions().testFlag(action); }
    Actions actions() const;

    void move(Event event);

    // A new mode starts with no lines.
    void switchTo(Mode mode);
    // A document an earlier run left takes up where it was.
    void resume(Mode mode);
    void linesAdded() { move(Event::LinesAdded); }
    void committed() { move(Event::Committed); }
    void emptied() { move(Event::Emptied); }

private:
    Mode m_mode = Mode::Entry;
    State m_state = State::Empty;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(PurchaseDocState::Actions)
