// One till as its own process, for the tests of several tills on one server database:
//   till_worker HOME sell N CUSTOMER   N sales of one 扳手 at 12.50, each number on a line
//   till_worker HOME sell-lines N CUSTOMER NAME:QTY,NAME:QTY…   N sales of those lines, in that order, at 12.50
//   till_worker HOME return N CUSTOMER CODE NAME QTY   N returns of QTY of that product at 12.50
//   till_worker HOME repay CUSTOMER AMOUNT
//   till_worker HOME payout SUPPLIER AMOUNT   pays the supplier, as 付款给供货商
//   till_worker HOME buy N             N stock-ins of 3 扳手, at 8.00, 8.10, … 8.40, 8.00 …
//   till_worker HOME sell-away N CUSTOMER NAME:QTY,… [away] [received=R] [pay=wechat] [pause=MS]
//       N sales of those lines at 12.50, each with an identity of its own, on a till that sells
//       on from its copy when the server goes away (at once with "away"). Each sale receives
//       its total in cash, or R (the rest owed); with pay=wechat half of what is received
//       (to the cent) comes by WeChat. Prints "sold NUMBER IDENTITY TOTAL" for each.
//   till_worker HOME send              sends what the till kept offline: "unsent N refused M"
// Waits for the file HOME/go before it starts, so that every till starts at the same moment.
// Prints "refused: …" and exits 2 when an action is refused, 1 when the database cannot be opened.
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "common/Decimal.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/StockIn.h"
#include "purchasing/SupplierPayments.h"
#include "receivables/CustomerLedger.h"
#include "returns/SalesReturn.h"
#include "salesdesk/OfflineTill.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include "DeskLines.h"
#include "DeskSale.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int sellAway(Database& db, Session& session, const QString& home, const QStringList& args)
{
    DeskSale sale;
    const int count = args[3].toInt();
    sale.customer = args[4];
    for (const QString& item : args[5].split(QLatin1Char(',')))
        sale.items.append({item.section(QLatin1Char(':'), 0, 0), item.section(QLatin1Char(':'), 1, 1)});
    bool away = false;
    int pauseMs = 0;
    for (const QString& option : args.mid(6)) {
        if (option == QLatin1String("away"))
            away = true;
        else if (option.startsWith(QLatin1String("received=")))
            sale.received = Decimal::parse(option.mid(9)).value_or(Decimal());
        else if (option == QLatin1String("pay=wechat"))
            sale.wechat = true;
        else if (option.startsWith(QLatin1String("pause=")))
            pauseMs = option.mid(6).toInt();
        else
            return 64;
    }

    OfflineTill till(db, session, home);
    till.start();
    QString error;
    if (!till.fillNow(&error)) {
        say(QStringLiteral("refused: ") + error);
        return 1;
    }
    const auto goOffline = [&](const QList<ScratchTables::DeskLine>& lines) {
        if (till.goOffline(lines, &error))
            return true;
        say(QStringLiteral("refused: ") + error);
        return false;
    };
    if (away && !goOffline({}))
        return 1;
    // A sale an earlier run of this till left on the desk is not this one's.
    Notice notCleared;
    if (!away && !SalesDraft(db, session).cancel(&notCleared) && !(db.serverAway() && goOffline({}))) {
        say(QStringLiteral("refused: ") + notCleared.text);
        return 1;
    }

    for (int i = 0; i < count; ++i) {
        const QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
        sale.desk.clear();
        qsizetype carried = 0;
        for (int attempt = 0; !sale.sell(db, session, identity, carried); ++attempt) {
            if (db.serverAway() && !db.onLocalCopy()) {
                // The same sale goes on from the copy, with the lines the desk holds.
                try {
                    sale.desk = ScratchTables(db).deskLines();
                } catch (const DbError&) {
                }
                if (!goOffline(sale.desk))
                    return 1;
                carried = sale.desk.size();
                continue;
            }
            // A turn not had in time: the desk is cleared and the sale tried again whole.
            if (attempt >= 3) {
                say(QStringLiteral("refused: ") + sale.said);
                return 2;
            }
            if (!SalesDraft(db, session).cancel(&notCleared) && !(db.serverAway() && goOffline({}))) {
                say(QStringLiteral("refused: ") + notCleared.text);
                return 2;
            }
            sale.desk.clear();
            carried = 0;
        }
        say(QStringLiteral("sold %1 %2 %3").arg(sale.number, identity, sale.total));
        QCoreApplication::processEvents();
        if (pauseMs > 0)
            QThread::msleep(pauseMs);
    }
    return 0;
}

