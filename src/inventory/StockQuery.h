#pragma once

#include "common/Decimal.h"
#include "inventory/StockPrint.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"
#include "reports/ExportTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <optional>

class Database;
struct Session;

// The query modes of the inventory window. 11, 12, 21 and 22 are the limits modes
// (StockLimits).
namespace StockMode {
constexpr int None = 0;
constexpr int WholeStore = 3;
constexpr int Product = 4;
constexpr int Level1 = 5;
constexpr int Code = 6;
constexpr int Supplier = 7;
constexpr int Level2 = 8;
constexpr int LimitsByCategory = 11;
constexpr int LimitsByName = 12;
constexpr int AboveUpper = 21;
constexpr int BelowLower = 22;

bool isLimitsMode(int mode);
// The mode a condition button leads to: on a limits screen the buttons choose how the
// products whose limits are set are found, they never leave it for a stock query.
int chosenByButton(int current, int queryMode, int limitsMode);
} // namespace StockMode

// What the window shows in a mode: its title, the line under it, the first text of the
// condition box, and how a limit is changed there.
struct StockModeTexts
{
    QString title;     // Label1
    QString subtitle;  // Label14
    QString condition; // Text1
    QString limitsHint;
};

// What the window's boxes hold when the query runs.
struct StockCondition
{
    QString prefix;    // two-digit first-level code, already normalised ("1" → "01")
    QString category4; // four-digit code of the chosen second-level category
    QString text;      // the condition box: a product name (mode 4) or a code (mode 6)
    QString supplier;  // the supplier box (mode 7)
};

// The listing of one mode: rows for a lazy grid and the total of what is listed.
// Row columns: bianma, pinming, price, danwei, shuliang, jine, tiaoma. In the supplier mode the
// price is the latest purchase price and jine is NULL: the value is shuliang × price,
// worked out exactly by StockListModel.
struct StockListing
{
    enum class Outcome { Listed, Refused, NotAllowed };
    Outcome outcome = Outcome::NotAllowed;
    QString message;   // why it was refused
    QString condition; // new text of the condition box; empty leaves it
    ListQuery rows;
    bool valueComputed = false;
    // The shop keeps packs: the grid adds a column "折合包装" (StockListModel reads the packs
    // of the rows it shows).
    bool packsShown = false;
    Decimal total;
};

// Export of the listed rows: the sheet, and the total for the window's total box.
struct StockExport
{
    bool ok = false;
    QString message; // why not
    ExportTable table;
    Decimal total;
};

// A printout of the listed rows: shown (the sheet) or refused (the message); an operator
// gets neither.
struct StockPrintout
{
    bool ok = false;
    QString message;
    StockSheet sheet;
};

// What a click in one of the selection lists does in a mode.
struct ListClick
{
    bool accepted = false; // false: show `message`, the condition box keeps its text
    QString message;
    QString condition;     // the condition box's new text (also set by some refusals)
};

// Stock queries: what is in stock and what it is worth, by mode. Only administrators
// may query; for anyone else a query does nothing.
class StockQuery
{
    Q_DECLARE_TR_FUNCTIONS(StockQuery)

public:
    StockQuery(const Database& db, const Session& session);

    // Throws DbError.
    StockListing run(int mode, const StockCondition& condition) const;
    // The listed rows of the mode as an export sheet; with pictures, each product's
    // picture from imageDir at column H. Throws DbError.
    StockExport exportRows(int mode, const StockCondition& condition, bool withPictures,
                           const QString& imageDir) const;

    // The listed rows as a printed sheet under `title`, headed by the shop's texts.
    // Throws DbError.
    StockPrintout printout(int mode, const StockCondition& condition, const QString& title) const;
    // Whether the session may enter `mode`: the limits are for administrators only.
    bool mayEnter(int mode) const;

    // The packs (name and factor) of the products named, all the shop's when `names` is
    // empty, by product name in their order. Throws DbError.
    static QHash<QString, QList<PackUnit>> packsOf(const Database& db, const QStringList& names);
    // "3箱 40个" for a row's stock in its largest pack; empty when the product has none.
    static QString packedStock(const Decimal& stock, const QString& unit, const QList<PackUnit>& packs);

    // The value of a supplier-listing row: quantity × latest price, to the cent.
    static Decimal valueAt(const Decimal& quantity, const Decimal& price);

    // The supplier box: every supplier text in the purchase lines.
    static ListQuery supplierList();

    // Unknown modes: nullopt, the window keeps what it shows.
    static std::optional<StockModeTexts> modeTexts(int mode);

    static ListClick level1Clicked(int mode, const QString& entry);
    static ListClick level2Clicked(int mode, const QString& entry);
    static ListClick productClicked(int mode, const QString& name);

    static QString exportHeading() { return tr("商品编号,名称及规格,库存数量,单位,成本均价,金额,条码"); }
    static QString packsHeading() { return tr("折合包装"); }
    static QString noModeMessage() { return tr("请选择好查询条件后再按此按钮"); }

private:
    ListQuery listOf(int mode, const StockCondition& c) const;
    Decimal sumOf(const QString& where, const QVariantList& params) const;
    Decimal supplierTotal(const QString& supplier) const;

    const Database& m_db;
    const Session& m_session;
};
