#pragma once

#include "common/Decimal.h"
#include "common/PrintCanvas.h"
#include "salesdesk/SlipLayouts.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

#include <optional>

class Database;
class ExportTable;
struct Session;

// "baojiadan": a quotation (or order form, or a document under the user's own title) put
// together line by line and printed; nothing is stored but its own working lines, which
// are kept apart from the desk's document.
class Quotation
{
public:
    Quotation(const Database& db, Session& session);

    enum class Title { Quotation, Order, Custom };
    // Sets QuoteTitle ("报 价 单", "订 货 单", or the custom text) and returns the screen
    // heading "开 " + title.
    QString chooseTitle(Title title, const QString& custom = {});
    QString heading() const;

    struct LineInput
    {
        QString customer, code, name, unit, quantity, price, amount, remark, date;
    };
    // Empty when stored, else the refusal's text (title "提示").
    QString addLine(const LineInput& in) const;
    // A scanned code: the product with that barcode or code goes on with quantity 1 at its
    // sale price, or, already on the quotation, its line's quantity goes up by 1. `in`
    // carries the customer, remark and date. Empty when stored, else the refusal; `unknown`
    // tells that no product has the code. Throws DbError.
    QString scan(const QString& code, const LineInput& in, bool* unknown = nullptr) const;
    // The refusal of a date box's text that is not a date "yyyy-mm-dd"; empty when it is.
    static QString dateProblem(const QString& text);
    // Removes one of its own lines; false when there is no such line. Throws DbError.
    bool deleteLine(qint64 id) const;

    // Starts and ends with no lines of its own (the desk's document is left alone).
    void clear() const;
    QList<SlipLine> lines() const;
    // Sum of the amounts, nullopt when there is no line.
    std::optional<Decimal> total() const;
    // Rows for the grid: id, kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu.
    QSqlQuery openGrid() const;

    ExportTable exportTable() const;

    // "dayin4": the quotation on the 210x140 sheet.
    struct Sheet
    {
        QString unitName, address, phone, title, customer, date;
        QList<SlipLine> lines;
    };
    Sheet sheet(const QString& customer, const QString& date) const;
    static void draw(PrintCanvas& canvas, const Sheet& sheet);

private:
    const Database& m_db;
    Session& m_session;
};
