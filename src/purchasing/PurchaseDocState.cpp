#include "purchasing/PurchaseDocState.h"

#include <initializer_list>

namespace {

using State = PurchaseDocState::State;
using Event = PurchaseDocState::Event;

constexpr unsigned setOf(std::initializer_list<State> states)
{
    unsigned set = 0;
    for (State s : states)
        set |= 1u << unsigned(s);
    return set;
}

// One row: from any state of `from`, `event` leads to `to`.
struct Move
{
    unsigned from;
    Event event;
    State to;
};

constexpr unsigned kAnyState = setOf({State::Empty, State::Entering, State::Committed});

constexpr Move kMoves[] = {
    {kAnyState, Event::Switched, State::Empty},
    {kAnyState, Event::Resumed, State::Entering},
    // A committed document stays on screen until the next one's first line.
    {kAnyState, Event::LinesAdded, State::Entering},
    // Only lines waiting for their commit are committed.
    {setOf({State::Entering}), Event::Committed, State::Committed},
    {kAnyState, Event::Emptied, State::Empty},
};

} // namespace

std::optional<State> PurchaseDocState::next(State from, Event event)
{
    for (const Move& m : kMoves)
        if (m.event == event && (m.from & (1u << unsigned(from))))
            return m.to;
    return std::nullopt;
}

void PurchaseDocState::move(Event event)
{
    m_state = next(m_state, event).value_or(m_state);
}

PurchaseDocState::Actions PurchaseDocState::actions() const
{
    const bool document = m_mode != Mode::Query;
    const bool entering = m_state == State::Entering;
    Actions a;
    a.setFlag(AddLine, document);
    // An order is a list to print; only deliveries and returns are committed.
    a.setFlag(Commit, entering && (m_mode == Mode::Entry || m_mode == Mode::Return));
    a.setFlag(EditLines, document && entering);
    a.setFlag(NewProduct, m_mode == Mode::Entry || m_mode == Mode::Order);
    // A return is always of products in the catalogue.
    a.setFlag(ChooseCategory, m_mode != Mode::Return);
    a.setFlag(RunQuery, m_mode == Mode::Query);
    a.setFlag(Export, m_mode == Mode::Query || m_mode == Mode::Order);
    a.setFlag(PrintCommitted, document && m_state == State::Committed);
    a.setFlag(AskBeforeLeaving, entering && m_mode != Mode::Order);
    return a;
}

void PurchaseDocState::switchTo(Mode mode)
{
    m_mode = mode;
    move(Event::Switched);
}

void PurchaseDocState::resume(Mode mode)
{
    m_mode = mode;
    move(Event::Resumed);
}
