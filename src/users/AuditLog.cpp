/*
 * Reads the caozuojilu audit table and shapes its rows for a grid, an export and a printed list.
 * listing() builds the SQL and parameters for a date range, newest first; entries() runs the same
 * query and reads each row into an Entry. exportTable() and printSheet() take those entries and
 * fill an ExportTable or a ListSheet with the same five columns, ending with a row count.
 */
#include "users/AuditLog.h"

#include "common/ListPrint.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "reports/ExportTable.h"

#include <QDateTime>
#include <QSqlQuery>

AuditLog::AuditLog(const Database& db, const Session& session) : m_db(db), m_session(session) {}

ListQuery AuditLog::listing(const QString& from, const QString& to)
{
    // shijian starts with the date, so a date range is a plain string range on the index.
    QString sql = QStringLiteral("SELECT shijian AS 时间, caozuoyuan AS 操作员, dongzuo AS 操作, "
                                 "bianhao AS 单据编号, neirong AS 内容 FROM caozuojilu WHERE 1 = 1");
    // Parameters are added in the same order as their placeholders are appended.
    QVariantList params;
    // A blank or whitespace-only bound adds no condition, which leaves that end of the range open.
    if (!from.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND shijian >= ?");
        params << from.trimmed();
    }
    if (!to.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND shijian < ?");
        // For a day D the bound becomes "D~". Every "D hh:mm:ss" sorts below it because a space
        // sorts before '~', and the next day's times sort above it because they already differ at
        // an earlier digit.
        params << to.trimmed() + QStringLiteral("~"); // after every time of that day
    }
    // id breaks ties between entries written in the same second, so the newer row comes first.
    sql += QStringLiteral(" ORDER BY shijian DESC, id DESC");
    return {sql, params};
}

QList<AuditLog::Entry> AuditLog::entries(const QString& from, const QString& to) const
{
    const ListQuery list = listing(from, to);
    QSqlQuery q = m_db.exec(list.sql, list.params);
    QList<Entry> out;
    while (q.next())
        out << Entry{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString()};
    return out;
}

QString AuditLog::columnHeadings()
{
    // One comma-separated string; printSheet() splits it into the five headings that match its
    // widths.
    return tr("时间,操作员,操作,单据编号,内容");
}

ExportTable AuditLog::exportTable(const Session& session, const QList<Entry>& rows)
{
    ExportTable t;
    t.setHeadingFrom(session);
    t.setColumnHeadings(columnHeadings());
    t.sheetName = tr("操作记录");
    for (const Entry& e : rows)
        t.addRow({ExportCell::text(e.when), ExportCell::text(e.who), ExportCell::text(e.action),
                  ExportCell::text(e.number), ExportCell::text(e.detail)});
    // The total counts the rows passed in, which are the rows exported.
    t.totalLine = {ExportCell::text(tr("共 %1 条记录").arg(rows.size()))};
    return t;
}

ListSheet AuditLog::printSheet(const Session& session, const QList<Entry>& rows, const QString& from,
                               const QString& to)
{
    ListSheet sheet;
    sheet.company = session.PrintUnitName;
    sheet.title = tr("操作记录");
    // An open end of the range says so instead of leaving "至" hanging.
    if (!from.isEmpty() && !to.isEmpty())
        sheet.noteLeft = tr("日期：%1 至 %2").arg(from, to);
    else if (!from.isEmpty())
        sheet.noteLeft = tr("日期：%1 以后").arg(from);
    else if (!to.isEmpty())
        sheet.noteLeft = tr("日期：%1 以前").arg(to);
    sheet.noteRight = tr("打印日期：%1").arg(session.TodayText);
    // The five headings line up by index with the five widths below.
    const QStringList headings = columnHeadings().split(u',');
    const int widths[] = {2300, 1100, 1500, 1000, 4600}; // the 10500 twips between the rules
    // 内容 says what changed: read whole, over as many lines as it takes.
    for (int i = 0; i < headings.size(); ++i)
        sheet.columns << ListColumn{headings[i], widths[i], false, i == 4};
    for (const Entry& e : rows)
        sheet.rows << QStringList{e.when, e.who, e.action, e.number, e.detail};
    // The same count as the export's total line, so the printed list and the export agree.
    sheet.totalLine = tr("共 %1 条记录").arg(rows.size());
    return sheet;
}
