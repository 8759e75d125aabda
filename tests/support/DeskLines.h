#pragma once

#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

// A line as the desk enters it: document 000001 of 2026-12-13, issued by admin, nothing
// received yet, the amount worked out from quantity and price.
inline SalesDraft::LineInput deskLine(const QString& name, const QString& quantity, const QString& price,
                                      const QString& customer = QStringLiteral("张三"))
{
    SalesDraft::LineInput in;
    in.customer = customer;
    in.issuer = QStringLiteral("admin");
    in.name = name;
    in.unit = QStringLiteral("个");
    in.quantity = quantity;
    in.price = price;
    in.amount = SalesDraft::amountText(quantity, price);
    in.documentNumber = QStringLiteral("000001");
    in.date = QStringLiteral("2026-12-13");
    in.received = QStringLiteral("0");
    return in;
}

// The commit of everything the draft holds, paid in full by 张三 on 2026-12-13.
inline SalesCommit::Input paidInFull(const SalesDraft& draft)
{
    SalesCommit::Input in;
    in.customer = QStringLiteral("张三");
    in.issuer = QStringLiteral("admin");
    in.date = QStringLiteral("2026-12-13");
    in.total = draft.runningTotal().toFixed(2);
    in.received = in.total;
    in.profit = draft.runningProfit().toFixed(2);
    return in;
}
