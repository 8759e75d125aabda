#pragma once

#include "common/Decimal.h"
#include "common/PaperFormat.h"
#include "common/PrintCanvas.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/PurchaseQueries.h"
#include "reports/ExportTable.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class Database;
struct Session;

// A printed purchase list: the document in the grid (stock-in, return, order) or the rows
// of a purchase query.
struct PurchaseSheet
{
    QString title;   // "进 货 单", "退 货 单", "采 购 单", "进货查询", "退货查询"
    QString company; // heading line
    QString contact; // address and telephone under it
    QString number;  // document number, empty for a query over several documents
    QString date;    // document date, or the day of printing for a query
    bool isQuery = false;
    QString person;  // the person in charge
    QList<PurchaseRow> rows;
    Decimal total;
};

// Lays purchase lists out on A4 portrait, as many pages as the rows need.
class PurchasePrint
{
    Q_DECLARE_TR_FUNCTIONS(PurchasePrint)

public:
    static PaperFormat paper();
    static int pageCount(const PurchaseSheet& sheet);
    // Draws page `page` (0-based) on a job that is begun.
    static void drawPage(PrintCanvas& canvas, const PurchaseSheet& sheet, int page);
    // A layout that draws the next page on every job: print it with pageCount() copies.
    static PrintLayout pagesLayout(const PurchaseSheet& sheet);
};

// Builds the sheet that "打 印" prints in each mode of the purchasing window.
class PurchaseSheets
{
    Q_DECLARE_TR_FUNCTIONS(PurchaseSheets)

public:
    PurchaseSheets(const Database& db, const Session& session);

    // The document in the scratch table, under its mode's title and number.
    PurchaseSheet forDocument(PurchaseDocument::Mode mode, const QString& number, const QString& date) const;
    // The rows of a query (mode 1-7 of PurchaseQueries).
    PurchaseSheet forQuery(int mode, const PurchaseListing& listing, const QString& number) const;

    // The same rows as a spreadsheet ("输出数据"); with pictures each product's picture
    // from imageDir is anchored at column J of its row.
    ExportTable exportTable(const PurchaseSheet& sheet, bool withPictures, const QString& imageDir) const;
    static QString exportHeading() { return tr("商品编号,商品名称及规格,单位,数量,单价,金额,供货单位,时间"); }

    // What "打 印" says when there is nothing to print.
    static QString nothingToPrint() { return tr("   没有打印数据！  "); }

private:
    const Database& m_db;
    const Session& m_session;
};
