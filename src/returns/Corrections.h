#pragma once

#include "common/Decimal.h"
#include "common/ActionResult.h"

#include <QCoreApplication>
#include <QString>

class Database;
struct Session;

// "特别处理" and "错单处理": voiding a sales or a purchase document, writing off one
// product line, and removing a wrong sales document. Each action is one transaction with
// its row in the audit log; an administrator's right, checked here.
class Corrections
{
    Q_DECLARE_TR_FUNCTIONS(Corrections)

public:
    Corrections(const Database& db, const Session& session);

    // The read-only boxes beside the number ("客户名称：" / "供货商名：", "金额：");
    // empty texts when nothing carries the number. Throw DbError.
    struct Summary
    {
        QString party;
        QString amount;
    };
    Summary saleSummary(const QString& number) const;
    Summary purchaseSummary(const QString& number) const;
    struct LineSummary
    {
        QString name;     // "商品名称："
        QString quantity; // "数量："
        QString value;    // "商品价值："
    };
    LineSummary lineSummary(const QString& number, const QString& code) const;

    // Voids a sales document: quantities back into stock, lines and money row zeroed,
    // the customer replaced by "说明：" + note. A second void changes nothing.
    ActionResult voidSale(const QString& number, const QString& note) const;
    // Voids a purchase document: quantities out of stock (the stock value never below 0).
    ActionResult voidPurchase(const QString& number, const QString& note) const;

    struct WriteOff
    {
        QString number, code, name, note;
        bool intoCost = false; // carry the value into the remaining stock's purchase price
    };
    // One product line of a sales document becomes a write-off (scrap, gift): it no longer
    // counts as sold or owed.
    ActionResult writeOff(const WriteOff& w) const;

    // Removes a sales document's lines and money rows; the number stays issued and the
    // stock is not touched.
    ActionResult deleteDocument(const QString& number) const;

    // The purchase price after writing off `written` pieces into `stock` remaining ones:
    // (written + stock) × price / stock, "###0.00"; nullopt when stock is not above 0.
    static std::optional<Decimal> carriedPrice(const Decimal& written, const Decimal& stock,
                                               const Decimal& price);

    static QString voidMarker(const QString& note) { return tr("说明：") + note; }

private:
    struct VoidKind;
    std::optional<ActionResult> refuseWithoutRights() const;
    // Voids a sale or a purchase the one way both are voided.
    ActionResult voidDocument(const VoidKind& kind, const QString& typedNumber, const QString& note) const;

    const Database& m_db;
    const Session& m_session;
};
