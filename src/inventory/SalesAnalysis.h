#pragma once

#include "common/Decimal.h"
#include "datastore/ListQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// "fenxi": rankings of stock and of recent sales, and for one product how long its stock
// lasts. Everything is read from the stored sales; no working table is filled, so the
// desk's document stays as it is.
class SalesAnalysis
{
public:
    SalesAnalysis(const Database& db, QDate today);

    struct Category
    {
        QString entry;  // shangpinfenlei, as listed
        QString prefix; // shouhao, "0" in front of a one-character code
    };
    QList<Category> categories() const;
    static QString prefixOf(const QString& shouhao);
    // Names of every product, or of those whose code starts with the prefix, by name: a
    // list for a lazy model, as 100,000 names are not loaded at once.
    static ListQuery products(const QString& prefix = {});

    // A ranking as a grid shows it; `values` holds each row's ranked number for the chart.
    struct Ranking
    {
        QStringList headings;
        QList<QStringList> rows;
        QList<Decimal> values;
        QString valueHeading;
    };
    enum class Stock { Largest, Smallest };
    // nullopt without a category ("     请选择商品类别    ").
    std::optional<Ranking> stockRanking(const QString& prefix, Stock which) const;
    static QString chooseCategoryText();

    enum class Sales { QuantityLargest, QuantitySmallest, AmountLargest, AmountSmallest, AverageAgainstStock };
    Ranking salesRanking(Sales which, int days) const;
    // The ranking choices as listed: two of stock, five of sales.
    static QStringList stockChoices();
    // The sales captions name the period typed in the days box ("近7日…").
    static QStringList salesChoices(int days = 10);

    struct Estimate
    {
        Decimal stock;
        Decimal dailyAverage;            // 0 without sales in the period
        QString baseUnit;                // set only for a product with packs: the figures are in it
        std::optional<qint64> daysLeft;  // whole days, none when nothing sold
        Ranking suppliers;               // the three cheapest
    };
    Estimate estimate(const QString& product, int days) const;

    // The period of `days` days runs from today minus days through today ("yyyy-MM-dd");
    // a line dated later (a clock set wrong) is not a recent sale.
    QString periodStart(int days) const;
    QString today() const;

private:
    const Database& m_db;
    QDate m_today;
};
