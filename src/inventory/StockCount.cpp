/*
 * Runs stock counts. start opens a count over a scope and freezes its products in pandianfanwei
 * with kai = 1, so no other open count can take them. record stores each counter's figure per
 * product in pandianmingxi, together with the book stock at that moment. reviewOf compares counted
 * figures with those book figures; for a posted count it reads back what posting stored. post
 * moves the count from open to posted, applies each difference to pinming and the stock journal,
 * and stores the outcome. abandon closes a count without touching stock. Each write runs in one
 * WriteTransaction, and both closings clear kai.
 */
#include "inventory/StockCount.h"

#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/DocumentNumbers.h"
#include "datastore/StockJournal.h"
#include "inventory/CodePrefix.h"
#include "masterdata/EditRights.h"
#include "masterdata/ProductCatalog.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

namespace {

// The status texts stored in pandian.zhuangtai. open(), posted() and the conditional status
// updates compare against these exact strings.
const QString kOpen = QStringLiteral("进行中");
const QString kPosted = QStringLiteral("已过账");
const QString kAbandoned = QStringLiteral("已放弃");
// Stored as the scope text of a whole-shop count. wholeShop() recognises such a count only by this
// text, and only then does record let a product outside the range join.
const QString kWholeShop = QStringLiteral("全店");

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

Decimal dec(const QVariant& v)
{
    return Decimal::fromVariant(v);
}

QString qty(const Decimal& d)
{
    return d.toString();
}

// The stock's value as the desk keeps it: a stock below zero is worth nothing.
Decimal stockValue(const Decimal& stock, const Decimal& cost)
{
    // Example: stock 3 at cost 2.5 is worth 7.50. Stock -2 is worth 0 whatever the cost.
    return stock.isNegative() ? Decimal() : (stock * cost).rounded(2);
}

// Reads the columns by position, so the select list in kInfoColumns must keep this order: id,
// number, scope, blind flag, status, starter, start time, ender, end time, uncounted policy,
// gains, losses.
CountInfo infoFrom(const QSqlQuery& q)
{
    CountInfo c;
    c.id = q.value(0).toLongLong();
    c.number = q.value(1).toString();
    c.scope = q.value(2).toString();
    c.blind = q.value(3).toInt() != 0;
    c.status = q.value(4).toString();
    c.startedBy = q.value(5).toString();
    c.startedAt = q.value(6).toString();
    c.endedBy = q.value(7).toString();
    c.endedAt = q.value(8).toString();
    c.uncountedPolicy = q.value(9).toString();
    c.gains = dec(q.value(10));
    c.losses = dec(q.value(11));
    return c;
}

// Ends with a space so that a WHERE or ORDER BY clause can be appended directly.
const QString kInfoColumns = QStringLiteral(
    "SELECT id, bianhao, fanwei, mangpan, zhuangtai, kaishiren, kaishishijian, jieshuren, jieshushijian, weipan, "
    "pany, pank FROM pandian ");

QString stripWhere(const QString& sql)
{
    // Cuts off as many characters as "WHERE " has, so the condition can be wrapped in parentheses
    // and joined with OR. This relies on the condition starting with exactly that text.
    return sql.mid(QStringLiteral("WHERE ").size());
}

} // namespace

bool CountInfo::open() const
{
    return status == kOpen;
}

bool CountInfo::posted() const
{
    return status == kPosted;
}

bool CountInfo::wholeShop() const
{
    return scope == kWholeShop;
}

StockCount::StockCount(const Database& db, const Session& session) : m_db(db), m_session(session) {}

// Lookup order: barcode or code in the catalog, then a pack barcode, then the product name. A pack
// hit also sets the factor, so a scanned box later counts its contents. The id comes from
// StockJournal by code or by name. Blank text finds nothing.
std::optional<StockCount::Found> StockCount::findProduct(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const ProductCatalog catalog(m_db);
    std::optional<Product> p = catalog.byScan(t);
    Found f;
    if (!p) {
        const PackUnits packs(m_db);
        if (packs.any()) {
            if (const auto scanned = packs.byScan(t)) {
                p = scanned->product;
                f.factor = scanned->unit.factor;
            }
        }
    }
    if (p) {
        f.id = StockJournal::productIdByCode(m_db, p->code);
    } else {
        p = catalog.byName(t);
        if (!p)
            return std::nullopt;
        f.id = StockJournal::productIdByName(m_db, p->name);
    }
    f.code = p->code;
    f.name = p->name;
    return f;
}

