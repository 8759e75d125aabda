#pragma once

#include "common/Decimal.h"
#include "datastore/ListQuery.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

class Database;
struct Session;

// Upper and lower stock limits of the products: the lists of the limits grid and the
// storing of what was typed into it. Only administrators may do either.
// List columns: id, bianma, pinming, shuliang, shangxian, xiaxian.
class StockLimits
{
    Q_DECLARE_TR_FUNCTIONS(StockLimits)

public:
    StockLimits(const Database& db, const Session& session);

    // Stock at or above the upper limit / at or below the lower limit; products without
    // that limit are not listed.
    static ListQuery aboveUpper();
    static ListQuery belowLower();
    // The condition of belowLower(), which the desk's low-stock warning applies too: no
    // lower limit, no warning.
    static QString belowLowerCondition();
    // A first-level ("01") or second-level ("0103") category, by code prefix.
    static ListQuery inCategory(const QString& codePrefix);
    static ListQuery named(const QString& name);

    // One product's typed limits; an unset optional clears the limit.
    struct Change
    {
        qint64 id = 0;
        bool upperChanged = false;
        std::optional<Decimal> upper;
        bool lowerChanged = false;
        std::optional<Decimal> lower;
    };
    struct Saved
    {
        bool ok = false;
        QString message; // why nothing was stored
        int products = 0;
    };
    // Stores every change in one transaction: all of them or none.
    Saved save(const QList<Change>& changes) const;

    // The text of a limit cell: empty clears; otherwise a number ("5", "2.5").
    static std::optional<std::optional<Decimal>> parseLimit(const QString& text);

private:
    const Database& m_db;
    const Session& m_session;
};
