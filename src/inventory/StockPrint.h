#pragma once

#include "common/Decimal.h"
#include "common/PaperFormat.h"
#include "common/PrintCanvas.h"
#include "reports/ExportTable.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// The printed stock list: the listed rows of the inventory window on A4 portrait pages.
struct StockSheet
{
    QString company;
    QString contact; // address and telephone under the company
    QString title;   // the window's title, e.g. "按全库查询"
    QString date;
    QList<QStringList> rows; // code, name, quantity, unit, price, value, barcode[, packs]: as shown
    Decimal total;
    bool withPacks = false; // the shop keeps packs: "折合包装" is printed after the value

    // The rows of an export sheet, formatted as on screen.
    static StockSheet fromExport(const ExportTable& table, const Decimal& total);
};

class StockPrint
{
    Q_DECLARE_TR_FUNCTIONS(StockPrint)

public:
    static PaperFormat paper();
    static int pageCount(const StockSheet& sheet);
    static void drawPage(PrintCanvas& canvas, const StockSheet& sheet, int page);
    // Draws the next page on every job: print it with pageCount() copies.
    static PrintLayout pagesLayout(const StockSheet& sheet);
    static QString nothingToPrint() { return tr("   没有打印数据！  "); }
};
