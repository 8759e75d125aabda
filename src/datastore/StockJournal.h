#pragma once

#include "common/Decimal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

class Database;

// The movements of every product's stock (kucunmingxi). Each writer that changes a product's
// stock or stock value records the change here, inside its own write transaction, after it
// has written the product's row: the movement carries the product's code, name, unit, cost
// and stock value as they now stand, and the balance carried on from the product's previous
// movement. The last balance therefore equals the stock unless the stock was changed by
// something that kept no movement, which the drift check names.
namespace StockJournal {

enum class Kind {
    Purchase,       // 进货
    SupplierReturn, // 退货给供货商
    Sale,           // 销售
    SalesReturn,    // 销售退货
    Void,           // 作废
    WriteOff,       // 报废/赠送
    CountAdjust,    // 盘点调整
    Adjust,         // 库存调整
    Import,         // 导入
    Opening,        // 期初
};

QString kindText(Kind kind);

struct Movement
{
    qint64 productId = 0;
    Kind kind = Kind::Sale;
    QString number;   // the document's number
    Decimal change;   // quantity in (positive) or out (negative); zero for a change of value only
    QString operatorName;
    QString note;
};

// Appends the movement. Throws DbError (a product id that is not in pinming included).
void record(const Database& db, const Movement& movement);

// The movements of one action whose number is taken last (on a server the number's lock
// is held only from then to the commit): each is read as record() reads it, when its
// product has changed, and all are written in one statement once the number is known.
class Pending
{
public:
    // Movement::number is not used; a product met twice carries on its own earlier balance.
    void add(const Database& db, const Movement& movement);
    // The product as the caller has just written it: nothing is read now, and the previous
    // balances of all such products are read in one statement by write().
    struct ProductNow
    {
        QString code, name, unit;
        Decimal cost, value;
    };
    void add(const Movement& movement, const ProductNow& now);
    // Throws DbError.
    void write(const Database& db, const QString& number);

private:
    struct Entry
    {
        Movement movement;
        ProductNow now;
        std::optional<Decimal> before; // the last balance, when read with the product
        QString at;
    };
    QList<Entry> m_entries;
};

// An opening row (期初) for every product holding stock or stock value that has no movement
// yet: what the shop held before its movements were kept.
void recordOpenings(const Database& db);

// The product's balance after its last movement; zero before any.
Decimal lastBalance(const Database& db, qint64 productId);

// The row id of the product with that name or code (the first, as the catalogue reads it);
// 0 when none.
qint64 productIdByName(const Database& db, const QString& name);
qint64 productIdByCode(const Database& db, const QString& code);

// Deleted products keep their movements, unattached: a later product given the same row id
// must not inherit them.
void detachDeleted(const Database& db, const QString& where, const QVariantList& params);

} // namespace StockJournal
