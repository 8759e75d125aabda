#pragma once

#include "common/Decimal.h"
#include "common/PaymentWays.h"
#include "salesdesk/SalesDraft.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
struct Session;

// "销售退货": goods a customer brings back. The lines wait in the scratch table under the
// return window's own owner (never the desk's open sale), then one transaction stores
// them negative in songhuodan, writes the money row, registers the number and puts the
// goods back into stock. The return first pays off the customer's debt; only the rest is
// paid out as cash.
class SalesReturn
{
    Q_DECLARE_TR_FUNCTIONS(SalesReturn)

public:
    SalesReturn(const Database& db, Session& session);

    struct LineInput
    {
        QString customer, shipper, code, name, unit, quantity, price, amount;
        QString number, date;
    };
    // The four totals boxes as the screen shows them.
    struct Totals
    {
        QString total;         // "本次退货合计："
        QString debt;          // "此客户欠款金额："
        QString remainingDebt; // "本次退货后仍欠款："
        QString cash;          // "实退现金："
    };
    struct AddResult
    {
        std::optional<Notice> refusal;
        Totals totals;
    };
    AddResult addLine(const LineInput& in);

    // A scanned code: the product with that barcode or code comes back with quantity 1 at
    // the price the customer paid (else its sale price), checked as addLine checks; a
    // product already on the return has its line raised by 1 instead. `in` carries the
    // heading (customer, shipper, number, date).
    struct ScanResult
    {
        std::optional<Notice> refusal;
        bool unknown = false; // no product has the code
        QString name;         // the product found
        Totals totals;
    };
    ScanResult scan(const QString& code, const LineInput& in);

    struct CommitInput
    {
        QString staff; // "业绩"
        QString date;
        Payment::Way refundWay = Payment::Cash; // how the cash refunded is paid back
    };
    struct CommitResult
    {
        std::optional<Notice> refusal; // nothing stored
        QString number;                    // the stored return's number (also SlipNumber)
        Totals totals;                     // the split as stored, as it showed before
        QString nextNumber;
        Decimal cashOut;                   // paid back out of the drawer (0 when paid another way)
    };
    CommitResult commit(const CommitInput& in);

    // "取消退单", and the window opening: drops the return's lines, nobody else's.
    void cancel();
    bool hasLines() const;
    // A new return after the last one was printed or skipped: the lines dropped and the
    // number it will take shown. Throws DbError.
    QString startNext();
    // The window closed: the lines are dropped and the print settings the slip borrowed
    // are read back. Throws DbError.
    void leave();

    // --- what the window shows ---

    // The entries of the window's drop-down lists. Throws DbError.
    enum class List { Customers, Shippers, Staff, Units };
    QStringList entries(List list) const;
    // The product chosen for a line at the price this customer paid for it (not today's
    // list price); nullopt when no such product. Throws DbError.
    std::optional<SalesDraft::Chosen> choose(const QString& name, const QString& customer) const;
    // The product a typed code names, the same way; nullopt when none. Throws DbError.
    std::optional<SalesDraft::Chosen> chooseByCode(const QString& code, const QString& customer) const;
    // The customer's last purchase of the product, as "单价" shows it. Throws DbError.
    QString customerHistory(const QString& code, const QString& customer) const;
    // The lines of the return being entered, or of the stored return `number` (columns id,
    // kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu). Throws DbError.
    QSqlQuery openLines(const QString& number = {}) const;

    // Customer and shipper the first line fixed (empty before it).
    QString customer() const { return m_customer; }
    QString shipper() const { return m_shipper; }

    // The unit price the customer paid for the product on their latest sale of it; empty
    // when they never bought it. With `unit` (one of the product's units) the price of one
    // such unit: what was paid per base unit × its factor when the sale was in another unit.
    // Throws DbError.
    QString paidPrice(const QString& code, const QString& customer, const QString& unit = {}) const;
    // The price a line of the product in `unit` comes back at: what the customer paid per
    // that unit, else the unit's sale price. Throws DbError.
    QString priceIn(const QString& code, const QString& customer, const QString& unit) const;
    // The units a line of the product may be returned in, base first, when it has packs;
    // empty otherwise (the unit box keeps the shop's list). Throws DbError.
    QStringList unitsOf(const QString& code) const;

    // The sale line a return is measured against: quantity, unit price and profit, and the
    // base units in one of its unit.
    struct SoldLine
    {
        Decimal quantity, price, profit;
        Decimal factor = Decimal::fromInt(1);
        QString unit;
    };
    // The profit a return takes back (negative when the goods had been sold at a gain):
    // returned quantity × (return price − the line's cost as sold), "####0.00". Worked on
    // base units when the return (`factor`) or the sale is in a pack.
    static Decimal returnedProfit(const Decimal& quantity, const Decimal& price, const SoldLine& sold,
                                  const Decimal& factor = Decimal::fromInt(1));

    // What the customer owes: receivable minus received over all money rows. Throws DbError.
    Decimal customerDebt(const QString& customer) const;

    struct Split
    {
        Decimal remainingDebt;
        Decimal cash;
    };
    // The return first clears the debt; the rest is cash. A credit (negative debt) is not
    // paid out by a return.
    static Split split(const Decimal& debt, const Decimal& returnTotal);

    // The text of the refusal when more is returned than was bought.
    static QString overReturnText(const QString& name, const QString& bought);

private:
    // Sum of the customer's stored quantities of the product; nullopt when never bought.
    std::optional<Decimal> bought(const QString& code, const QString& customer, const QString& name) const;
    std::optional<SoldLine> lastSale(const QString& code, const QString& customer) const;
    Totals totalsFor(const Decimal& total, const Decimal& debt) const;
    // The totals of the lines waiting, against the customer's debt as it stands.
    Totals totalsNow(const ScratchTables& scratch, const QString& customer) const;
    // The profit a line of `quantity` at `price` takes back: against the customer's last
    // sale of the product, else against its purchase price (none for a product not listed).
    Decimal profitTakenBack(const QString& code, const QString& customer, const Decimal& quantity,
                            const Decimal& price, const std::optional<Decimal>& purchasePrice,
                            const Decimal& factor) const;
    // The base units in one of the unit a line of the product is returned in: a pack's
    // factor, else 1.
    Decimal factorOf(const QString& code, const QString& unit) const;

    const Database& m_db;
    Session& m_session;
    QString m_customer;
    QString m_shipper;
};
