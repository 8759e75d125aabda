/*
 * Clears the desk's lines, alone or with the analyses' working rows, each in one committed write
 * transaction; hasLines only asks the scratch tables.
 */
#include "salesdesk/DeskScratch.h"

#include "datastore/Database.h"
#include "datastore/ScratchTables.h"

namespace DeskScratch {

bool hasLines(const Database& db)
{
    return ScratchTables(db).deskHasLines();
}

void handOver(const Database& db)
{
    WriteTransaction tx(db);
    const ScratchTables scratch(db);
    scratch.clearDesk();
    scratch.clearAnalyses();
    tx.commit();
}

void clearPrinted(const Database& db)
{
    WriteTransaction tx(db);
    ScratchTables(db).clearDesk();
    tx.commit();
}

} // namespace DeskScratch
