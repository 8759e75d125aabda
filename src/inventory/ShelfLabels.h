#pragma once

#include "common/Decimal.h"
#include "common/PaperFormat.h"
#include "common/PrintCanvas.h"
#include "inventory/BarcodeSymbol.h"

#include <QCoreApplication>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>

class Database;

// A paper of shelf labels: an A4 sheet of pre-cut labels in a grid, or a label printer's
// roll (one label a page).
struct LabelFormat
{
    QString name; // as the list shows it
    PaperFormat paper;
    int columns = 1;
    int rows = 1;
    QSizeF labelMm;
    QPointF firstMm; // top left of the first label, from the paper's corner
    QSizeF pitchMm;  // from one label's corner to the next one's

    int perPage() const { return columns * rows; }
    bool isRoll() const { return perPage() == 1; }
    // The label at `index` of a page (row by row), in twips from the paper's corner.
    QRect cell(int index) const;
};

// What one product's labels show, and how many of them.
struct LabelItem
{
    QString code; // bianma
    QString name;
    QString unit;
    Decimal price; // retail, xiaoshoujia
    QString barcode; // tiaoma; empty when the product has none
    int count = 1;

    // What the bars hold: the barcode, else the product's own code.
    QString barcodeText() const;
    // The bars: the barcode as its kind, else the own code as Code 128.
    BarcodeSymbol symbol() const;
};

// Price and barcode labels for products.
class ShelfLabels
{
    Q_DECLARE_TR_FUNCTIONS(ShelfLabels)

public:
    // More labels than this at once are not taken from a delivery.
    static constexpr int MostLabels = 999;

    explicit ShelfLabels(const Database& db);

    // The products with these codes, in that order, a label each; codes that name no
    // product are left out. Throws DbError.
    QList<LabelItem> products(const QStringList& codes) const;

    // The products of the stock-in stored under `number`, a label for each whole base unit
    // bought (one for a quantity in parts), at most MostLabels in all. Throws DbError.
    struct Delivery
    {
        QList<LabelItem> items;
        bool capped = false; // fewer than bought: cappedNote() says so
    };
    Delivery stockIn(const QString& number) const;

    static const QList<LabelFormat>& formats();
    static int labelCount(const QList<LabelItem>& items);
    // Sheets needed when the first `skip` places of the first sheet are left empty.
    static int pageCount(const QList<LabelItem>& items, const LabelFormat& format, int skip = 0);

    // One label inside `cell` (twips): name, price with unit, barcode with its digits.
    static void drawLabel(PrintCanvas& canvas, const QRect& cell, const LabelItem& item);
    static void drawPage(PrintCanvas& canvas, const QList<LabelItem>& items, const LabelFormat& format, int page,
                         int skip = 0);
    // Draws the next sheet on every job: print it with pageCount() jobs.
    static PrintLayout pagesLayout(const QList<LabelItem>& items, const LabelFormat& format, int skip = 0);

    static QString cappedNote();

private:
    const Database& m_db;
};
