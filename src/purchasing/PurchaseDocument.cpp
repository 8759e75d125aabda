#include "purchasing/PurchaseDocument.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"

#include <QCoreApplication>

PurchaseResult PurchaseResult::databaseFailed(const QString& databaseText)
{
    return refused(QCoreApplication::translate("PurchaseResult", "数据库错误：%1").arg(databaseText),
                   QCoreApplication::translate("PurchaseResult", "警告"), Prompter::Icon::Exclamation);
}

PurchaseDocument::PurchaseDocument(const Database& db) : m_db(db) {}

void PurchaseDocument::switchTo(Mode mode)
{
    clear();
    m_mode = mode;
}

std::optional<PurchaseDocument::Mode> PurchaseDocument::leftoverDraft() const
{
    const auto kind = ScratchTables(m_db).uncommittedDocumentKind();
    for (Mode mode : {Mode::Entry, Mode::Return, Mode::Order})
        if (kind && *kind == kindOf(mode))
            return mode;
    return std::nullopt;
}

void PurchaseDocument::resume(Mode mode)
{
    m_mode = mode;
    m_state = State::Entering;
}

QString PurchaseDocument::kindOf(Mode mode)
{
    switch (mode) {
    case Mode::Entry: return QStringLiteral("jinhuo");
    case Mode::Return: return QStringLiteral("tuihuo");
    case Mode::Order: return QStringLiteral("caigou");
    case Mode::Query: break;
    }
    return {};
}

void PurchaseDocument::clear()
{
    ScratchTables(m_db).clearDocument();
    m_state = State::Empty;
}

void PurchaseDocument::startIfNew()
{
    if (m_state != State::Entering)
        ScratchTables(m_db).clearDocument();
}

PurchaseResult PurchaseDocument::editLine(const PurchaseGridEdit& edit)
{
    if (!linesEditable())
        return PurchaseResult::refused({});
    try {
        WriteTransaction tx(m_db);
        takeOver(edit);
        tx.commit();
    } catch (const DbError& e) {
        return PurchaseResult::databaseFailed(e.text());
    }
    return PurchaseResult::ok();
}

void PurchaseDocument::takeOver(const PurchaseGridEdit& edit) const
{
    Decimal quantity = val(edit.quantity);
    if (m_mode == Mode::Return && quantity > Decimal())
        quantity = -quantity;
    const Decimal price = val(edit.price);
    ScratchTables(m_db).updateDocumentLine(edit.lineId, quantity, price, (quantity * price).rounded(2));
}

QString purchaseLineAmountText(const QString& quantity, const QString& price)
{
    return formatMoney(Decimal::lineAmount(val(quantity), val(price)));
}