// Each first-level category is followed by its second-level ones, so the list reads as a tree
// flattened in spfl id order. Second-level codes are built from the trimmed first-level code.
QList<StockCount::Category> StockCount::categories() const
{
    QList<Category> out;
    QList<Category> level1;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT shouhao, shangpinfenlei FROM spfl ORDER BY id"));
    while (q.next())
        level1 << Category{q.value(0).toString().trimmed(), q.value(1).toString()};
    for (const Category& c : level1) {
        out << c;
        QSqlQuery q2 = m_db.exec(ProductCatalog::level2List(c.code).sql, ProductCatalog::level2List(c.code).params);
        while (q2.next())
            out << Category{ProductCatalog::level2Code(c.code, q2.value(0).toString()), q2.value(0).toString()};
    }
    return out;
}

// Returns the lowest number among counts that still hold (kai = 1) any product matching the scope,
// or an empty string if none does. scopeSql is spliced in as a condition on pinming, and params
// bind its placeholders.
QString StockCount::overlapWith(const QString& scopeSql, const QVariantList& params) const
{
    return m_db
        .scalar(QStringLiteral("SELECT p.bianhao FROM pandianfanwei f JOIN pandian p ON p.id = f.pdid "
                               "WHERE f.kai = 1 AND f.spid IN (SELECT id FROM pinming WHERE %1) "
                               "ORDER BY p.bianhao LIMIT 1")
                    .arg(scopeSql),
                params)
        .toString();
}

