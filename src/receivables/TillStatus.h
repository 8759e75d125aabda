#pragma once

#include "datastore/ListQuery.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

class Database;
struct Session;

// "各收银机离线单": what each till on a shared server last reported of the sales it made
// while the server was away (table zhongduan, written by the till itself while online).
// A sale a till still holds is not on the server yet, so no close or query counts it.
class TillStatus
{
    Q_DECLARE_TR_FUNCTIONS(TillStatus)

public:
    struct Till
    {
        qint64 number = 0; // what its offline numbers carry ("L3-…")
        QString name;
        int unsent = 0;  // waiting to be sent
        int refused = 0; // the server refused them
        QString reported; // "yyyy-MM-dd HH:mm:ss"

        int held() const { return unsent + refused; }
    };

    // Every till's counts are an administrator's to see; nullopt when the session may.
    static std::optional<QString> rightsProblem(const Session& session);
    // The grid: 收银机, 名称, 待上传, 未能上传, 最后报告时间, tills in the order they joined.
    static ListQuery grid();
    // The tills that still hold sales, by number. Throws DbError.
    static QList<Till> holding(const Database& db);
    // Sales held at every till together. Throws DbError.
    static int unsentTotal(const Database& db);
    // The day close's question, one line per till that holds sales; empty when none
    // does (an embedded file has no tills). Throws DbError.
    static QString dayCloseWarning(const Database& db);
};
