#pragma once

// The documents of a trading day, made through the program's own services as the windows
// make them: the stock-changing writers, each as one call.
#include "DeskLines.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/StockIn.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

// A sale of the lines given (name, quantity, price) on one document; its number, or
// "refused: " and why.
inline QString sell(const Database& db, Session& session, const QList<QStringList>& lines,
                    const QString& customer = QStringLiteral("张三"))
{
    SalesDraft desk(db, session);
    for (const QStringList& l : lines) {
        const auto added = desk.addLine(deskLine(l[0], l[1], l[2], customer));
        if (added.refusal)
            return QStringLiteral("refused: ") + added.refusal->text;
    }
    SalesCommit::Input in{customer,
                          QStringLiteral("admin"),
                          QString(),
                          QStringLiteral("2026-12-13"),
                          desk.runningTotal().toFixed(2),
                          QStringLiteral("0"),
                          QStringLiteral("0"),
                          desk.runningProfit().toFixed(2)};
    const auto sold = SalesCommit(db, session).commit(in);
    return sold.refusal ? QStringLiteral("refused: ") + sold.refusal->text : sold.number;
}

// A purchase line from 甲公司 into category 0305 (created when new).
inline PurchaseLineInput purchaseLine(const QString& name, const QString& quantity, const QString& price,
                                      const QString& category = QStringLiteral("0305"))
{
    return {QString(), name, QStringLiteral("个"), quantity, price, purchaseLineAmountText(quantity, price),
            QStringLiteral("甲公司"), QStringLiteral("2026-12-13"), category};
}

// A stock-in of the lines given; its number, or "refused: " and why.
inline QString stockIn(const Database& db, const Session& session, const QList<PurchaseLineInput>& lines)
{
    PurchaseDocument document(db);
    StockIn in(db, session, document);
    for (const auto& l : lines) {
        const ActionResult added = in.addLine(l);
        if (!added.done)
            return QStringLiteral("refused: ") + added.notice.text;
    }
    const ActionResult r = in.commit();
    return r.done ? in.committedNumber() : QStringLiteral("refused: ") + r.notice.text;
}
