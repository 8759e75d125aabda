#pragma once

// Where the document on the sales desk stands, and so which of the operator's actions are
// open. The desk's parts enable, show and hide their controls from this alone.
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

    Stage stage() const { return m_stage; }
    // The document committed last may still be printed (until its slip is, or a new one is
    // cancelled); its ticket is printed once beside the slip.
    bool printable() const { return m_printable; }
    bool hasLines() const { return m_stage == Stage::LinesEntered || m_stage == Stage::DeletingLines; }
    bool allows(Action action) const;

    // What happened to the document.
    void opened();                    // the desk opened: an empty document, nothing to print
    void leftoverFound();             // an earlier run's lines are offered back
    void leftoverTaken();             // ... and taken
    void lineAdded();
    void deletionStarted();           // a row picked for deletion
    void deletionConfirmed(bool linesLeft);
    void committed();                 // the lines went into a stored document, now printable
    void printed();                   // the slip: the document is done with
    void ticketPrinted();             // the ticket: its slip may still be wanted
    void cancelled();                 // the document was thrown away
    void cleared();                   // the desk's lines were given up for another window
    void reread(bool linesFound);     // the lines were read again as the database holds them

private:
    Stage m_stage = Stage::NoLines;
    bool m_printable = false;
    bool m_ticketPrintable = false;
};
