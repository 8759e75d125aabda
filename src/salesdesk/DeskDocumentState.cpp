/*
 * Tracks a desk document with two state machines fed by the same events. One holds the stage of
 * line entry and the other what is left to print. move looks each event up in both tables and
 * leaves a machine unchanged when its table has no row for the event. allows then reads the pair
 * to say whether an action is permitted.
 */
#include "salesdesk/DeskDocumentState.h"

#include <initializer_list>

namespace {

using Stage = DeskDocumentState::Stage;
using Printing = DeskDocumentState::Printing;
using Event = DeskDocumentState::Event;

// Sets bit n for each state whose underlying value is n, so every value must be below the bit
// width of unsigned.
template <typename State>
constexpr unsigned setOf(std::initializer_list<State> states)
{
    unsigned set = 0;
    for (State s : states)
        set |= 1u << unsigned(s);
    return set;
}

// One row: from any state of `from`, `event` leads to `to`.
template <typename State>
struct Move
{
    unsigned from;
    Event event;
    State to;
};

constexpr unsigned kAnyStage = setOf({Stage::NoLines, Stage::LinesEntered, Stage::AllDeleted, Stage::DeletingLines,
                                      Stage::LeftoverOffered});
// Every stage but a leftover offered: that question is answered before anything else.
constexpr unsigned kAnswered = kAnyStage & ~setOf({Stage::LeftoverOffered});

// Each event has at most one row here, so the order of the rows decides nothing. An event with no
// row, or a from-stage outside its row's set, leaves the stage unchanged.
constexpr Move<Stage> kStageMoves[] = {
    {kAnyStage, Event::Opened, Stage::NoLines},
    {setOf({Stage::NoLines}), Event::LeftoverFound, Stage::LeftoverOffered},
    {setOf({Stage::LeftoverOffered}), Event::LeftoverTaken, Stage::LinesEntered},
    {kAnswered, Event::LineAdded, Stage::LinesEntered},
    // A row clicked on an empty desk starts no deletion.
    {setOf({Stage::LinesEntered, Stage::DeletingLines}), Event::DeletionStarted, Stage::DeletingLines},
    {kAnswered, Event::SomeDeleted, Stage::LinesEntered},
    {kAnswered, Event::AllDeleted, Stage::AllDeleted},
    {kAnswered, Event::Committed, Stage::NoLines},
    {kAnswered, Event::Cancelled, Stage::NoLines},
    {kAnyStage, Event::Cleared, Stage::NoLines},
    {kAnyStage, Event::FoundLines, Stage::LinesEntered},
    {kAnyStage, Event::FoundNone, Stage::NoLines},
};

constexpr unsigned kAnyPrinting = setOf({Printing::Nothing, Printing::Slip, Printing::SlipAndTicket});

// A commit leaves both the slip and the ticket to print. A ticket printed from Nothing matches no
// row, so Nothing remains.
constexpr Move<Printing> kPrintingMoves[] = {
    {kAnyPrinting, Event::Opened, Printing::Nothing},
    {kAnyPrinting, Event::Committed, Printing::SlipAndTicket},
    {kAnyPrinting, Event::Printed, Printing::Nothing},
    {setOf({Printing::Slip, Printing::SlipAndTicket}), Event::TicketPrinted, Printing::Slip},
    {kAnyPrinting, Event::Cancelled, Printing::Nothing},
};

template <typename State, size_t N>
std::optional<State> find(const Move<State> (&moves)[N], State from, Event event)
{
    // The first row whose event matches and whose from-set contains the current state's bit wins.
    for (const Move<State>& m : moves)
        if (m.event == event && (m.from & (1u << unsigned(from))))
            return m.to;
    return std::nullopt;
}

} // namespace

std::optional<Stage> DeskDocumentState::next(Stage from, Event event)
{
    return find(kStageMoves, from, event);
}

std::optional<Printing> DeskDocumentState::next(Printing from, Event event)
{
    return find(kPrintingMoves, from, event);
}

void DeskDocumentState::move(Event event)
{
    // An event either table has no row for keeps that machine's current state.
    m_stage = next(m_stage, event).value_or(m_stage);
    m_printing = next(m_printing, event).value_or(m_printing);
}

bool DeskDocumentState::allows(Action action) const
{
    switch (action) {
    case Action::AddLine:
        // Lines cannot be added while a deletion is under way or a leftover question is open.
        return m_stage == Stage::NoLines || m_stage == Stage::LinesEntered || m_stage == Stage::AllDeleted;
    case Action::PickForDeletion:
        return hasLines();
    case Action::ConfirmDeletion:
        return m_stage == Stage::DeletingLines;
    case Action::Commit:
        return m_stage == Stage::LinesEntered || m_stage == Stage::AllDeleted;
    case Action::Cancel:
    case Action::DiscountTotal:
        return hasLines();
    case Action::Print:
        // A leftover question open is answered first.
        return printable() && m_stage != Stage::LeftoverOffered;
    case Action::PrintTicket:
        return m_printing == Printing::SlipAndTicket && m_stage != Stage::LeftoverOffered;
    }
    // Reached only for a value outside the listed actions.
    return false;
}
