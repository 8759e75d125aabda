#pragma once

#include <QStringList>

#include <atomic>

// What SQLite's own check (PRAGMA quick_check) says of a database file, read on a handle of
// its own, read-only, so it may run beside the program's connection on the live file.
struct QuickCheck
{
    // The check's lines ("ok" alone when the file is whole), then the engine's error if it
    // could not open or finish the file.
    QStringList found;
    // Ended early because `stop` was raised: nothing is known.
    bool stopped = false;

    bool whole() const { return !stopped && found == QStringList{QStringLiteral("ok")}; }

    // `stop`, when given, ends a long check early (checked every few thousand steps).
    static QuickCheck of(const QString& file, const std::atomic<bool>* stop = nullptr);
};
