#pragma once

#include "common/Decimal.h"
#include "purchasing/PurchaseDocument.h"

#include <QCoreApplication>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
struct Session;

// One line of jinhuo as the purchase lists show, print and export it.
struct PurchaseRow
{
    QString code;     // bianma
    QString name;     // pinming
    QString unit;     // danwei
    Decimal quantity; // shuliang (negative on a return)
    Decimal price;    // danjia
    Decimal amount;   // jine
    QString supplier; // beizhu
    QString date;     // shijian
    QString person;   // jingshouren
    QString number;   // b
};

// A list statement and its bound values.
struct PurchaseListing
{
    QString sql;
    QVariantList params;

    bool isEmpty() const { return sql.isEmpty(); }
};

// Purchase queries ("进货查询", "退货查询"): what was bought or returned, by date,
// product, supplier or document number. Return rows have a negative quantity; totals
// sum jine over the same condition, so stock-in totals net returns out.
class PurchaseQueries
{
    Q_DECLARE_TR_FUNCTIONS(PurchaseQueries)

public:
    enum Mode {
        NoMode = 0,
        ByDate = 1,
        ByProduct = 2,
        BySupplier = 3,
        ReturnsByDate = 4,
        ReturnsByProduct = 5,
        ReturnsBySupplier = 6,
        ByNumber = 7,
    };

    struct Outcome
    {
        bool ran = false;
        Notice notice; // the missing condition, or "没有查询记录" on an empty return query
        QString total;         // "####0.00", empty without rows
        PurchaseListing listing;
    };

    PurchaseQueries(const Database& db, const Session& session);

    // "立即查询" for the mode and its condition (date, product name, supplier short name or
    // document number). Administrators only; for anyone else nothing runs.
    Outcome run(int mode, const QString& condition) const;

    // The listing as a scrollable query for a lazy grid model. Throws DbError.
    QSqlQuery open(const PurchaseListing& listing) const;
    // Every row of the listing, for printing and export. Throws DbError.
    QList<PurchaseRow> rows(const PurchaseListing& listing) const;

    // The days with purchase lines, newest first (the date box's list).
    QStringList dates(int limit = 400) const;

    static bool isReturnMode(int mode) { return mode >= ReturnsByDate && mode <= ReturnsBySupplier; }

private:
    const Database& m_db;
    const Session& m_session;
};
