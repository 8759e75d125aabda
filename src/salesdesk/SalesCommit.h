#pragma once

#include "common/PaymentWays.h"
#include "datastore/StockJournal.h"
#include "masterdata/ProductCatalog.h"
#include "salesdesk/SalesDraft.h"

#include <QString>
#include <optional>

class Database;
struct Session;

// "收款确认": the desk's document becomes a sale. Its lines, the money record, the
// customer, the document number and the stock change are written in one transaction, so
// a failure stores nothing and the document stays on the desk for another try.
class SalesCommit
{
public:
    SalesCommit(const Database& db, Session& session);

    struct Input
    {
        QString customer;       // "客  户："
        QString issuer;         // "经手人:"
        QString staff;          // "业绩归属"; the default attribution when empty
        QString date;           // the date box
        QString total;          // "合计："
        QString received;       // "收款："
        QString totalDiscount;  // "对合计进行优惠"; "0" when empty
        QString profit;         // the running profit
        // How "收款：" was paid; all cash when not given.
        std::optional<Payment> payment;
        // The change handed back from "收钱"; none when no money was counted there.
        std::optional<Decimal> change;
        // Made on the till for the document: the server stores a sale of one identity once,
        // however often it is sent (a commit whose answer was lost, then sent offline).
        QString identity;
    };
    struct Result
    {
        std::optional<Notice> refusal; // nothing was stored
        // The desk may not show what is stored (a database failure, or lines it did not
        // charge for): it shows the stored lines again.
        bool showStoredLines = false;
        QString number;      // the committed document's number (also SlipNumber)
        QString nextNumber;  // what the number box shows next
        // The cash the drawer takes: what stays in it and the change given out of it. A
        // sale paid by phone or card to the cent leaves it shut.
        Decimal drawerCash;
    };

    // On success the session's SlipNumber, SlipCustomer and SlipIssuer name the document
    // and PrintCopies is re-read. The sale keeps its change and the time it was made.
    Result commit(const Input& in);

    // A product's stock lowered by one line sold, and its movement noted (the product as
    // just written): what a sale does to each line, at the desk and when a sale made
    // offline reaches the server. `unit` is the product's own unit after the line.
    static void lowerStock(const Database& db, const Product& product, const Decimal& sold, const QString& code,
                           const QString& unit, StockJournal::Pending& movements, const QString& operatorName,
                           const QString& customer);
    // The sale's money row (xianjin).
    struct Money
    {
        QString number, customer, operatorName, date, staff, time;
        Decimal total, received, discount, profit;
        Payment paid;
        std::optional<Decimal> change;
    };
    static void writeMoney(const Database& db, const Money& money);

private:
    const Database& m_db;
    Session& m_session;
};
