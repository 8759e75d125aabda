#include "purchasing/PurchaseDocState.h"

#include <gtest/gtest.h>

#include <string>

using Mode = PurchaseDocState::Mode;
using State = PurchaseDocState::State;
using A = PurchaseDocState;

// Each mode and state against every action: the window's controls follow this table.
TEST(PurchaseDocState, ActionsOfEachModeAndState)
{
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
        PurchaseDocState s;
        s.switchTo(c.mode);
        if (c.state == State::Entering)
            s.linesAdded();
        else if (c.state == State::Committed) {
            s.linesAdded();
            s.committed();
        }
        EXPECT_EQ(s.state(), c.state) << c.why;
        EXPECT_EQ(s.actions().toInt(), c.allowed.toInt()) << c.why;
    }
}

// The way through one document: typing, committing, starting again, and a switch that
// drops what was typed.
TEST(PurchaseDocState, Transitions)
{
    PurchaseDocState s;
    EXPECT_EQ(s.mode(), Mode::Entry);
    EXPECT_FALSE(s.allows(A::Commit));
    s.linesAdded();
    EXPECT_TRUE(s.allows(A::Commit));
    s.committed();
    EXPECT_FALSE(s.allows(A::Commit));
    EXPECT_TRUE(s.allows(A::PrintCommitted));
    s.linesAdded(); // the next delivery's first line
    EXPECT_FALSE(s.allows(A::PrintCommitted));
    s.emptied(); // its last line deleted
    EXPECT_FALSE(s.allows(A::Commit));

    s.linesAdded();
    s.switchTo(Mode::Return);
    EXPECT_EQ(s.state(), State::Empty);
    EXPECT_FALSE(s.allows(A::AskBeforeLeaving));

    s.resume(Mode::Order); // a leftover order taken back
    EXPECT_EQ(s.mode(), Mode::Order);
    EXPECT_TRUE(s.allows(A::EditLines));
    EXPECT_FALSE(s.allows(A::AskBeforeLeaving));
}
