#include "purchasing/PurchaseOrder.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"

PurchaseOrder::PurchaseOrder(const Database& db, PurchaseDocument& document) : m_db(db), m_document(document) {}

PurchaseResult PurchaseOrder::addLine(const PurchaseLineInput& in)
{
    const QString name = in.name.trimmed();
    if (in.quantity.trimmed().isEmpty() || in.price.trimmed().isEmpty() || in.amount.trimmed().isEmpty()
        || name.isEmpty() || in.unit.trimmed().isEmpty())
        return PurchaseResult::refused(tr("商品名称规格、单位、数量、单价、金额不能空白！"), tr("提示"),
                                       Prompter::Icon::Stop);
    const Decimal quantity = val(in.quantity);
    const Decimal price = val(in.price);
    try {
        WriteTransaction tx(m_db);
        ScratchTables(m_db).addDocumentLine({0, in.code.trimmed(), name, in.unit.trimmed(), quantity, price,
                                             Decimal::lineAmount(quantity, price).rounded(2),
                                             in.supplier.trimmed(), in.date.trimmed()});
        tx.commit();
    } catch (const DbError& e) {
        return PurchaseResult::refused(tr("数据库错误：%1").arg(e.text()), tr("警告"),
                                       Prompter::Icon::Exclamation);
    }
    m_document.linesAdded();
    return PurchaseResult::ok();
}
