#include "purchasing/PurchasePrint.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/ScratchTables.h"
#include "masterdata/ProductImages.h"

#include <QDate>

#include <algorithm>
#include <memory>

namespace {

// A4 portrait, in twips.
constexpr int PageWidth = 11906;
constexpr int Left = 700;
constexpr int Right = PageWidth - 700;
constexpr int HeaderY = 1900;
constexpr int FirstRowY = 2250;
constexpr int RowHeight = 330;
constexpr int BodyBottom = 15700;
constexpr int FooterY = 16100;
constexpr int TextSize = 9;

struct Column
{
    const char* heading;
    int width;
    bool rightAligned;
};

const Column kColumns[] = {
    {"商品编号", 1000, false}, {"商品名称及规格", 2700, false}, {"单位", 600, false},
    {"数量", 900, true},       {"单价", 1000, true},             {"金额", 1200, true},
    {"供货单位", 1900, false}, {"时间", 1200, false},
};
constexpr int ColumnCount = int(std::size(kColumns));
constexpr int CellPadding = 60;

// Rows on a page; the last page also holds the total line.
constexpr int RowsPerPage = (BodyBottom - FirstRowY) / RowHeight - 1;

QString fitted(const PrintCanvas& canvas, const QString& text, int width)
{
    if (canvas.textWidth(TextSize, text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("…");
    QString t = text;
    while (!t.isEmpty() && canvas.textWidth(TextSize, t + ellipsis) > width)
        t.chop(1);
    return t + ellipsis;
}

void printCentred(PrintCanvas& canvas, int y, int size, const QString& text)
{
    canvas.printAt(std::max(Left, (PageWidth - canvas.textWidth(size, text)) / 2), y, size, text);
}

QStringList cellsOf(const PurchaseRow& r)
{
    return {r.code, r.name, r.unit, r.quantity.toString(), formatPrice(r.price), formatMoney(r.amount),
            r.supplier, r.date};
}

} // namespace

PaperFormat PurchasePrint::paper()
{
    return {QStringLiteral("A4"), QSizeF(210, 297)};
}

int PurchasePrint::pageCount(const PurchaseSheet& sheet)
{
    return std::max<int>(1, int((sheet.rows.size() + RowsPerPage - 1) / RowsPerPage));
}

void PurchasePrint::drawPage(PrintCanvas& canvas, const PurchaseSheet& sheet, int page)
{
    const int pages = pageCount(sheet);
    if (!sheet.company.isEmpty())
        printCentred(canvas, 450, 14, sheet.company);
    printCentred(canvas, 900, 18, sheet.title);

    // Number on the left, date in the middle, the person in charge on the right.
    if (!sheet.number.isEmpty())
        canvas.printAt(Left, 1450, 10, tr("单号：%1").arg(sheet.number));
    if (!sheet.date.isEmpty())
        printCentred(canvas, 1450, 10,
                     (sheet.isQuery ? tr("打印日期：%1") : tr("日期：%1"))
                         .arg(sheet.date));
    if (!sheet.person.isEmpty()) {
        const QString person = tr("负责人：%1").arg(sheet.person);
        canvas.printAt(Right - canvas.textWidth(10, person), 1450, 10, person);
    }

    canvas.line(Left, HeaderY - 60, Right, HeaderY - 60);
    int x = Left;
    for (const Column& c : kColumns) {
        const QString heading = tr(c.heading);
        const int tx = c.rightAligned ? x + c.width - CellPadding - canvas.textWidth(TextSize, heading)
                                      : x + CellPadding;
        canvas.printAt(tx, HeaderY, TextSize, heading);
        x += c.width;
    }
    canvas.line(Left, FirstRowY - 60, Right, FirstRowY - 60);

    const int first = page * RowsPerPage;
    const int last = std::min<int>(int(sheet.rows.size()), first + RowsPerPage);
    int y = FirstRowY;
    for (int i = first; i < last; ++i, y += RowHeight) {
        const QStringList cells = cellsOf(sheet.rows.at(i));
        x = Left;
        for (int c = 0; c < ColumnCount; ++c) {
            const QString text = fitted(canvas, cells.at(c), kColumns[c].width - 2 * CellPadding);
            const int tx = kColumns[c].rightAligned
                               ? x + kColumns[c].width - CellPadding - canvas.textWidth(TextSize, text)
                               : x + CellPadding;
            canvas.printAt(tx, y, TextSize, text);
            x += kColumns[c].width;
        }
    }
    canvas.line(Left, y, Right, y);
    if (page == pages - 1) {
        const QString total = tr("合计金额：%1元").arg(formatMoney(sheet.total));
        canvas.printAt(Right - CellPadding - canvas.textWidth(10, total), y + 120, 10, total);
    }
    const QString pageText = tr("第 %1 页  共 %2 页").arg(page + 1).arg(pages);
    printCentred(canvas, FooterY, TextSize, pageText);
}

PrintLayout PurchasePrint::pagesLayout(const PurchaseSheet& sheet)
{
    // A preview repaints from the first job again, so the page wraps around.
    auto next = std::make_shared<int>(0);
    const int pages = pageCount(sheet);
    return [sheet, next, pages](PrintCanvas& canvas) { drawPage(canvas, sheet, (*next)++ % pages); };
}

PurchaseSheets::PurchaseSheets(const Database& db, const Session& session) : m_db(db), m_session(session) {}

PurchaseSheet PurchaseSheets::forDocument(PurchaseDocument::Mode mode, const QString& number,
                                          const QString& date) const
{
    PurchaseSheet sheet;
    sheet.title = mode == PurchaseDocument::Mode::Order    ? tr("采 购 单")
                  : mode == PurchaseDocument::Mode::Return ? tr("退 货 单")
                                                           : tr("进 货 单");
    sheet.company = m_session.CompanyName;
    if (mode != PurchaseDocument::Mode::Order)
        sheet.number = number;
    sheet.date = date;
    sheet.person = m_session.CurrentUser;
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
    sheet.company = m_session.CompanyName;
    sheet.rows = PurchaseQueries(m_db, m_session).rows(listing);
    sheet.date = m_session.TodayText.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                               : m_session.TodayText;
    sheet.person = m_session.CurrentUser;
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
    t.sheetName = sheet.title.simplified().remove(QLatin1Char(' '));
    if (withPictures)
        t.pictureColumn = u'J';
    for (const PurchaseRow& r : sheet.rows)
        t.addRow({ExportCell::text(r.code.trimmed()), ExportCell::text(r.name), ExportCell::text(r.unit),
                  ExportCell::number(r.quantity), ExportCell::price(r.price), ExportCell::money(r.amount),
                  ExportCell::text(r.supplier), ExportCell::text(r.date)},
                 withPictures ? ProductImages::existingPathFor(imageDir, r.name.trimmed()) : QString());
    t.setTotalAmount(sheet.total);
    return t;
}
