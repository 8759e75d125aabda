#pragma once

#include "datastore/ShopChange.h"
#include "masterdata/ListFile.h"
#include "masterdata/PackUnits.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;
struct Session;

// "导入商品/客户/供货商": a product, customer or supplier list from a spreadsheet. Its
// columns are matched to the shop's fields by their headings (the screen may change the
// matching); a preview tells for every row what importing will do; the import writes all
// rows that are not refused in one transaction, or nothing.
class ListImport
{
    Q_DECLARE_TR_FUNCTIONS(ListImport)

public:
    enum class Kind { Products, Customers, Suppliers };

    // The fields of a kind, in the order of its template; field 0 is the name, the key.
    struct Field
    {
        QString heading;      // as the template writes it: "商品名称"
        QStringList synonyms; // other headings taken for it
        bool number = false;  // a price or a quantity
    };
    static QList<Field> fields(Kind kind);
    static QString kindName(Kind kind); // "商品", "客户", "供货商"

    // Products' fields by index.
    enum ProductField { Code, Name, Spec, Unit, Cost, Price, Wholesale, Stock, Barcode, Level1, Level2, FirstPackField };
    // Up to two packs a row may give, five fields each from FirstPackField: "包装1",
    // "包装1换算", "包装1条码", "包装1零售价", "包装1批发价".
    enum PackPart { PackName, PackFactor, PackBarcode, PackRetail, PackWholesale, PackParts };
    static constexpr int kPacksPerRow = 2;
    static int packField(int pack, PackPart part) { return FirstPackField + pack * PackParts + part; }
    static bool isPackField(Kind kind, int field) { return kind == Kind::Products && field >= FirstPackField; }

    // The file's rows split into the heading row and the data rows under it.
    struct Sheet
    {
        QString fileName;
        QStringList headings;
        QList<ListFile::Row> rows;
    };
    // The heading row is the first of the first ten that names a field of the kind (an
    // export of this program has its title lines above it); else the first row.
    static Sheet sheetOf(const ListFile& file, Kind kind, const QString& fileName);
    // For each column, the field its heading names (-1: not imported). A field is taken by
    // its first column only.
    static QList<int> matchHeadings(const QStringList& headings, Kind kind);

    enum class Verdict { New, UpdateByName, UpdateByCode, Refused };
    static QString verdictText(Verdict verdict); // "新增", "按名称更新", "按编号更新", "不导入"

    struct RowPlan
    {
        int line = 0; // the row's line in the file
        Verdict verdict = Verdict::Refused;
        QString reason;       // why refused; for the others, what else to know (a cut text)
        QStringList values;   // per field, as it will be stored (empty: left as it is)
        QString code;         // products: the code kept or given
        qint64 id = 0;        // the row updated
        // Products whose row gives packs: all the product's packs after the import (those
        // the row names added or updated by name, the others kept).
        std::optional<QList<PackUnit>> packs;
    };
    struct Preview
    {
        QString refusal; // the whole file cannot be imported (no name column …)
        QList<RowPlan> rows;
        // Categories the file names that the shop does not have yet, as "一级 / 二级", or as
        // written when the file has one category column.
        QStringList unknownCategories;
        // The file's one category column is matched against the names of both levels; the
        // first-level categories are where new ones may go (as "12、文具").
        bool oneCategoryColumn = false;
        QStringList level1Entries;
        int added = 0, updated = 0, refused = 0;
    };
    struct Options
    {
        bool createCategories = false; // the unknown categories are made by the import
        // With one category column: the first-level code the new categories go under as
        // second-level ones; empty makes each a first-level category with a second-level one
        // of the same name, where its products go.
        QString newCategoriesUnder;
    };

    // Longest name kept (longer is refused) and longest other text (longer is cut).
    static constexpr int kMaxName = 200;
    static constexpr int kMaxText = 500;

    ListImport(const Database& db, const Session& session);

    // What importing would do. Throws DbError.
    Preview preview(Kind kind, const Sheet& sheet, const QList<int>& mapping, const Options& options) const;

    struct Result
    {
        bool ok = false;
        bool cancelled = false;
        QString message;
        int added = 0, updated = 0, refused = 0;
        // What the import changed: run on a connection of its own (off the interface
        // thread), the window tells its own connection's listeners.
        ShopChange changed;
    };
    // Told rows done of all; false cancels, and nothing is written.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // Plans again inside the transaction and writes what is not refused; administrators only.
    Result apply(Kind kind, const Sheet& sheet, const QList<int>& mapping, const Options& options,
                 const Progress& progress = {}) const;

    // "导出模板": an empty .xlsx with the kind's headings. False with the reason when it
    // could not be written.
    static bool writeTemplate(Kind kind, const QString& path, QString* error);

private:
    const Database& m_db;
    const Session& m_session;
};
