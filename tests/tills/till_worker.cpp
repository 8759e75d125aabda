// One till as its own process, for the tests of several tills on one server database:
//   till_worker HOME sell N CUSTOMER   N sales of one 扳手 at 12.50, each number on a line
//   till_worker HOME sell-lines N CUSTOMER NAME:QTY,NAME:QTY…   N sales of those lines, in that order, at 12.50
//   till_worker HOME return N CUSTOMER CODE NAME QTY   N returns of QTY of that product at 12.50
//   till_worker HOME repay CUSTOMER AMOUNT
//   till_worker HOME payout SUPPLIER AMOUNT   pays the supplier, as 付款给供货商
//   till_worker HOME buy N             N stock-ins of 3 扳手, at 8.00, 8.10, … 8.40, 8.00 …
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
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include "DeskLines.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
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
    if (args[2] == QLatin1String("buy")) {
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
