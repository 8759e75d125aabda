#pragma once

#include "common/ActionResult.h"

#include <QCoreApplication>
#include <QString>

class Database;
struct Session;

// The shop's own texts in the one-row table A: the company name (A1), the two note lines
// of the slips (A2, A3), and the address and telephone printed under the name (dizhi,
// dianhua). They head every printed document and export.
class CompanyTexts
{
    Q_DECLARE_TR_FUNCTIONS(CompanyTexts)

public:
    struct Texts
    {
        QString name;    // A1, CompanyName and the first heading line
        QString note2;   // A2
        QString note3;   // A3
        QString address; // dizhi, the second heading line
        QString phone;   // dianhua, the third heading line
    };

    CompanyTexts(const Database& db, Session& session);

    // The stored row; all empty without one. Throws DbError.
    static Texts read(const Database& db);
    // Company name, note lines and the three print heading lines of the session.
    static void apply(const Texts& texts, Session& session);

    // The notes box: the name and the two note lines, one a line.
    static QString noteBoxText(const Texts& texts);
    // The first three lines of the box, each trimmed; missing lines are empty.
    static Texts fromNoteBox(const QString& box);

    // The screen opens: the stored texts, put into the session. Throws DbError.
    Texts open();
    // "确 定": stores the three lines of the box with the address and the telephone, and
    // the session takes them at once.
    ActionResult save(const QString& noteBox, const QString& address, const QString& phone);

private:
    const Database& m_db;
    Session& m_session;
};
