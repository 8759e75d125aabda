#pragma once

#include "common/ActionResult.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct Session;

// The print settings screen's rules and its one-row table geshi: default paper format,
// default document title, preferred customer, number of copies, document-number prefix.
class PrintSettings
{
    Q_DECLARE_TR_FUNCTIONS(PrintSettings)

public:
    struct Values
    {
        QString paperFormat;       // geshi: "1" 210x90, "0" 210x140, "2" 140x90, "3" 105x90
        QString slipType;          // leixing, e.g. "销 售 单"
        QString preferredCustomer; // kehu
        QString copies;            // kucun1
        QString numberPrefix;      // qianzhui, put in front of new document numbers
    };

    PrintSettings(const Database& db, Session& session);

    // The stored row (all empty without one; a NULL reads as empty). Throws DbError.
    static Values read(const Database& db);

    // The screen opens: the stored values, and the stored paper and title become the
    // session's. Throws DbError.
    Values open();

    // An option click takes effect at once for the rest of the run, without being stored.
    void choosePaper(const QString& code);
    void chooseSlipType(const QString& slipType);

    // The paper codes and the titles the screen offers, in its order.
    static QStringList paperCodes();
    static QStringList slipTypes();

    // nullopt when the copies text is a whole number from 1 to 99; else what to tell.
    static std::optional<QString> copiesProblem(const QString& copies);
    // nullopt when the prefix may stand before a six-digit number; else what to tell.
    static std::optional<QString> prefixProblem(const QString& prefix);

    // "确定": checks every value, stores the row and puts the values into the session.
    ActionResult save(const Values& values);

private:
    const Database& m_db;
    Session& m_session;
};
