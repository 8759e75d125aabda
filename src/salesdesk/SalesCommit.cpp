#include "salesdesk/SalesCommit.h"

#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "datastore/DocumentNumbers.h"
#include "datastore/StockJournal.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"
#include "salesdesk/OfflineJournal.h"

#include <QCoreApplication>
#include <QTime>
#include <QUuid>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SalesCommit", text);
}

} // namespace

SalesCommit::SalesCommit(const Database& db, Session& session) : m_db(db), m_session(session) {}

SalesCommit::Result SalesCommit::commit(const Input& in)
{
    Result r;
    if (in.total.isEmpty()) {
        r.refusal = Notice::stop(tr("没有数据！"));
        return r;
    }
    if (in.received.isEmpty()) {
        r.refusal = Notice::stop(tr("金额不能为空！"));
        return r;
    }
    if (auto bad = Messages::invalidTextRefusal({in.customer, in.issuer, in.staff, in.date, in.total, in.received,
                                                 in.totalDiscount, in.profit})) {
        r.refusal = Notice::stop(*bad);
        return r;
    }
    if (auto bad = Messages::nameProblem({in.customer, in.issuer, in.staff})) {
        r.refusal = Notice::stop(*bad);
        return r;
    }
    // A minus sign in the received box is told as what it means, not as a stray character.
    const QString receivedDigits =
        in.received.trimmed().startsWith(QLatin1Char('-')) ? in.received.trimmed().mid(1) : in.received;
    for (const QString* box : {&in.total, &receivedDigits, &in.totalDiscount}) {
        if (auto problem = Notice::numberProblem(*box, Messages::NumberKind::Money)) {
            r.refusal = problem;
            return r;
        }
    }
    const Decimal total = val(in.total);
    const Decimal received = val(in.received.trimmed());
    if (received > total) {
        r.refusal = Notice::stop(tr("收款数不能大于应收款"));
        return r;
    }
    if (received.isNegative()) {
        r.refusal = Notice::stop(tr("收款数不能小于0"));
        return r;
    }

    const Payment paid = in.payment.value_or(Payment::allCash(received));
    if (auto problem = paid.problem(received)) {
        r.refusal = Notice::stop(*problem);
        return r;
    }

    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    const QString discount = in.totalDiscount.trimmed().isEmpty() ? QStringLiteral("0") : in.totalDiscount;
    const QString staff = in.staff.trimmed().isEmpty() ? DefaultStaffName() : in.staff;
    // A sale kept offline always carries one: it is what makes its upload happen once.
    const QString identity = !in.identity.isEmpty() || !m_db.onLocalCopy()
                                 ? in.identity
                                 : QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        // Beside the other tills' sales: what this one reads and then writes it locks itself,
        // products first, then the customer, the number last (WriteTransaction::Turn).
        WriteTransaction tx(m_db, WriteTransaction::Turn::Sale);
        ScratchTables scratch(m_db);
        const QList<ScratchTables::DeskLine> lines = scratch.deskLines();
        if (lines.isEmpty()) {
            r.refusal = Notice::stop(tr("没有数据！"));
            return r;
        }
        // The document stores exactly the lines whose total it charges: lines the desk does
        // not show (left by an action whose end the server never confirmed) are not sold.
        Decimal linesTotal;
        QStringList names;
        for (const ScratchTables::DeskLine& line : lines) {
            linesTotal += line.jine;
            names << line.pinming.trimmed();
        }
        if ((linesTotal - val(discount)).rounded(2) != total.rounded(2)) {
            r.refusal = Notice::stop(
                tr("单据上的商品行合计 %1 元，与收款的合计 %2 元不符，这张单据没有保存。\n"
                   "桌面已按保存着的商品行重新显示，请核对后再按“收款确认”。")
                    .arg(formatMoney(linesTotal - val(discount)), formatMoney(total)));
            r.showStoredLines = true;
            return r;
        }
        tx.lockProducts(names);

        // Stock goes down line by line, so a product on two lines is counted twice; the
        // quantity may go negative, the stock value never does.
        const ProductCatalog catalog(m_db);
        const PackUnits packs(m_db);
        const bool anyPacks = packs.any();
        StockJournal::Pending movements;
        QHash<QString, QString> barcodes; // by name, for a sale kept offline
        for (const ScratchTables::DeskLine& line : lines) {
            const QString name = line.pinming.trimmed();
            const auto product = catalog.byName(name);
            if (!product) {
                // Committing would sell what the catalogue does not hold and lower no stock.
                r.refusal = Notice::stop(
                    tr("商品“%1”在商品库中找不到，这张单据没有保存。\n请删除这一行，重新选择商品后再按“收款确认”。")
                        .arg(Messages::shortened(name)));
                return r;
            }
            // Stock is kept in base units: a line of boxes takes quantity × the box's size.
            const auto sold = PackUnits::baseQuantity(line.shuliang, line.huansuan);
            if (!sold) {
                r.refusal = Notice::stop(
                    tr("商品“%1”这一行的数量 %2%3 换算成基本单位超出了库存能记的 6 位小数，这张单据没有保存。\n"
                       "请删除这一行，改一下数量再加入。")
                        .arg(Messages::shortened(name), line.shuliang.toString(), line.danwei));
                return r;
            }
            // A pack's name never becomes the product's unit.
            bool packLine = line.huansuan != Decimal::fromInt(1);
            if (!packLine && anyPacks && line.danwei.trimmed() != product->unit.trimmed())
                for (const PackUnit& p : packs.of(product->id))
                    packLine = packLine || p.name == line.danwei.trimmed();
            const QString unit = packLine ? product->unit : line.danwei;
            lowerStock(m_db, *product, *sold, line.bianma, unit, movements, m_session.CurrentUser, in.customer);
            barcodes.insert(name, product->barcode);
            // The line's code and unit become the product's own.
            if (product->code != line.bianma || product->unit != unit)
                tx.changed(ShopChange::Products, {product->code, line.bianma});
            tx.changed(ShopChange::Stock, {line.bianma});
        }

        // From here to the commit the other sales of this customer wait, then all others for
        // the number: most of a shop's sales may go to one walk-in customer.
        tx.lockCustomer(in.customer);
        if (!m_db.exists(QStringLiteral("SELECT 1 FROM kehu WHERE kehu = ?"), {in.customer})) {
            m_db.exec(QStringLiteral("INSERT INTO kehu(kehu) VALUES (?)"), {in.customer}).finish();
            tx.changed(ShopChange::Customers);
        }
        const QString number = DocumentNumbers::take(m_db, m_session.DocNumberPrefix);
        scratch.copyDeskToSales(number);
        writeMoney(m_db, {number, in.customer, m_session.CurrentUser, in.date, staff, time, total, received,
                          val(discount), val(in.profit), paid, in.change});
        if (m_db.onLocalCopy()) {
            OfflineJournal::Sale kept{identity, number, in.customer, m_session.CurrentUser, staff, in.date, time,
                                      total, received, val(discount), val(in.profit), paid, in.change, {}};
            for (const ScratchTables::DeskLine& line : lines)
                kept.lines.append({line, barcodes.value(line.pinming.trimmed())});
            OfflineJournal::keep(m_db, kept);
        } else if (!identity.isEmpty() && !m_db.isSqlite()) {
            m_db.exec(QStringLiteral("INSERT INTO danjubiaoshi(biaoshi, bianhao, zhongduan, lixian, shijian) "
                                     "VALUES (?, ?, ?, 0, ?)"),
                      {identity, number, m_db.terminal(), in.date + QLatin1Char(' ') + time})
                .finish();
        }
        tx.changed(ShopChange::Documents);
        m_db.exec(QStringLiteral("INSERT INTO bianhao(bianhao) VALUES (?)"), {number}).finish();
        movements.write(m_db, number);

        scratch.clearDesk();
        tx.commit();
        r.number = number;
        const Decimal kept = in.payment ? in.payment->cash : val(in.received.trimmed());
        r.drawerCash = kept + in.change.value_or(Decimal());
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(
            tr("收款确认没有完成，这张单据没有保存，仍在桌面上，可以再按“收款确认”。"), e.text());
        r.showStoredLines = true;
        return r;
    }

    m_session.SlipNumber = r.number;
    m_session.SlipCustomer = in.customer;
    m_session.SlipIssuer = in.issuer;
    try {
        const QVariant copies = m_db.scalar(QStringLiteral("SELECT kucun1 FROM geshi ORDER BY id LIMIT 1"));
        if (copies.isValid() && !copies.isNull())
            m_session.PrintCopies = copies.toString();
        r.nextNumber = DocumentNumbers::next(m_db, m_session.DocNumberPrefix);
    } catch (const DbError&) {
        // The sale is stored; the number box falls back to the one after it.
        r.nextNumber = m_session.DocNumberPrefix
                       + formatDocNumber(val(r.number.mid(m_session.DocNumberPrefix.size())).toInt64() + 1);
    }
    return r;
}

