#pragma once

#include "datastore/ListQuery.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class Database;
class ExportTable;
struct ListSheet;
struct Session;

// The record of every correction (voids, write-offs, deletions, clearing, password and
// account changes, credited staff), read and exported. Rows are written by the action's
// own WriteTransaction (audit()), so a rolled-back action leaves no row; the table refuses
// UPDATE and DELETE by trigger.
class AuditLog
{
    Q_DECLARE_TR_FUNCTIONS(AuditLog)

public:
    struct Entry
    {
        QString when;     // "yyyy-mm-dd hh:mm:ss"
        QString who;      // the operator logged in
        QString action;   // "作废销售单", "清空数据库" ...
        QString number;   // document number, when there is one
        QString detail;   // product, old and new values
    };

    AuditLog(const Database& db, const Session& session);

    // Rows whose date lies in [from, to] ("yyyy-mm-dd"; empty = open end), newest first,
    // for a lazily paging grid.
    static ListQuery listing(const QString& from, const QString& to);
    // The same rows read out. Throws DbError.
    QList<Entry> entries(const QString& from, const QString& to) const;

    static QString columnHeadings(); // "时间,操作员,操作,单据编号,内容"
    static ExportTable exportTable(const Session& session, const QList<Entry>& rows);
    static ListSheet printSheet(const Session& session, const QList<Entry>& rows, const QString& from,
                                const QString& to);

private:
    const Database& m_db;
    const Session& m_session;
};
