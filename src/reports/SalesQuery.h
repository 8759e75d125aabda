#pragma once

#include "common/Decimal.h"
#include "common/ListPrint.h"
#include "common/Prompter.h"
#include "masterdata/ProductCatalog.h"
#include "reports/ExportTable.h"
#include "reports/QueryParts.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class Database;
class RowReader;
struct Session;

// What a selector of a query screen lists and what its text selects.
enum class Pick { None, Day, Month, Year, Product, Customer, Shipper, Number };

// One query type of the sales data query ("chaxun2"): captions, selectors and messages.
struct SalesQueryType
{
    int type = 0;
    QString title;
    QString firstLabel;
    Pick first = Pick::None;
    QString secondLabel;
    Pick second = Pick::None;
    QString missing; // empty: no check
    QString noRows;  // empty: nothing shown
};

// The sales data query: committed sales lines chosen by one of fourteen query types,
// with their total, the statement print ("对 帐 单") and the export. It reads songhuodan
// only and never touches a scratch table, so an open sales document stays as it is.
class SalesQuery
{
    Q_DECLARE_TR_FUNCTIONS(SalesQuery)

public:
    SalesQuery(const Database& db, const Session& session);

    static const QList<SalesQueryType>& types();
    // nullptr for a type this screen does not run.
    static const SalesQueryType* type(int type);
    // A selector's list, one text column named as the screen shows it.
    static ListQuery pickList(Pick pick);
    // The product selector while typing: catalogue products containing the text.
    static ListQuery productsLike(const QString& typed);

    struct Outcome
    {
        enum class Kind { Refused, Empty, Listed } kind = Kind::Empty;
        QString message; // under "提示", stop sign; empty: show nothing
        ListQuery grid;  // the grid's statement (also when empty)
    };
    // Checks the selection and tells whether any line is selected; the grid fetches its
    // rows as it scrolls. Throws DbError.
    Outcome run(int type, const QString& first, const QString& second) const;
    // The exact total of the selected lines (0 for a refused selection). Throws DbError.
    Decimal total(int type, const QString& first, const QString& second) const;
    // The statement of that total (thousandths, QueryParts::thousandths), for a reader of
    // its own; none for a refused selection.
    std::optional<ListQuery> totalQuery(int type, const QString& first, const QString& second) const;

    // The export of "输出数据" / "输出数据(图)" (pictures from imageDir, at most 300).
    ExportTable exportTable(int type, const QString& first, const QString& second, bool withPictures,
                            const QString& imageDir) const;
    // The statement "对 帐 单" of the same rows; `title` is the screen's title label.
    ListSheet statement(int type, const QString& first, const QString& second, const QString& title) const;

    static constexpr int MaxPictures = 300;

private:
    std::optional<Condition> condition(const SalesQueryType& t, const QString& first, const QString& second) const;
    std::unique_ptr<RowReader> rowsOf(const Condition& where) const;

    const Database& m_db;
    const Session& m_session;
};
