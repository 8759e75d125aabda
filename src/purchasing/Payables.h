#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"
#include "common/ListPrint.h"
#include "reports/ExportTable.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class Database;
struct Session;

// "应付款一览": what the shop owes each supplier (or holds as credit with one), with the
// unpaid part of the purchases aged by their dates: payments, returns and voids settle the
// oldest purchase still unpaid first. For administrators only.
class Payables
{
    Q_DECLARE_TR_FUNCTIONS(Payables)

public:
    Payables(const Database& db, const Session& session);

    static constexpr int AgeCount = 4;
    // "0–30天", "31–60天", "61–90天", "90天以上"
    static QStringList ageCaptions();

    struct Owing
    {
        QString supplier;
        Decimal total; // below 0: credit with the supplier
        std::array<Decimal, AgeCount> ages{};
    };
    struct Listing
    {
        std::optional<Notice> refusal; // nothing was read
        QString asOf;                  // "yyyy-MM-dd" the ages count to
        QList<Owing> suppliers;        // largest debt first, credits last
        Owing totals;                  // the totals row
    };
    // As of the session's day. Throws DbError.
    Listing load() const;

    ListSheet printSheet(const Listing& listing) const;
    ExportTable exportTable(const Listing& listing) const;

private:
    const Database& m_db;
    const Session& m_session;
};
