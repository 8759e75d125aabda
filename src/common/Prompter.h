#pragma once

#include "common/Messages.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QList>

// Every message the system shows to the operator goes through a Prompter, so that the
// program uses message boxes and the tests read what would have been shown.
class Prompter
{
public:
    enum class Icon { None, Information, Exclamation, Stop, Question };

    virtual ~Prompter() = default;
    // A message with an OK button. An empty title means the box has no title of its own.
    virtual void inform(const QString& text, const QString& title = {}, Icon icon = Icon::None) = 0;
    // A Yes/No question; true means Yes. Enter answers No.
    virtual bool ask(const QString& text, const QString& title = {}) = 0;
    // A Yes/No question whose No would throw typed work away: Enter answers Yes.
    virtual bool askYesByDefault(const QString& text, const QString& title = {}) { return ask(text, title); }
    virtual void beep() = 0;
};

// How every window tells that the database refused an action, under "警告": what failed
// in the operator's words, the driver's text as the detail.
inline void informDatabaseError(Prompter& prompter, const QString& error,
                                const QString& what = QCoreApplication::translate("Prompter", "操作没有完成。"))
{
    prompter.inform(Messages::databaseError(what, error), QCoreApplication::translate("Prompter", "警告"),
                    Prompter::Icon::Exclamation);
}

// A window that finds the document an earlier run left unfinished (the program was killed
// in the middle of it) offers it back; true means the user takes it.
inline bool askToResumeDraft(Prompter& prompter)
{
    return prompter.askYesByDefault(QCoreApplication::translate("Prompter", "上次有未完成的单据，是否恢复？"),
                                    QCoreApplication::translate("Prompter", "提示"));
}

// Keeps every message and answers questions from a queue (default: Yes). Used by tests
// and by the screen gallery.
class RecordingPrompter : public Prompter
{
public:
    struct Entry
    {
        enum Kind { Message, Question, Beep } kind;
        QString text;
        QString title;
        Icon icon;
        bool yesByDefault = false; // a question Enter answers with Yes
    };

    void inform(const QString& text, const QString& title, Icon icon) override
    {
        entries.append({Entry::Message, text, title, icon});
    }
    bool ask(const QString& text, const QString& title) override
    {
        entries.append({Entry::Question, text, title, Icon::Question});
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    bool askYesByDefault(const QString& text, const QString& title) override
    {
        const bool yes = ask(text, title);
        entries.last().yesByDefault = true;
        return yes;
    }
    void beep() override { entries.append({Entry::Beep, {}, {}, Icon::None}); }

    QStringList texts() const
    {
        QStringList out;
        for (const auto& e : entries)
            if (e.kind != Entry::Beep)
                out << e.text;
        return out;
    }
    QString last() const { return texts().isEmpty() ? QString() : texts().constLast(); }
    int beeps() const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.kind == Entry::Beep;
        return n;
    }
    void clear() { entries.clear(); }

    QList<Entry> entries;
    QList<bool> answers;
    bool defaultAnswer = true;
};
