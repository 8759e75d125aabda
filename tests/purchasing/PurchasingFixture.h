/*
 * A gtest fixture that opens a TempShop, fails at once if it did not open, signs in the
 * administrator and files first-level category '03' with two second-level entries under it, so
 * purchase lines can use category codes such as "0305". addProduct writes catalogue rows and
 * line() builds purchase-line input whose amount matches its quantity and price. stockOf, codeOf,
 * scratchCodes and rowsOf read the tables back as plain text, so tests compare strings and not
 * driver values.
 */
#pragma once

#include "TempShop.h"

#include "common/Decimal.h"
#include "purchasing/PurchaseDocument.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

// A shop with an administrator logged in and a purchasing document, plus helpers that
// read the tables back as text.
class PurchasingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against a shop that failed to open.
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        // The categories the lines below are filed under.
        shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
        // Both second-level rows hang under yijihao '03', which is what makes the four-digit
        // category codes 0305 and 0306 resolve.
        for (const char* level2 : {"05、笔", "06、纸"})
            shop.db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', ?)", {QString::fromUtf8(level2)})
                .finish();
    }

    void addProduct(const QString& name, const QString& code, const char* stock, const char* cost,
                    const QString& unit = "个") const
    {
        // The texts are parsed as Decimal so jine is stock × cost rounded to two places, e.g. "2"
        // and "1.5" store 3; xiaoshoujia is fixed at 5.
        const Decimal s = Decimal::parse(QString::fromUtf8(stock)).value();
        const Decimal c = Decimal::parse(QString::fromUtf8(cost)).value();
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES (?, ?, ?, ?, ?, ?, 5)",
                     {code, name, unit, s.toString(), c.toString(), (s * c).rounded(2).toString()})
            .finish();
    }

public:
    // Public and static so derived fixtures' static helpers can call it. Because the amount is
    // derived from these same texts, a test that later changes quantity or price on the returned
    // line must set amount itself, and date is a fixed text that callers overwrite.
    static PurchaseLineInput line(const QString& name, const QString& quantity, const QString& price,
                                  const QString& supplier = "甲公司", const QString& category = "0305")
    {
        return {QString(), name, "个", quantity, price, purchaseLineAmountText(quantity, price), supplier,
                "2025-06-30", category};
    }

protected:

    // "shuliang|jinhuojia|jine" of a product, numbers in their shop formats.
    QString stockOf(const QString& name) const
    {
        // Quantity goes through toString, cost is fixed to three places and amount to two, so 200
        // at 0.15 costing 30 reads "200|0.150|30.00".
        QSqlQuery q = shop.db.exec("SELECT shuliang, jinhuojia, jine FROM pinming WHERE pinming = ?", {name});
        if (!q.next())
            return "missing";
        return Decimal::fromVariant(q.value(0)).toString() + "|" +
               Decimal::fromVariant(q.value(1)).toFixed(3) + "|" + Decimal::fromVariant(q.value(2)).toFixed(2);
    }

    QString codeOf(const QString& name) const
    {
        return shop.db.scalar("SELECT bianma FROM pinming WHERE pinming = ?", {name}).toString();
    }

    QStringList scratchCodes() const
    {
        QStringList out;
        // Ordered by id, the codes come back in the order the lines were added.
        QSqlQuery q = shop.db.exec("SELECT bianma FROM songhuodantmp ORDER BY id");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Every row of a table as "col|col|…", in id order (numbers as Decimal text).
    QStringList rowsOf(const QString& table, const QString& columns) const
    {
        QStringList out;
        // Table and columns are pasted into the SQL text, so columns may be expressions such as
        // COALESCE(…) || '/' || ….
        QSqlQuery q = shop.db.exec("SELECT " + columns + " FROM " + table + " ORDER BY id");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Double and LongLong values are rewritten as Decimal text so numbers compare the
                // same way whatever storage type SQLite returns; everything else, text included,
                // uses toString.
                cells << (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong
                              ? Decimal::fromVariant(v).toString()
                              : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }

    // shop is declared before document so it is built first; document is constructed on shop.db.
    TempShop shop;
    PurchaseDocument document{shop.db};
};
