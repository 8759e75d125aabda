/*
 * Test fixture that opens a temporary shop, signs in the administrator and seeds the five products
 * listed below, then gives subclasses helpers to insert product and purchase rows and to read
 * query results. SetUp must run before any helper is used, because every insert goes through
 * shop.db.
 */
#pragma once

#include "TempShop.h"

#include "common/Decimal.h"
#include "datastore/Database.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

// A shop with an administrator logged in and a small catalogue over three categories:
//
//   01020001 螺丝 M6   10 × 1.000  = 10.00
//   01020002 螺母      -3 × 2.000  = -6.00   (sold below zero)
//   01030001 垫片       5 × 0.500  =  2.50
//   10010001 扳手       2 × 15.000 = 30.00
//   12010001 O'Neil 钳  1 × 20.125 = 20.13
class InventoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here returns from SetUp before any seeding, and gtest then skips the
        // test body.
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        addProduct("01020001", "螺丝 M6", "10", "1", "10");
        addProduct("01020002", "螺母", "-3", "2", "-6");
        addProduct("01030001", "垫片", "5", "0.5", "2.5");
        addProduct("10010001", "扳手", "2", "15", "30");
        // The value 20.13 is passed as text, not computed: 1 × 20.125 rounded to two places.
        addProduct("12010001", "O'Neil 钳", "1", "20.125", "20.13");
    }

    // Stock, cost and value are bound exactly as given, so each test decides its own figures.
    // Upper and lower default to empty QVariants, which leave shangxian and xiaxian without a
    // value.
    void addProduct(const QString& code, const QString& name, const QString& stock, const QString& cost,
                    const QString& value, const QVariant& upper = {}, const QVariant& lower = {}) const
    {
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, shangxian, xiaxian) "
                     "VALUES (?, ?, '个', ?, ?, ?, ?, ?)",
                     {code, name, stock, cost, value, upper, lower})
            .finish();
    }

    // One purchase of a single piece, so the amount equals the price. The supplier goes into
    // beizhu, the product code is empty and every row shares document number 000001.
    void addPurchase(const QString& name, const QString& supplier, const QString& price, const QString& date) const
    {
        shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, b) "
                     "VALUES ('', ?, '个', 1, ?, ?, ?, ?, '000001')",
                     {name, price, price, supplier, date})
            .finish();
    }

    // Column `col` of every row of a statement, as text.
    QStringList column(const QString& sql, const QVariantList& params, int col) const
    {
        QStringList out;
        QSqlQuery q = shop.db.exec(sql, params);
        while (q.next())
            out << q.value(col).toString().trimmed();
        return out;
    }

    // value() is taken without a check, so the text must be a valid decimal literal.
    static Decimal dec(const char* text) { return Decimal::parse(QString::fromUtf8(text)).value(); }

    TempShop shop;
};
