#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"
#include "masterdata/PackUnits.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

class Database;
class ExportTable;
struct ListSheet;
struct Session;

// "库存明细账": one product's stock movements, oldest first, each with the balance after it,
// read from kucunmingxi by the product's row id, so a renamed or recoded product keeps its
// whole card (each line shows the code and name the product had then). Also the whole
// shop's check that every product's last balance still meets its stock.
class StockCard
{
    Q_DECLARE_TR_FUNCTIONS(StockCard)

public:
    explicit StockCard(const Database& db);

    struct Line
    {
        QString date;   // yyyy-MM-dd
        QString number; // the document's number
        QString kind;   // 进货, 销售 … or "上期结存" for the balance brought forward
        QString code;
        QString name;
        Decimal in;
        Decimal out;
        Decimal balance;
        Decimal cost;
        Decimal value;
        bool broughtForward = false;
    };

    struct Card
    {
        qint64 productId = 0;
        QString code;
        QString name;
        QString unit;
        Decimal stock;       // pinming.shuliang now
        Decimal stockValue;  // pinming.jine now
        Decimal lastBalance; // after the product's last movement, whatever the range
        bool hasMovements = false;
        QList<Line> lines;
        QList<PackUnit> packs;

        // The stock, and with packs also in the largest: "640（3箱 40个）".
        QString stockText() const;
        // "包装：1箱=200个，1盒=100个"; empty without packs.
        QString packsText() const;

        bool balanceMeetsStock() const { return lastBalance == stock; }
        // "结存与库存一致" or "结存 X 与库存 Y 不符，相差 Z".
        QString balanceText() const;
    };

    struct Read
    {
        ActionResult outcome; // refused: the product is gone, or the range is wrong
        bool productGone = false;
        Card card;
    };

    // The card of the product, the movements from `from` to `to` (days, inclusive; a null
    // date sets no limit). Rows before the range come as one "上期结存" line.
    Read read(qint64 productId, QDate from = {}, QDate to = {}) const;

    struct Drift
    {
        qint64 productId = 0;
        QString code;
        QString name;
        Decimal stock;
        Decimal balance;
        Decimal difference() const { return stock - balance; }
    };
    // Every product whose last balance (0 without movements) differs from its stock, by code.
    // Throws DbError.
    QList<Drift> drift() const;

    // The card on paper and in a spreadsheet: the product and the range over the rows,
    // the balance check under them.
    static ListSheet printSheet(const Card& card, const Session& session, QDate from, QDate to);
    static ExportTable exportTable(const Card& card, const Session& session, QDate from, QDate to);
    static QStringList columnHeadings();
    // "全部日期", "2025-01-01 至 2025-06-30", "2025-01-01 起" …
    static QString rangeText(QDate from, QDate to);

    // A line's quantity in or out as shown: blank when none moved, and on a brought-forward line.
    static QString movedText(const Line& line, const Decimal& moved);

    static QString deletedText() { return tr("该商品已被删除，没有库存明细账。"); }
    static QString broughtForwardText() { return tr("上期结存"); }
    static QString allMatchText() { return tr("所有商品的结存与库存一致。"); }

private:
    const Database& m_db;
};
