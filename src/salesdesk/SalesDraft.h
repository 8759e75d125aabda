#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"
#include "common/Messages.h"
#include "common/Prompter.h"
#include "datastore/ScratchTables.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"

#include <QString>
#include <optional>

class Database;
struct Session;

// The sales document being entered on the desk. Its lines live in the scratch table; this
// keeps the running total and profit and the customer and person in charge that the
// first line locks. The static rules take the texts of the boxes as typed and return the
// texts the boxes get, so that the window only copies texts around.
class SalesDraft
{
public:
    SalesDraft(const Database& db, Session& session);

    // --- rules on typed texts ---


    // Amount of quantity × price, "####0.00"; empty when the product is too large.
    static QString amountText(const QString& quantity, const QString& price);

    struct Cash
    {
        QString received;
        QString change;
    };
    // The money handed over against the amount due: `cash` as typed in "收钱" and `others`,
    // the parts of a split paid by WeChat, Alipay or card. Up to the total, all of it is
    // received (cash alone as typed, with change "0"); above it, the total is received and
    // the rest is change, given in cash. Nothing handed over gives "0"/"0".
    static Cash cashGiven(const QString& cash, const QString& total, const Decimal& others = {});
    // total − received, "####0.00".
    static QString debtText(const QString& total, const QString& received);

    struct LineDiscount
    {
        std::optional<Notice> refusal; // then discount is reset to "10"
        QString discount;                  // the discount box afterwards
        QString price;                     // the unit price; empty when unchanged
    };
    // Discount in tenths on the undiscounted price.
    static LineDiscount lineDiscount(const QString& originalPrice, const QString& discount);

    struct TotalDiscount
    {
        std::optional<Notice> refusal; // then discount is reset to "0"
        QString discount;
        QString total;
        QString received;
        QString change;
        QString debt;
    };
    // Discount on the document total: new total, and received/change by the cash rule.
    static TotalDiscount totalDiscount(const Decimal& runningTotal, const QString& discount, const QString& cash,
                                       const Decimal& others = {});

    // --- the desk's drop-down lists (column 0 the entry) ---
    static ListQuery customerList();
    static ListQuery issuerList();
    static ListQuery staffList();
    static ListQuery productUnitList();    // units the products carry
    static ListQuery registeredUnitList(); // units registered in danwei
    static ListQuery remarkList();         // remarks of every sale

    // --- looking up ---

    struct Chosen
    {
        QString code, name, unit, price, originalPrice, stock, purchasePrice, wholesalePrice;
        // stock: in the largest pack and pieces ("5箱 40个") for a product with packs.
        // What the unit box offers, the base unit first; empty for a product without packs
        // (the box then keeps its list of every unit, as it always had).
        QList<LineUnit> units;
    };
    // What choosing a product in the list fills in; nullopt when no such product.
    std::optional<Chosen> choose(const QString& name) const;
    // The product a typed code names; nullopt when none.
    std::optional<Chosen> chooseByCode(const QString& code) const;
    // The message for a product at or below its lower stock limit; nullopt otherwise.
    std::optional<Notice> lowStockWarning(const QString& name) const;
    // The customer's last purchase of the product, as the "销售单价" box shows it.
    QString customerHistory(const QString& code, const QString& customer) const;

    // --- the document ---

    struct LineInput
    {
        QString customer, issuer, name, unit, quantity, price, amount, remark;
        QString documentNumber, date, received;
    };
    struct Totals
    {
        QString total;  // "####0.00"
        QString debt;   // total − received
        QString profit; // running profit
    };
    struct AddResult
    {
        std::optional<Notice> refusal;
        QString code;
        bool newProduct = false;
        Totals totals;
    };
    // Every check in order, then the line, a product typed for the first time, the unit
    // and the person in charge in one transaction.
    AddResult addLine(const LineInput& in);

    // A scanned code: the product with that barcode or code goes on the document with
    // quantity 1 at its sale price, through every check of addLine; when the document
    // already has a line of it, that line's quantity goes up by 1 instead, its amount and
    // profit with it. `in` carries the heading's fields; its line fields are not read.
    // With no customer given, the scan goes to the document's customer, else to the
    // preferred one; with neither it is refused with `noCustomer` set.
    struct ScanResult
    {
        std::optional<Notice> refusal;
        bool unknown = false;          // no product has the code
        bool noCustomer = false;       // refused: nobody to sell to
        std::optional<Chosen> product; // the product found
        bool raised = false;           // an existing line took the scan
        QString customer;              // whom the line was sold to
        Totals totals;
    };
    ScanResult scan(const QString& code, const LineInput& in);

    // Removes one line (the grid's delete); false after a message was returned in notice.
    bool deleteLine(qint64 id, Notice* notice);
    // Removes the lines one by one, up to the first that fails.
    bool deleteLines(const QList<qint64>& ids, Notice* notice);
    // Totals after lines were deleted ("删除确认").
    std::optional<Totals> recompute(const QString& received, Notice* notice);
    // "取消开单": the document and its totals and locks are gone.
    bool cancel(Notice* notice);
    // After a commit: totals and locks start again (the lines went with the commit).
    void startNew();
    // Takes over the lines an earlier run left on the desk, dated `date`: totals, profit
    // and the locks of their first line come back. nullopt after a message in notice.
    std::optional<Totals> resume(const QString& date, const QString& received, Notice* notice);
    // The document as the database holds it, after an action whose outcome the desk cannot
    // know (the server went away during it): totals and locks from the stored lines.
    // nullopt after a message in notice, when they cannot be read either.
    std::optional<Totals> reread(const QString& received, Notice* notice);

    bool hasLines() const { return m_lineCount > 0; }
    Decimal runningTotal() const { return m_runningTotal; }
    Decimal runningProfit() const { return m_runningProfit; }
    QString lockedCustomer() const { return m_lockedCustomer; }
    // The refusal of a customer other than the one the document's lines were sold to: the
    // money of a document goes to the customer of its lines.
    std::optional<Notice> otherCustomer(const QString& customer) const;
    QString lockedIssuer() const { return m_lockedIssuer; }
    // The refusal of a line for another customer or another person in charge than the
    // document's first line locked.
    std::optional<Notice> otherHeading(const QString& customer, const QString& issuer) const;


private:
    std::optional<Chosen> chosenFrom(const std::optional<Product>& p,
                                     const std::optional<LineUnit>& unit = std::nullopt) const;
    // addLine, with the unit already known when a scan named it.
    AddResult addLineIn(const LineInput& in, const std::optional<LineUnit>& knownUnit);
    // The running totals as the boxes show them, the debt against `received`.
    Totals totals(const QString& received) const;
    // Totals, profit and locks become those of `lines`.
    void takeOver(const QList<ScratchTables::DeskLine>& lines);

    const Database& m_db;
    Session& m_session;
    ProductCatalog m_catalog;
    Decimal m_runningTotal;
    Decimal m_runningProfit;
    QString m_lockedCustomer;
    QString m_lockedIssuer;
    int m_lineCount = 0;
};
