/*
 * Tests PurchaseDocState, the mode-and-state machine whose Actions flags decide which purchasing
 * controls are open. States are reached only through its events: linesAdded, committed, emptied,
 * switchTo and resume. A table test drives each mode to each state and compares the whole flag
 * set. A transitions test walks one document through typing, committing, starting again and
 * switching. A parameterized suite names each reached state, and canMove is checked for the
 * Committed event.
 */
#include "purchasing/PurchaseDocState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Mode = PurchaseDocState::Mode;
using State = PurchaseDocState::State;
using A = PurchaseDocState;

// Each mode and state against every action: the window's controls follow this table.
TEST(PurchaseDocState, ActionsOfEachModeAndState)
{
    // Each row names a mode, the state it should reach and the exact flag set expected there; why
    // is printed when a row fails. Only Entry and Order offer NewProduct and ChooseCategory, and
    // Order never opens Commit or AskBeforeLeaving.
    const struct
    {
        Mode mode;
        State state;
        PurchaseDocState::Actions allowed;
        const char* why;
    } cases[] = {
        {Mode::Entry, State::Empty, A::AddLine | A::NewProduct | A::ChooseCategory, "a new delivery"},
        {Mode::Entry, State::Entering,
         A::AddLine | A::Commit | A::EditLines | A::NewProduct | A::ChooseCategory | A::AskBeforeLeaving,
         "a delivery being typed"},
        {Mode::Entry, State::Committed, A::AddLine | A::NewProduct | A::ChooseCategory | A::PrintCommitted,
         "a committed delivery stays to print; its lines are closed"},
        {Mode::Return, State::Empty, A::AddLine, "a return names catalogue products only"},
        {Mode::Return, State::Entering, A::AddLine | A::Commit | A::EditLines | A::AskBeforeLeaving,
         "a return being typed"},
        {Mode::Return, State::Committed, A::AddLine | A::PrintCommitted, "a committed return"},
        {Mode::Order, State::Empty, A::AddLine | A::NewProduct | A::ChooseCategory | A::Export, "a new order"},
        {Mode::Order, State::Entering, A::AddLine | A::EditLines | A::NewProduct | A::ChooseCategory | A::Export,
         "an order is never committed and may be left without asking"},
        {Mode::Query, State::Empty, A::ChooseCategory | A::RunQuery | A::Export, "queries add no lines"},
    };
    for (const auto& c : cases) {
        // A fresh object for each row, so no row inherits the state of the one before.
        PurchaseDocState s;
        s.switchTo(c.mode);
        // Entering needs one linesAdded. Committed also needs lines first, because committed on an
        // empty document leaves it Empty.
        if (c.state == State::Entering)
            s.linesAdded();
        else if (c.state == State::Committed) {
            s.linesAdded();
            s.committed();
        }
        EXPECT_EQ(s.state(), c.state) << c.why;
        // The flag sets are compared as whole integers, so an extra open action fails the row just
        // as a missing one does.
        EXPECT_EQ(s.actions().toInt(), c.allowed.toInt()) << c.why;
    }
}

// The way through one document: typing, committing, starting again, and a switch that
// drops what was typed.
TEST(PurchaseDocState, Transitions)
{
    PurchaseDocState s;
    // A new document starts in Entry mode with nothing typed, so Commit is closed.
    EXPECT_EQ(s.mode(), Mode::Entry);
    EXPECT_FALSE(s.allows(A::Commit));
    s.linesAdded();
    EXPECT_TRUE(s.allows(A::Commit));
    s.committed();
    EXPECT_FALSE(s.allows(A::Commit));
    EXPECT_TRUE(s.allows(A::PrintCommitted));
    // Adding a line after a commit starts the next document: the state is Entering again and
    // printing the committed one closes.
    s.linesAdded(); // the next delivery's first line
    EXPECT_FALSE(s.allows(A::PrintCommitted));
    s.emptied(); // its last line deleted
    EXPECT_FALSE(s.allows(A::Commit));

    s.linesAdded();
    // switchTo drops what was typed, so the state is Empty and leaving no longer asks, even though
    // a line had been added.
    s.switchTo(Mode::Return);
    EXPECT_EQ(s.state(), State::Empty);
    EXPECT_FALSE(s.allows(A::AskBeforeLeaving));

    // resume enters Entering directly in the given mode, without a linesAdded call; in Order mode
    // AskBeforeLeaving stays closed even then.
    s.resume(Mode::Order); // a leftover order taken back
    EXPECT_EQ(s.mode(), Mode::Order);
    EXPECT_TRUE(s.allows(A::EditLines));
    EXPECT_FALSE(s.allows(A::AskBeforeLeaving));
}