// Builds one SQL condition and a readable scope text from the scope. Then, in one transaction, it
// checks that the scope has products and that no other count holds them, takes the next PD number,
// inserts the header, and copies each matching product's code, name and unit into pandianfanwei.
ActionResult StockCount::start(const CountScope& scope, bool blind) const
{
    if (m_session.CurrentUser.isEmpty())
        return ActionResult::refused(noRightsText());
    QString scopeSql;
    QVariantList params;
    QString scopeText;
    switch (scope.kind) {
    case CountScope::Kind::WholeShop:
        scopeSql = QStringLiteral("1 = 1");
        scopeText = kWholeShop;
        break;
    case CountScope::Kind::Categories: {
        QStringList parts;
        QStringList shown;
        for (const QString& c : scope.categories) {
            const QString prefix = c.trimmed();
            // Prefixes of any length other than 2 or 4 are skipped. If none remain, the start is
            // refused.
            if (prefix.size() != 2 && prefix.size() != 4)
                continue;
            const SqlCondition cond = codePrefixCondition(prefix);
            // Each prefix condition becomes one parenthesised group. Two prefixes give "(c1) OR
            // (c2)", with their params appended in the same order as the groups.
            parts << QStringLiteral("(%1)").arg(stripWhere(cond.sql).trimmed());
            params << cond.params;
            shown << prefix;
        }
        if (parts.isEmpty())
            return ActionResult::refused(tr("请选择要盘点的商品分类。"));
        scopeSql = parts.join(QStringLiteral(" OR "));
        scopeText = tr("分类：%1").arg(shown.join(QStringLiteral("、")));
        break;
    }
    case CountScope::Kind::Products: {
        QList<qint64> ids;
        for (const QString& p : scope.products) {
            if (p.trimmed().isEmpty())
                continue;
            const std::optional<Found> f = findProduct(p);
            if (!f)
                return ActionResult::refused(unknownProductText(p));
            // Two entries that resolve to the same product id are counted once.
            if (!ids.contains(f->id))
                ids << f->id;
        }
        if (ids.isEmpty())
            return ActionResult::refused(tr("请输入要盘点的商品。"));
        QStringList marks;
        for (qint64 id : ids) {
            marks << QStringLiteral("?");
            params << id;
        }
        // One placeholder per id: three products give "id IN (?,?,?)".
        scopeSql = QStringLiteral("id IN (%1)").arg(marks.join(QLatin1Char(',')));
        scopeText = tr("指定商品（%1种）").arg(ids.size());
        break;
    }
    }

    auto overlapRefusal = [this](const QString& other) {
        return ActionResult::refused(
            tr("所选商品已在盘点单%1中盘点，该盘点结束前不能再盘点这些商品。").arg(other));
    };
    QString number;
    try {
        WriteTransaction tx(m_db);
        if (!m_db.exists(QStringLiteral("SELECT 1 FROM pinming WHERE %1").arg(scopeSql), params))
            return ActionResult::refused(tr("所选范围内没有商品。"));
        // Checked inside the write transaction. If another till still gets in first, the insert
        // fails and the catch below names the count that won.
        const QString other = overlapWith(scopeSql, params);
        if (!other.isEmpty())
            return overlapRefusal(other);
        number = DocumentNumbers::takeInSeries(m_db, QStringLiteral("PD"));
        m_db.exec(QStringLiteral("INSERT INTO pandian(bianhao, fanwei, mangpan, zhuangtai, kaishiren, kaishishijian) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {number, scopeText, blind ? 1 : 0, kOpen, m_session.CurrentUser, now()})
            .finish();
        const qint64 id =
            m_db.scalar(QStringLiteral("SELECT id FROM pandian WHERE bianhao = ?"), {number}).toLongLong();
        // The header id leads the parameter list because its ? comes before the scope condition in
        // the statement below.
        QVariantList all{id};
        all << params;
        m_db.exec(QStringLiteral("INSERT INTO pandianfanwei(pdid, spid, kai, bianma, pinming, danwei) "
                                 "SELECT ?, id, 1, bianma, pinming, danwei FROM pinming WHERE %1")
                      .arg(scopeSql),
                  all)
            .finish();
        tx.audit(m_session, tr("开始盘点"), number, scopeText + (blind ? tr("，盲盘") : QString()));
        tx.changed(ShopChange::Documents);
        tx.commit();
    } catch (const DbError& e) {
        // Two tills starting at the same moment: the open-products index refused the
        // second; name the count that won.
        try {
            // The overlap is looked up again after the failure. If that lookup also fails, the
            // original error is reported.
            const QString other = overlapWith(scopeSql, params);
            if (!other.isEmpty())
                return overlapRefusal(other);
        } catch (const DbError&) {
        }
        return ActionResult::failed(tr("盘点没有开始。"), e.text());
    }
    return ActionResult::ok(number);
}

QList<CountInfo> StockCount::counts() const
{
    QList<CountInfo> out;
    QSqlQuery q = m_db.exec(kInfoColumns + QStringLiteral("ORDER BY id DESC"));
    while (q.next())
        out << infoFrom(q);
    return out;
}

std::optional<CountInfo> StockCount::count(const QString& number) const
{
    QSqlQuery q = m_db.exec(kInfoColumns + QStringLiteral("WHERE bianhao = ?"), {number});
    if (!q.next())
        return std::nullopt;
    return infoFrom(q);
}

ActionResult StockCount::scan(const QString& number, const QString& scanned) const
{
    // A scan records one of whatever was scanned. If it was a pack barcode, record multiplies that
    // one by the pack's factor.
    return record(number, scanned, Decimal::fromInt(1), Entry::Add, {});
}

ActionResult StockCount::enter(const QString& number, const QString& product, const QString& quantity,
                               Entry mode, const QString& unit) const
{
    // Validates the text first, so the parse and dereference below rely on quantityProblem having
    // accepted it.
    if (const std::optional<Notice> problem = quantityProblem(quantity))
        return {false, *problem, {}};
    return record(number, product, *Decimal::parse(quantity.trimmed()), mode, unit);
}

bool StockCount::packsInUse() const
{
    return PackUnits(m_db).any();
}

QStringList StockCount::unitsOf(const QString& product) const
{
    const PackUnits packs(m_db);
    if (!packs.any())
        return {};
    const std::optional<Found> found = findProduct(product);
    // Empty when no packs are defined or the product can't be found.
    const auto p = found ? ProductCatalog(m_db).byId(found->id) : std::nullopt;
    return p ? packs.unitNamesOf(*p) : QStringList();
}

// Only products that appear in baozhuang get an entry. reviewOf uses value(), which gives other
// products an empty list.
QHash<qint64, QList<PackUnit>> StockCount::packsByProduct() const
{
    QHash<qint64, QList<PackUnit>> out;
    const PackUnits packs(m_db);
    if (!packs.any())
        return out;
    QList<qint64> ids;
    m_db.forEachRow(QStringLiteral("SELECT DISTINCT spid FROM baozhuang"), {}, [&](const QSqlQuery& q) {
        ids << q.value(0).toLongLong();
        return true;
    });
    for (qint64 id : ids)
        out.insert(id, packs.of(id));
    return out;
}

QString StockCount::unknownProductText(const QString& text)
{
    return tr("没有条码或编号为“%1”的商品。").arg(text.trimmed());
}

QStringList StockCount::namesLike(const QString& text, int limit) const
{
    if (text.trimmed().isEmpty())
        return {};
    return ProductCatalog(m_db).searchNames(text.trimmed(), limit);
}

// Checks in order: blank, not a valid quantity by the shared number rules, then negative. Zero is
// accepted.
std::optional<Notice> StockCount::quantityProblem(const QString& quantity)
{
    if (quantity.trimmed().isEmpty())
        return Notice::stop(tr("请输入盘点数量。"));
    if (std::optional<Notice> problem = Notice::numberProblem(quantity, Messages::NumberKind::Quantity))
        return problem;
    const std::optional<Decimal> q = Decimal::parse(quantity.trimmed());
    if (!q || q->isNegative())
        return Notice::stop(tr("盘点数量不能小于零。"));
    return std::nullopt;
}

// Each counter keeps one line per product in a count. Add sums onto that counter's earlier figure
// and Replace overwrites it. Other counters' lines stay untouched, and reviewOf sums all of them.
ActionResult StockCount::record(const QString& number, const QString& product, const Decimal& typed,
                                Entry mode, const QString& unit) const
{
    if (m_session.CurrentUser.isEmpty())
        return ActionResult::refused(noRightsText());
    if (product.trimmed().isEmpty())
        return ActionResult::refused(tr("请扫描条码或输入商品编号。"));
    try {
        WriteTransaction tx(m_db);
        const std::optional<CountInfo> info = count(number);
        if (!info)
            return ActionResult::refused(tr("没有盘点单%1。").arg(number));
        if (!info->open())
            return ActionResult::refused(tr("盘点单%1%2，不能再录入。").arg(number, info->status));
        const std::optional<Found> found = findProduct(product);
        if (!found)
            return ActionResult::refused(unknownProductText(product));
        // Counted in a pack, stored in base units: one box of 200 scanned counts 200.
        Decimal factor = found->factor;
        // A named unit overrides any factor from a pack scan. A unit the product doesn't have is
        // refused instead of being counted in base units.
        if (!unit.trimmed().isEmpty()) {
            const auto p = ProductCatalog(m_db).byId(found->id);
            const auto chosen = p ? PackUnits(m_db).unitNamed(*p, unit) : std::nullopt;
            if (!chosen)
                return ActionResult::refused(tr("“%1”没有“%2”这个单位。").arg(found->name, unit.trimmed()));
            factor = chosen->factor;
        }
        // Example: 2 in a box of 200 gives 400 base units. If the result can't be represented, it
        // is refused.
        const std::optional<Decimal> base = PackUnits::baseQuantity(typed, factor);
        if (!base)
            return ActionResult::refused(tr("%1%2 折合成基本单位超出了六位小数或数量范围，请改一下数量或单位。")
                                             .arg(typed.toString(), unit.trimmed()));
        const Decimal quantity = *base;
        // A product outside the count's frozen range is refused, except in a whole-shop count.
        if (!m_db.exists(QStringLiteral("SELECT 1 FROM pandianfanwei WHERE pdid = ? AND spid = ?"),
                         {info->id, found->id})) {
            if (!info->wholeShop())
                return ActionResult::refused(tr("“%1”不在本次盘点的范围内。").arg(found->name));
            // A product made after a whole-shop count began joins it, unless another count
            // has it.
            const QString other = m_db.scalar(QStringLiteral("SELECT p.bianhao FROM pandianfanwei f JOIN pandian p "
                                                             "ON p.id = f.pdid WHERE f.kai = 1 AND f.spid = ?"),
                                              {found->id})
                                      .toString();
            if (!other.isEmpty())
                return ActionResult::refused(
                    tr("“%1”正在盘点单%2中盘点，不在本次盘点的范围内。").arg(found->name, other));
            // A joining product gets a copy of its current code, name and unit and is held with
            // kai = 1, the same as at start.
            m_db.exec(QStringLiteral("INSERT INTO pandianfanwei(pdid, spid, kai, bianma, pinming, danwei) "
                                     "SELECT ?, id, 1, bianma, pinming, danwei FROM pinming WHERE id = ?"),
                      {info->id, found->id})
                .finish();
        }
        // The book figure is the stock at the moment of this entry and is stored with the line.
        // reviewOf diffs against it, not against the stock at review time.
        const Decimal book = dec(
            m_db.scalar(QStringLiteral("SELECT COALESCE(shuliang, 0) FROM pinming WHERE id = ?"), {found->id}));
        const QVariant old = m_db.scalar(QStringLiteral("SELECT shuliang FROM pandianmingxi WHERE pdid = ? AND "
                                                        "spid = ? AND caozuoyuan = ?"),
                                         {info->id, found->id, m_session.CurrentUser});
        // Example: this counter's earlier figure is 12 and 5 is typed. Add stores 17; Replace
        // stores 5.
        const Decimal counted = mode == Entry::Replace ? quantity : dec(old) + quantity;
        // The line is written anew, so that its row id tells the order of the last entries
        // whatever the tills' clocks say: writes are one at a time on every database.
        if (old.isValid())
            m_db.exec(QStringLiteral("DELETE FROM pandianmingxi WHERE pdid = ? AND spid = ? AND caozuoyuan = ?"),
                      {info->id, found->id, m_session.CurrentUser})
                .finish();
        m_db.exec(QStringLiteral("INSERT INTO pandianmingxi(pdid, spid, caozuoyuan, shuliang, zhangmian, shijian) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {info->id, found->id, m_session.CurrentUser, counted.toString(), book.toString(), now()})
            .finish();
        tx.changed(ShopChange::Documents);
        tx.commit();
        return ActionResult::ok(tr("%1（%2）：%3").arg(found->name, found->code, qty(counted)));
    } catch (const DbError& e) {
        return ActionResult::failed(tr("盘点数量没有保存。"), e.text());
    }
}

// Code, name and unit come from the live product and fall back to the copy frozen in pandianfanwei
// once the product is deleted. A blind count leaves the book figure unset. mineOnly limits the
// list to the current user's lines.
QList<CountedLine> StockCount::lines(const QString& number, bool mineOnly) const
{
    QList<CountedLine> out;
    const std::optional<CountInfo> info = count(number);
    if (!info)
        return out;
    QVariantList params{info->id};
    QString mine;
    if (mineOnly) {
        // The trailing space keeps the clause apart from ORDER BY when spliced in.
        mine = QStringLiteral("AND m.caozuoyuan = ? ");
        params << m_session.CurrentUser;
    }
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT m.spid, COALESCE(p.bianma, f.bianma), COALESCE(p.pinming, f.pinming), "
                       "COALESCE(p.danwei, f.danwei), m.caozuoyuan, m.shuliang, m.zhangmian, m.shijian "
                       "FROM pandianmingxi m LEFT JOIN pinming p ON p.id = m.spid "
                       "LEFT JOIN pandianfanwei f ON f.pdid = m.pdid AND f.spid = m.spid "
                       "WHERE m.pdid = ? %1ORDER BY 2, m.spid, m.caozuoyuan")
            .arg(mine),
        params);
    while (q.next()) {
        CountedLine l;
        l.productId = q.value(0).toLongLong();
        l.code = q.value(1).toString();
        l.name = q.value(2).toString();
        l.unit = q.value(3).toString();
        l.counter = q.value(4).toString();
        l.quantity = dec(q.value(5));
        if (!info->blind)
            l.book = dec(q.value(6));
        l.at = q.value(7).toString();
        out << l;
    }
    return out;
}

ActionResult StockCount::mayReview(const QString& number) const
{
    const std::optional<CountInfo> info = count(number);
    if (!info)
        return ActionResult::refused(tr("没有盘点单%1。").arg(number));
    // A blind count may be reviewed only by an administrator, because review shows book figures.
    // Any other count passes.
    if (info->blind && !m_session.isAdministrator())
        return ActionResult::refused(tr("盲盘的账面数量只有管理员可以查看。"));
    return ActionResult::ok();
}

CountReview StockCount::review(const QString& number, Uncounted policy) const
{
    const std::optional<CountInfo> info = count(number);
    if (!info)
        return {};
    return reviewOf(*info, policy);
}

// A posted count is read back from the figures posting stored. An open one is worked out live from
// the entries and the current stock, under the given uncounted policy. Each line goes to the
// counted or the uncounted list, and its difference adds to gains or to losses by its sign.
CountReview StockCount::reviewOf(const CountInfo& info, Uncounted policy) const
{
    CountReview out;
    auto add = [&out](ReviewLine& l) {
        // Losses are totalled as positive numbers. A difference of -3 at cost 2 adds 3 to
        // lossQuantity and 6 to lossValue.
        if (l.difference.isNegative()) {
            out.lossQuantity += -l.difference;
            out.lossValue += -l.value;
        } else {
            out.gainQuantity += l.difference;
            out.gainValue += l.value;
        }
        (l.counted ? out.counted : out.uncounted) << l;
    };
    const QHash<qint64, QList<PackUnit>> packs = packsByProduct();

    if (info.posted()) {
        // What the posting stored, whatever has happened to the stock since.
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT f.spid, f.bianma, f.pinming, f.danwei, f.zhangmian, f.shipan, f.chayi, f.chengben, "
                           "f.chayijine, (SELECT COUNT(*) FROM pandianmingxi m WHERE m.pdid = f.pdid AND "
                           "m.spid = f.spid), p.id FROM pandianfanwei f LEFT JOIN pinming p ON p.id = f.spid "
                           "WHERE f.pdid = ? ORDER BY f.bianma, f.spid"),
            {info.id});
        while (q.next()) {
            // Positional initialisation, so the field order of ReviewLine must match. A line
            // counts as counted if any entry existed, and as deleted if the product row is gone.
            ReviewLine l{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(9).toLongLong() > 0, q.value(10).isNull(), dec(q.value(4)), dec(q.value(5)),
                         dec(q.value(6)), dec(q.value(7)), dec(q.value(8)), packs.value(q.value(0).toLongLong())};
            add(l);
        }
        return out;
    }

    // Counted sum and the book figure of the most recent entry, per product.
    struct Tally
    {
        Decimal sum;
        Decimal book;
    };
    QHash<qint64, Tally> tallies;
    {
        // Ordered by id within each product, so the book figure left in each tally comes from the
        // entry with the highest row id.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT spid, shuliang, zhangmian FROM pandianmingxi WHERE pdid = ? "
                                               "ORDER BY spid, id"),
                                {info.id});
        while (q.next()) {
            Tally& t = tallies[q.value(0).toLongLong()];
            t.sum += dec(q.value(1));
            t.book = dec(q.value(2));
        }
    }
    // Lists every product frozen in the range, including any that joined a whole-shop count later.
    // Live fields win over the frozen copy.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT f.spid, COALESCE(p.bianma, f.bianma), COALESCE(p.pinming, f.pinming), "
                       "COALESCE(p.danwei, f.danwei), p.id, COALESCE(p.shuliang, 0), COALESCE(p.jinhuojia, 0) "
                       "FROM pandianfanwei f LEFT JOIN pinming p ON p.id = f.spid WHERE f.pdid = ? "
                       "ORDER BY 2, f.spid"),
        {info.id});
    while (q.next()) {
        ReviewLine l;
        l.productId = q.value(0).toLongLong();
        l.code = q.value(1).toString();
        l.name = q.value(2).toString();
        l.unit = q.value(3).toString();
        l.deleted = q.value(4).isNull();
        const Decimal stock = dec(q.value(5));
        l.cost = dec(q.value(6));
        const auto t = tallies.constFind(l.productId);
        l.counted = t != tallies.constEnd();
        if (l.counted) {
            // Sales and purchases after the moment of counting are in the stock already and
            // not in the counted figure: the difference is taken against the book figure of
            // that moment, and posting adds it to the stock as it then stands. The moment is
            // the product's most recent entry: a product counted on two shelves at different
            // moments takes a sale from the shelf counted first, between the two entries, as
            // if it were still on that shelf (a gain of what was sold).
            l.book = t->book;
            l.counted_ = t->sum;
            // A deleted product that was counted keeps its figures but gets a zero difference, so
            // it moves no stock.
            l.difference = l.deleted ? Decimal() : t->sum - t->book;
        } else {
            // A deleted product that nobody counted is left out of the review.
            if (l.deleted)
                continue;
            l.book = stock;
            l.counted_ = Decimal();
            // Under AsZero, an uncounted stock of 8 gives a difference of -8, a loss of the whole
            // stock. Under Keep the difference is 0.
            l.difference = policy == Uncounted::AsZero ? -stock : Decimal();
        }
        // Example: a difference of -3 at cost 2.5 is worth -7.50.
        l.value = (l.difference * l.cost).rounded(2);
        l.packs = packs.value(l.productId);
        add(l);
    }
    return out;
}

