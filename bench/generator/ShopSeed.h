#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// Seeded shop data for the benchmarks: a data folder made the way the program makes one
// (first-run database, registration, initial account admin/888888), then filled with
// catalogue, parties, years of sales with their receipts and repayments, and purchases.
// The same scale and seed always give the same rows.

struct SeedScale
{
    int products = 100000;
    int customers = 2000;
    int salesLines = 1000000;
    int years = 3;
    int purchaseLines = 200000;
    quint32 seed = 42;
    int level1Categories = 20;     // first-level codes "11" upwards; "10" is built in
    int maxLevel2Categories = 20;  // per first-level category
    QDate lastDay = QDate(2025, 6, 30); // sales and purchases end here

    static SeedScale full(quint32 seed = 42);
    // Small enough for a unit test.
    static SeedScale tiny(quint32 seed = 42);
    // SHOP_BENCH_SCALE = "tiny" or "full" (default), SHOP_BENCH_SEED = number.
    static SeedScale fromEnvironment();

    bool isFull() const;
    // One line naming every field; kept in the cache marker.
    QString describe() const;
};

struct SeedStats
{
    int salesDocuments = 0;
    int repayments = 0;
    int purchaseDocuments = 0;
    int purchaseReturnLines = 0;
    int categories = 0; // second-level, without the built-in one
    qint64 movements = 0;     // kucunmingxi rows
    QString busyProductCode;  // the product given the most movements (busyMovements())
    int busyMovements = 0;
    qint64 supplierMoneyRows = 0; // fukuan rows
    QString busySupplier;         // the supplier with the most of them (ties: the first name)
    int busySupplierRows = 0;
    QString creditSupplier;       // the one that ends holding an advance
    double seconds = 0;
};

// Creates the shop in `home`, which must not hold a database yet. On failure the error
// says why and the folder may hold a partial database.
bool seedShop(const QString& home, const SeedScale& scale, QString* error, SeedStats* stats = nullptr);

// Where generated shops are kept: SHOP_BENCH_DATA, else the build folder's bench-data.
QString benchDataRoot();

// A complete shop at this scale under `root`, generated on first use and reused after
// (its folder holds the marker "complete", written last). Empty on failure.
// `generated` tells whether this call had to build it.
QString cachedShop(const SeedScale& scale, QString* error, const QString& root = benchDataRoot(),
                   bool* generated = nullptr, SeedStats* stats = nullptr);

// A copy of a generated shop for a benchmark that writes, registered in `toHome` the way a
// first run registers. `fromHome` must not be open.
bool cloneShop(const QString& fromHome, const QString& toHome, QString* error);
