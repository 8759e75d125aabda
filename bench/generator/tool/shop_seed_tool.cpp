// Builds a seeded shop: into a new data folder (--home) or into the benchmarks' cache.
#include "ShopSeed.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>

#include <cstdio>

namespace {

// Writes the text and a newline to stdout and flushes at once, so each line shows up promptly even
// when the output is piped and generation runs for a long time.
void print(const QString& text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

// Exit codes: 2 for a bad option or option combination, 1 when the shop could not be built or
// found, 0 on success or when the cache already held a complete shop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a shop data folder with seeded benchmark data."));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("New data folder to fill."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption cache(QStringLiteral("cache"),
                                   QStringLiteral("Build (or find) the shop in the benchmark cache: %1")
                                       .arg(benchDataRoot()));
    const QCommandLineOption tiny(QStringLiteral("tiny"), QStringLiteral("Start from the tiny test scale."));
    const QCommandLineOption products(QStringLiteral("products"), QStringLiteral("Products."), QStringLiteral("N"));
    const QCommandLineOption customers(QStringLiteral("customers"), QStringLiteral("Customers."), QStringLiteral("N"));
    const QCommandLineOption sales(QStringLiteral("sales-lines"), QStringLiteral("Sales lines."), QStringLiteral("N"));
    const QCommandLineOption years(QStringLiteral("years"), QStringLiteral("Years of business."), QStringLiteral("N"));
    const QCommandLineOption purchases(QStringLiteral("purchase-lines"), QStringLiteral("Purchase lines."),
                                       QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("N"));
    const QCommandLineOption lastDay(QStringLiteral("last-day"), QStringLiteral("Last business day, yyyy-MM-dd."),
                                     QStringLiteral("DATE"));
    parser.addOptions({home, cache, tiny, products, customers, sales, years, purchases, seed, lastDay});
    parser.process(app);

    // --tiny only picks the base scale; each numeric option given then overrides one field of it.
    // The category counts have no option and keep the base values.
    SeedScale scale = parser.isSet(tiny) ? SeedScale::tiny() : SeedScale::full();
    // Returns true and leaves the field alone when the option is absent. Otherwise the text is
    // read as an unsigned number and cast to the field's own type (int or quint32). A value that
    // does not parse prints a message and returns false.
    const auto number = [&](const QCommandLineOption& option, auto& field) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const qulonglong n = parser.value(option).toULongLong(&ok);
        if (!ok)
            print(QStringLiteral("not a number: --%1 %2").arg(option.names().first(), parser.value(option)));
        field = static_cast<std::remove_reference_t<decltype(field)>>(n);
        return ok;
    };
    // The || chain stops at the first bad option, so at most one "not a number" message is printed
    // before exiting with 2.
    if (!number(products, scale.products) || !number(customers, scale.customers)
        || !number(sales, scale.salesLines) || !number(years, scale.years)
        || !number(purchases, scale.purchaseLines) || !number(seed, scale.seed))
        return 2;
    if (parser.isSet(lastDay)) {
        // The format is exact: "2025-6-30" gives an invalid date and exits with 2, where
        // "2025-06-30" is accepted.
        scale.lastDay = QDate::fromString(parser.value(lastDay), QStringLiteral("yyyy-MM-dd"));
        if (!scale.lastDay.isValid()) {
            print(QStringLiteral("not a date: %1").arg(parser.value(lastDay)));
            return 2;
        }
    }
    // Exactly one target is required: giving both --home and --cache, or neither, is rejected.
    if (parser.isSet(home) == parser.isSet(cache)) {
        print(QStringLiteral("give either --home DIR or --cache"));
        return 2;
    }

    print(scale.describe());
    SeedStats stats;
    QString error;
    // In cache mode this is replaced by the folder cachedShop returns, which is empty on failure.
    // seedShop reports failure through its bool, so the folder is cleared to let one emptiness
    // check cover both paths.
    QString folder = parser.value(home);
    // Starts true because seedShop always builds. Only cachedShop can set it false, when it finds
    // a complete shop already there.
    bool generated = true;
    if (parser.isSet(cache))
        folder = cachedShop(scale, &error, benchDataRoot(), &generated, &stats);
    else if (!seedShop(folder, scale, &error, &stats))
        folder.clear();
    if (folder.isEmpty()) {
        print(QStringLiteral("failed: %1").arg(error));
        return 1;
    }
    // A reused cached shop has no fresh stats, so only its folder is reported.
    if (!generated) {
        print(QStringLiteral("already complete: %1").arg(folder));
        return 0;
    }
    // Each chained arg() fills the lowest remaining marker, so the calls fill %1 to %14 in order.
    // The two-string arg() fills %12 and %13 at once, and the time is printed fixed with one
    // decimal.
    print(QStringLiteral("%1\n%2 categories, %3 sales documents, %4 repayments, %5 purchase documents "
                         "(%6 return lines), %7 stock movements (%8 of product %9), %10 supplier money rows (%11 of %12, "
                         "credit with %13) in %14 s")
              .arg(folder)
              .arg(stats.categories)
              .arg(stats.salesDocuments)
              .arg(stats.repayments)
              .arg(stats.purchaseDocuments)
              .arg(stats.purchaseReturnLines)
              .arg(stats.movements)
              .arg(stats.busyMovements)
              .arg(stats.busyProductCode)
              .arg(stats.supplierMoneyRows)
              .arg(stats.busySupplierRows)
              .arg(stats.busySupplier, stats.creditSupplier)
              .arg(stats.seconds, 0, 'f', 1));
    return 0;
}
