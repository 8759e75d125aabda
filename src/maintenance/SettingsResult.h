#pragma once

#include <QString>

// What saving a settings screen answers: stored, refused with a message for the user, or
// refused by the database (its text in `message`). Nothing is stored unless `saved`.
struct SettingsResult
{
    enum class Outcome { Saved, Refused, DatabaseFailed };
    Outcome outcome = Outcome::Saved;
    QString message;

    bool saved() const { return outcome == Outcome::Saved; }
    static SettingsResult refused(const QString& text) { return {Outcome::Refused, text}; }
    static SettingsResult databaseFailed(const QString& text) { return {Outcome::DatabaseFailed, text}; }
};
