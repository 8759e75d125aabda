#pragma once

#include <QFlags>

// The purchasing document's mode and state, and what they let the user do. The window's
// parts enable their controls from allows() alone, so no rule hides in a button's flag.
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

    Mode mode() const { return m_mode; }
    State state() const { return m_state; }
    bool allows(Action action) const { return actions().testFlag(action); }
    Actions actions() const;

    // A new mode starts with no lines.
    void switchTo(Mode mode);
    // A document an earlier run left takes up where it was.
    void resume(Mode mode);
    void linesAdded() { m_state = State::Entering; }
    void committed() { m_state = State::Committed; }
    void emptied() { m_state = State::Empty; }

private:
    Mode m_mode = Mode::Entry;
    State m_state = State::Empty;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(PurchaseDocState::Actions)
