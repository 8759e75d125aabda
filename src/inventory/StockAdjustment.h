#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct Session;

// "库存调整": an administrator corrects stock figures outside a count, each line with its
// reason. One document (number "TZ000001" …) moves the stock of one or more products; the
// average cost stays, the stock value follows the new stock, and every line leaves its
// adjustment row, its stock movement and its audit row.
class StockAdjustment
{
    Q_DECLARE_TR_FUNCTIONS(StockAdjustment)

public:
    StockAdjustment(const Database& db, const Session& session);

    // The reasons a line may give; the last one, "其他", asks for a note.
    static QStringList reasons();
    static QString otherReason() { return tr("其他"); }
    static QString seriesPrefix() { return QStringLiteral("TZ"); }

    // A line as it was typed.
    struct Line
    {
        QString product; // code, barcode or name
        QString quantity; // signed: up or down
        QString reason;
        QString note;
        // The product the window picked; 0 finds it by `product`.
        qint64 productId = 0;
    };
    // A line as it is stored.
    struct Entry
    {
        qint64 productId = 0;
        QString code, name, unit;
        Decimal quantity;
        Decimal cost;  // the average cost (jinhuojia)
        Decimal value; // quantity × cost, in cents
        QString reason, note;
        Decimal stock; // the product's stock when it was read; not stored
    };

    // The product a typed code, barcode or name finds, as the catalogue finds it (a
    // barcode before a code that reads the same, then a name); or the product of that row
    // id when one is given. Throws DbError.
    std::optional<Entry> product(const QString& typed, qint64 productId = 0) const;

    // Checks line `lineNo` (1-based) and reads its product; on success `entry` holds it.
    // A refusal names the line, and `wrong` the field to put right. Throws DbError.
    enum class Field { Product, Quantity, Reason, Note };
    ActionResult check(const Line& line, int lineNo, Entry* entry, Field* wrong = nullptr) const;

    // Stores the document in one transaction; the value is its number. Administrators only.
    ActionResult save(const QList<Line>& lines) const;

    struct Document
    {
        QString number;
        QString time; // yyyy-MM-dd hh:mm:ss
        QString operatorName;
        QList<Entry> lines;
        Decimal total;
    };
    // A saved adjustment, for a reprint; nullopt when no adjustment has that number.
    // Throws DbError.
    std::optional<Document> find(const QString& number) const;
    // The latest adjustments first (lines left empty). Throws DbError.
    QList<Document> recent(int limit = 200) const;

private:
    const Database& m_db;
    const Session& m_session;
};
