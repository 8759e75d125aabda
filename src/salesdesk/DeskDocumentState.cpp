#include "salesdesk/DeskDocumentState.h"

bool DeskDocumentState::allows(Action action) const
{
    switch (action) {
    case Action::AddLine:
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
        return m_printable && m_stage != Stage::LeftoverOffered;
    case Action::PrintTicket:
        return m_ticketPrintable && m_stage != Stage::LeftoverOffered;
    }
    return false;
}

void DeskDocumentState::opened()
{
    m_stage = Stage::NoLines;
    m_printable = false;
    m_ticketPrintable = false;
}

void DeskDocumentState::leftoverFound()
{
    m_stage = Stage::LeftoverOffered;
}

void DeskDocumentState::leftoverTaken()
{
    m_stage = Stage::LinesEntered;
}

void DeskDocumentState::lineAdded()
{
    m_stage = Stage::LinesEntered;
}

void DeskDocumentState::deletionStarted()
{
    if (hasLines())
        m_stage = Stage::DeletingLines;
}

void DeskDocumentState::deletionConfirmed(bool linesLeft)
{
    m_stage = linesLeft ? Stage::LinesEntered : Stage::AllDeleted;
}

void DeskDocumentState::committed()
{
    m_stage = Stage::NoLines;
    m_printable = true;
    m_ticketPrintable = true;
}

void DeskDocumentState::printed()
{
    m_printable = false;
    m_ticketPrintable = false;
}

void DeskDocumentState::ticketPrinted()
{
    m_ticketPrintable = false;
}

void DeskDocumentState::cancelled()
{
    m_stage = Stage::NoLines;
    m_printable = false;
    m_ticketPrintable = false;
}

void DeskDocumentState::cleared()
{
    m_stage = Stage::NoLines;
}

void DeskDocumentState::reread(bool linesFound)
{
    m_stage = linesFound ? Stage::LinesEntered : Stage::NoLines;
}
