#include "salesdesk/DeskDocumentState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using A = DeskDocumentState::Action;
using S = DeskDocumentState::Stage;

// One state the desk's document reaches, by the events that lead there, and what is open in it.
struct Row
{
    std::string name;
    std::function<void(DeskDocumentState&)> reach;
    S stage;
    // AddLine, PickForDeletion, ConfirmDeletion, Commit, Cancel, DiscountTotal, Print, PrintTicket
    std::vector<bool> open;
};

const A kActions[] = {A::AddLine,  A::PickForDeletion, A::ConfirmDeletion, A::Commit,
                      A::Cancel,   A::DiscountTotal,   A::Print,           A::PrintTicket};

class DeskDocumentStateTest : public ::testing::TestWithParam<Row>
{
};

TEST_P(DeskDocumentStateTest, OpensExactlyItsActions)
{
    const Row& row = GetParam();
    DeskDocumentState state;
    state.opened();
    row.reach(state);
    EXPECT_EQ(state.stage(), row.stage);
    for (size_t i = 0; i < std::size(kActions); ++i)
        EXPECT_EQ(state.allows(kActions[i]), row.open[i]) << "action " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Desk, DeskDocumentStateTest,
    ::testing::Values(
        Row{"Opened", [](auto&) {}, S::NoLines, {1, 0, 0, 0, 0, 0, 0, 0}},
        Row{"LineAdded", [](auto& s) { s.lineAdded(); }, S::LinesEntered, {1, 1, 0, 1, 1, 1, 0, 0}},
        // While rows wait for "删除确认", no line is added and nothing committed.
        Row{"RowPicked", [](auto& s) { s.lineAdded(); s.deletionStarted(); }, S::DeletingLines,
            {0, 1, 1, 0, 1, 1, 0, 0}},
        Row{"SomeDeleted", [](auto& s) { s.lineAdded(); s.deletionStarted(); s.deletionConfirmed(true); },
            S::LinesEntered, {1, 1, 0, 1, 1, 1, 0, 0}},
        // Every line deleted, the document stays open: its commit says there is nothing in it.
        Row{"AllDeleted", [](auto& s) { s.lineAdded(); s.deletionStarted(); s.deletionConfirmed(false); },
            S::AllDeleted, {1, 0, 0, 1, 0, 0, 0, 0}},
        Row{"LineAddedAfterAllDeleted",
            [](auto& s) { s.lineAdded(); s.deletionStarted(); s.deletionConfirmed(false); s.lineAdded(); },
            S::LinesEntered, {1, 1, 0, 1, 1, 1, 0, 0}},
        // A row clicked on an empty desk starts no deletion.
        Row{"RowPickedOnEmptyDesk", [](auto& s) { s.deletionStarted(); }, S::NoLines, {1, 0, 0, 0, 0, 0, 0, 0}},
        Row{"Committed", [](auto& s) { s.lineAdded(); s.committed(); }, S::NoLines, {1, 0, 0, 0, 0, 0, 1, 1}},
        // The next document's lines may be typed before the last one is printed.
        Row{"NextDocumentBeforePrinting", [](auto& s) { s.lineAdded(); s.committed(); s.lineAdded(); },
            S::LinesEntered, {1, 1, 0, 1, 1, 1, 1, 1}},
        Row{"Printed", [](auto& s) { s.lineAdded(); s.committed(); s.printed(); }, S::NoLines,
            {1, 0, 0, 0, 0, 0, 0, 0}},
        // The ticket printed, the sale's slip is still wanted now and then.
        Row{"TicketPrinted", [](auto& s) { s.lineAdded(); s.committed(); s.ticketPrinted(); }, S::NoLines,
            {1, 0, 0, 0, 0, 0, 1, 0}},
        Row{"TicketThenSlipPrinted", [](auto& s) { s.lineAdded(); s.committed(); s.ticketPrinted(); s.printed(); },
            S::NoLines, {1, 0, 0, 0, 0, 0, 0, 0}},
        Row{"CancelledAfterCommit", [](auto& s) { s.lineAdded(); s.committed(); s.lineAdded(); s.cancelled(); },
            S::NoLines, {1, 0, 0, 0, 0, 0, 0, 0}},
        // Given up for purchasing or stock: the committed document may still be printed.
        Row{"GivenUpAfterCommit", [](auto& s) { s.lineAdded(); s.committed(); s.lineAdded(); s.cleared(); },
            S::NoLines, {1, 0, 0, 0, 0, 0, 1, 1}},
        Row{"LeftoverOffered", [](auto& s) { s.leftoverFound(); }, S::LeftoverOffered, {0, 0, 0, 0, 0, 0, 0, 0}},
        Row{"LeftoverTaken", [](auto& s) { s.leftoverFound(); s.leftoverTaken(); }, S::LinesEntered,
            {1, 1, 0, 1, 1, 1, 0, 0}},
        Row{"LeftoverDiscarded", [](auto& s) { s.leftoverFound(); s.cleared(); }, S::NoLines,
            {1, 0, 0, 0, 0, 0, 0, 0}},
        Row{"ReopenedAfterCommit", [](auto& s) { s.lineAdded(); s.committed(); s.opened(); }, S::NoLines,
            {1, 0, 0, 0, 0, 0, 0, 0}},
        // While the leftover question is open, nothing reaches the document.
        Row{"LineAddedUnderLeftoverQuestion", [](auto& s) { s.leftoverFound(); s.lineAdded(); s.committed(); },
            S::LeftoverOffered, {0, 0, 0, 0, 0, 0, 0, 0}},
        Row{"LeftoverTakenWithNoneOffered", [](auto& s) { s.leftoverTaken(); }, S::NoLines,
            {1, 0, 0, 0, 0, 0, 0, 0}},
        Row{"RowPickedWhenAllDeleted",
            [](auto& s) { s.lineAdded(); s.deletionStarted(); s.deletionConfirmed(false); s.deletionStarted(); },
            S::AllDeleted, {1, 0, 0, 1, 0, 0, 0, 0}},
        // A ticket printed with nothing printable opens nothing.
        Row{"TicketPrintedAfterSlip", [](auto& s) { s.lineAdded(); s.committed(); s.printed(); s.ticketPrinted(); },
            S::NoLines, {1, 0, 0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
