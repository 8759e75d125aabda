#pragma once

class Database;

// The desk's lines in the scratch table as a whole: given up for a window that reuses the
// table, or cleared once their document is committed and printed. Each call is one
// transaction; each throws DbError.
namespace DeskScratch {

// Lines of a document not yet committed are on the desk.
bool hasLines(const Database& db);
// Purchasing and inventory reuse the table: the desk's lines and the analyses' working
// rows make way for theirs.
void handOver(const Database& db);
// The committed document's slip is printed: its lines leave the table.
void clearPrinted(const Database& db);

} // namespace DeskScratch
