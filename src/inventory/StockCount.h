#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"
#include "common/ListPrint.h"
#include "masterdata/PackUnits.h"
#include "reports/ExportTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct Session;

// What a new count covers: the whole shop, categories (two- or four-digit code prefixes) or
// products (by code or barcode).
struct CountScope
{
    enum class Kind { WholeShop, Categories, Products };
    Kind kind = Kind::WholeShop;
    QStringList categories;
    QStringList products;
};

// One count (pandian) as the list of counts shows it.
struct CountInfo
{
    qint64 id = 0;
    QString number;
    QString scope;
    bool blind = false;
    QString status; // 进行中, 已过账, 已放弃
    QString startedBy, startedAt, endedBy, endedAt;
    QString uncountedPolicy;
    Decimal gains, losses; // values posted

    bool open() const;
    bool posted() const;
    bool wholeShop() const;
};

// What one counter has counted of one product.
struct CountedLine
{
    qint64 productId = 0;
    QString code, name, unit;
    QString counter;
    Decimal quantity;
    std::optional<Decimal> book; // left out of a blind count
    QString at;
};

// One product of the review: the counted sum against the book figure at its most recent
// entry; a product nobody counted carries the stock as it stands.
struct ReviewLine
{
    qint64 productId = 0;
    QString code, name, unit;
    bool counted = false;
    bool deleted = false; // gone from the catalogue since the count began
    Decimal book;
    Decimal counted_;
    Decimal difference;
    Decimal cost;
    Decimal value; // of the difference, to the cent
    QList<PackUnit> packs; // the product's packs, for "3箱 40个" beside the base figures
};

struct CountReview
{
    QList<ReviewLine> counted;
    QList<ReviewLine> uncounted;
    Decimal gainQuantity, gainValue, lossQuantity, lossValue;
};

// Stocktaking while the shop keeps selling: several counters on several tills count into
// one count, each line committed at once; an administrator reviews and posts the
// differences to the stock in one transaction.
class StockCount
{
    Q_DECLARE_TR_FUNCTIONS(StockCount)

public:
    enum class Entry { Add, Replace };
    enum class Uncounted { Keep, AsZero };

    StockCount(const Database& db, const Session& session);

    static QString keepText() { return tr("保持不变"); }
    static QString zeroText() { return tr("按零计"); }
    static QString policyText(Uncounted policy) { return policy == Uncounted::Keep ? keepText() : zeroText(); }

    // The categories a count may cover, in catalogue order: each first-level category
    // ("05", "05、五金") followed by its second-level ones ("0501", "01、螺丝螺母"). Throws DbError.
    struct Category
    {
        QString code;
        QString entry;
    };
    QList<Category> categories() const;

    // Starts a count; the value is its number ("PD000001"). Refused when any of its products
    // is in another open count, naming that count.
    ActionResult start(const CountScope& scope, bool blind) const;

    // Newest first. Throws DbError.
    QList<CountInfo> counts() const;
    std::optional<CountInfo> count(const QString& number) const;

    // A scan (barcode or code) adds 1; a pack's barcode adds the pack's base units. The value
    // says what the counter's line now holds.
    ActionResult scan(const QString& number, const QString& scanned) const;
    // A typed quantity for a product named by barcode, code or name: added to or replacing
    // what this counter has counted of it. The quantity is in `unit` (one of the product's
    // units; empty: the pack a pack barcode names, else the base unit) and is stored in base
    // units.
    ActionResult enter(const QString& number, const QString& product, const QString& quantity, Entry mode,
                       const QString& unit = {}) const;
    // Whether any product has a pack (the entry offers units then). Throws DbError.
    bool packsInUse() const;
    // The units a product named by barcode, code or name may be counted in, base first, when
    // it has packs; empty otherwise. Throws DbError.
    QStringList unitsOf(const QString& product) const;

    // The lines of this count: this counter's only, or everybody's. Throws DbError.
    QList<CountedLine> lines(const QString& number, bool mineOnly) const;
    // Refused to an operator on a blind count.
    ActionResult mayReview(const QString& number) const;
    // Throws DbError.
    CountReview review(const QString& number, Uncounted policy) const;

    // Administrators only, one transaction; a count is posted once.
    ActionResult post(const QString& number, Uncounted policy) const;
    ActionResult abandon(const QString& number) const;

    // The sheet to count on paper, in shelf order; the book figure only on a count that is
    // not blind. Throws DbError.
    ListSheet countSheet(const QString& number) const;
    ExportTable countSheetExport(const QString& number) const;
    // The posted result. Refused (nullopt, with `refusal`) before posting. Throws DbError.
    std::optional<ListSheet> resultSheet(const QString& number, QString* refusal) const;
    std::optional<ExportTable> resultExport(const QString& number, QString* refusal) const;

    // Why a typed count is refused (not a number, below zero, more decimals than a quantity
    // keeps, empty); nullopt when it may be entered.
    static std::optional<Notice> quantityProblem(const QString& quantity);

    // The refusal of a text that names no product by barcode, code or name.
    static QString unknownProductText(const QString& text);
    // Names containing the text, for the counter to choose from (at most `limit`). Throws DbError.
    QStringList namesLike(const QString& text, int limit = 50) const;

    static QString nothingCountedText() { return tr("没有盘点数据，不能过账。"); }

private:
    struct Found
    {
        qint64 id = 0;
        QString code, name;
        Decimal factor = Decimal::fromInt(1); // a pack's barcode names that pack
    };
    std::optional<Found> findProduct(const QString& text) const;
    ActionResult record(const QString& number, const QString& product, const Decimal& quantity, Entry mode,
                        const QString& unit) const;
    // The packs of the products that have any (none looked up in a shop without packs).
    QHash<qint64, QList<PackUnit>> packsByProduct() const;
    QString overlapWith(const QString& scopeSql, const QVariantList& params) const;
    CountReview reviewOf(const CountInfo& info, Uncounted policy) const;
    // The figures a posted count stored, with the count; nullopt before posting.
    std::optional<CountReview> postedReview(const QString& number, CountInfo* info) const;

    const Database& m_db;
    const Session& m_session;
};
