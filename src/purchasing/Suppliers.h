#pragma once

#include "purchasing/PurchaseDocument.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct Session;

// A supplier's details (gonghuodanwei); jianming is the key and the text its stock-in
// lines carry in jinhuo.beizhu.
struct SupplierDetails
{
    QString jianming;  // 简名
    QString quanming;  // 单位全名
    QString dianhua;   // 电话
    QString lianxiren; // 联系人
    QString dizhi;     // 地址
    QString yinhang;   // 开户银行
    QString shuoming;  // 说明
    QString zhanghao;  // 银行账号
};

// The suppliers of the purchasing window: the lists it offers and the details screen.
class Suppliers
{
    Q_DECLARE_TR_FUNCTIONS(Suppliers)

public:
    // Reading needs no session; saving and deleting are for an administrator's session only.
    explicit Suppliers(const Database& db, const Session* session = nullptr);

    // Every supplier named on an earlier stock-in line (returns and blanks left out).
    QStringList stockInSuppliers() const;
    // The suppliers that delivered this product before.
    QStringList suppliersOf(const QString& productName) const;
    // The suppliers of one delivery (its number), as stockInSuppliers() lists them.
    QStringList suppliersOfDocument(const QString& number) const;
    // The registered suppliers (gonghuodanwei), by short name.
    QStringList registered() const;

    // The banks the details screen offers, in order.
    static QStringList banks();

    // The row of this short name, when there is one.
    std::optional<SupplierDetails> details(const QString& jianming) const;
    // "保存退出": stores the details under the short name; a supplier typed in but never
    // committed gets its row now rather than losing what was typed.
    ActionResult save(const SupplierDetails& details);
    // "删除此单位": removes the row and erases the name from the supplier's stock-in lines
    // (its return lines keep theirs), in one transaction.
    ActionResult remove(const QString& jianming);

private:
    std::optional<ActionResult> refuseOperator() const;

    const Database& m_db;
    const Session* m_session;
};
