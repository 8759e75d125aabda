#pragma once

#include "common/Decimal.h"
#include "common/ListPrint.h"
#include "datastore/ListQuery.h"
#include "reports/ExportTable.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <functional>

class Database;
struct Session;

// "数据查询" by payee: the money movements (xianjin) one payee took on a day (type 51),
// in a month (52) or in a year (53), with totals, the print "收款人查询表" and the export.
class ReceiptQuery
{
    Q_DECLARE_TR_FUNCTIONS(ReceiptQuery)

public:
    ReceiptQuery(const Database& db, const Session& session);

    static bool handles(int type) { return type >= 51 && type <= 53; }
    static QString title(int type);
    static QString payeeLabel(int type);
    static QString periodLabel(int type);
    static ListQuery payeeList();
    static ListQuery periodList(int type);

    struct Totals
    {
        Decimal receivable;
        Decimal received;
        Decimal discount;
        Decimal debt() const { return receivable - received; }
    };
    struct Outcome
    {
        bool found = false; // false: "没有要查询的数据！"
        Totals totals;
        ListQuery grid;
    };
    // Throws DbError.
    Outcome run(int type, const QString& payee, const QString& period) const;
    static QString noRows() { return tr("没有要查询的数据！"); }

    ExportTable exportTable(int type, const QString& payee, const QString& period) const;
    ListSheet printSheet(int type, const QString& payee, const QString& period) const;

private:
    // Calls `row` with each selected row (bianhao, kehu, zhaiyao, yingshou, yishou,
    // qiankuan, shijian, shoukuanren, y1) and returns the rows' totals.
    Totals eachRow(int type, const QString& payee, const QString& period,
                   const std::function<void(const QSqlQuery&)>& row) const;

    const Database& m_db;
    const Session& m_session;
};