void SalesCommit::lowerStock(const Database& db, const Product& product, const Decimal& sold, const QString& code,
                             const QString& unit, StockJournal::Pending& movements, const QString& operatorName,
                             const QString& customer)
{
    const Decimal left = product.stock - sold;
    const Decimal value = left.isNegative() ? Decimal() : (left * product.purchasePrice).rounded(2);
    db.exec(QStringLiteral("UPDATE pinming SET shuliang = ?, jine = ?, bianma = ?, danwei = ? WHERE id = ?"),
            {left.toString(), value.toString(), code, unit, product.id})
        .finish();
    movements.add({product.id, StockJournal::Kind::Sale, QString(), -sold, operatorName, customer},
                  {code, product.name, unit, product.purchasePrice, value});
}

void SalesCommit::writeMoney(const Database& db, const Money& m)
{
    db.exec(QStringLiteral("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, "
                           "shoukuanren, shijian, yuangong, y1, y2, weixin, zhifubao, yinhangka, zhaoling, "
                           "shike) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m.number, m.customer, tr("发货"), m.total.toString(), m.received.toString(),
             (m.total - m.received).toString(), m.operatorName, m.date, m.staff, m.discount.toString(),
             m.profit.toString(), m.paid.wechat.toString(), m.paid.alipay.toString(), m.paid.card.toString(),
             m.change ? QVariant(m.change->toString()) : QVariant(), m.time})
        .finish();
}
