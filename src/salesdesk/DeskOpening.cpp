#include "salesdesk/DeskOpening.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "salesdesk/DocumentNumbers.h"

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

DeskStart open(const Database& db, Session& session, const QDate& today)
{
    DeskStart start;
    ScratchTables scratch(db);

    // A row left in the scratch table by an earlier run names the print heading.
    if (const auto row = scratch.leftover()) {
        session.PrintUnitName = row->kehu;
        session.PrintAddress = row->dingdan;
        session.PrintPhone = row->pinming;
        session.DocNumberPrefix = row->bianhao;
    }
    session.QuoteTitle = QStringLiteral("报 价 单");
    start.headerUnit = session.PrintUnitName;
    start.headerAddress = session.PrintAddress;
    start.headerPhone = session.PrintPhone;
    start.staff = DefaultStaffName();

    session.TodayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    start.date = session.TodayText;

    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT kehu, kucun1, geshi, leixing FROM geshi ORDER BY id LIMIT 1"));
        if (q.next()) {
            if (!q.value(0).isNull())
                session.PreferredCustomer = q.value(0).toString();
            if (!q.value(1).isNull())
                session.PrintCopies = q.value(1).toString();
            session.PaperFormat = q.value(2).toString();
            session.DefaultSlipType = q.value(3).toString();
        }
    }
    start.customer = session.PreferredCustomer;
    start.slipOption = optionForSlipType(session.DefaultSlipType);
    start.issuer = session.CurrentUser;

    {
        WriteTransaction tx(db);
        scratch.clearAll();
        tx.commit();
    }
    start.documentNumber = DocumentNumbers::next(db, session.DocNumberPrefix);

    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT A1, A2, A3 FROM A ORDER BY id LIMIT 1"));
        if (q.next()) {
            session.CompanyName = q.value(0).toString();
            session.NoteLine2 = q.value(1).toString();
            session.NoteLine3 = q.value(2).toString();
            start.companyLabel = session.CompanyName;
        }
    }

    session.AdminKey = adminKeyFor(db, session.CurrentUser);
    return start;
}

} // namespace DeskOpening