int send(Database& db, Session& session, const QString& home)
{
    OfflineTill till(db, session, home);
    till.start();
    till.comeBack();
    while (till.sendOne()) {
    }
    say(QStringLiteral("unsent %1 refused %2").arg(till.unsent()).arg(till.refused()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    const QString home = args[1];
    DataFolder folder(home);
    Database db;
    QString error;
    if (!folder.openDatabase(db, &error)) {
        say(QStringLiteral("refused: ") + error);
        return 1;
    }
    Session session;
    session.CurrentUser = QStringLiteral("admin");
    session.AdminKey = session.CurrentUserKey = QStringLiteral("admin88key");
    while (!QFileInfo::exists(home + QStringLiteral("/go")))
        QThread::msleep(2);

    if (args[2] == QLatin1String("sell-away") && args.size() >= 6)
        return sellAway(db, session, home, args);
    if (args[2] == QLatin1String("send"))
        return send(db, session, home);

    const bool lines = args[2] == QLatin1String("sell-lines") && args.size() >= 6;
    if ((args[2] == QLatin1String("sell") && args.size() >= 5) || lines) {
        const int count = args[3].toInt();
        const QString customer = args[4];
        const QStringList items = lines ? args[5].split(QLatin1Char(',')) : QStringList{QStringLiteral("扳手:1")};
        for (int i = 0; i < count; ++i) {
            SalesDraft desk(db, session);
            for (const QString& item : items) {
                const auto added = desk.addLine(deskLine(item.section(QLatin1Char(':'), 0, 0),
                                                         item.section(QLatin1Char(':'), 1, 1), QStringLiteral("12.5"), customer));
                if (added.refusal) {
                    say(QStringLiteral("refused: ") + added.refusal->text);
                    return 2;
                }
            }
            const auto sold = SalesCommit(db, session)
                                  .commit({customer, QStringLiteral("admin"), QString(), QStringLiteral("2026-12-13"),
                                           desk.runningTotal().toFixed(2), QStringLiteral("0"), QStringLiteral("0"),
                                           desk.runningProfit().toFixed(2)});
            if (sold.refusal) {
                say(QStringLiteral("refused: ") + sold.refusal->text);
                return 2;
            }
            say(sold.number);
        }
        return 0;
    }
    if (args[2] == QLatin1String("buy") && args.size() >= 4) {
        const int count = args[3].toInt();
        for (int i = 0; i < count; ++i) {
            PurchaseDocument document(db);
            StockIn stockIn(db, session, document);
            const QString price = QStringLiteral("8.%1").arg(i % 5 * 10, 2, 10, QLatin1Char('0'));
            const ActionResult line = stockIn.addLine({QStringLiteral("01010001"), QStringLiteral("扳手"),
                                                         QStringLiteral("个"), QStringLiteral("3"), price,
                                                         (Decimal::parse(price).value_or(Decimal()) * Decimal::fromInt(3)).toFixed(2),
                                                         QStringLiteral("甲公司"), QStringLiteral("2026-12-13"),
                                                         QStringLiteral("0101")});
            const ActionResult bought = line.done ? stockIn.commit() : line;
            if (!bought.done) {
                say(QStringLiteral("refused: ") + bought.notice.text);
                return 2;
            }
            say(stockIn.committedNumber());
        }
        return 0;
    }
    if (args[2] == QLatin1String("return") && args.size() >= 8) {
        const int count = args[3].toInt();
        for (int i = 0; i < count; ++i) {
            SalesReturn back(db, session);
            const auto added = back.addLine({args[4], QStringLiteral("admin"), args[5], args[6], QStringLiteral("个"), args[7],
                                             QStringLiteral("12.5"), SalesDraft::amountText(args[7], QStringLiteral("12.5")),
                                             QString(), QStringLiteral("2026-12-13")});
            const auto taken = added.refusal ? SalesReturn::CommitResult{} : back.commit({QString(), QStringLiteral("2026-12-13")});
            if (added.refusal || taken.refusal) {
                say(QStringLiteral("refused: ") + (added.refusal ? added.refusal : taken.refusal)->text);
                return 2;
            }
            say(taken.number);
        }
        return 0;
    }
    if (args[2] == QLatin1String("repay") && args.size() >= 5) {
        const auto paid = CustomerLedger(db, session)
                              .repay({args[3], QStringLiteral("还款"), args[4], QStringLiteral("admin"),
                                      QStringLiteral("2026-12-13")});
        if (paid.refusal) {
            say(QStringLiteral("refused: ") + paid.refusal->text);
            return 2;
        }
        say(paid.number);
        return 0;
    }
    if (args[2] == QLatin1String("payout") && args.size() >= 5) {
        const ActionResult paid = SupplierPayments(db, session).pay({args[3], args[4], std::nullopt, false, QString()});
        if (!paid.done) {
            say(QStringLiteral("refused: ") + paid.notice.text);
            return 2;
        }
        say(paid.value);
        return 0;
    }
    return 64;
}
