#include "salesdesk/DeskOpening.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "maintenance/CompanyTexts.h"
#include "maintenance/PrintSettings.h"
#include "datastore/DocumentNumbers.h"

#include <QSqlQuery>

namespace DeskOpening {

QString optionForSlipType(const QString& slipType)
{
    if (slipType == QStringLiteral("销 售 单"))
        return QStringLiteral("销售单");
    if (slipType == QStringLiteral("送 货 单"))
        return QStringLiteral("送货单");
    if (slipType == QStringLiteral("出 货 单"))
        return QStringLiteral("出货单");
    if (slipType == QStringLiteral("收  据"))
        return QStringLiteral("收  据");
    return {};
}

QString adminKeyFor(const Database& db, const QString& user)
{
    QString adminKey;
    QString marker; // an earlier row's marker stays in use when a later row has none
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT name, mima, yuangong FROM yonghu WHERE name = ? ORDER BY id"), {user});
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        const QString mima = q.value(1).toString().trimmed();
        if (!q.value(2).isNull())
            marker = q.value(2).toString();
        if (!marker.trimmed().isEmpty() && marker.trimmed() == name + mima)
            adminKey = marker.trimmed();
    }
    return adminKey;
}

void applySettings(const Database& db, Session& session)
{
    const PrintSettings::Values settings = PrintSettings::read(db);
    if (!settings.preferredCustomer.isEmpty())
        session.PreferredCustomer = settings.preferredCustomer;
    if (!settings.copies.isEmpty())
        session.PrintCopies = settings.copies;
    session.PaperFormat = settings.paperFormat;
    session.DefaultSlipType = settings.slipType;
    session.DocNumberPrefix = settings.numberPrefix;
    // The shop's own texts name the company on the desk and head every print.
    CompanyTexts::apply(CompanyTexts::read(db), session);
}

DeskStart open(const Database& db, Session& session, const QDate& today)
{
    DeskStart start;
    session.QuoteTitle = QStringLiteral("报 价 单");
    start.staff = DefaultStaffName();

    session.TodayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    start.date = session.TodayText;

    applySettings(db, session);
    start.slipOption = optionForSlipType(session.DefaultSlipType);
    start.issuer = session.CurrentUser;

    // The analyses' working rows are nobody's document. The desk's lines of an earlier run
    // stay until the user decides about them; the purchasing window decides about its own.
    ScratchTables scratch(db);
    {
        WriteTransaction tx(db);
        scratch.clearAnalyses();
        tx.commit();
    }
    start.draftLeftOver = scratch.deskHasLines();
    start.documentNumber = DocumentNumbers::next(db, session.DocNumberPrefix);

    session.AdminKey = adminKeyFor(db, session.CurrentUser);
    return start;
}

} // namespace DeskOpening