namespace {

using E = PurchaseDocState::Event;

// One state the document reaches, by the events that lead there, and what is open in it.
struct Row
{
    // Used as the generated test's name by the naming lambda below, so each must be unique and
    // made only of letters, digits or underscores.
    std::string name;
    // Applies the events to a fresh PurchaseDocState to reach the row's state.
    std::function<void(PurchaseDocState&)> reach;
    Mode mode;
    State state;
    PurchaseDocState::Actions open;
};

// Empty fixture; it exists only to bind Row as the parameter type.
class PurchaseDocStatePath : public ::testing::TestWithParam<Row>
{
};

TEST_P(PurchaseDocStatePath, OpensExactlyItsActions)
{
    const Row& row = GetParam();
    PurchaseDocState state;
    // Only the row's own events run, so each expectation depends on that event sequence alone.
    row.reach(state);
    EXPECT_EQ(state.mode(), row.mode);
    EXPECT_EQ(state.state(), row.state);
    EXPECT_EQ(state.actions().toInt(), row.open.toInt());
}

// Shared Entry-mode flag sets: typing opens Commit, EditLines and AskBeforeLeaving, idle does not,
// and Committed adds PrintCommitted to idle.
const auto kEntryTyping = A::AddLine | A::Commit | A::EditLines | A::NewProduct | A::ChooseCategory | A::AskBeforeLeaving;
const auto kEntryIdle = A::AddLine | A::NewProduct | A::ChooseCategory;

// The last argument names each generated test after Row::name instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Purchasing, PurchaseDocStatePath,
    ::testing::Values(
        Row{"Opened", [](auto&) {}, Mode::Entry, State::Empty, kEntryIdle},
        Row{"LineAdded", [](auto& s) { s.linesAdded(); }, Mode::Entry, State::Entering, kEntryTyping},
        Row{"Committed", [](auto& s) { s.linesAdded(); s.committed(); }, Mode::Entry, State::Committed,
            kEntryIdle | A::PrintCommitted},
        // Nothing waiting, nothing is committed: the sheet never carries a number it has not.
        Row{"CommittedWithNoLines", [](auto& s) { s.committed(); }, Mode::Entry, State::Empty, kEntryIdle},
        Row{"CommittedTwice", [](auto& s) { s.linesAdded(); s.committed(); s.committed(); }, Mode::Entry,
            State::Committed, kEntryIdle | A::PrintCommitted},
        Row{"NextDocumentsFirstLine", [](auto& s) { s.linesAdded(); s.committed(); s.linesAdded(); }, Mode::Entry,
            State::Entering, kEntryTyping},
        Row{"LastLineDeleted", [](auto& s) { s.linesAdded(); s.emptied(); }, Mode::Entry, State::Empty, kEntryIdle},
        Row{"CommittedThenEmptied", [](auto& s) { s.linesAdded(); s.committed(); s.emptied(); }, Mode::Entry,
            State::Empty, kEntryIdle},
        Row{"SwitchedWhileTyping", [](auto& s) { s.linesAdded(); s.switchTo(Mode::Return); }, Mode::Return,
            State::Empty, A::AddLine},
        Row{"SwitchedAfterCommit", [](auto& s) { s.linesAdded(); s.committed(); s.switchTo(Mode::Query); },
            Mode::Query, State::Empty, A::ChooseCategory | A::RunQuery | A::Export},
        Row{"ReturnResumed", [](auto& s) { s.resume(Mode::Return); }, Mode::Return, State::Entering,
            A::AddLine | A::Commit | A::EditLines | A::AskBeforeLeaving},
        // An order is never committed and may be left without asking.
        Row{"OrderResumed", [](auto& s) { s.resume(Mode::Order); }, Mode::Order, State::Entering,
            A::AddLine | A::EditLines | A::NewProduct | A::ChooseCategory | A::Export}),
    [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// The table names exactly the moves a commit may make.
TEST(PurchaseDocState, OnlyWaitingLinesAreCommitted)
{
    // Committed moves a document only out of Entering; from Empty or Committed the event is
    // refused, which is why committing twice or with no lines leaves the state unchanged.
    EXPECT_TRUE(PurchaseDocState::canMove(State::Entering, E::Committed));
    EXPECT_FALSE(PurchaseDocState::canMove(State::Empty, E::Committed));
    EXPECT_FALSE(PurchaseDocState::canMove(State::Committed, E::Committed));
}

} // namespace