// Only an administrator may post. The count is claimed first, then the review is worked out inside
// the same transaction. Each nonzero difference is added to the stock, the stock value is
// recomputed and the change is journalled. The outcome of every line is stored in pandianfanwei
// and the totals in pandian.
ActionResult StockCount::post(const QString& number, Uncounted policy) const
{
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    QStringList codes;
    CountReview r;
    try {
        WriteTransaction tx(m_db);
        std::optional<CountInfo> info = count(number);
        if (!info)
            return ActionResult::refused(tr("没有盘点单%1。").arg(number));
        // Taking the count first settles two tills posting it at once: only one of them
        // finds it still open.
        QSqlQuery taken = m_db.exec(QStringLiteral("UPDATE pandian SET zhuangtai = ?, jieshuren = ?, jieshushijian = ?, "
                                                   "weipan = ? WHERE id = ? AND zhuangtai = ?"),
                                    {kPosted, m_session.CurrentUser, now(), policyText(policy), info->id, kOpen});
        // Exactly one row changes only if the count was still open. Otherwise another till already
        // closed it, and the count's current status is reported.
        const int affected = taken.numRowsAffected();
        taken.finish();
        if (affected != 1) {
            const QString status =
                m_db.scalar(QStringLiteral("SELECT zhuangtai FROM pandian WHERE id = ?"), {info->id}).toString();
            return ActionResult::refused(tr("盘点单%1%2，不能再过账。").arg(number, status));
        }
        // A count without a single entry can't be posted.
        if (!m_db.exists(QStringLiteral("SELECT 1 FROM pandianmingxi WHERE pdid = ?"), {info->id}))
            return ActionResult::refused(nothingCountedText());

        // Still open as far as the review goes: the stock as it stands inside this
        // transaction, which no other till can change before it commits.
        r = reviewOf(*info, policy);
        for (const QList<ReviewLine>* part : {&r.counted, &r.uncounted}) {
            for (const ReviewLine& l : *part) {
                // Uncounted lines under Keep have no difference, and the single statement further
                // down writes their figures.
                if (!l.counted && policy == Uncounted::Keep)
                    continue; // written all at once below
                // The stock is moved by the difference instead of being set to the counted figure,
                // so sales after the moment of counting are kept. The value is then recomputed
                // from the new stock at the review's cost.
                if (!l.difference.isZero()) {
                    m_db.exec(QStringLiteral("UPDATE pinming SET shuliang = COALESCE(shuliang, 0) + ? WHERE id = ?"),
                              {l.difference.toString(), l.productId})
                        .finish();
                    const Decimal stock = dec(
                        m_db.scalar(QStringLiteral("SELECT COALESCE(shuliang, 0) FROM pinming WHERE id = ?"),
                                    {l.productId}));
                    m_db.exec(QStringLiteral("UPDATE pinming SET jine = ? WHERE id = ?"),
                              {stockValue(stock, l.cost).toString(), l.productId})
                        .finish();
                    // The journal line carries the signed difference. Its note reads 盘亏 for a loss
                    // and 盘盈 for a gain.
                    StockJournal::record(m_db, {l.productId, StockJournal::Kind::CountAdjust, number, l.difference,
                                                m_session.CurrentUser,
                                                l.difference.isNegative() ? tr("盘亏") : tr("盘盈")});
                    codes << l.code;
                }
                // shipan gets the counted figure for counted lines and 0 for lines zeroed under
                // AsZero.
                const bool zeroed = !l.counted && policy == Uncounted::AsZero;
                m_db.exec(QStringLiteral("UPDATE pandianfanwei SET bianma = ?, pinming = ?, danwei = ?, zhangmian = ?, "
                                         "shipan = ?, chayi = ?, chengben = ?, chayijine = ? WHERE pdid = ? AND spid = ?"),
                          {l.code, l.name, l.unit, l.book.toString(),
                           l.counted || zeroed ? QVariant(l.counted_.toString()) : QVariant(),
                           l.difference.toString(), l.cost.toString(), l.value.toString(), info->id, l.productId})
                    .finish();
            }
        }
        if (policy == Uncounted::Keep) {
            // A whole-shop count leaves most products uncounted: one statement keeps their
            // figures instead of one per product.
            const QString of = QStringLiteral("(SELECT %1 FROM pinming p WHERE p.id = pandianfanwei.spid)");
            // Uncounted products of this count get their current stock as the book figure, no
            // counted figure, and a zero difference. Code, name and unit fall back to the frozen
            // copy when the product is gone, and book and cost fall back to 0.
            m_db.exec(QStringLiteral("UPDATE pandianfanwei SET bianma = COALESCE(%1, bianma), "
                                     "pinming = COALESCE(%2, pinming), danwei = COALESCE(%3, danwei), "
                                     "zhangmian = COALESCE(%4, 0), shipan = NULL, chayi = 0, "
                                     "chengben = COALESCE(%5, 0), chayijine = 0 WHERE pdid = ? AND NOT EXISTS "
                                     "(SELECT 1 FROM pandianmingxi m WHERE m.pdid = pandianfanwei.pdid "
                                     "AND m.spid = pandianfanwei.spid)")
                          .arg(of.arg(QStringLiteral("bianma")), of.arg(QStringLiteral("pinming")),
                               of.arg(QStringLiteral("danwei")), of.arg(QStringLiteral("shuliang")),
                               of.arg(QStringLiteral("jinhuojia"))),
                      {info->id})
                .finish();
        }
        // Clearing kai frees every product of this count, because overlapWith and record look only
        // for kai = 1.
        m_db.exec(QStringLiteral("UPDATE pandianfanwei SET kai = NULL WHERE pdid = ?"), {info->id}).finish();
        m_db.exec(QStringLiteral("UPDATE pandian SET pany = ?, pank = ? WHERE id = ?"),
                  {r.gainValue.toString(), r.lossValue.toString(), info->id})
            .finish();
        tx.audit(m_session, tr("盘点过账"), number,
                 tr("盘盈%1（%2元），盘亏%3（%4元），未盘商品%5")
                     .arg(qty(r.gainQuantity), formatMoney(r.gainValue), qty(r.lossQuantity),
                          formatMoney(r.lossValue), policyText(policy)));
        // codes lists only the products whose stock changed.
        tx.changed(ShopChange::Kinds(ShopChange::Stock) | ShopChange::Products | ShopChange::Documents, codes);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(tr("盘点没有过账。"), e.text());
    }
    return ActionResult::doneSaying(tr("盘点单%1已过账：盘盈%2元，盘亏%3元。")
                                        .arg(number, formatMoney(r.gainValue), formatMoney(r.lossValue)),
                                    tr("提示"), Prompter::Icon::Information);
}

