/*
 * Builds the typed cells and the fixed parts of an ExportTable: factory functions make text or
 * number cells, and the setters fill the heading lines, the column headings and the total rows
 * that XlsxWriter then lays out.
 */
#include "reports/ExportTable.h"

#include "common/Formats.h"
#include "common/Session.h"

ExportCell ExportCell::text(const QString& value)
{
    ExportCell c;
    c.m_kind = Kind::Text;
    c.m_text = value;
    return c;
}

ExportCell ExportCell::number(const Decimal& value, int decimals)
{
    ExportCell c;
    c.m_kind = Kind::Number;
    c.m_number = value;
    // Any negative count becomes -1; a larger count is capped at Decimal::Decimals.
    c.m_decimals = decimals < 0 ? -1 : qMin(decimals, Decimal::Decimals);
    return c;
}

void ExportTable::setHeadingFrom(const Session& session)
{
    headingLines = {session.PrintUnitName, session.PrintAddress, session.PrintPhone};
}

void ExportTable::setColumnHeadings(const QString& commaSeparated)
{
    // Empty parts are kept, so an empty line gives one empty heading.
    columnHeadings = commaSeparated.split(QLatin1Char(','));
}

void ExportTable::setTotalAmount(const Decimal& total)
{
    totalLine = {ExportCell::text(tr("合计金额：") + formatMoney(total) + tr("元"))};
}

void ExportTable::setTotalTexts(const QStringList& texts)
{
    totalLine.clear();
    moreTotalLines.clear();
    // The first text fills totalLine and each later one gets its own row; an empty list leaves no
    // total at all.
    for (const QString& text : texts) {
        if (totalLine.isEmpty())
            totalLine = {ExportCell::text(text)};
        else
            moreTotalLines.append({ExportCell::text(text)});
    }
}

ExportRow& ExportTable::addRow(QList<ExportCell> cells, const QString& picturePath)
{
    // The reference stays valid only until rows next changes.
    rows.append(ExportRow{std::move(cells), picturePath});
    return rows.last();
}

int ExportTable::columnIndex(QChar letter)
{
    // Lower case counts as upper, so 'h' gives 7.
    const char16_t u = letter.toUpper().unicode();
    return (u >= u'A' && u <= u'Z') ? int(u - u'A') : -1;
}
