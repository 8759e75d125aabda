#pragma once

#include <optional>

// Where the document on the sales desk stands, and so which of the operator's actions are
// open. The desk's parts enable, show and hide their controls from this alone. What may
// follow what is one table of moves (in the .cpp): an event a stage has no move for leaves
// the stage as it is.
class DeskDocumentState
{
public:
    enum class Stage {
        NoLines,         // nothing entered yet (or all of it committed or cancelled)
        LinesEntered,    // lines on the desk, not yet committed
        AllDeleted,      // every line deleted: the document is still open, its commit says it holds nothing
        DeletingLines,   // lines picked for deletion, waiting for "删除确认"
        LeftoverOffered, // lines an earlier run left, offered back, not yet taken or discarded
    };
    // What the document committed last may still print.
    enum class Printing {
        Nothing,
        Slip,          // its ticket is printed
        SlipAndTicket,
    };
    enum class Action {
        AddLine,         // "添 加"
        PickForDeletion, // a click on a grid row, the Delete key
        ConfirmDeletion, // "删除确认"
        Commit,          // "收款确认"
        Cancel,          // "取消开单"
        DiscountTotal,   // "对合计进行优惠"
        Print,           // "打印", "预览": the slip of the last committed document
        PrintTicket,     // "打印小票": its ticket
    };
    // What happens to the document.
    enum class Event {
        Opened,          // the desk opened: an empty document, nothing to print
        LeftoverFound,   // an earlier run's lines are offered back
        LeftoverTaken,   // ... and taken
        LineAdded,
        DeletionStarted, // a row picked for deletion
        SomeDeleted,     // "删除确认" with lines left
        AllDeleted,      // "删除确认" with none left
        Committed,       // the lines went into a stored document, now printable
        Printed,         // the slip: the document is done with
        TicketPrinted,   // the ticket: its slip may still be wanted
        Cancelled,       // the document was thrown away
        Cleared,         // the desk's lines were given up for another window
        FoundLines,      // the lines were read again as the database holds them: some
        FoundNone,       // ... none
    };

    // Where an event takes a stage, and the committed document's printing; nullopt when
    // the table has no such move.
    static std::optional<Stage> next(Stage from, Event event);
    static std::optional<Printing> next(Printing from, Event event);
    static bool canMove(Stage from, Event event) { return next(from, event).has_value(); }

    Stage stage() const { return m_stage; }
    Printing printing() const { return m_printing; }
    // The document committed last may still be printed (until its slip is, or a new one is
    // cancelled); its ticket is printed once beside the slip.
    bool printable() const { return m_printing != Printing::Nothing; }
    bool hasLines() const { return m_stage == Stage::LinesEntered || m_stage == Stage::DeletingLines; }
    bool allows(Action action) const;

    void move(Event event);

    // The events by name, as the desk reports them.
    void opened() { move(Event::Opened); }
    void leftoverFound() { move(Event::LeftoverFound); }
    void leftoverTaken() { move(Event::LeftoverTaken); }
    void lineAdded() { move(Event::LineAdded); }
    void deletionStarted() { move(Event::DeletionStarted); }
    void deletionConfirmed(bool linesLeft) { move(linesLeft ? Event::SomeDeleted : Event::AllDeleted); }
    void committed() { move(Event::Committed); }
    void printed() { move(Event::Printed); }
    void ticketPrinted() { move(Event::TicketPrinted); }
    void cancelled() { move(Event::Cancelled); }
    void cleared() { move(Event::Cleared); }
    void reread(bool linesFound) { move(linesFound ? Event::FoundLines : Event::FoundNone); }

private:
    Stage m_stage = Stage::NoLines;
    Printing m_printing = Printing::Nothing;
};
