#pragma once

#include <QString>
#include <optional>

class Database;

// The one way to the scratch tables songhuodantmp and songhuodantmp1 (the document on
// the desk and the analyses' working rows), so that they can later be kept per terminal.
class ScratchTables
{
public:
    explicit ScratchTables(const Database& db);

    // The first row a previous run left behind; its texts set the print heading.
    struct Leftover
    {
        QString kehu;
        QString dingdan;
        QString pinming;
        QString bianhao;
    };
    std::optional<Leftover> leftover() const;

    bool deskHasLines() const;
    // Empties both tables (call inside the caller's transaction when it has one).
    void clearAll() const;

private:
    const Database& m_db;
};
