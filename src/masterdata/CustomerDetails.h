#pragma once

#include "common/PaperFormat.h"
#include "common/PrintCanvas.h"
#include "common/ActionResult.h"
#include "masterdata/EditRights.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <optional>

class Database;
struct Session;

// One kehu row as the details screen shows it.
struct CustomerRecord
{
    QString shortName; // kehu, the key
    QString fullName;  // quanming
    QString phone;     // dianhua
    QString contact;   // lianxiren
    QString address;   // dizhi
    QString bank;      // yinhang
    QString remarks;   // shuoming
    QString account;   // zhanghao
};

// What the shipping label "发货标签" prints.
struct ShippingLabel
{
    QString recipient; // the contact person
    QString unit;      // the full name
    QString address;
    QString phone;
    QString date;      // "yyyy-mm-dd"
    QString sender;    // the shop's company name
};

// "客户详细信息": a customer's details, saved, deleted, and the shipping label.
class CustomerDetails
{
    Q_DECLARE_TR_FUNCTIONS(CustomerDetails)

public:
    CustomerDetails(const Database& db, const Session& session);

    static QStringList banks();

    // The customer's row, nullopt when there is none. Throws DbError.
    std::optional<CustomerRecord> load(const QString& shortName) const;
    // An empty short name changes nothing. A short name that exists is updated, any other
    // is added: a changed short name is a new customer and the old row stays.
    ActionResult save(const CustomerRecord& record) const;
    // Removes the customer's row (documents and money rows stay); logged with its details.
    ActionResult remove(const QString& shortName) const;

    static QString deleteQuestion(const QString& shortName);

    static ShippingLabel labelFor(const CustomerRecord& record, const QString& sender, const QDate& day);
    static PaperFormat labelPaper();
    static void drawLabel(PrintCanvas& canvas, const ShippingLabel& label);

private:
    const Database& m_db;
    const Session& m_session;
};
