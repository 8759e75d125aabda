#pragma once

#include "common/Messages.h"
#include "common/Prompter.h"

#include <QString>

#include <optional>

// What an action leaves for the operator to read: its text under its title with its icon.
// An empty text shows nothing.
struct Notice
{
    QString text;
    QString title;
    Prompter::Icon icon = Prompter::Icon::Stop;
    // The database failed: what the action stored is not known for sure.
    bool fromDatabase = false;

    bool isEmpty() const { return text.isEmpty(); }

    // The usual refusal: the text under "提示" with the stop sign.
    static Notice stop(const QString& text);
    // The database refused: `what` failed, in the operator's words, with what helps (a
    // full disk, a database another program holds) and the engine's text as the detail,
    // under "警告".
    static Notice databaseFailed(const QString& what, const QString& engineText);
    // Why a typed number is refused (Messages::numberProblem) as a stop; nullopt when the
    // text is empty or a number the box may hold.
    static std::optional<Notice> numberProblem(const QString& text,
                                               Messages::NumberKind kind = Messages::NumberKind::Plain);
};

// Shows a notice through the prompter; an empty one shows nothing.
void show(Prompter& prompter, const Notice& notice);

// The outcome of one user action: done or refused, the message either way, and the value
// the window shows next (a proposed code, a new number).
struct ActionResult
{
    bool done = false;
    Notice notice;
    QString value;

    static ActionResult ok(const QString& value = {}) { return {true, {}, value}; }
    // Done, with a message to read (no title, no icon unless given).
    static ActionResult doneSaying(const QString& text, const QString& title = {},
                                   Prompter::Icon icon = Prompter::Icon::None)
    {
        return {true, {text, title, icon}, {}};
    }
    // Refused without a word (e.g. a deletion that matched no row).
    static ActionResult quiet() { return {}; }
    // Refused: the text under "提示" with the stop sign.
    static ActionResult refused(const QString& text) { return {false, Notice::stop(text), {}}; }
    // Refused, shown as given (no title, no icon unless given).
    static ActionResult refusedSaying(const QString& text, const QString& title = {},
                                      Prompter::Icon icon = Prompter::Icon::None)
    {
        return {false, {text, title, icon}, {}};
    }
    // The database refused: "操作没有完成。" (or `what`) with the engine's text as the detail.
    static ActionResult failed(const QString& engineText);
    static ActionResult failed(const QString& what, const QString& engineText)
    {
        return {false, Notice::databaseFailed(what, engineText), {}};
    }
};