// Only the starter or an administrator may abandon a count. Stock and entries are left as they
// are, and the products are freed.
ActionResult StockCount::abandon(const QString& number) const
{
    try {
        WriteTransaction tx(m_db);
        const std::optional<CountInfo> info = count(number);
        if (!info)
            return ActionResult::refused(tr("没有盘点单%1。").arg(number));
        if (!m_session.isAdministrator() && info->startedBy != m_session.CurrentUser)
            return ActionResult::refused(noRightsText());
        QSqlQuery taken = m_db.exec(QStringLiteral("UPDATE pandian SET zhuangtai = ?, jieshuren = ?, jieshushijian = ? "
                                                   "WHERE id = ? AND zhuangtai = ?"),
                                    {kAbandoned, m_session.CurrentUser, now(), info->id, kOpen});
        const int affected = taken.numRowsAffected();
        taken.finish();
        // The status shown is the one read before the update.
        if (affected != 1)
            return ActionResult::refused(tr("盘点单%1%2，不能放弃。").arg(number, info->status));
        m_db.exec(QStringLiteral("UPDATE pandianfanwei SET kai = NULL WHERE pdid = ?"), {info->id}).finish();
        tx.audit(m_session, tr("放弃盘点"), number, info->scope);
        tx.changed(ShopChange::Documents);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(tr("盘点没有放弃。"), e.text());
    }
    return ActionResult::ok(number);
}
