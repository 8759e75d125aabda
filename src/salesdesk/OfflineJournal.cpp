/*
 * Keeps the sales made offline as JSON rows in the local copy's lixianxiaoshou table and later
 * replays each one on the server. Sale::toJson and Sale::fromJson turn a sale and its lines into a
 * compact object, with decimals as strings. keep writes an unsent row (state 0), nextUnsent reads
 * the oldest one, and markSent, markRefused and retry move a row between states 0, 1 and 2. upload
 * stores one sale on the server in a single transaction: it checks the identity and number,
 * matches every line's product, lowers stock, writes the lines, money and movements, and records
 * the identity so that a repeated upload is recognised.
 */
#include "salesdesk/OfflineJournal.h"

#include "common/Messages.h"
#include "datastore/Database.h"
#include "datastore/StockJournal.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"
#include "salesdesk/SalesCommit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace OfflineJournal {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("OfflineJournal", text);
}

// Local wall-clock time as text, stamped on a row when it is kept and when it is sent or refused.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Decimals travel as strings in the JSON; this reads one back through a QVariant.
Decimal dec(const QJsonValue& v)
{
    return Decimal::fromVariant(v.toVariant());
}

// Reads the journal rows matching the given WHERE clause in id order, which is the order the sales
// were kept; with first set, only the oldest row is fetched. The clause is pasted into the SQL
// text, so callers pass fixed conditions and put values in params.
QList<Entry> entries(const Database& local, const QString& where, const QVariantList& params, bool first = false)
{
    QList<Entry> out;
    local.forEachRow(QStringLiteral("SELECT id, zhuangtai, yuanyin, neirong FROM lixianxiaoshou WHERE %1 ORDER BY id%2")
                         .arg(where, first ? QStringLiteral(" LIMIT 1") : QString()),
                     params, [&](const QSqlQuery& q) {
                         Entry e;
                         e.id = q.value(0).toLongLong();
                         e.state = State(q.value(1).toInt());
                         e.reason = q.value(2).toString();
                         // A row whose content no longer parses is still returned, with a default
                         // sale and its reason replaced by a message, so it stays listed rather
                         // than vanishing.
                         if (auto sale = Sale::fromJson(q.value(3).toString().toUtf8()))
                             e.sale = *sale;
                         else
                             e.reason = tr("离线单的内容无法读取");
                         out.append(e);
                         return true;
                     });
    return out;
}

} // namespace

