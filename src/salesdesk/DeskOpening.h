#pragma once

#include <QDate>
#include <QString>

class Database;
struct Session;

// What the sales desk shows and remembers when it opens after the login.
struct DeskStart
{
    QString issuer;        // CurrentUser
    QString staff;         // default attribution
    QString date;          // TodayText
    QString documentNumber;
    QString slipOption;    // caption of the print option to preselect; empty: as designed
    bool draftLeftOver = false; // the desk's lines of an earlier run are still stored
};

namespace DeskOpening {

// Fills the session's desk and print values (the print heading from the shop's own texts)
// and returns what the window shows; an unfinished document of an earlier run is kept for
// the window to offer back. Throws DbError.
DeskStart open(const Database& db, Session& session, const QDate& today);

// Reads the stored print settings and company texts into the session, as opening does;
// again whenever they change. Throws DbError.
void applySettings(const Database& db, Session& session);

// Print option caption for a stored slip type ("销 售 单" → "销售单"); empty for others.
QString optionForSlipType(const QString& slipType);

// Administrator marker of the user, as stored in yonghu.yuangong.
QString adminKeyFor(const Database& db, const QString& user);

} // namespace DeskOpening
