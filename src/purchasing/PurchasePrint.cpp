/*
 * Turns the scratch document or a purchase query's rows into a PurchaseSheet, then into the
 * generic list that ListPrint paginates and draws, or into an export table. PurchaseSheets reads
 * the lines together with session details such as company, contact, user and date. listOf maps a
 * sheet onto ListSheet notes, eight columns and a total line, and each PurchasePrint call rebuilds
 * that list from the sheet before handing it to ListPrint.
 */
#include "purchasing/PurchasePrint.h"

#include "common/Formats.h"
#include "common/ListPrint.h"
#include "common/Session.h"
#include "datastore/ScratchTables.h"
#include "masterdata/ProductImages.h"

#include <QDate>

namespace {

// The cell order must match the eight columns set up in listOf: code, name, unit, quantity, price,
// amount, supplier, time.
QStringList cellsOf(const PurchaseRow& r)
{
    return {r.code, r.name, r.unit, r.quantity.toString(), formatPrice(r.price), formatMoney(r.amount),
            r.supplier, r.date};
}

ListSheet listOf(const PurchaseSheet& sheet)
{
    ListSheet list;
    list.company = sheet.company;
    list.contact = sheet.contact;
    list.title = sheet.title;
    // Number on the left, date in the middle, the person in charge on the right.
    if (!sheet.number.isEmpty())
        list.noteLeft = PurchasePrint::tr("单号：%1").arg(sheet.number);
    // A query prints the day of printing, so its date note gets a different label from a
    // document's own date.
    if (!sheet.date.isEmpty())
        list.noteCentre = (sheet.isQuery ? PurchasePrint::tr("打印日期：%1") : PurchasePrint::tr("日期：%1"))
                              .arg(sheet.date);
    if (!sheet.person.isEmpty())
        list.noteRight = PurchasePrint::tr("负责人：%1").arg(sheet.person);
    // The widths add up to 10500, and only quantity, price and amount carry the extra true flag.
    list.columns = {
        {PurchasePrint::tr("商品编号"), 1000},      {PurchasePrint::tr("商品名称及规格"), 2700},
        {PurchasePrint::tr("单位"), 600},           {PurchasePrint::tr("数量"), 900, true},
        {PurchasePrint::tr("单价"), 1000, true},    {PurchasePrint::tr("金额"), 1200, true},
        {PurchasePrint::tr("供货单位"), 1900},      {PurchasePrint::tr("时间"), 1200},
    };
    for (const PurchaseRow& r : sheet.rows)
        list.rows << cellsOf(r);
    // The total is the sheet's own sum, taken as it is, not added up again from the rows here.
    list.totalLine = PurchasePrint::tr("合计金额：%1元").arg(formatMoney(sheet.total));
    return list;
}

} // namespace

PaperFormat PurchasePrint::paper()
{
    return ListPrint::paper();
}

int PurchasePrint::pageCount(const PurchaseSheet& sheet)
{
    // Only the row count decides how many pages there are; headings and totals do not change it.
    return ListPrint::pageCount(sheet.rows.size());
}

void PurchasePrint::drawPage(PrintCanvas& canvas, const PurchaseSheet& sheet, int page)
{
    ListPrint::drawPage(canvas, listOf(sheet), page);
}

// The ListSheet is built anew from the sheet on every call.
PrintLayout PurchasePrint::pagesLayout(const PurchaseSheet& sheet)
{
    return ListPrint::pagesLayout(listOf(sheet));
}

PurchaseSheets::PurchaseSheets(const Database& db, const Session& session) : m_db(db), m_session(session) {}

PurchaseSheet PurchaseSheets::forDocument(PurchaseDocument::Mode mode, const QString& number,
                                          const QString& date) const
{
    PurchaseSheet sheet;
    // Any mode other than Order or Return is titled as a stock-in note.
    sheet.title = mode == PurchaseDocument::Mode::Order    ? tr("采 购 单")
                  : mode == PurchaseDocument::Mode::Return ? tr("退 货 单")
                                                           : tr("进 货 单");
    sheet.company = m_session.PrintUnitName;
    sheet.contact = ListPrint::contactLine(m_session);
    // An order has no purchase number, so its sheet shows none even when one is passed in.
    if (mode != PurchaseDocument::Mode::Order)
        sheet.number = number;
    sheet.date = date;
    sheet.person = m_session.CurrentUser;
    // Each scratch line becomes a row, with the current user and the passed number on every row;
    // the total adds the stored line amounts, so 12.50 and 7.30 give 19.80.
    for (const auto& l : ScratchTables(m_db).documentLines()) {
        sheet.rows.append({l.bianma, l.pinming, l.danwei, l.shuliang, l.danjia, l.jine, l.beizhu, l.shijian,
                           m_session.CurrentUser, number});
        sheet.total += l.jine;
    }
    return sheet;
}

PurchaseSheet PurchaseSheets::forQuery(int mode, const PurchaseListing& listing, const QString& number) const
{
    PurchaseSheet sheet;
    sheet.title = PurchaseQueries::isReturnMode(mode) ? tr("退货查询") : tr("进货查询");
    sheet.isQuery = true;
    sheet.company = m_session.PrintUnitName;
    sheet.contact = ListPrint::contactLine(m_session);
    sheet.rows = PurchaseQueries(m_db, m_session).rows(listing);
    // TodayText, when the session sets it, takes precedence over the system date.
    sheet.date = m_session.TodayText.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                               : m_session.TodayText;
    sheet.person = m_session.CurrentUser;
    // Looked up by number, the sheet shows the number the rows carry, which can be the padded form
    // of what was typed, for example 000012 for 12.
    if (mode == PurchaseQueries::ByNumber && !sheet.rows.isEmpty())
        sheet.number = sheet.rows.constFirst().number;
    else
        sheet.number = number;
    for (const auto& r : sheet.rows)
        sheet.total += r.amount;
    return sheet;
}

ExportTable PurchaseSheets::exportTable(const PurchaseSheet& sheet, bool withPictures, const QString& imageDir) const
{
    ExportTable t;
    t.setHeadingFrom(m_session);
    t.setColumnHeadings(exportHeading());
    // Spaced titles lose their spaces for the sheet name, so "退 货 单" becomes "退货单".
    t.sheetName = sheet.title.simplified().remove(QLatin1Char(' '));
    if (withPictures)
        t.pictureColumn = u'J';
    // A picture path is looked up by the trimmed product name, and only when pictures are wanted;
    // otherwise the row gets an empty path.
    for (const PurchaseRow& r : sheet.rows)
        t.addRow({ExportCell::text(r.code.trimmed()), ExportCell::text(r.name), ExportCell::text(r.unit),
                  ExportCell::number(r.quantity), ExportCell::price(r.price), ExportCell::money(r.amount),
                  ExportCell::text(r.supplier), ExportCell::text(r.date)},
                 withPictures ? ProductImages::existingPathFor(imageDir, r.name.trimmed()) : QString());
    t.setTotalAmount(sheet.total);
    return t;
}