// Only the line fields listed here are written; the customer is not stored per line, because
// fromJson fills each line's kehu from the sale's customer.
QByteArray Sale::toJson() const
{
    QJsonArray rows;
    for (const Line& l : lines) {
        const ScratchTables::DeskLine& d = l.line;
        rows.append(QJsonObject{{QStringLiteral("code"), d.bianma},
                                {QStringLiteral("barcode"), l.barcode},
                                {QStringLiteral("name"), d.pinming},
                                {QStringLiteral("unit"), d.danwei},
                                {QStringLiteral("qty"), d.shuliang.toString()},
                                {QStringLiteral("price"), d.danjia.toString()},
                                {QStringLiteral("amount"), d.jine.toString()},
                                {QStringLiteral("remark"), d.beizhu},
                                {QStringLiteral("time"), d.shijian},
                                {QStringLiteral("shipper"), d.fahuoren},
                                {QStringLiteral("profit"), d.beiyong1.toString()},
                                {QStringLiteral("factor"), d.huansuan.toString()}});
    }
    // The payment is split into four flat keys, not a nested object; fromJson reads them back into
    // Payment in the order cash, wechat, alipay, card.
    QJsonObject o{{QStringLiteral("identity"), identity},
                  {QStringLiteral("number"), number},
                  {QStringLiteral("customer"), customer},
                  {QStringLiteral("operator"), operatorName},
                  {QStringLiteral("staff"), staff},
                  {QStringLiteral("date"), date},
                  {QStringLiteral("time"), time},
                  {QStringLiteral("total"), total.toString()},
                  {QStringLiteral("received"), received.toString()},
                  {QStringLiteral("discount"), discount.toString()},
                  {QStringLiteral("profit"), profit.toString()},
                  {QStringLiteral("cash"), paid.cash.toString()},
                  {QStringLiteral("wechat"), paid.wechat.toString()},
                  {QStringLiteral("alipay"), paid.alipay.toString()},
                  {QStringLiteral("card"), paid.card.toString()},
                  {QStringLiteral("lines"), rows}};
    // The change key is absent, not zero, when the sale has no change figure, so fromJson can
    // restore nullopt instead of a zero amount.
    if (change)
        o.insert(QStringLiteral("change"), change->toString());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Returns nullopt when the text is not a JSON object or lacks an identity or a number, the two
// fields upload relies on to find duplicates; any other missing field comes back empty.
std::optional<Sale> Sale::fromJson(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    Sale s;
    s.identity = o.value(QStringLiteral("identity")).toString();
    s.number = o.value(QStringLiteral("number")).toString();
    if (s.identity.isEmpty() || s.number.isEmpty())
        return std::nullopt;
    s.customer = o.value(QStringLiteral("customer")).toString();
    s.operatorName = o.value(QStringLiteral("operator")).toString();
    s.staff = o.value(QStringLiteral("staff")).toString();
    s.date = o.value(QStringLiteral("date")).toString();
    s.time = o.value(QStringLiteral("time")).toString();
    s.total = dec(o.value(QStringLiteral("total")));
    s.received = dec(o.value(QStringLiteral("received")));
    s.discount = dec(o.value(QStringLiteral("discount")));
    s.profit = dec(o.value(QStringLiteral("profit")));
    s.paid = Payment{dec(o.value(QStringLiteral("cash"))), dec(o.value(QStringLiteral("wechat"))),
                     dec(o.value(QStringLiteral("alipay"))), dec(o.value(QStringLiteral("card")))};
    if (o.contains(QStringLiteral("change")))
        s.change = dec(o.value(QStringLiteral("change")));
    // A missing or non-array lines key gives an empty array, so the sale has no lines and upload
    // refuses it later.
    for (const QJsonValue& v : o.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject r = v.toObject();
        Line l;
        l.barcode = r.value(QStringLiteral("barcode")).toString();
        ScratchTables::DeskLine& d = l.line;
        d.kehu = s.customer;
        d.bianma = r.value(QStringLiteral("code")).toString();
        d.pinming = r.value(QStringLiteral("name")).toString();
        d.danwei = r.value(QStringLiteral("unit")).toString();
        d.shuliang = dec(r.value(QStringLiteral("qty")));
        d.danjia = dec(r.value(QStringLiteral("price")));
        d.jine = dec(r.value(QStringLiteral("amount")));
        d.beizhu = r.value(QStringLiteral("remark")).toString();
        d.shijian = r.value(QStringLiteral("time")).toString();
        d.fahuoren = r.value(QStringLiteral("shipper")).toString();
        d.beiyong1 = dec(r.value(QStringLiteral("profit")));
        d.huansuan = dec(r.value(QStringLiteral("factor")));
        // A zero conversion factor is taken as 1, so the line counts in its own unit when upload
        // converts it to base units.
        if (d.huansuan.isZero())
            d.huansuan = Decimal::fromInt(1);
        s.lines.append(l);
    }
    return s;
}

// IF NOT EXISTS lets this run on every start. Because biaoshi is UNIQUE, keeping the same sale
// identity twice fails with a database error instead of adding a second row.
void ensure(const Database& local)
{
    local.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS lixianxiaoshou (id INTEGER PRIMARY KEY, "
                              "biaoshi TEXT NOT NULL UNIQUE, bianhao TEXT NOT NULL, neirong TEXT NOT NULL, "
                              "zhuangtai INTEGER NOT NULL DEFAULT 0, yuanyin TEXT, shijian TEXT, fasong TEXT)"))
        .finish();
}

// State 0 marks the row unsent; yuanyin and fasong stay empty until it is sent or refused. No
// transaction is opened here, so the row commits with whatever transaction the caller holds.
void keep(const Database& local, const Sale& sale)
{
    local.exec(QStringLiteral("INSERT INTO lixianxiaoshou(biaoshi, bianhao, neirong, zhuangtai, shijian) "
                              "VALUES (?, ?, ?, 0, ?)"),
               {sale.identity, sale.number, QString::fromUtf8(sale.toJson()), now()})
        .finish();
}

