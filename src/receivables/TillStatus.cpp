/*
 * Reads the till table zhongduan for the administrator's grid and for the day close's warning.
 * holding selects only tills with sales still unsent or refused, ordered by id. unsentTotal and
 * dayCloseWarning both build on holding, so a till with both counts at 0 never appears in either.
 */
#include "receivables/TillStatus.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/EditRights.h"

#include <QStringList>

namespace {

// A till enters only when either count is above 0.
const QString kHolding = QStringLiteral("SELECT id, mingcheng, weishangchuan, shibai, gengxin FROM zhongduan "
                                        "WHERE weishangchuan > 0 OR shibai > 0 ORDER BY id");

} // namespace

std::optional<QString> TillStatus::rightsProblem(const Session& session)
{
    if (session.isAdministrator())
        return std::nullopt;
    // Anyone who is not an administrator gets the no-rights text.
    return noRightsText();
}

ListQuery TillStatus::grid()
{
    return {QStringLiteral("SELECT id AS \"%1\", mingcheng AS \"%2\", weishangchuan AS \"%3\", shibai AS \"%4\", "
                           "gengxin AS \"%5\" FROM zhongduan ORDER BY id")
                .arg(tr("收银机"), tr("名称"), tr("待上传"), tr("未能上传"), tr("最后报告时间")),
            {}};
}

QList<TillStatus::Till> TillStatus::holding(const Database& db)
{
    QList<Till> out;
    QSqlQuery q = db.exec(kHolding);
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                    q.value(4).toString()});
    return out;
}

int TillStatus::unsentTotal(const Database& db)
{
    int total = 0;
    for (const Till& t : holding(db))
        total += t.held();
    return total;
}

QString TillStatus::dayCloseWarning(const Database& db)
{
    const QList<Till> tills = holding(db);
    // The empty result tells the day close to ask its ordinary question instead.
    if (tills.isEmpty())
        return {};
    QStringList lines;
    // By number, as its offline numbers ("L3-…") and the administrator's list show it.
    for (const Till& t : tills)
        lines << tr("收银机 %1 还有 %2 张离线单没有上传，").arg(t.number).arg(t.held());
    // One till: one sentence; several: a line each, then what it means.
    return lines.join(QLatin1Char('\n')) + (tills.size() > 1 ? QStringLiteral("\n") : QString())
        + tr("这些销售上传后才计入日结。仍要日结吗？");
}
