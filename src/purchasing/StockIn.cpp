/*
 * Builds one stock-in document and commits it. addLine checks the operator and the typed line,
 * then, in one write transaction, picks the product code (codeFor), checks the barcode
 * (barcodeProblem) and adds the line to the scratch document. payNow only stores what the commit
 * will record as paid. commit hands PurchaseLines::commit a callback that posts each scratch line,
 * inserts or updates its pinming row with averaged cost, journals the stock, adds suppliers not
 * yet listed, and sums the amount per supplier. recordPayment then turns those sums and the
 * payment into fukuan rows.
 */
#include "purchasing/StockIn.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "datastore/StockJournal.h"
#include "masterdata/Barcode.h"
#include "purchasing/AverageCost.h"
#include "purchasing/SupplierAccount.h"
#include "purchasing/PurchaseLines.h"

#include <QSet>
#include <QSqlQuery>

namespace {

bool isDigits(const QString& text)
{
    // Empty text counts as not digits, so an empty category or code fails every check that uses
    // this.
    if (text.isEmpty())
        return false;
    for (const QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// Highest code of a category in the catalogue. The range lets the code index answer; the
// substr keeps codes of another length out.
QString maxCatalogueCode(const Database& db, const QString& category)
{
    // MAX over no matching row gives NULL, which becomes an empty string that the caller tests
    // for.
    return db.scalar(QStringLiteral("SELECT MAX(bianma) FROM pinming WHERE bianma >= ? AND bianma <= ? "
                                    "AND substr(bianma, 1, 4) = ?"),
                     {category + QStringLiteral("0000"), category + QStringLiteral("9999"), category})
        .toString()
        .trimmed();
}

} // namespace

StockIn::StockIn(const Database& db, const Session& session, PurchaseDocument& document)
    : m_db(db), m_session(session), m_document(document)
{
}

StockIn::CodeChoice StockIn::codeFor(const QString& name, const QString& category) const
{
    // A product that exists keeps its code, whatever category is chosen.
    const QString existing =
        m_db.scalar(QStringLiteral("SELECT bianma FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1"),
                    {name})
            .toString()
            .trimmed();
    // An all-digit stored code goes through val and formatCode, so it comes back in the same form
    // as a newly handed-out code; any other code is returned as stored.
    if (!existing.isEmpty())
        return {isDigits(existing) ? formatCode(val(existing).toInt64()) : existing, {}};
    // A new product already in this document: both lines are the same product.
    const ScratchTables scratch(m_db);
    if (const auto inDocument = scratch.documentCodeOf(name))
        return {*inDocument, {}};

    // For example "0105" passes, while "0100", "0005", "105" and "01a5" are refused. Each half
    // must lie between 01 and 99.
    if (category.size() != 4 || !isDigits(category) || category.left(2) == QLatin1String("00")
        || category.mid(2) == QLatin1String("00"))
        return {{}, tr("商品归类代号“%1”不对：要四位数字，一级和二级代号都在01到99之间。").arg(category)};
    // A code outside every category list would make a product no list ever shows.
    if (!m_db.exists(QStringLiteral("SELECT 1 FROM spfl WHERE shouhao = ?"), {category.left(2)})
        || !m_db.exists(QStringLiteral("SELECT 1 FROM spfl2 WHERE yijihao = ? AND substr(erjifenlei, 1, 2) = ?"),
                        {category.left(2), category.mid(2)}))
        return {{}, tr("商品归类“%1”不存在：一级分类“%2”下没有二级分类“%3”。\n请在一、二级分类里选好归类，或先建立这个分类。")
                        .arg(category, category.left(2), category.mid(2))};
    // The next code after the highest one in the catalogue and in this document, so that
    // a code handed out to a new line, or taken by an existing product, is never reused.
    qint64 last = val(category + QStringLiteral("0000")).toInt64();
    // For category "0105" the search starts at 1050000, so the first product of an empty category
    // gets 1050001.
    const QString inCatalogue = maxCatalogueCode(m_db, category);
    if (!inCatalogue.isEmpty())
        last = std::max(last, val(inCatalogue).toInt64());
    if (const auto inDocument = scratch.maxDocumentCode(category))
        last = std::max(last, val(*inDocument).toInt64());
    const qint64 next = last + 1;
    // The last code of a category ends in 9999. For example, last 1059999 gives next 1060000,
    // which is divisible by 10000 and would belong to the next category, so the category counts as
    // full.
    if (next % 10000 == 0)
        return {{}, tr("商品归类“%1”的9999个编号已经用完，新商品请放到别的二级分类。").arg(category)};
    return {formatCode(next), {}};
}

std::optional<QString> StockIn::barcodeProblem(const QString& name, const QString& typed) const
{
    const QString barcode = typed.trimmed();
    if (barcode.isEmpty())
        return std::nullopt;
    // id stays 0 and own stays empty when no product has this name. A new product then meets only
    // the store check and the document check.
    qint64 id = 0;
    QString own;
    // The callback returns false after the first row; LIMIT 1 already keeps it to the lowest id,
    // as codeFor does.
    m_db.forEachRow(QStringLiteral("SELECT id, tiaoma FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1"), {name},
                    [&](const QSqlQuery& q) {
                        id = q.value(0).toLongLong();
                        own = q.value(1).toString();
                        return false;
                    });
    // A product that already has this same barcode passes on to the store check.
    if (!own.isEmpty() && own != barcode)
        return tr("商品“%1”已经有条码“%2”；要换条码请到修改商品价格里改。").arg(name, own);
    if (const auto problem = Barcode::storeProblem(m_db, barcode, id))
        return problem;
    // New products have no pinming row yet, so a barcode they claim is only visible on the
    // document's other lines.
    for (const ScratchTables::DocumentLine& line : ScratchTables(m_db).documentLines())
        if (line.tiaoma == barcode && line.pinming.trimmed() != name)
            return tr("条码“%1”已经用在这张单上的新商品“%2”上。").arg(barcode, line.pinming.trimmed());
    return std::nullopt;
}

ActionResult StockIn::addLine(const PurchaseLineInput& in)
{
    // As the commit, and as quietly: a line hands out product codes and holds the
    // document, so an operator who cannot commit adds none either.
    if (!m_session.isAdministrator())
        return ActionResult::quiet();
    // The true argument is passed on unchanged to PurchaseLines::refuseInput.
    if (auto refusal = PurchaseLines::refuseInput(in, true))
        return *refusal;
    const QString name = in.name.trimmed();
    const QString category = in.category.trimmed();
    // Checked even for a product that exists, although codeFor ignores the category for it.
    if (category.size() != 4)
        return ActionResult::refusedSaying(tr("请选择一、二级商品归类。"), tr("提示"));
    try {
        // The document start, the code choice and the new line share one transaction, so a code
        // read from the highest in use is taken together with the line that uses it. Any early
        // return leaves the transaction uncommitted.
        WriteTransaction tx(m_db);
        m_document.startIfNew();
        const CodeChoice code = codeFor(name, category);
        if (code.code.isEmpty())
            return ActionResult::refusedSaying(code.refusal, tr("提示"), Prompter::Icon::Exclamation);
        if (const auto problem = barcodeProblem(name, in.barcode))
            return ActionResult::refusedSaying(*problem, tr("提示"), Prompter::Icon::Exclamation);
        // typedUnit yields either a refusal or a unit; only the unit's factor reaches addTyped.
        const auto unit = PurchaseLines::typedUnit(m_db, name, in.unit, val(in.quantity));
        if (const auto* refusal = std::get_if<ActionResult>(&unit))
            return *refusal;
        PurchaseLines::addTyped(m_db, in, code.code, PurchaseDocument::Mode::Entry,
                                std::get<PurchaseLines::TypedUnit>(unit).factor);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    // Told only after the transaction committed.
    m_document.linesAdded();
    return ActionResult::ok();
}

void StockIn::payNow(const QString& amount, const std::optional<Payment>& ways)
{
    // Each call replaces the previous one. An empty amount is kept as is and later means nothing
    // paid now, whatever the shop default.
    m_paidNow = PaidNow{amount.trimmed(), ways};
}

std::optional<ActionResult> StockIn::recordPayment(const SupplierAccount::Owed& owed, const QString& date,
                                                   const QString& number) const
{
    Decimal total;
    for (const auto& [supplier, amount] : owed)
        total += amount;
    Payment paid;
    // With no payNow, the shop setting decides. For PaidInCash, everything is paid in cash; for
    // OnCredit, paid stays an empty Payment.
    if (!m_paidNow) {
        if (SupplierAccount::stockInDefault(m_db) == SupplierAccount::StockInDefault::PaidInCash)
            paid = Payment::allCash(total);
    } else if (!m_paidNow->amount.isEmpty()) {
        // The sign is tested before the number check, so a negative amount gets this specific
        // message.
        if (m_paidNow->amount.startsWith(QLatin1Char('-')))
            return ActionResult::refused(tr("本次付款不能小于 0。"));
        if (auto problem = Notice::numberProblem(m_paidNow->amount, Messages::NumberKind::Money))
            return ActionResult{false, *problem, {}};
        const Decimal amount = val(m_paidNow->amount);
        // No ways given means the whole typed amount was paid in cash. problem() refuses ways that
        // do not add up to the amount.
        paid = m_paidNow->ways.value_or(Payment::allCash(amount));
        if (auto problem = paid.problem(amount))
            return ActionResult::refused(*problem);
    }
    if (paid.total() > total)
        return ActionResult::refused(
            tr("本次付款 %1 元，不能大于本单合计金额 %2 元。").arg(formatMoney(paid.total()), formatMoney(total)));
    // A part payment could not say which supplier it went to.
    if (owed.size() > 1 && !paid.total().isZero() && paid.total() != total)
        return ActionResult::refused(tr("这张单上有几家供货商的商品，本次付款只能是全部付清或全部赊账。"));

    QList<Decimal> shares;
    for (const auto& [supplier, amount] : owed)
        shares << (owed.size() == 1 ? paid.total() : paid.total().isZero() ? Decimal() : amount);
    if (auto problem =
            SupplierAccount::addDocumentRows(m_db, number, tr("进货"), owed, shares, paid, m_session.CurrentUser, date))
        return ActionResult::refused(*problem);
    return std::nullopt;
}

ActionResult StockIn::commit(const std::optional<PurchaseGridEdit>& current)
{
    // The callback runs inside PurchaseLines::commit and gets the document's lines and the number
    // they are committed under. A returned ActionResult stops the commit.
    const auto postLines = [this](const QList<ScratchTables::DocumentLine>& lines,
                                  const QString& number) -> std::optional<ActionResult> {
        // A delivery usually names one supplier on every line: look it up once.
        QSet<QString> knownSuppliers;
        SupplierAccount::Owed owed;
        for (const auto& line : lines) {
            const QString name = line.pinming.trimmed();
            const auto [typed, typedPrice, amount] =
                PurchaseLines::post(m_db, line, m_session.CurrentUser, number);
            // Stock and average cost are kept per base unit: a box of 200 at 30.00 is 200 at 0.15.
            const Decimal quantity = PurchaseLines::baseQuantityOf(line);
            const Decimal price = PurchaseLines::basePriceOf(typedPrice, line.huansuan);

            struct Known
            {
                qint64 id;
                QString code;
                Decimal stock;
                Decimal cost;
            };
            // Matched by name, the lowest id first, just as codeFor and barcodeProblem find the
            // product.
            std::optional<Known> known;
            m_db.forEachRow(
                QStringLiteral("SELECT id, bianma, shuliang, jinhuojia FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1"),
                {name}, [&](const QSqlQuery& q) {
                    known = Known{q.value(0).toLongLong(), q.value(1).toString(), Decimal::fromVariant(q.value(2)),
                                  Decimal::fromVariant(q.value(3))};
                    return false;
                });
            qint64 productId = 0;
            // An empty barcode is written as NULL rather than an empty string.
            if (!known) {
                // A new product: no sales price yet, so the price list shows it as unpriced;
                // no stock limits, so no alert list holds it until the owner sets them.
                QSqlQuery added = m_db.exec(QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, "
                                                           "jinhuojia, jine, xiaoshoujia, by5, tiaoma) "
                                                           "VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?)"),
                                            {line.bianma, name, line.danwei, quantity.toString(), price.toString(),
                                             amount.toString(),
                                             line.tiaoma.isEmpty() ? QVariant() : QVariant(line.tiaoma)});
                // The new row's id is kept for the stock journal.
                productId = added.lastInsertId().toLongLong();
                added.finish();
            } else {
                const qint64 id = known->id;
                // The stock, cost and value come from AverageCost applied to the base-unit
                // quantity, base price and line amount.
                const StockPosition after =
                    AverageCost::afterStockIn(known->stock, known->cost, quantity, price, amount);
                // Setting an unchanged code would still rewrite its index entry.
                if (known->code == line.bianma)
                    m_db.exec(QStringLiteral("UPDATE pinming SET shuliang = ?, jinhuojia = ?, jine = ? WHERE id = ?"),
                              {after.quantity.toString(), after.cost.toString(), after.value.toString(), id})
                        .finish();
                else
                    m_db.exec(QStringLiteral("UPDATE pinming SET shuliang = ?, jinhuojia = ?, jine = ?, bianma = ? "
                                             "WHERE id = ?"),
                              {after.quantity.toString(), after.cost.toString(), after.value.toString(),
                               line.bianma, id})
                        .finish();
                // A barcode scanned for a product that had none is its barcode from now on.
                if (!line.tiaoma.isEmpty())
                    m_db.exec(QStringLiteral("UPDATE pinming SET tiaoma = ? WHERE id = ? AND COALESCE(tiaoma, '') = ''"),
                              {line.tiaoma, id})
                        .finish();
                productId = id;
            }
            // The line's supplier (beizhu) is written as the journal note.
            StockJournal::record(m_db, {productId, StockJournal::Kind::Purchase, number, quantity,
                                        m_session.CurrentUser, line.beizhu.trimmed()});

            const QString supplier = line.beizhu.trimmed();
            // A supplier is looked up once per commit. An empty supplier is never added to
            // gonghuodanwei.
            if (!supplier.isEmpty() && !knownSuppliers.contains(supplier)) {
                if (!m_db.exists(QStringLiteral("SELECT 1 FROM gonghuodanwei WHERE jianming = ?"), {supplier}))
                    m_db.exec(QStringLiteral("INSERT INTO gonghuodanwei(jianming) VALUES (?)"), {supplier}).finish();
                knownSuppliers.insert(supplier);
            }
            // A line without a supplier is still summed under an empty name. problem() refuses
            // that name, so the commit stops at recordPayment.
            SupplierAccount::owe(owed, supplier, amount);
        }
        // documentDate takes the first valid date among the lines.
        QStringList dates;
        for (const auto& line : lines)
            dates << line.shijian;
        return recordPayment(owed, SupplierAccount::documentDate(dates), number);
    };
    // The messages are PurchaseLines::commit's failure and success texts. The number the document
    // gets is written into m_committedNumber.
    return PurchaseLines::commit(m_db, m_session, m_document, current, postLines,
                                 tr("入库没有完成。"), tr("   入库操作完成。 进货单号是："),
                                 m_committedNumber);
}

QString purchaseDocumentTotal(const Database& db)
{
    const auto total = ScratchTables(db).documentTotal();
    // nullopt, meaning a document with no line, gives an empty box.
    return total ? formatMoney(*total) : QString();
}