// Only the lowest id in state 0 is fetched, so sales go to the server one at a time in the order
// they were kept; a refused row no longer holds the later ones back.
std::optional<Entry> nextUnsent(const Database& local)
{
    const QList<Entry> found = entries(local, QStringLiteral("zhuangtai = 0"), {}, true);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Entry> refused(const Database& local)
{
    return entries(local, QStringLiteral("zhuangtai = 2"), {});
}

// The state is compared as its integer value, the enum's fixed 0, 1 or 2 as stored in zhuangtai.
int count(const Database& local, State state)
{
    return local.scalar(QStringLiteral("SELECT COUNT(*) FROM lixianxiaoshou WHERE zhuangtai = ?"), {int(state)}).toInt();
}

void markSent(const Database& local, qint64 id)
{
    // Without a sync of its own: a mark lost to a power cut only sends the sale again, and
    // the server finds it by its identity.
    WriteTransaction tx(local, WriteTransaction::Durability::Draft);
    // Clearing yuanyin drops any reason left over from an earlier refusal.
    local.exec(QStringLiteral("UPDATE lixianxiaoshou SET zhuangtai = 1, yuanyin = NULL, fasong = ? WHERE id = ?"),
               {now(), id})
        .finish();
    tx.commit();
}

// Runs under the transaction's default durability, not Draft as markSent does.
void markRefused(const Database& local, qint64 id, const QString& reason)
{
    WriteTransaction tx(local);
    local.exec(QStringLiteral("UPDATE lixianxiaoshou SET zhuangtai = 2, yuanyin = ?, fasong = ? WHERE id = ?"),
               {reason, now(), id})
        .finish();
    tx.commit();
}

// Only a refused row (state 2) goes back to unsent; a row in any other state is untouched. Its old
// reason stays until the next mark overwrites or clears it.
void retry(const Database& local, qint64 id)
{
    WriteTransaction tx(local);
    local.exec(QStringLiteral("UPDATE lixianxiaoshou SET zhuangtai = 0 WHERE id = ? AND zhuangtai = 2"), {id}).finish();
    tx.commit();
}

namespace {

// The line's product on the server: by code and name as sold, else by its barcode (recoded
// meanwhile), else its code (renamed), else its name.
qint64 productOf(const Database& server, const Line& l)
{
    const ScratchTables::DeskLine& d = l.line;
    // Each lookup takes the lowest matching id, so duplicates on the server resolve to the oldest
    // product; a lookup that finds nothing gives 0, and the next rule is tried.
    const auto idWhere = [&](const QString& where, const QVariantList& params) {
        return server.scalar(QStringLiteral("SELECT id FROM pinming WHERE %1 ORDER BY id LIMIT 1").arg(where), params)
            .toLongLong();
    };
    if (qint64 id = idWhere(QStringLiteral("bianma = ? AND pinming = ?"), {d.bianma, d.pinming.trimmed()}))
        return id;
    // The barcode rule runs only when the line carries a barcode.
    if (!l.barcode.isEmpty())
        if (qint64 id = idWhere(QStringLiteral("tiaoma = ?"), {l.barcode}))
            return id;
    if (qint64 id = idWhere(QStringLiteral("bianma = ?"), {d.bianma}))
        return id;
    // The last rule's result is returned as it stands: 0 here means none of the four rules found a
    // product.
    return idWhere(QStringLiteral("pinming = ?"), {d.pinming.trimmed()});
}

} // namespace

// Every refusal returns before tx.commit, so nothing of the refused sale is committed. reason is
// written only on Refused and may be null.
Outcome upload(const Database& server, const Sale& sale, const QString& terminal, QString* reason)
{
    const auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return Outcome::Refused;
    };
    WriteTransaction tx(server, WriteTransaction::Turn::Shared);
    // The identity is checked first: a sale stored on an earlier try whose mark was lost is found
    // here and answered AlreadyStored, not refused for its number.
    if (server.exists(QStringLiteral("SELECT 1 FROM danjubiaoshi WHERE biaoshi = ?"), {sale.identity}))
        return Outcome::AlreadyStored;
    // The number was made on the till, so the server may have issued it meanwhile; it is looked
    // for in both xianjin and danjubiaoshi.
    if (server.exists(QStringLiteral("SELECT 1 FROM xianjin WHERE bianhao = ?"), {sale.number})
        || server.exists(QStringLiteral("SELECT 1 FROM danjubiaoshi WHERE bianhao = ?"), {sale.number}))
        return refuse(tr("单号 %1 在服务器上已被另一张单据使用。").arg(sale.number));
    if (sale.lines.isEmpty())
        return refuse(tr("离线单没有商品行。"));

    // Every product is resolved before any write, so one missing product refuses the whole sale;
    // ids keeps the line order for the second loop.
    QList<qint64> ids;
    for (const Line& l : sale.lines) {
        const qint64 id = productOf(server, l);
        if (!id)
            return refuse(tr("商品“%1”（编码 %2）在服务器的商品库中已找不到（可能已被删除）。")
                              .arg(Messages::shortened(l.line.pinming.trimmed()), l.line.bianma));
        ids << id;
    }
    // The matched products are locked before their stock is read and lowered.
    tx.lockProducts(ids);

    // As the desk's sale: stock goes down line by line, in base units; prices charged stand.
    const ProductCatalog catalog(server);
    StockJournal::Pending movements;
    QStringList codes;
    QList<Product> products;
    // Index i pairs each line with ids[i] from the first loop.
    for (qsizetype i = 0; i < sale.lines.size(); ++i) {
        const ScratchTables::DeskLine& d = sale.lines[i].line;
        const auto product = catalog.byId(ids[i]);
        if (!product)
            return refuse(tr("商品“%1”在服务器的商品库中已找不到。").arg(Messages::shortened(d.pinming.trimmed())));
        // Quantity times the line's factor, in base units: 2 boxes at factor 12 give 24. It is
        // nullopt when the result needs more than six decimal places, and then the sale is
        // refused.
        const auto sold = PackUnits::baseQuantity(d.shuliang, d.huansuan);
        if (!sold)
            return refuse(tr("商品“%1”这一行的数量换算成基本单位超出了 6 位小数。").arg(Messages::shortened(d.pinming)));
        // Stock movements gather in movements and are written under the sale number only after the
        // money rows.
        SalesCommit::lowerStock(server, *product, *sold, product->code, product->unit, movements, sale.operatorName,
                                sale.customer);
        codes << product->code;
        products << *product;
    }

    // The customer row is locked, then created when missing; the Customers change is announced
    // only when a row was actually added.
    tx.lockCustomer(sale.customer);
    if (!server.exists(QStringLiteral("SELECT 1 FROM kehu WHERE kehu = ?"), {sale.customer})) {
        server.exec(QStringLiteral("INSERT INTO kehu(kehu) VALUES (?)"), {sale.customer}).finish();
        tx.changed(ShopChange::Customers);
    }
    for (qsizetype i = 0; i < sale.lines.size(); ++i) {
        const ScratchTables::DeskLine& d = sale.lines[i].line;
        // Under the product's name and code as the server knows them now, so that its
        // queries find the line.
        server.exec(QStringLiteral("INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, "
                                   "beizhu, bianhao, shijian, fahuoren, beiyong1, huansuan) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {sale.customer, products[i].code, products[i].name, d.danwei, d.shuliang.toString(),
                     d.danjia.toString(), d.jine.toString(), d.beizhu, sale.number, d.shijian, d.fahuoren,
                     d.beiyong1.toString(), d.huansuan.toString()})
            .finish();
    }
    // The totals, payment split and optional change go in exactly as charged on the till, not
    // recomputed from the server's current prices.
    SalesCommit::writeMoney(server, {sale.number, sale.customer, sale.operatorName, sale.date, sale.staff, sale.time,
                                     sale.total, sale.received, sale.discount, sale.profit, sale.paid, sale.change});
    movements.write(server, sale.number);
    // The identity row, with lixian set to 1, is what the start of a later upload of the same
    // identity finds; it joins the same transaction, so it exists only if the sale was stored.
    server.exec(QStringLiteral("INSERT INTO danjubiaoshi(biaoshi, bianhao, zhongduan, lixian, shijian) "
                               "VALUES (?, ?, ?, 1, ?)"),
                {sale.identity, sale.number, terminal, sale.date + QLatin1Char(' ') + sale.time})
        .finish();
    // The documents and the stock of each sold code are announced as changed with this
    // transaction, as the customers were above.
    tx.changed(ShopChange::Documents);
    tx.changed(ShopChange::Stock, codes);
    tx.commit();
    return Outcome::Stored;
}

} // namespace OfflineJournal
